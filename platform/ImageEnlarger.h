#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>

namespace platform {

class CoverageMask;

/// Enlarges a picture to twice its size, or by any zoom onto any place, with the filters QPainter uses (bilinear,
/// samples at pixel centres, edges repeated; or the nearest pixel), within 2 of 255 per channel of what QPainter
/// draws, several times faster: the magnifier's glass enlarges millions of pixels every frame.
class ImageEnlarger final
{
public:
    /// How the enlarged pixels land: in place of the destination's, or "source in" them (times their alpha).
    enum class Mode { Replace, SourceIn };

    /// Whether `image` can be enlarged here to `size`: exactly twice its size, in a 32-bit RGB format.
    [[nodiscard]] static bool enlargesTo(const QImage &image, QSize size);
    /// Writes the part `area` (the destination's pixels) of `image` enlarged twice, its top-left corner at `at`,
    /// into a premultiplied or 32-bit RGB destination. Pixels of an image without alpha come out opaque.
    static void enlarge(const QImage &image, QPoint at, QImage &destination, const QRect &area, Mode mode);
    /// The same laid over the destination's pixels as far as `coverage` covers them, at `opacity` (0 to 255): as
    /// QPainter fills the mask's path with the enlarged picture.
    static void enlargeOver(const QImage &image, QPoint at, QImage &destination, const QRect &area,
                            const CoverageMask &coverage, int opacity);

    /// Whether `image` can be enlarged here onto `target` (device pixels): a 32-bit RGB picture made no smaller
    /// either way, on a target within the reach of QPainter's fixed-point sample positions.
    [[nodiscard]] static bool enlargesOnto(const QImage &image, const QRectF &target);
    /// The picture drawn onto `target` by any zoom, laid over the destination's pixels of `area` as far as
    /// `coverage` covers them, at `opacity` (0 to 255): as QPainter fills the mask's path with the picture drawn
    /// unantialiased onto `target` with the smooth filter (bilinear, 8-bit weights, down the columns first) or
    /// without it (the nearest pixel). Pixels beyond the target's stay. QPainter steps its sample positions along a
    /// row from the column where it began the row's span (`rowStart`), and their small drift shows in the pixels.
    static void enlargeOntoOver(const QImage &image, const QRectF &target, bool smooth, QImage &destination,
                                const QRect &area, const CoverageMask &coverage, int opacity, int rowStart);
};

} // namespace platform
