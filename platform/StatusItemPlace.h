#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace platform {

/// A desktop panel that holds the tray: its frame in global points (y up) and the screen edge it stands along.
struct TrayPanel
{
    enum Edge : int { Top = 0, Bottom = 1, Left = 2, Right = 3 };

    QRectF frame;
    Edge edge = Top;

    friend bool operator==(const TrayPanel &, const TrayPanel &) = default;
};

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

    /// The panel that the work area `workArea` leaves out of `screen`: along the top or the bottom, else along the
    /// right or the left side; none when the work area fills the screen.
    [[nodiscard]] static std::optional<TrayPanel> panelOutside(const QRectF &screen, const QRectF &workArea);

    /// What a window of `size` that belongs by the item stands beside while the item's place is not known, at the
    /// end of `panel` where trays sit, moved along the panel until the window beside it is under none of `toolBars`:
    /// - along the top or the bottom, a stretch of the panel as wide as the window at its right end, with the window
    ///   above or below it on the screen's side;
    /// - along a side, a stretch one point high at the panel's foot, as wide as the window, just inside the panel's
    ///   edge, so that the window stands above it, beside the panel;
    /// - without a panel, a stretch one point high inside the top of `screen`, at its right end.
    /// All in global points, y up.
    [[nodiscard]] static QRectF standIn(const QRectF &screen, const std::optional<TrayPanel> &panel,
                                        const QList<QRectF> &toolBars, QSizeF size);
    /// The same beside the panel that `workArea` leaves out of `screen`.
    [[nodiscard]] static QRectF standIn(const QRectF &screen, const QRectF &workArea, const QList<QRectF> &toolBars,
                                        QSizeF size);

private:
    std::optional<QPointF> m_pressedAt;
};

} // namespace platform
