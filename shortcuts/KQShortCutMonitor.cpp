/*
 * Keeps the program's keyboard shortcuts as global hot keys and routes each press back to its
 * command. Binding first refuses a duplicate key combination, then registers the hot key under a
 * fresh numeric ID. A shortcut the hot-key service refused stays bound and is also kept in a
 * discarded list, so key events from the program's own windows can still run it. A press arrives
 * in the installed handler, is matched by that ID, and either goes to a key recorder or becomes a
 * key-up event for the command. Two side lists, Function-flag shortcuts and typing shortcuts, are
 * derived from the bound list; the typing list is rebuilt lazily behind a stale flag.
 */
#include "shortcuts/KQShortCutMonitor.h"

#include "foundation/ActionTarget.h"
#include "foundation/InkoraLog.h"
#include "foundation/KQShortCut.h"
#include "foundation/KeyNames.h"
#include "foundation/MRKOUtilsAux.h"
#include "foundation/NSEvent+MouseEvent.h"
#include "platform/AlertTurns.h"
#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/Event.h"
#include "platform/HotKeys.h"
#include "platform/KeyboardLayout.h"
#include "platform/Keys.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStringList>

#include <algorithm>

namespace {

using List = QList<std::shared_ptr<KQShortCut>>;

// Compares key code and modifier flags exactly and returns the first hit, or null when none
// matches.
std::shared_ptr<KQShortCut> findEqual(const List &list, quint16 keyCode, quint64 modifierFlags)
{
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const auto &held) {
        return held->keyCode() == keyCode && held->modifierFlags() == modifierFlags;
    });
    return found == list.cend() ? nullptr : *found;
}

// Keeps the list's order, so the first match is the earliest-bound shortcut.
List matching(const List &list, const KQShortCutMonitor::Test &test)
{
    List result;
    for (const auto &shortCut : list) {
        if (test(*shortCut))
            result.append(shortCut);
    }
    return result;
}

/// The key-up event a pressed shortcut runs with.
platform::Event keyUpEvent(const KQShortCut &shortCut, const QPointF &location, quint64 flags, double timestamp)
{
    // Carries no characters; the window number -1 ties it to no particular window.
    platform::Event event;
    event.type = platform::EventType::KeyUp;
    event.locationInWindow = location;
    event.windowNumber = -1;
    event.modifierFlags = flags;
    event.timestamp = timestamp;
    event.keyCode = shortCut.keyCode();
    return event;
}

/// Hands a key-down to the text input that has the keyboard, ahead of the input already queued. The hot-key
/// grab took the keystroke from it, so without this the typed character would be lost.
void postKeyDownToFocusedInput(const platform::Event &keyDown)
{
    QObject *focus = QGuiApplication::focusObject();
    if (!focus)
        return;
    // Follows Qt's macOS naming, where Command is ControlModifier and Control is MetaModifier.
    Qt::KeyboardModifiers modifiers;
    if (keyDown.modifierFlags & platform::kShiftFlag)
        modifiers |= Qt::ShiftModifier;
    if (keyDown.modifierFlags & platform::kCommandFlag)
        modifiers |= Qt::ControlModifier;
    if (keyDown.modifierFlags & platform::kOptionFlag)
        modifiers |= Qt::AltModifier;
    if (keyDown.modifierFlags & platform::kControlFlag)
        modifiers |= Qt::MetaModifier;
    int key = 0;
    QString text;
    // Delete has no printable text in the layout, so it is sent as Backspace with a backspace
    // character.
    if (keyDown.keyCode == platform::kKeyDelete) {
        key = Qt::Key_Backspace;
        text = QStringLiteral("\b");
    } else {
        const auto &layout = platform::services().keyboardLayout;
        text = layout ? layout->textForKeyCode(keyDown.keyCode, 0) : QString();
        // Keys without exactly one character, such as an empty lookup or a missing layout, are
        // dropped rather than sent as a wrong key.
        if (text.size() != 1)
            return;
        // For example, a key that gives "a" is sent as key 0x41 ('A'). With Shift held, the text
        // is read again in the shifted state, so it becomes "A" while the key stays 0x41.
        key = text.at(0).toUpper().unicode(); // Qt's keys of printable ASCII are their upper-case codes
        if (modifiers & Qt::ShiftModifier)
            text = layout->textForKeyCode(keyDown.keyCode, platform::KeyboardLayout::kShiftState);
    }
    // High priority puts this press ahead of events already waiting in the queue.
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, key, modifiers, text), Qt::HighEventPriority);
}

} // namespace

