#include "app/ClickThroughKeyboard.h"

#include "platform/Services.h"
#include "platform/WindowSystem.h"

namespace {

constexpr quint64 kWatched =
    platform::eventMask(platform::EventType::LeftMouseDown) | platform::eventMask(platform::EventType::RightMouseDown);

} // namespace

namespace inkora {

ClickThroughKeyboard::ClickThroughKeyboard() = default;

ClickThroughKeyboard::~ClickThroughKeyboard() = default;

void ClickThroughKeyboard::start()
{
    if (m_monitor)
        return;
    if (platform::RawInput *raw = platform::services().rawInput.get())
        m_monitor = raw->addMonitor(kWatched, [this](const platform::Event &) { clicked(); });
}

void ClickThroughKeyboard::stop()
{
    m_monitor.reset();
}

void ClickThroughKeyboard::clicked()
{
    platform::WindowSystem *system = platform::services().windowSystem.get();
    const quint64 window = system ? system->foreignWindowUnderPointer() : 0;
    if (!window)
        return; // the overlay or another window of ours took the click
    // Where the window manager gave it the keyboard already, it keeps it.
    system->returnKeyboard(window);
}

} // namespace inkora
