#pragma once

#include <cstdint>

struct xcb_connection_t;

/// A connection of its own to the test's display ($DISPLAY), always to be disconnected, even when it failed; the root
/// window of its screen in `root`, 0 when the connection failed or has no such screen.
[[nodiscard]] xcb_connection_t *connectToDisplay(std::uint32_t &root);

/// Whether the Menu key (keycode 135) autorepeats on the test's display, as every program there sees it.
[[nodiscard]] bool menuKeyRepeats();
/// Sets it, as `xset r 135` or `xset -r 135` does; false when the display cannot be reached.
[[nodiscard]] bool setMenuKeyRepeats(bool on);
