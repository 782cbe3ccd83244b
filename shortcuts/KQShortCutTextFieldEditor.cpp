/*
 * Captures key presses for the one shortcut field being edited and turns them into recorded
 * combinations. While a field edits, the editor filters the application's key events and also sets
 * itself as the registry's key recorder, so combinations held as hot keys reach it too. Modifier
 * changes and key presses are checked against the held modifiers. A bare modifier set is shown
 * until a key completes it, Return keeps the recording, and Escape restores the combination the
 * field started with. resignFirstResponder undoes the filter and the recorder together.
 */
#include "shortcuts/KQShortCutTextFieldEditor.h"

#include "foundation/KQShortCut.h"
#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/KQShortCutTextField.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

constexpr quint64 kHeldModifiersMask = 0x9E0000; // Shift, Control, Option, Command, Function
constexpr quint16 kEscapeKeyCode = 53;

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    // Line feed through carriage return, next line, and the line and paragraph separators all
    // count as Return.
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

KQShortCutTextFieldEditor &KQShortCutTextFieldEditor::sharedEditor()
{
    // A function-local static, so it lives until exit; its destructor removes the filter only
    // while the application object still exists.
    static KQShortCutTextFieldEditor editor;
    return editor;
}

KQShortCutTextFieldEditor::KQShortCutTextFieldEditor() = default;

KQShortCutTextFieldEditor::~KQShortCutTextFieldEditor()
{
    if (m_monitorInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void KQShortCutTextFieldEditor::setHotKeyField(KQShortCutTextField *field)
{
    m_hotKeyField = field;
    // The starting shortcut is what Escape restores and what lends target and action to new
    // recordings.
    m_startShortCut = field ? field->shortCut() : nullptr;
}

bool KQShortCutTextFieldEditor::becomeFirstResponder()
{
    m_hasSeenKeyDown = false;
    // The filter is installed at most once, however often a field gains focus.
    if (!m_monitorInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_monitorInstalled = true;
    }
    // Combinations we hold as hot keys never reach a focused window: the registry hands them over instead.
    KQShortCutMonitor::defaultMonitor().setKeyRecorder(
        [this](const platform::Event &event) { validateShortCutEvent(event); });
    return true;
}

bool KQShortCutTextFieldEditor::resignFirstResponder()
{
    setHotKeyField(nullptr);
    if (m_monitorInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_monitorInstalled = false;
    KQShortCutMonitor::defaultMonitor().setKeyRecorder(nullptr);
    return true;
}

bool KQShortCutTextFieldEditor::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claims the key from the program's menu and action shortcuts; the press follows and is taken below.
        event->accept();
        // Accepting the override makes Qt deliver the key as a press, which is then taken below.
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    KQShortCutTextField *field = m_hotKeyField;
    if (!field)
        return false;
    const std::optional<platform::Event> converted = platform::EventQueue::shared().eventFromQtEvent(*event, *field);
    if (!converted)
        return false;
    // A released modifier arrives as a flags change and is still checked; other key-ups pass
    // through.
    if (converted->type != platform::EventType::KeyDown && converted->type != platform::EventType::FlagsChanged)
        return false; // key-ups go on
    validateShortCutEvent(*converted);
    return true;
}

void KQShortCutTextFieldEditor::validateShortCutEvent(const platform::Event &event)
{
    const quint64 flags = KQShortCutMonitor::deviceIndependentModifierFlags(event.modifierFlags);
    const bool modifiersHeld = (flags & kHeldModifiersMask) != 0;
    if (event.type == platform::EventType::KeyDown) {
        m_hasSeenKeyDown = true;
        // Any key with a modifier held is recorded, including Escape and Return.
        if (modifiersHeld) {
            record(event, flags);
            return;
        }
        const QString plain = event.charactersIgnoringModifiers;
        const bool isReturn = !plain.isEmpty() && isNewline(plain.at(0));
        // A plain key other than Return or Escape is ignored and clears the key-down mark.
        if (!isReturn && event.keyCode != kEscapeKeyCode) {
            m_hasSeenKeyDown = false;
            return;
        }
        if (event.keyCode == kEscapeKeyCode && m_hotKeyField)
            m_hotKeyField->setShortCut(m_startShortCut);
        endEditing();
        return;
    }
    if (event.type != platform::EventType::FlagsChanged)
        return;
    // Example: pressing Control records "Ctrl+", then U with Control records Ctrl+U. Releasing
    // Shift while Control is still held changes nothing, since a key-down was seen, and releasing
    // every modifier clears the mark for the next combination.
    if (!modifiersHeld)
        m_hasSeenKeyDown = false;
    else if (!m_hasSeenKeyDown)
        record(event, flags);
}

void KQShortCutTextFieldEditor::record(const platform::Event &event, quint64 flags)
{
    KQShortCutTextField *field = m_hotKeyField;
    if (!field)
        return;
    auto shortCut = KQShortCut::shortCutWithKeyCode(event.keyCode, flags, nullptr, QString());
    if (m_startShortCut) {
        // The recording carries the edited shortcut's target and action, so Ok applies a
        // combination that already knows its command.
        shortCut->setTarget(m_startShortCut->target());
        shortCut->setAction(m_startShortCut->action());
    }
    field->setShortCut(shortCut);
    // The action signal fires on every recording, including modifier-only ones.
    emit field->action();
}

void KQShortCutTextFieldEditor::endEditing()
{
    // A guarded pointer, because the action's receivers may delete the field.
    QPointer<KQShortCutTextField> field = m_hotKeyField;
    if (!field)
        return;
    emit field->action();
    if (field)
        field->endEditing();
}