namespace {
// Made lazily by defaultMonitor and destroyed by resetDefault; the next defaultMonitor call builds
// a fresh monitor.
std::unique_ptr<KQShortCutMonitor> s_default;
}

KQShortCutMonitor &KQShortCutMonitor::defaultMonitor()
{
    if (!s_default)
        s_default.reset(new KQShortCutMonitor);
    return *s_default;
}

void KQShortCutMonitor::resetDefault()
{
    s_default.reset();
}

KQShortCutMonitor::KQShortCutMonitor()
{
    // The handler captures this, so presses reach this instance only while it lives. When there is
    // no hot-key service or the install fails, m_handlerInstalled stays false and prepareShortCut
    // then refuses every shortcut.
    auto *hotKeys = platform::services().hotKeys.get();
    m_handlerInstalled =
        hotKeys && hotKeys->installHandler([this](const platform::HotKeyPress &press) { hotKeyEventHandler(press); });
    if (!m_handlerInstalled)
        qCWarning(lcShortcuts) << "Can't install the hot-key handler";
}

std::uint32_t KQShortCutMonitor::carbonModifiersFromCocoaFlags(quint64 flags)
{
    // The global qualifier is needed; without it the call would resolve to this static member and
    // recurse.
    return ::carbonModifiersFromCocoaFlags(flags);
}

std::shared_ptr<KQShortCut> KQShortCutMonitor::bindShortCut(const std::shared_ptr<KQShortCut> &shortCut)
{
    prepareShortCut(shortCut);
    return shortCut;
}

void KQShortCutMonitor::prepareShortCut(const std::shared_ptr<KQShortCut> &shortCut)
{
    // A duplicate is dropped silently, so the first shortcut to claim a key combination keeps it.
    if (!shortCut || !m_handlerInstalled || alreadyHasSimilarShortCut(*shortCut))
        return;
    // A disabled or unassigned shortcut is still added below with no hot key, so it keeps its
    // combination from being bound by another shortcut.
    if (shortCut->disabled() || shortCut->isNotAssigned())
        shortCut->setHotKeyRef(0);
    else
        forceRegisterShortcut(shortCut);
    // This is added even when registration failed; such a shortcut is then both bound and
    // discarded.
    m_allShortCuts.append(shortCut);
    m_typingShortcutsNeedsUpdate = true;
    updateShortcutInFnShortcutsIfNeeded(shortCut);
}

void KQShortCutMonitor::unbindShortCut(const std::shared_ptr<KQShortCut> &shortCut)
{
    if (!shortCut)
        return;
    unregisterShortcutIfNeeded(shortCut);
    // Removal is by pointer identity. The typing list is not marked stale here, which lets
    // unbindShortCutsForTypingIfNeeded and bindShortCutsForTypingIfNeeded unbind and rebind the
    // same set.
    m_allShortCuts.removeAll(shortCut);
}

