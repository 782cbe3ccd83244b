#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>

namespace platform {

/// Where the status item stands, in global points (y up): as the tray tells it, else where the user last pressed the
/// item. A StatusNotifierItem host keeps the item's place to itself but reports each press while the pointer is on it.
class StatusItemPlace final
{
public:
    /// The side of the square a press stands for: a tray icon's.
    static constexpr double kIconSide = 22; // points

    /// The user pressed the item with the pointer at `pointer` (global points, y up).
    void pressed(QPointF pointer) { m_pressedAt = pointer; }
    /// `trayFrame` when the tray tells it; else the square of an icon around the last press; else empty.
    [[nodiscard]] QRectF frame(const QRectF &trayFrame) const;

private:
    std::optional<QPointF> m_pressedAt;
};

} // namespace platform
