/*
 * Finds the dock windows on an X screen and picks one of them by edge and screen. panelWindows
 * gathers the windows the window manager lists plus the root window's children, keeps the viewable
 * docks, and gives each its frame in root coordinates and the screen edge it lies along. That edge
 * comes from the dock's strut or, without one, from its shape and position. trayPanelOf then ranks
 * the panels by edge and, on equal edges, prefers one centred on the main screen.
 */
#include "platform/linux/XcbTrayPanel.h"

#include "platform/linux/XcbCalls.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

using xcbcalls::Reply;

/// Where the window lies on the root window, in pixels; empty when it is gone.
QRect frameOnRoot(xcb_connection_t *c, xcb_window_t window, xcb_window_t root)
{
    // Two round trips are needed: the geometry gives the size, and the origin is translated into
    // root coordinates because the geometry's own position is relative to the parent.
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

/// The edge of the largest of the strut's four widths (left, right, top, bottom); none when it reserves nothing.
std::optional<TrayPanel::Edge> strutEdge(const std::vector<quint32> &strut)
{
    if (strut.size() < 4)
        return std::nullopt;
    constexpr std::array<TrayPanel::Edge, 4> kEdges = {TrayPanel::Left, TrayPanel::Right, TrayPanel::Top,
                                                       TrayPanel::Bottom};
    // max_element returns the first of equal widths, so a tie goes to the earlier edge in left,
    // right, top, bottom order; e.g. {0, 0, 30, 0} gives index 2, Top.
    const auto widest = std::max_element(strut.begin(), strut.begin() + 4);
    if (*widest == 0)
        return std::nullopt;
    return kEdges[std::size_t(widest - strut.begin())];
}

int edgeRank(TrayPanel::Edge edge)
{
    // The lower rank wins in trayPanelOf: top panels first, then bottom, right and left.
    switch (edge) {
    case TrayPanel::Top:
        return 0;
    case TrayPanel::Bottom:
        return 1;
    case TrayPanel::Right:
        return 2;
    case TrayPanel::Left:
        return 3;
    }
    return 4;
}

} // namespace

std::vector<XcbPanelWindow> panelWindows(xcb_connection_t *c, xcb_window_t root)
{
    using namespace xcbcalls;
    const xcb_atom_t typeAtom = atomOf(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dockAtom = atomOf(c, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_atom_t partialAtom = atomOf(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t strutAtom = atomOf(c, "_NET_WM_STRUT");
    const QRect rootFrame = frameOnRoot(c, root, root);
    // A window manager lists the panels it manages, which may lie inside its frames; without one they are children
    // of the root window.
    std::vector<quint32> windows = propertyValues(c, root, atomOf(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // Children already in the client list are skipped, so a panel that is both listed and a root
    // child is measured only once.
    if (const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)); tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (std::find(windows.begin(), windows.end(), children[i]) == windows.end())
                windows.push_back(children[i]);
        }
    }
    std::vector<XcbPanelWindow> panels;
    for (const xcb_window_t window : windows) {
        const std::vector<quint32> types = propertyValues(c, window, typeAtom, XCB_ATOM_ATOM, 16);
        if (std::find(types.begin(), types.end(), dockAtom) == types.end() || !isViewable(c, window))
            continue;
        const QRect frame = frameOnRoot(c, window, root);
        if (frame.isEmpty())
            continue;
        std::optional<TrayPanel::Edge> edge = strutEdge(propertyValues(c, window, partialAtom, XCB_ATOM_CARDINAL, 12));
        if (!edge)
            edge = strutEdge(propertyValues(c, window, strutAtom, XCB_ATOM_CARDINAL, 4));
        // Without a strut the shape decides: a frame at least as wide as it is tall lies along the
        // top or bottom, on whichever side of the root's centre its own centre falls; e.g. a
        // 1920×40 bar centred at y 1060 on a 1080-high root goes Bottom.
        if (!edge && frame.width() >= frame.height())
            edge = frame.center().y() < rootFrame.center().y() ? TrayPanel::Top : TrayPanel::Bottom;
        else if (!edge)
            edge = frame.center().x() < rootFrame.center().x() ? TrayPanel::Left : TrayPanel::Right;
        panels.push_back({frame, *edge});
    }
    return panels;
}

std::optional<XcbPanelWindow> trayPanelOf(const std::vector<XcbPanelWindow> &panels, const QRect &mainScreen)
{
    const auto better = [&](const XcbPanelWindow &a, const XcbPanelWindow &b) {
        if (edgeRank(a.edge) != edgeRank(b.edge))
            return edgeRank(a.edge) < edgeRank(b.edge);
        // On equal edges, a panel centred on the main screen beats one that is not; otherwise
        // neither wins and min_element keeps the earlier one.
        return mainScreen.contains(a.frame.center()) && !mainScreen.contains(b.frame.center());
    };
    // An empty list gives nullopt.
    const auto best = std::min_element(panels.begin(), panels.end(), better);
    return best == panels.end() ? std::nullopt : std::optional<XcbPanelWindow>(*best);
}

} // namespace platform
