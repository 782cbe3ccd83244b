#include "platform/FillBands.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr double kBandHeight = 32; // the path's units (points): ~5% over the area of a circle 1000 points across
constexpr int kMostBands = 32;     // a tall shape gets taller bands, not more: each is a rectangle sent to the server

} // namespace

std::vector<QRectF> fillBands(const QPainterPath &path, double margin)
{
    const QRectF box = path.boundingRect();
    if (path.isEmpty() || !std::isfinite(box.width()) || !std::isfinite(box.height()))
        return {};
    if (!(box.height() > 0))
        return {box.adjusted(-margin, -margin, margin, margin)};
    // Bands from the top of the shape: the same shape in the same place gives the same bands in whatever
    // coordinates (a round mask and the hole of the shade around it), and one moved sideways bands in the same rows,
    // so a repaint region joins them into as many rectangles, not into slivers where they overlap.
    const double top = box.top() - margin, bottom = box.bottom() + margin;
    const double step = std::max(kBandHeight, (bottom - top) / kMostBands);
    const double gridTop = top;
    const int count = std::max(1, int(std::ceil((bottom - gridTop) / step - 1e-9)));
    std::vector<double> left(size_t(count), std::numeric_limits<double>::max());
    std::vector<double> right(size_t(count), std::numeric_limits<double>::lowest());
    const auto bandOf = [&](double y) { return std::clamp(int(std::floor((y - gridTop) / step)), 0, count - 1); };
    // Every edge of the flattened outline widens the bands whose rows, with the margin above and below, it passes
    // through: a fill's row begins and ends on an edge, so the bands hold every row's fill and everything within
    // the margin of it. Curves stay within the margin of their flattened outline.
    for (const QPolygonF &outline : path.toSubpathPolygons()) {
        for (qsizetype i = 0; i < outline.size(); ++i) {
            const QPointF a = outline[i], b = outline[(i + 1) % outline.size()];
            const QPointF high = a.y() <= b.y() ? a : b, low = a.y() <= b.y() ? b : a;
            const int first = bandOf(high.y() - margin), last = bandOf(low.y() + margin);
            for (int band = first; band <= last; ++band) {
                // The edge's part within the band's rows and the margin, at its ends.
                double x0 = high.x(), x1 = low.x();
                if (low.y() > high.y()) {
                    const double y0 = std::max(high.y(), gridTop + band * step - margin);
                    const double y1 = std::min(low.y(), gridTop + (band + 1) * step + margin);
                    const double slope = (low.x() - high.x()) / (low.y() - high.y());
                    x0 = high.x() + (y0 - high.y()) * slope;
                    x1 = high.x() + (y1 - high.y()) * slope;
                }
                left[size_t(band)] = std::min({left[size_t(band)], x0, x1});
                right[size_t(band)] = std::max({right[size_t(band)], x0, x1});
            }
        }
    }
    std::vector<QRectF> bands;
    for (int band = 0; band < count; ++band) {
        if (left[size_t(band)] > right[size_t(band)])
            continue;
        const double y0 = std::max(top, gridTop + band * step), y1 = std::min(bottom, gridTop + (band + 1) * step);
        const QRectF rect(QPointF(left[size_t(band)] - margin, y0), QPointF(right[size_t(band)] + margin, y1));
        if (!bands.empty() && bands.back().left() == rect.left() && bands.back().right() == rect.right() &&
            bands.back().bottom() == rect.top())
            bands.back().setBottom(rect.bottom());
        else
            bands.push_back(rect);
    }
    return bands;
}

} // namespace platform
