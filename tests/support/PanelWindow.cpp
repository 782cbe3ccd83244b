/*
 * Puts up a dock window on the test's X server through a connection of its own, optionally
 * reserving a strut along one screen edge. The constructor creates, labels and maps the window,
 * then waits for the server; isShown asks the server for its map state; the destructor destroys
 * the window and closes the connection.
 */
#include "tests/support/PanelWindow.h"

#include "tests/support/XcbDisplay.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Interns the atom, creating it when absent (only_if_exists is 0); a failed request gives
// XCB_ATOM_NONE, and the reply is released with free.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return result;
}

} // namespace

PanelWindow::PanelWindow(const QRect &frame, Edge edge, bool reservesStrut) : m_frame(frame)
{
    std::uint32_t root = 0;
    m_connection = connectToDisplay(root);
    // Without a root window, m_window stays 0, so isShown answers false and the destructor
    // destroys nothing.
    if (!root)
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    const std::array<std::uint32_t, 1> grey = {0x808080};
    // X takes positions and sizes in 16 bits; the border width is 0 and the background is filled
    // with the grey pixel.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, std::int16_t(frame.x()),
                      std::int16_t(frame.y()), std::uint16_t(frame.width()), std::uint16_t(frame.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, grey.data());
    const xcb_atom_t dock = atom(m_connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom(m_connection, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    if (reservesStrut) {
        // The widths reserved along the left, right, top and bottom edges, then where each begins and ends.
        std::array<std::uint32_t, 12> strut{};
        // Side 0 to 3 is left, right, top, bottom; side 1 (right), for instance, writes strut[1],
        // strut[6] and strut[7].
        const auto reserve = [&](int side, int width, int start, int end) {
            strut[side] = std::uint32_t(width);
            strut[4 + 2 * side] = std::uint32_t(start);
            strut[5 + 2 * side] = std::uint32_t(end);
        };
        switch (edge) {
        case Left:
            // A left panel at x 0 and 40 wide has right() 39, so 40 pixels are reserved across its
            // rows top() to bottom().
            reserve(0, frame.right() + 1, frame.top(), frame.bottom());
            break;
        case Right:
            // On a 1920-wide screen, a panel whose left is 1880 reserves 1920 - 1880 = 40 pixels.
            reserve(1, screen->width_in_pixels - frame.left(), frame.top(), frame.bottom());
            break;
        case Top:
            reserve(2, frame.bottom() + 1, frame.left(), frame.right());
            break;
        case Bottom:
            // The bottom strut runs from the frame's top row to the screen's last row.
            reserve(3, screen->height_in_pixels - frame.top(), frame.left(), frame.right());
            break;
        }
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom(m_connection, "_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut.data());
    }
    xcb_map_window(m_connection, m_window);
    // Shown, as the server has it, before the test goes on.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

PanelWindow::~PanelWindow()
{
    if (m_window)
        xcb_destroy_window(m_connection, m_window);
    xcb_disconnect(m_connection);
}

bool PanelWindow::isShown() const
{
    if (!m_window)
        return false;
    // A round trip, so the answer is the server's present state; a null reply counts as not shown.
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr);
    // Viewable needs the window and all of its ancestors mapped.
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}