bool KQShortCutMonitor::forceRegisterShortcut(const std::shared_ptr<KQShortCut> &shortCut)
{
    auto *hotKeys = platform::services().hotKeys.get();
    if (!shortCut || !hotKeys)
        return false;
    // A grab without a command would swallow the keystroke for nothing, also from the program below.
    if (shortCut->target() && !shortCut->target()->respondsToAction(shortCut->action())) {
        // This path leaves the failed-to-register mark as it was, and the shortcut is not added to
        // the discarded list.
        unregisterShortcutIfNeeded(shortCut);
        return false;
    }
    // Registering twice would leave the old hot key active, so the old registration is dropped
    // first.
    if (shortCut->hotKeyRef() != 0) {
        qCDebug(lcShortcuts) << "forceRegisterShortcut: Unregister existing shortcut ref";
        unregisterShortcutIfNeeded(shortCut);
    }
    const auto registration =
        hotKeys->registerHotKey(shortCut->keyCode(), carbonModifiersFromCocoaFlags(shortCut->modifierFlags()),
                                kHotKeySignature, m_nextHotKeyID);
    shortCut->setFailedToRegister(!registration.ok);
    if (!registration.ok) {
        // At most one discarded entry is kept per key combination.
        if (!findEqual(m_discardedShortCuts, shortCut->keyCode(), shortCut->modifierFlags()))
            m_discardedShortCuts.append(shortCut);
        qCWarning(lcShortcuts, "Can't register the shortcut %s flags - (%llx) - Err %d",
                  qUtf8Printable(shortCut->basicHint()), static_cast<unsigned long long>(shortCut->modifierFlags()),
                  registration.errorCode);
        return false;
    }
    m_discardedShortCuts.removeAll(shortCut);
    shortCut->setHotKeyRef(registration.ref);
    // The ID is used up only on success. For example, after a success with ID 1, a failed attempt
    // also offers 2, and the next success takes 2. hotKeyEventHandler finds a shortcut by this ID.
    shortCut->setHotKeyID(m_nextHotKeyID++);
    return true;
}

bool KQShortCutMonitor::unregisterShortcutIfNeeded(const std::shared_ptr<KQShortCut> &shortCut)
{
    // A ref of 0 means no hot key is held; the return value reports whether one was dropped.
    if (!shortCut || shortCut->hotKeyRef() == 0)
        return false;
    if (auto *hotKeys = platform::services().hotKeys.get())
        hotKeys->unregisterHotKey(shortCut->hotKeyRef());
    // The ref is cleared even without a hot-key service, so the shortcut never claims a
    // registration afterwards.
    shortCut->setHotKeyRef(0);
    return true;
}

bool KQShortCutMonitor::disableShortCut(const std::shared_ptr<KQShortCut> &shortCut)
{
    if (!shortCut)
        return false;
    m_typingShortcutsNeedsUpdate = true;
    // The shortcut stays in the bound list, so its combination remains taken while it is disabled.
    shortCut->setDisabled(true);
    return unregisterShortcutIfNeeded(shortCut);
}

bool KQShortCutMonitor::enableShortCut(const std::shared_ptr<KQShortCut> &shortCut)
{
    if (!shortCut)
        return false;
    m_typingShortcutsNeedsUpdate = true;
    shortCut->setDisabled(false);
    // A shortcut that is not bound goes through the full bind, and this returns true whatever the
    // registration outcome. A shortcut that is already bound is only registered again.
    if (!m_allShortCuts.contains(shortCut)) {
        bindShortCut(shortCut);
        return true;
    }
    return forceRegisterShortcut(shortCut);
}

void KQShortCutMonitor::updateShortCutWithShortCut(const std::shared_ptr<KQShortCut> &shortCut,
                                                   const KQShortCut &newShortCut)
{
    if (!shortCut)
        return;
    m_typingShortcutsNeedsUpdate = true;
    // Unbinding first keeps the rebind from finding this shortcut itself as an equal one. Only the
    // key and flags change, so the shortcut keeps its target and action.
    unbindShortCut(shortCut);
    shortCut->setModifierFlags(newShortCut.modifierFlags());
    shortCut->setKeyCode(newShortCut.keyCode());
    shortCut->setIsDefault(false);
    // The captured shared pointer keeps the shortcut alive until the queued rebind runs. If an
    // equal combination is bound by then, including this shortcut itself, the rebind does nothing.
    platform::DispatchQueue::main().async([this, shortCut] { bindShortCut(shortCut); });
}

std::shared_ptr<KQShortCut> KQShortCutMonitor::bindShortCutWithKeyCode(quint16 keyCode, quint64 modifierFlags,
                                                                       inkora::ActionTarget *target,
                                                                       const QString &action)
{
    if (alreadyHasShortCutWithKeyCode(keyCode, modifierFlags))
        return nullptr;
    // The new shortcut is returned even when the monitor has no handler and did not add it.
    return bindShortCut(KQShortCut::shortCutWithKeyCode(keyCode, modifierFlags, target, action));
}

void KQShortCutMonitor::forceRemoveAllShortcuts()
{
    m_typingShortcutsNeedsUpdate = true;
    m_allShortCuts.clear();
    m_discardedShortCuts.clear();
    m_fnContainingShortCuts.clear();
}

