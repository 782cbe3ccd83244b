#pragma once

#include <QRegion>

class QImage;

namespace platform {

/// Pictures put straight onto a window's native surface, around the toolkit's backing store: a frame is painted
/// into a picture the surface keeps and put to the screen without waiting for the window system. What is put this
/// way is missing from the backing store until the window repaints those areas. Main thread only.
class WindowSurface
{
public:
    virtual ~WindowSurface() = default;

    /// A picture to paint the next frame into, `bounds` (the window's device pixels) at its top left, its pixels
    /// left as they were; it may be larger than the bounds. Null when none is free now (the window system still
    /// reads each kept one) or the bounds are too large.
    [[nodiscard]] virtual QImage *beginFrame(const QRect &bounds) = 0;
    /// Puts the areas of the picture begun last (the window's device pixels, inside its bounds) onto the window.
    virtual void endFrame(const QRegion &areas) = 0;
};

} // namespace platform
