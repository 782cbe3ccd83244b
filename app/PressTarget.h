#pragma once

#include "platform/Event.h"

namespace inkora {

/// What the windows of ours held of the input as a press was read, as Qt knows it without asking the window system:
/// the keyboard (the focus, or a grab: a popup menu or list, a keyboard grab) and the pointer (a popup or a pointer
/// grab, which takes every click).
struct OwnInputHold
{
    bool keyboard = false;
    bool pointer = false;

    [[nodiscard]] static OwnInputHold now();
};

/// Whether a raw press of the user's went to another program, and so may be the user's choice of it: a button press
/// over another program's window, not over one of ours (overlay, tool bar, panels, offer, tray icon), nor over a
/// panel or the desktop, nor over none; a key press while no window of ours had the keyboard that is none of our hot
/// keys and that no grab took. A press that reached a window of ours, and one made while ours held the input (`hold`,
/// read as it was read), did not. A key that another program's grab took, or that set one off (Alt+Tab, the key of the
/// window manager's menu), did not either: how the grab ends tells (windowChosenByGrab). Keys ask the window system
/// nothing; a button press that reached none of ours asks where the pointer is.
[[nodiscard]] bool pressWentToAnotherProgram(const platform::Event &event, const OwnInputHold &hold);

/// The window of another program that a grab of the keyboard moved the focus to (raw input's GrabMovedFocus: the window
/// manager's switcher, its window list), whoever had the keyboard before, ours too: the user's choice of that window. 0
/// where the focus went to a window of ours, to the desktop's own, or to none.
[[nodiscard]] quint64 windowChosenByGrab(const platform::Event &event);

} // namespace inkora