void KQShortCutMonitor::unbindAll()
{
    // The loop runs over a copy, since each unbind removes the shortcut from m_allShortCuts.
    for (const auto &shortCut : List(m_allShortCuts))
        unbindShortCut(shortCut);
}

// This may return the very shortcut passed in, when that shortcut is itself bound.
std::shared_ptr<KQShortCut> KQShortCutMonitor::equivalentShortCut(const KQShortCut &shortCut) const
{
    return findEqual(m_allShortCuts, shortCut.keyCode(), shortCut.modifierFlags());
}

bool KQShortCutMonitor::alreadyHasSimilarShortCut(const KQShortCut &shortCut) const
{
    return equivalentShortCut(shortCut) != nullptr;
}

bool KQShortCutMonitor::alreadyHasShortCutWithKeyCode(quint16 keyCode, quint64 modifierFlags) const
{
    return findEqual(m_allShortCuts, keyCode, modifierFlags) != nullptr;
}

QList<std::shared_ptr<KQShortCut>> KQShortCutMonitor::shortCutsMatching(const Test &test) const
{
    return matching(m_allShortCuts, test);
}

QList<std::shared_ptr<KQShortCut>> KQShortCutMonitor::discardedShortCutsMatching(const Test &test) const
{
    return matching(m_discardedShortCuts, test);
}

bool KQShortCutMonitor::discardedHasShortCutWithKeyCode(quint16 keyCode, quint64 modifierFlags) const
{
    return discardedShortCutWithKeyCode(keyCode, modifierFlags) != nullptr;
}

std::shared_ptr<KQShortCut> KQShortCutMonitor::discardedShortCutWithKeyCode(quint16 keyCode,
                                                                            quint64 modifierFlags) const
{
    return findEqual(m_discardedShortCuts, keyCode, modifierFlags);
}

bool KQShortCutMonitor::didProcessedDiscardedShortcutWithEvent(const platform::Event &event)
{
    auto &monitor = defaultMonitor();
    // Static, so it always consults the default monitor, whatever instance exists.
    if (monitor.m_discardedShortCuts.isEmpty())
        return false;
    const auto shortCut =
        monitor.discardedShortCutWithKeyCode(event.keyCode, deviceIndependentModifierFlags(event.modifierFlags));
    if (!shortCut || shortCut->disabled())
        return false;
    monitor.processShortcutToTarget(
        shortCut, keyUpEvent(*shortCut, event.locationInWindow, event.modifierFlags, event.timestamp));
    return true;
}

namespace {

/// While a modal alert is up its event loop runs the keys too; what they would reach may wait on the user's answer.
/// Only showing and hiding the overlay stays at hand.
bool refusedWhileAlertIsUp(const KQShortCut &shortCut)
{
    // The exempt action "runInkora:" is compared as an exact string.
    if (!platform::AlertTurns::isAlertUp() || shortCut.action() == QLatin1String("runInkora:"))
        return false;
    // A refused press is logged and answered with the system beep instead of running.
    qCInfo(lcShortcuts).noquote()
        << QStringLiteral("hotKeyEventHandler: \"%1\" is refused while an alert is up").arg(shortCut.action());
    platform::beep();
    return true;
}

} // namespace

void KQShortCutMonitor::processShortcutToTarget(const std::shared_ptr<KQShortCut> &shortCut,
                                                const platform::Event &event)
{
    // The alert check comes first, so while an alert is up not even the text input receives the
    // key.
    if (refusedWhileAlertIsUp(*shortCut))
        return;
    // A typing key while a text input has the keyboard belongs to the text input, not to the command.
    if (!MRKOUtilsAux::shouldInvokeShortcutRespectingTextInput(*shortCut)) {
        // The key-up is turned back into a key-down, because the text input needs a press.
        postKeyDownToFocusedInput(MouseEvent::keyDownWithKeyUpEvent(event));
        return;
    }
    shortCut->invokeWithEvent(&event);
}

