#include "tests/support/XcbDisplay.h"

#include <xcb/xcb.h>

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
