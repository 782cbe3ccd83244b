#include "app/PressTarget.h"

#include "platform/HotKeys.h"
#include "platform/Services.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

namespace inkora {

OwnInputHold OwnInputHold::now()
{
    // A popup grabs the keyboard and the pointer and leaves the focus where it was, on another program's window.
    const bool popup = QApplication::activePopupWidget() != nullptr;
    return {popup || QGuiApplication::focusWindow() || QWidget::keyboardGrabber(), popup || QWidget::mouseGrabber()};
}

bool pressWentToAnotherProgram(const platform::Event &event, const OwnInputHold &hold)
{
    const platform::Services &services = platform::services();
    platform::WindowSystem &windows = *services.windowSystem;
    switch (event.type) {
    case platform::EventType::LeftMouseDown:
    case platform::EventType::RightMouseDown: {
        if (hold.pointer || windows.pressReachedUs(event))
            return false;
        // Our tray icon lies inside another program's panel: any window of ours on the way down counts.
        if (windows.pointerIsOverOurWindow())
            return false;
        // A panel draws the items of its tray itself, ours too; a click on it or on the desktop chooses no program.
        const quint64 below = windows.foreignWindowUnderPointer();
        return below != 0 && !windows.isPanelOrDesktop(below);
    }
    case platform::EventType::KeyDown:
        if (services.hotKeys && services.hotKeys->holds(event.keyCode, event.modifierFlags))
            return false; // ours, whoever has the keyboard
        // A key that a grab took or set off (a menu of the window manager's or of a panel, its switcher, which leave
        // the focus where it was) reached no window by the focus.
        return !event.keyboardGrabbed && !hold.keyboard && !windows.pressReachedUs(event);
    default:
        return false;
    }
}

quint64 windowChosenByGrab(const platform::Event &event)
{
    if (event.type != platform::EventType::GrabMovedFocus)
        return 0;
    platform::WindowSystem &windows = *platform::services().windowSystem;
    const quint64 client = windows.foreignClientIn(quint64(event.windowNumber));
    return client != 0 && !windows.isPanelOrDesktop(client) ? client : 0;
}

} // namespace inkora