void KQShortCutMonitor::hotKeyEventHandler(const platform::HotKeyPress &press)
{
    // IDs come from m_nextHotKeyID, so more than one match only occurs when shortcuts were placed
    // through setAllShortCuts. In that case the warning is logged and the earliest-bound shortcut
    // is used.
    const List found = shortCutsMatching([&](const KQShortCut &shortCut) { return shortCut.hotKeyID() == press.id; });
    if (found.isEmpty())
        return;
    if (found.size() > 1)
        qCWarning(lcShortcuts) << "ERROR! matchingShortCuts More Than 1";
    const auto &shortCut = found.first();
    // This check also covers recording, so combinations cannot be recorded while an alert is up.
    if (refusedWhileAlertIsUp(*shortCut))
        return;
    if (m_keyRecorder) {
        platform::Event keyDown = keyUpEvent(*shortCut, press.location, press.modifierFlags, press.timestamp);
        keyDown.type = platform::EventType::KeyDown;
        if (const auto &layout = platform::services().keyboardLayout)
            keyDown.characters = keyDown.charactersIgnoringModifiers = layout->textForKeyCode(shortCut->keyCode(), 0);
        // The recorder may clear m_keyRecorder while running, by ending the edit, which would
        // destroy the function being called. The local copy keeps it alive until it returns.
        const KeyRecorder recorder = m_keyRecorder; // recording may end inside
        recorder(keyDown);
        return;
    }
    processShortcutToTarget(shortCut, keyUpEvent(*shortCut, press.location, press.modifierFlags, press.timestamp));
}

void KQShortCutMonitor::printAllShortcuts() const
{
    QStringList lines;
    // One description per bound shortcut, in binding order, logged as one "; "-joined line.
    for (const auto &shortCut : m_allShortCuts)
        lines.append(shortCut->description());
    qCInfo(lcShortcuts).noquote() << lines.join(QStringLiteral("; "));
}

void KQShortCutMonitor::unbindShortCutsForTypingIfNeeded()
{
    // The list is refreshed before unbinding, so it matches the shortcuts that
    // bindShortCutsForTypingIfNeeded will bind again.
    updateTypingShortcutsIfNeeded();
    for (const auto &shortCut : List(m_typingShortCuts))
        unbindShortCut(shortCut);
}

void KQShortCutMonitor::bindShortCutsForTypingIfNeeded()
{
    // No refresh happens here, so it rebinds exactly the set the last unbind used. A shortcut
    // whose combination was taken in between is skipped by prepareShortCut.
    for (const auto &shortCut : List(m_typingShortCuts))
        bindShortCut(shortCut);
}

void KQShortCutMonitor::updateTypingShortcutsIfNeeded()
{
    if (m_typingShortcutsNeedsUpdate)
        updateTypingShortcuts();
}

void KQShortCutMonitor::removeHandlerBeforeQuit()
{
    // Only a handler this monitor installed is removed. The flag is cleared even when removal
    // fails, so later binds are refused.
    if (!m_handlerInstalled)
        return;
    if (auto *hotKeys = platform::services().hotKeys.get(); !hotKeys || !hotKeys->removeHandler())
        qCWarning(lcShortcuts) << "RemoveEventHandler error";
    m_handlerInstalled = false;
}

void KQShortCutMonitor::updateShortcutInFnShortcutsIfNeeded(const std::shared_ptr<KQShortCut> &shortCut)
{
    // Moves the shortcut in or out according to its current Function flag and never adds it twice.
    const bool held = m_fnContainingShortCuts.contains(shortCut);
    if (shortCut->hasFunctionModifierKey() && !held)
        m_fnContainingShortCuts.append(shortCut);
    else if (!shortCut->hasFunctionModifierKey() && held)
        m_fnContainingShortCuts.removeAll(shortCut);
}

void KQShortCutMonitor::updateTypingShortcuts()
{
    qCDebug(lcShortcuts) << "updateTypingShortcuts";
    m_typingShortCuts.clear();
    // Disabled shortcuts are left out, since they hold no hot key that could swallow typing.
    for (const auto &shortCut : List(m_allShortCuts)) {
        if (!shortCut->disabled() && MRKOUtilsAux::isTextTypingShortcut(shortCut->keyCode(), shortCut->modifierFlags()))
            m_typingShortCuts.append(shortCut);
    }
    // The flag is cleared only here; each change to bindings or enablement sets it again.
    m_typingShortcutsNeedsUpdate = false;
}
