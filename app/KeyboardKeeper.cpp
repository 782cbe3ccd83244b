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

// How long before the keyboard went a click or another program's key combination still counts as its cause. The
// window manager acts on the press; Qt tells of the focus leaving a little later.
constexpr double kChoiceTime = 2.0; // seconds

constexpr quint64 kInputTypes =
    platform::eventMask(platform::EventType::KeyDown) | platform::eventMask(platform::EventType::FlagsChanged) |
    platform::eventMask(platform::EventType::LeftMouseDown) | platform::eventMask(platform::EventType::RightMouseDown);

double now()
{
    return platform::services().clock->now();
}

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
    m_lastInput = Input::None;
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
        QWidget *window = topLevelOf(focus);
        if (window && window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
            m_keyboardWindow = window;
        m_lastInput = Input::None;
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
    switch (event.type) {
    case platform::EventType::LeftMouseDown:
    case platform::EventType::RightMouseDown:
        m_lastInput = Input::Choice;
        break;
    case platform::EventType::KeyDown: {
        // Caps Lock is no part of a combination.
        const quint64 flags =
            KQShortCutMonitor::deviceIndependentModifierFlags(event.modifierFlags) & ~quint64(platform::kCapsLockFlag);
        const KQShortCutMonitor &monitor = KQShortCutMonitor::defaultMonitor();
        if (monitor.discardedHasShortCutWithKeyCode(event.keyCode, flags))
            m_lastInput = Input::OurShortcut;
        else if (monitor.alreadyHasShortCutWithKeyCode(event.keyCode, flags))
            m_lastInput = Input::None; // ours, grabbed by us
        else if ((flags & ~quint64(platform::kShiftFlag)) != 0)
            m_lastInput = Input::Choice; // a combination someone else holds, such as the window switcher's
        else
            return; // typing
        break;
    }
    case platform::EventType::FlagsChanged:
        // The window switcher chooses as its modifier comes up.
        if (m_lastInput != Input::Choice)
            return;
        break;
    default:
        return;
    }
    m_lastInputTime = now();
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
    const bool recent = now() - m_lastInputTime <= kChoiceTime;
    switch (system->keyboardHolder()) {
    case platform::KeyboardHolder::Ours:
        return;
    case platform::KeyboardHolder::Nobody:
        break;
    case platform::KeyboardHolder::AnotherProgram:
        if (recent && m_lastInput == Input::Choice)
            return; // the user's choice
        break;
    }
    qCInfo(lcApp) << "KeyboardKeeper: the keyboard went elsewhere unasked; the window that had it takes it back";
    system->takeKeyboardBackAfterDialog(*m_keyboardWindow);
}

} // namespace inkora
