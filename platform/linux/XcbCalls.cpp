#include "platform/linux/XcbCalls.h"

#include <QByteArray>

#include <algorithm>

namespace platform::xcbcalls {

namespace {

// Deeper than any window manager frames a window.
constexpr int kMaxDepth = 64;

} // namespace

xcb_atom_t atomOf(xcb_connection_t *c, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<quint32> propertyValues(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                    quint32 count)
{
    if (property == XCB_ATOM_NONE || window == XCB_NONE)
        return {};
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, count), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

quint32 propertyValue(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    const std::vector<quint32> values = propertyValues(c, window, property, type, 1);
    return values.empty() ? 0 : values.front();
}

bool namesItself(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    if (window == XCB_NONE || property == XCB_ATOM_NONE)
        return false;
    xcb_generic_error_t *error = nullptr; // a window that is gone: an ordinary "no", not one for Qt's reader
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), &error));
    const Reply<xcb_generic_error_t> taken(error);
    return reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
           xcb_get_property_value_length(reply.get()) >= 4 &&
           *static_cast<const quint32 *>(xcb_get_property_value(reply.get())) == window;
}

xcb_window_t windowManagerCheck(xcb_connection_t *c, xcb_window_t root, xcb_atom_t checkAtom)
{
    const xcb_window_t named = propertyValue(c, root, checkAtom, XCB_ATOM_WINDOW);
    return namesItself(c, named, checkAtom) ? named : XCB_NONE;
}

bool isViewable(xcb_connection_t *c, xcb_window_t window)
{
    // A window that is gone, the common case here, answers BadWindow: an ordinary "no", taken and freed with the reply.
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
    const Reply<xcb_generic_error_t> taken(error);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

xcb_window_t focusWindow(xcb_connection_t *c)
{
    const Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return focus ? focus->focus : xcb_window_t(XCB_NONE);
}

std::vector<xcb_window_t> focusAndAncestors(xcb_connection_t *c)
{
    std::vector<xcb_window_t> windows;
    xcb_window_t window = focusWindow(c);
    for (int depth = 0; depth < kMaxDepth && window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || window == tree->root)
            break; // gone, or the root window
        windows.push_back(window);
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            break;
        window = tree->parent;
    }
    return windows;
}

bool focusLiesIn(xcb_connection_t *c, xcb_window_t window)
{
    const std::vector<xcb_window_t> windows = focusAndAncestors(c);
    return window != XCB_NONE && std::find(windows.begin(), windows.end(), window) != windows.end();
}

void askToActivate(xcb_connection_t *c, xcb_window_t root, xcb_atom_t activeWindowAtom, xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindowAtom;
    message.data.data32[0] = 2; // a pager
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

} // namespace platform::xcbcalls
