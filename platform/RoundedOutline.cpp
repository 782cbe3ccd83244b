#include "platform/RoundedOutline.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace platform {

namespace {

struct Kept
{
    QRectF bounds;
    double radius = 0;
    QPainterPath path;
};

// QRectF's == is fuzzy: a kept outline serves only bounds equal to the bit.
bool same(const Kept &kept, const QRectF &bounds, double radius)
{
    return kept.radius == radius && kept.bounds.x() == bounds.x() && kept.bounds.y() == bounds.y() &&
           kept.bounds.width() == bounds.width() && kept.bounds.height() == bounds.height();
}

} // namespace

QPainterPath RoundedOutline::of(const QRectF &bounds, double radius)
{
    // A few: the ball and its colour ball, a ring, a selection's box.
    thread_local std::array<Kept, 4> kept;
    thread_local std::size_t next = 0;
    for (const Kept &k : kept)
        if (same(k, bounds, radius))
            return k.path;
    Kept &slot = kept[next];
    next = (next + 1) % kept.size();
    slot = {bounds, radius, make(bounds, radius)};
    return slot.path;
}

QPainterPath RoundedOutline::make(const QRectF &bounds, double radius)
{
    QPainterPath path;
    if (radius > 0) {
        const double r = std::min(radius, std::min(bounds.width(), bounds.height()) / 2);
        path.addRoundedRect(bounds, r, r);
    } else {
        path.addRect(bounds);
    }
    return path;
}

} // namespace platform
