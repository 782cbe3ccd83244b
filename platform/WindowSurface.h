#pragma once

#include <QRegion>

class QPainter;

namespace platform {

/// Pictures put straight onto a window's native surface, around the toolkit's backing store: a frame is painted
/// into a picture the surface keeps and put to the screen without waiting for the window system. What is put this
/// way is missing from the backing store until the window repaints those areas. Main thread only.
class WindowSurface
{
public:
    virtual ~WindowSurface() = default;

    /// A painter on a picture to paint the next frame into, `bounds` (the window's device pixels) at its top left,
    /// its pixels left as they were, at the device pixel ratio given; the picture may be larger than the bounds.
    /// The painter is kept from frame to frame with its picture: a frame leaves its state as it found it. Null when
    /// no picture is free now (the window system still reads each kept one) or the bounds are too large.
    [[nodiscard]] virtual QPainter *beginFrame(const QRect &bounds, qreal ratio) = 0;
    /// Puts the areas of the picture begun last (the window's device pixels, inside its bounds) onto the window.
    virtual void endFrame(const QRegion &areas) = 0;
};

} // namespace platform
