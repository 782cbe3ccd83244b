/*
 * Watches focus events on a private connection to tell whether a keyboard grab has taken the focus
 * from a window. The constructor selects focus-change events on the window and on its ancestor
 * just below the root. grabbed() then drains the queued events and keeps the mode of the latest
 * FocusIn or FocusOut, so the answer reflects only the newest event.
 */
#include "tests/support/XcbKeyboardGrabWatch.h"

#include "tests/support/XcbDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>

XcbKeyboardGrabWatch::XcbKeyboardGrabWatch(std::uint32_t window)
{
    std::uint32_t root = 0;
    m_connection = connectToDisplay(root);
    const auto follow = [this](std::uint32_t followed) {
        const std::uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
        std::free(xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, followed, XCB_CW_EVENT_MASK, &mask)));
    };
    follow(window);
    // The child of the root that holds the window: its frame, where a window manager put one.
    for (int depth = 0; depth < 64 && window && window != root; ++depth) {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        const std::uint32_t parent = tree ? tree->parent : 0;
        std::free(tree);
        if (parent == root || !parent)
            break;
        window = parent;
    }
    follow(window);
}

XcbKeyboardGrabWatch::~XcbKeyboardGrabWatch()
{
    xcb_disconnect(m_connection);
}

bool XcbKeyboardGrabWatch::grabbed()
{
    // A round trip: what the server did before now is here then.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
            const auto mode = reinterpret_cast<const xcb_focus_in_event_t *>(event)->mode;
            // Each focus event overwrites the flag, so a normal-mode event after the grab ends
            // clears it again.
            m_grabbed = mode == XCB_NOTIFY_MODE_GRAB || mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
        }
        std::free(event);
    }
    return m_grabbed;
}
