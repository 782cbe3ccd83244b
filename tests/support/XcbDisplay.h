#pragma once

#include <cstdint>

struct xcb_connection_t;

/// A connection of its own to the test's display ($DISPLAY), always to be disconnected, even when it failed; the root
/// window of its screen in `root`, 0 when the connection failed or has no such screen.
[[nodiscard]] xcb_connection_t *connectToDisplay(std::uint32_t &root);

/// The lowest keycode that types the keysym, plain or shifted, in the test's display's keymap; 0 when no key does or
/// the display cannot be reached.
[[nodiscard]] std::uint8_t keycodeOf(std::uint32_t keysym);
/// keycodeOf() Menu: 135 with evdev's keycodes, 117 with the older ones.
[[nodiscard]] std::uint8_t menuKeycode();
/// The highest keycode that types nothing in the test's display's keymap; 0 for none.
[[nodiscard]] std::uint8_t freeKeycode();
/// Whether the key `keycode`, by default menuKeycode(), autorepeats on the test's display, as every program there
/// sees it.
[[nodiscard]] bool keyRepeats(std::uint8_t keycode);
[[nodiscard]] bool menuKeyRepeats();
/// Sets it, as `xset r 135` or `xset -r 135` does; false when the display cannot be reached or has no Menu key.
[[nodiscard]] bool setKeyRepeats(std::uint8_t keycode, bool on);
[[nodiscard]] bool setMenuKeyRepeats(bool on);
