#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QtGlobal>

#include <array>
#include <memory>
#include <utility>

namespace platform {

/// How much of each pixel a filled path covers, as QPainter fills it antialiased: one byte a pixel over the pixels
/// around the path. The magnifier's glass is filled through the same circle frame after frame, a few pixels further
/// along: the last two masks made on a thread (the glass's and the shade's hole) are kept and moved by whole pixels
/// instead of filling the path again.
class CoverageMask final
{
public:
    /// Masks larger than this are not made.
    static constexpr qint64 kMaxBytes = qint64(64) << 20;

    CoverageMask() = default;

    /// The coverage of `path`, in device pixels. Null when the path covers nothing or its box is too large.
    [[nodiscard]] static CoverageMask of(const QPainterPath &path);
    /// Lets go of the masks this thread keeps (when what needed them, such as the flashlight, is over).
    static void releaseKept();

    [[nodiscard]] bool isNull() const { return !m_shape; }
    /// The pixels the mask spans; nothing beyond them is covered.
    [[nodiscard]] QRect bounds() const;
    /// The coverage of row `y` (within the bounds), from the bounds' left edge.
    [[nodiscard]] const uchar *row(int y) const;
    /// The columns row `y` covers at all, [first, end) in device pixels; empty (first >= end) when none.
    [[nodiscard]] std::pair<int, int> coveredColumns(int y) const;
    /// The longest run of columns row `y` covers whole, [first, end) in device pixels; empty when none.
    [[nodiscard]] std::pair<int, int> fullColumns(int y) const;

    /// Lays `colour` (opaque, premultiplied) at `opacity` (0 to 255) over the destination's pixels of `area` as far
    /// as the mask does not cover them: a shade with the mask's path as its hole, as QPainter fills a rectangle
    /// holding the path under the even-odd rule. The destination is premultiplied or 32-bit RGB.
    void layColourOutside(QImage &destination, const QRect &area, QRgb colour, int opacity) const;

private:
    struct Shape;
    /// The last masks made on this thread, the newest first.
    static std::array<std::shared_ptr<const Shape>, 2> &kept();

    std::shared_ptr<const Shape> m_shape;
    QPoint m_origin; // where the shape's top-left pixel lies
};

} // namespace platform
