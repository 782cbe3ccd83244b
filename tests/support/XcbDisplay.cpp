#include "tests/support/XcbDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

constexpr std::uint32_t kMenuKeycode = 135;

} // namespace

xcb_connection_t *connectToDisplay(std::uint32_t &root)
{
    root = 0;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        return connection;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (it.data)
        root = it.data->root;
    return connection;
}

bool menuKeyRepeats()
{
    std::uint32_t root = 0;
    xcb_connection_t *connection = connectToDisplay(root);
    xcb_get_keyboard_control_reply_t *control =
        root ? xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr) : nullptr;
    const bool on = control && (control->auto_repeats[kMenuKeycode / 8] & (1u << (kMenuKeycode % 8))) != 0;
    std::free(control);
    xcb_disconnect(connection);
    return on;
}

bool setMenuKeyRepeats(bool on)
{
    std::uint32_t root = 0;
    xcb_connection_t *connection = connectToDisplay(root);
    const std::uint32_t values[] = {kMenuKeycode, on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF};
    xcb_generic_error_t *error =
        root ? xcb_request_check(connection, xcb_change_keyboard_control_checked(
                                                 connection, XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, values))
             : nullptr;
    const bool done = root && !error;
    std::free(error);
    xcb_disconnect(connection);
    return done;
}
