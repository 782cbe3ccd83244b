#include "app/ClickThroughKeyboard.h"

#include "platform/Keys.h"
#include "platform/Services.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

constexpr quint64 kWatched = platform::eventMask(platform::EventType::FlagsChanged) |
                             platform::eventMask(platform::EventType::LeftMouseDown) |
                             platform::eventMask(platform::EventType::RightMouseDown);

QWidget *topLevelOf(const QWindow *window)
{
    if (!window)
        return nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

} // namespace

namespace inkora {

ClickThroughKeyboard::ClickThroughKeyboard(std::function<bool()> ghostMode) : m_ghostMode(std::move(ghostMode))
{
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &ClickThroughKeyboard::focusWindowChanged);
}

ClickThroughKeyboard::~ClickThroughKeyboard() = default;

void ClickThroughKeyboard::start()
{
    if (m_monitor)
        return;
    platform::RawInput *raw = platform::services().rawInput.get();
    if (!raw)
        return;
    m_functionDown = (raw->heldModifierFlags() & platform::kFunctionFlag) != 0;
    m_clickedThrough = false;
    m_keyboardWindow = topLevelOf(QGuiApplication::focusWindow());
    m_monitor = raw->addMonitor(kWatched, [this](const platform::Event &event) { received(event); });
}

void ClickThroughKeyboard::stop()
{
    m_monitor.reset();
    m_keyboardWindow = nullptr;
    m_clickedThrough = false;
}

void ClickThroughKeyboard::focusWindowChanged(QWindow *focus)
{
    // Remembered as it comes, not asked for as Menu goes down: the raw stream may tell of Menu before Qt tells of
    // the focus that came just before it.
    if (QWidget *window = m_monitor ? topLevelOf(focus) : nullptr)
        m_keyboardWindow = window;
}

void ClickThroughKeyboard::received(const platform::Event &event)
{
    if (event.type == platform::EventType::FlagsChanged) {
        const bool down = (event.modifierFlags & platform::kFunctionFlag) != 0;
        if (down != m_functionDown)
            functionKeyChanged(down);
        return;
    }
    clicked();
}

void ClickThroughKeyboard::clicked()
{
    platform::WindowSystem *system = platform::services().windowSystem.get();
    const quint64 window = system ? system->foreignWindowUnderPointer() : 0;
    if (!window)
        return; // the overlay or another window of ours took the click
    if (m_functionDown)
        m_clickedThrough = true;
    // Where the window manager gave it the keyboard already, it keeps it.
    system->returnKeyboard(window);
}

void ClickThroughKeyboard::functionKeyChanged(bool down)
{
    m_functionDown = down;
    const bool takeBack = !down && m_clickedThrough && m_keyboardWindow && m_keyboardWindow->isVisible() &&
                          !(m_ghostMode && m_ghostMode());
    m_clickedThrough = false;
    if (takeBack)
        platform::services().windowSystem->takeKeyboard(*m_keyboardWindow);
}

} // namespace inkora
