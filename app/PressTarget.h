#pragma once

#include "platform/Event.h"

namespace inkora {

/// Whether a raw press of the user's went to another program, and so may be the user's choice of it: a button press
/// over another program's window, not over one of ours (overlay, tool bar, panels, offer, tray icon) nor over none; a
/// key press while no window of ours has the keyboard that is none of our hot keys. Raw input carries no window: the
/// window system is asked as the press is read.
[[nodiscard]] bool pressWentToAnotherProgram(const platform::Event &event);

} // namespace inkora
