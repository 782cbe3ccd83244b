#include "app/KeyboardKeeper.h"

#include "foundation/InkoraLog.h"
#include "platform/Clock.h"
#include "platform/Keys.h"
#include "platform/Services.h"
#include "platform/SyntheticInput.h"
#include "platform/WindowSystem.h"
#include "shortcuts/KQShortCutMonitor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr quint64 kInputTypes = platform::eventMask(platform::EventType::KeyDown) |
                                platform::eventMask(platform::EventType::LeftMouseDown) |
                                platform::eventMask(platform::EventType::RightMouseDown);

QWidget *topLevelOf(const QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

} // namespace

namespace inkora {

bool KeyboardKeeper::isOwnHandOver()
{
    const platform::SyntheticInput *input = platform::services().syntheticInput.get();
    return input && input->isHandingOver();
}

KeyboardKeeper::KeyboardKeeper(std::function<bool()> wanted) : m_wanted(std::move(wanted))
{
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &KeyboardKeeper::focusWindowChanged);
}

KeyboardKeeper::~KeyboardKeeper() = default;

void KeyboardKeeper::start()
{
    if (m_running)
        return;
    m_running = true;
    m_rule.start();
    focusWindowChanged(QGuiApplication::focusWindow());
    if (platform::RawInput *raw = platform::services().rawInput.get())
        m_inputMonitor = raw->addMonitor(kInputTypes, [this](const platform::Event &event) { recordInput(event); });
}

void KeyboardKeeper::stop()
{
    m_running = false;
    m_inputMonitor.reset();
    m_keyboardWindow = nullptr;
}

void KeyboardKeeper::focusWindowChanged(QWindow *focus)
{
    if (!m_running)
        return;
    if (focus) {
        // The user's choice stands: the focus comes back to us for a moment while a window switcher holds the
        // keyboard.
        QWidget *window = topLevelOf(focus);
        if (window && window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
            m_keyboardWindow = window;
        return;
    }
    // Once the window manager has settled: the focus may leave only to come back.
    if (m_checkPending)
        return;
    m_checkPending = true;
    QTimer::singleShot(0, this, [this] {
        m_checkPending = false;
        keyboardWent();
    });
}

void KeyboardKeeper::recordInput(const platform::Event &event)
{
    using Act = KeyboardKeeperRule::Act;
    switch (event.type) {
    case platform::EventType::LeftMouseDown:
    case platform::EventType::RightMouseDown: {
        platform::WindowSystem *system = platform::services().windowSystem.get();
        m_rule.userActed(system && system->pointerIsOverOurWindow() ? Act::WithUs : Act::Elsewhere);
        break;
    }
    case platform::EventType::KeyDown: {
        // Caps Lock is no part of a combination.
        const quint64 flags =
            KQShortCutMonitor::deviceIndependentModifierFlags(event.modifierFlags) & ~quint64(platform::kCapsLockFlag);
        const KQShortCutMonitor &monitor = KQShortCutMonitor::defaultMonitor();
        // Ours, whether grabbed by us or held by the window manager, which then moves the keyboard of its own accord.
        if (monitor.alreadyHasShortCutWithKeyCode(event.keyCode, flags) ||
            monitor.discardedHasShortCutWithKeyCode(event.keyCode, flags))
            m_rule.userActed(Act::WithUs);
        else if ((flags & ~quint64(platform::kShiftFlag)) != 0)
            m_rule.userActed(Act::Elsewhere); // a combination someone else holds, such as the window switcher's
        break;                                // typing chooses nothing
    }
    default:
        break;
    }
}

void KeyboardKeeper::keyboardWent()
{
    if (!m_running || QGuiApplication::focusWindow() || !m_keyboardWindow || !m_keyboardWindow->isVisible())
        return;
    if (isOwnHandOver())
        return;
    if (m_wanted && !m_wanted())
        return;
    platform::WindowSystem *system = platform::services().windowSystem.get();
    if (!system)
        return;
    switch (m_rule.keyboardWent(system->keyboardHolder(), platform::services().clock->now())) {
    case KeyboardKeeperRule::Decision::Leave:
        return;
    case KeyboardKeeperRule::Decision::GiveUp:
        qCInfo(lcApp) << "KeyboardKeeper: the keyboard was taken away again and again; it is left where it went until "
                         "the user acts with Inkora";
        return;
    case KeyboardKeeperRule::Decision::TakeBack:
        break;
    }
    qCInfo(lcApp) << "KeyboardKeeper: the keyboard went elsewhere unasked; the window that had it takes it back";
    system->takeKeyboard(*m_keyboardWindow);
}

} // namespace inkora
