#pragma once

#include "platform/RawInput.h"

#include <memory>

namespace inkora {

/// While the overlay shows, the keyboard follows the clicks that go through it (with Menu held, or in ghost mode): a
/// click that reaches another program's window gives that window the keyboard, which not every window manager does
/// (IceWM leaves it with us while it still names that window the active one). The program clicked keeps it after Menu
/// comes up: the click was the user's choice.
class ClickThroughKeyboard final
{
public:
    ClickThroughKeyboard();
    ~ClickThroughKeyboard();

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const { return m_monitor != nullptr; }

private:
    void clicked();

    std::unique_ptr<platform::RawInput::Monitor> m_monitor;
};

} // namespace inkora
