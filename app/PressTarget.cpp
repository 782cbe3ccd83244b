#include "app/PressTarget.h"

#include "platform/HotKeys.h"
#include "platform/Services.h"
#include "platform/WindowSystem.h"

namespace inkora {

bool pressWentToAnotherProgram(const platform::Event &event)
{
    const platform::Services &services = platform::services();
    platform::WindowSystem &windows = *services.windowSystem;
    switch (event.type) {
    case platform::EventType::LeftMouseDown:
    case platform::EventType::RightMouseDown:
        // Our tray icon lies inside another program's panel: any window of ours on the way down counts.
        return !windows.pointerIsOverOurWindow() && windows.foreignWindowUnderPointer() != 0;
    case platform::EventType::KeyDown:
        if (services.hotKeys && services.hotKeys->holds(event.keyCode, event.modifierFlags))
            return false; // ours, whoever has the keyboard
        // Where nobody has the keyboard, the window manager's own keys (Alt+Tab) choose.
        return windows.keyboardHolder() != platform::KeyboardHolder::Ours;
    default:
        return false;
    }
}

} // namespace inkora
