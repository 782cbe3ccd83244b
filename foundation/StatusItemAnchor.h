#pragma once

#include <QRectF>
#include <QSizeF>

namespace inkora {

/// What a window of `size` (points) that belongs by the status item stands beside, such as its first-time tip or the
/// Connect offer: the item's frame where the tray tells it or the user pressed the item; else a stretch at the tray's
/// end of the panel that holds it, on that panel's screen, clear of the tool bars. Global points, y up; empty without
/// a screen.
[[nodiscard]] QRectF statusItemAnchor(QSizeF size);

} // namespace inkora
