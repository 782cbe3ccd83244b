#pragma once

#include <QPainterPath>
#include <QRectF>

#include <vector>

namespace platform {

/// Rectangles in horizontal bands that together cover the fill of a path (whatever its fill rule), each grown by
/// `margin` on every side: the area a change of a round shape repaints, instead of the box around it. A circle
/// fills 79% of its box; the box's corners were cleared, shaded and sent to the X server for nothing. Bands of
/// equal extent next to each other come as one rectangle.
[[nodiscard]] std::vector<QRectF> fillBands(const QPainterPath &path, double margin);

} // namespace platform
