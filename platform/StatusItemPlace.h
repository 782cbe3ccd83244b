#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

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

    /// What a window of `size` that belongs by the item stands beside while the item's place is not known: a stretch
    /// of the panel as wide as the window, at the end where trays sit (the right end of a panel along the top or the
    /// bottom of `screen`, whose work area `workArea` leaves it out; without one, the top edge of the work area),
    /// moved along the panel until the window beside it, on the work area's side, is under none of `toolBars`. All in
    /// global points, y up.
    [[nodiscard]] static QRectF standIn(const QRectF &screen, const QRectF &workArea, const QList<QRectF> &toolBars,
                                        QSizeF size);

private:
    std::optional<QPointF> m_pressedAt;
};

} // namespace platform
