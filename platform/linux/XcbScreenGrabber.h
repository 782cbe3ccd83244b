#pragma once

#include "platform/ScreenGrabber.h"

#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace platform {

class XcbShmImages;

/// Screen images from the X server: the root window's pixels for everything shown. For what lies below a window,
/// when a compositing manager runs: the root's pixels where no window left out covers them, elsewhere the named
/// pixmaps of the windows stacked below composed over the published desktop background (or the plain colour the
/// screen shows where only the window, clear or partly clear, covers the desktop); when none runs, the root's pixels
/// with our own windows from that one up unmapped for the moment.
class XcbScreenGrabber final : public ScreenGrabber
{
public:
    /// Null when the application does not run on an X server.
    [[nodiscard]] static std::unique_ptr<XcbScreenGrabber> create();
    explicit XcbScreenGrabber(xcb_connection_t *connection, int screenNumber);
    ~XcbScreenGrabber() override;
    XcbScreenGrabber(const XcbScreenGrabber &) = delete;
    XcbScreenGrabber &operator=(const XcbScreenGrabber &) = delete;

    [[nodiscard]] QImage grabArea(const QRect &area) override;
    [[nodiscard]] QImage grabBelowWindow(quint64 window, bool includeWindow, const QRect &area) override;
    [[nodiscard]] QImage grabBelowWindowLeavingOut(quint64 window, bool includeWindow, const QRect &area,
                                                   const QList<quint64> &leftOut) override;
    /// On a connection of its own to the same display; null (with a log line) when none can be opened.
    [[nodiscard]] std::unique_ptr<ScreenGrabber> grabberForWorker() override;

    /// Whether a compositing manager owns the screen's compositing selection.
    [[nodiscard]] bool hasCompositingManager() const;

private:
    [[nodiscard]] QImage composeBelow(quint32 window, bool includeWindow, const QRect &area);
    [[nodiscard]] QImage grabWithOurWindowsHidden(quint32 window, bool includeWindow, const QRect &area);
    /// WM_STATE, which a window manager sets on the windows it frames.
    [[nodiscard]] quint32 wmState();

    xcb_connection_t *m_connection = nullptr; // Qt's, which outlives the services, unless a worker's own
    bool m_ownsConnection = false;            // a worker's: closed with the grabber, hides no windows
    quint32 m_root = 0;
    std::optional<QRgb> m_desktopColour; // the plain colour a desktop without a published picture was last seen in
    int m_screenNumber = 0;
    quint32 m_compositingAtom = 0;       // the compositing manager's selection
    quint32 m_backgroundAtom = 0;        // the property of the desktop's published picture
    std::unique_ptr<XcbShmImages> m_shm; // null where pictures come through the socket only
    std::vector<quint32> m_leftOut;      // top-level windows left out wherever they lie, during one grab
    quint32 m_wmState = 0;               // the atom, once asked for
};

} // namespace platform
