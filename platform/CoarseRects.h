#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

namespace platform {

/// Rectangles, apart from each other, that together hold a region and little else: runs of the region's rows
/// joined while their box stays close to the area they hold, so a repaint that takes each rectangle in turn (the
/// whole layer tree once per rectangle) takes a few instead of the dozens that the bands of a round hole make. Only
/// the region itself is meant to be painted within them: a painter clipped to the region keeps the rest.
[[nodiscard]] std::vector<QRect> coarseRects(const QRegion &region);

} // namespace platform
