#pragma once

#include <QPainterPath>
#include <QRectF>

namespace platform {

/// The outline of a layer's bounds with rounded corners (a plain rectangle for a radius of 0 or less), the radius
/// held to half the shorter side. The last few outlines asked for are kept, per thread: a layer drawn every frame
/// (the pointer's ball) fills the same one each time, and making its arcs and Qt's conversion of it for filling
/// (kept with the path) cost more than filling a small ball.
class RoundedOutline final
{
public:
    /// The same path as `make` gives for these values, shared with earlier calls that asked for exactly them.
    [[nodiscard]] static QPainterPath of(const QRectF &bounds, double radius);
    /// A new path.
    [[nodiscard]] static QPainterPath make(const QRectF &bounds, double radius);
};

} // namespace platform
