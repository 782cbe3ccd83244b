#include "canvas/ToolPanelPlacement.h"

#include "platform/Geometry.h"

#include <algorithm>

namespace inkora {

QRectF toolFrameOnDisplay(const QRectF &frame, const QRectF &display)
{
    if (platform::isEmptyRect(display))
        return frame;
    // The left and the top edge win when the frame is too large: each bound is applied in that order.
    const double x = std::max(std::min(frame.x(), platform::maxX(display) - frame.width()), platform::minX(display));
    const double y = std::min(std::max(frame.y(), platform::minY(display)), platform::maxY(display) - frame.height());
    return QRectF(x, y, frame.width(), frame.height());
}

} // namespace inkora
