#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <memory>

namespace platform {

/// Images of what the screen shows. Areas are in the window system's pixels: global, with the origin at the
/// top-left corner of the first screen and y growing downwards. Images come with row 0 at the top.
class ScreenGrabber
{
public:
    virtual ~ScreenGrabber() = default;

    /// Everything shown in the area, every window ours included. Null with one log line when no image can be had.
    [[nodiscard]] virtual QImage grabArea(const QRect &area) = 0;
    /// The area as the windows stacked below `window` show it, with `window` itself when `includeWindow`; windows
    /// above it are left out. Null with one log line when no image can be had.
    [[nodiscard]] virtual QImage grabBelowWindow(quint64 window, bool includeWindow, const QRect &area) = 0;
    /// The same with `leftOut`, windows of ours, left out too wherever they are stacked: a window of ours at the
    /// level of `window` may lie below it. Where windows cannot be told apart this is grabBelowWindow.
    [[nodiscard]] virtual QImage grabBelowWindowLeavingOut(quint64 window, bool includeWindow, const QRect &area,
                                                           const QList<quint64> &leftOut)
    {
        (void)leftOut;
        return grabBelowWindow(window, includeWindow, area);
    }
    /// A grabber of its own for one worker thread, with its own connection to the window system; it never hides
    /// windows to see below them (without a compositing manager it answers null). Made here, then used by that
    /// one thread at a time. Null where there is none: grab on this one.
    [[nodiscard]] virtual std::unique_ptr<ScreenGrabber> grabberForWorker() { return nullptr; }
};

} // namespace platform
