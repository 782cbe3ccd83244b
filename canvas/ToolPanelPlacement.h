#pragma once

#include <QRectF>

namespace inkora {

/// `frame` moved as little as needed to lie wholly on `display`, both in global points (y up): a frame already on
/// it stays where it is. One larger than the display keeps its top-left corner on it, where the panel's grip and
/// first buttons are. An empty display leaves the frame alone.
[[nodiscard]] QRectF toolFrameOnDisplay(const QRectF &frame, const QRectF &display);

} // namespace inkora
