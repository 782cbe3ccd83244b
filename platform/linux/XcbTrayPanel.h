#pragma once

#include "platform/StatusItemPlace.h"

#include <QRect>

#include <xcb/xcb.h>

#include <optional>
#include <vector>

namespace platform {

/// A desktop panel as the X server shows it: its frame in the root window's pixels (y down) and its screen edge.
struct XcbPanelWindow
{
    QRect frame;
    TrayPanel::Edge edge = TrayPanel::Top;
};

/// The mapped dock windows of `root`, the panels of the desktop, in the window manager's order: each along the edge
/// its strut reserves, or, where it reserves none, along the nearer edge of the root window that its longer side
/// runs along.
[[nodiscard]] std::vector<XcbPanelWindow> panelWindows(xcb_connection_t *c, xcb_window_t root);

/// Of `panels`, the one that most likely holds the tray: where trays are kept, along the top, else the bottom, else
/// the right, else the left; among those of one edge, the first on `mainScreen` (pixels), else the first.
[[nodiscard]] std::optional<XcbPanelWindow> trayPanelOf(const std::vector<XcbPanelWindow> &panels,
                                                        const QRect &mainScreen);

} // namespace platform
