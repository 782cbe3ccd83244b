/*
 * Looks up keycodes in the display's keyboard mapping and reads or changes per-key autorepeat,
 * each call on a short-lived connection of its own. connectToDisplay is the shared entry point:
 * every function here connects, asks the server, and disconnects before returning, so no
 * connection outlives a call. The Menu helpers resolve the keycode first and give false when it is
 * 0.
 */
#include "tests/support/XcbDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>

xcb_connection_t *connectToDisplay(std::uint32_t &root)
{
    root = 0;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // The failed connection is still returned so callers disconnect it like any other; root stays
    // 0.
    if (xcb_connection_has_error(connection))
        return connection;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen number xcb_connect reported, stopping early if the setup lists fewer
    // screens.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (it.data)
        root = it.data->root;
    return connection;
}

namespace {

/// The first keycode, from the lowest or from the highest, whose keysyms `matches` takes; 0 for none.
template <class Matches> std::uint8_t findKeycode(bool fromHighest, Matches matches)
{
    std::uint32_t root = 0;
    xcb_connection_t *connection = connectToDisplay(root);
    std::uint8_t found = 0;
    if (root) {
        const xcb_setup_t *setup = xcb_get_setup(connection);
        // Keycodes run inclusive from min to max: min 8 and max 255 give 248 rows.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, std::uint8_t(count)), nullptr);
        // Row i of keysyms starts at i * perKey; a failed reply gives perKey 0, so the loop never
        // runs and found stays 0.
        const int perKey = map ? map->keysyms_per_keycode : 0;
        const xcb_keysym_t *keysyms = map ? xcb_get_keyboard_mapping_keysyms(map) : nullptr;
        for (int n = 0; n < count && perKey > 0 && found == 0; ++n) {
            // With fromHighest the rows are walked from the last one down, so freeKeycode yields
            // the highest unused keycode.
            const int i = fromHighest ? count - 1 - n : n;
            if (matches(keysyms + i * perKey, perKey))
                found = std::uint8_t(setup->min_keycode + i);
        }
        std::free(map);
    }
    xcb_disconnect(connection);
    return found;
}

} // namespace

std::uint8_t keycodeOf(std::uint32_t keysym)
{
    return findKeycode(
        false, [&](const xcb_keysym_t *of, int perKey) { return of[0] == keysym || (perKey > 1 && of[1] == keysym); });
}

std::uint8_t menuKeycode()
{
    return keycodeOf(0xff67);
}

std::uint8_t freeKeycode()
{
    return findKeycode(true, [](const xcb_keysym_t *of, int perKey) {
        for (int level = 0; level < perKey; ++level) {
            if (of[level] != 0)
                return false;
        }
        return true;
    });
}

bool keyRepeats(std::uint8_t keycode)
{
    std::uint32_t root = 0;
    xcb_connection_t *connection = connectToDisplay(root);
    xcb_get_keyboard_control_reply_t *control =
        root ? xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr) : nullptr;
    // auto_repeats holds one bit per keycode: keycode 135 is byte 16, bit 7.
    const bool on = control && (control->auto_repeats[keycode / 8] & (1u << (keycode % 8))) != 0;
    std::free(control);
    xcb_disconnect(connection);
    return on;
}

bool menuKeyRepeats()
{
    const std::uint8_t menu = menuKeycode();
    return menu != 0 && keyRepeats(menu);
}

bool setKeyRepeats(std::uint8_t keycode, bool on)
{
    std::uint32_t root = 0;
    xcb_connection_t *connection = connectToDisplay(root);
    const std::uint32_t values[] = {keycode, on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF};
    // The checked request is waited on here, so a refused change shows up as an error before
    // returning.
    xcb_generic_error_t *error =
        root ? xcb_request_check(connection, xcb_change_keyboard_control_checked(
                                                 connection, XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, values))
             : nullptr;
    const bool done = root && !error;
    std::free(error);
    xcb_disconnect(connection);
    return done;
}

bool setMenuKeyRepeats(bool on)
{
    const std::uint8_t menu = menuKeycode();
    return menu != 0 && setKeyRepeats(menu, on);
}
