/*
 * Answers questions about the root's children on a connection of its own, each by fresh round
 * trips to the server. The root's child list, bottom first, is the base: a window's stack index
 * and the per-process search both walk it. For one window the probe gathers viewability,
 * root-relative geometry, input-shape count and opacity. Each reply is held in Reply and freed on
 * every return path.
 */
#include "tests/support/XcbWindowProbe.h"

#include "tests/support/XcbDisplay.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
template <typename T> struct FreeDeleter
{
    void operator()(T *p) const { std::free(p); }
};
// Owns an xcb reply, which is freed with free when the pointer goes out of scope.
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter<T>>;
} // namespace

XcbWindowProbe::XcbWindowProbe()
{
    // m_root stays 0 on failure, which isConnected checks; the destructor still disconnects.
    m_connection = connectToDisplay(m_root);
}

XcbWindowProbe::~XcbWindowProbe()
{
    xcb_disconnect(m_connection);
}

bool XcbWindowProbe::isConnected() const
{
    return m_root != 0 && !xcb_connection_has_error(m_connection);
}

std::vector<std::uint32_t> XcbWindowProbe::stackingOrder()
{
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // The root's children bottom first; a failed query gives an empty list.
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

std::uint32_t XcbWindowProbe::atom(const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    // 0 when interning fails.
    return reply ? reply->atom : 0;
}

std::optional<XcbWindowProbe::Window> XcbWindowProbe::window(std::uint32_t id)
{
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, id), nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr));
    if (!attributes || !geometry)
        return std::nullopt;
    Window w;
    w.id = id;
    // Viewable, not just mapped: a mapped window under an unmapped ancestor counts as unmapped.
    w.mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    w.overrideRedirect = attributes->override_redirect;
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, id, m_root, 0, 0), nullptr));
    // Uses the origin translated to root coordinates; if that fails, falls back to the position
    // relative to the parent.
    w.geometry = QRect(origin ? origin->dst_x : geometry->x, origin ? origin->dst_y : geometry->y, geometry->width,
                       geometry->height);
    Reply<xcb_shape_get_rectangles_reply_t> input(xcb_shape_get_rectangles_reply(
        m_connection, xcb_shape_get_rectangles(m_connection, id, XCB_SHAPE_SK_INPUT), nullptr));
    // -1 when the shape query fails; 0 rectangles means no input region.
    w.inputRects = input ? input->rectangles_len : -1;
    Reply<xcb_get_property_reply_t> opacity(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, id, atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    // The 32-bit value is scaled to 0..1: 0xffffffff gives 1.0, about half of it gives 0.5.
    if (opacity && xcb_get_property_value_length(opacity.get()) == 4)
        w.opacity = *static_cast<const std::uint32_t *>(xcb_get_property_value(opacity.get())) / double(0xffffffffU);
    // Reads the whole tree again; stackIndex stays -1 when id is not a direct child of the root.
    const std::vector<std::uint32_t> order = stackingOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == id)
            w.stackIndex = static_cast<int>(i);
    }
    return w;
}

std::optional<XcbWindowProbe::Window> XcbWindowProbe::mappedWindowOfProcess(qint64 pid)
{
    std::vector<Window> windows = mappedWindowsOfProcess(pid);
    if (windows.empty())
        return std::nullopt;
    // The bottommost match, since the list follows stacking order.
    return windows.front();
}

std::vector<XcbWindowProbe::Window> XcbWindowProbe::mappedWindowsOfProcess(qint64 pid)
{
    const std::uint32_t pidAtom = atom("_NET_WM_PID");
    std::vector<Window> windows;
    for (const std::uint32_t id : stackingOrder()) {
        Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, id, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // Skips windows without a single 4-byte pid, or whose pid differs.
        if (!property || xcb_get_property_value_length(property.get()) != 4)
            continue;
        if (*static_cast<const std::uint32_t *>(xcb_get_property_value(property.get())) != pid)
            continue;
        if (auto w = window(id); w && w->mapped)
            windows.push_back(*w);
    }
    return windows;
}

std::uint32_t XcbWindowProbe::windowUnderPointer()
{
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    // The root's child under the pointer; 0 over the bare root.
    return pointer ? pointer->child : 0;
}

std::uint32_t XcbWindowProbe::inputFocus()
{
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    return focus ? focus->focus : 0;
}
