#include "platform/StatusItemPlace.h"

namespace platform {

namespace {

/// The first place from `start`, moved by `next` past each of `toolBars` in the way, where the window that `at` gives
/// for it meets none of them; none once the place passes `fits`.
template <class At, class Next, class Fits>
std::optional<double> clearOf(const QList<QRectF> &toolBars, double start, At at, Next next, Fits fits)
{
    double place = start;
    for (bool moved = true; moved && fits(place);) {
        moved = false;
        for (const QRectF &bar : toolBars) {
            if (bar.intersects(at(place))) {
                place = next(bar);
                moved = true;
            }
        }
    }
    return fits(place) ? std::optional<double>(place) : std::nullopt;
}

} // namespace

QRectF StatusItemPlace::frame(const QRectF &trayFrame) const
{
    if (!trayFrame.isEmpty())
        return trayFrame;
    if (!m_pressedAt)
        return {};
    return {*m_pressedAt - QPointF(kIconSide, kIconSide) / 2, QSizeF(kIconSide, kIconSide)};
}

std::optional<TrayPanel> StatusItemPlace::panelOutside(const QRectF &screen, const QRectF &workArea)
{
    // y up: a panel along the top lies between the work area's upper edge and the screen's.
    const double workTop = workArea.y() + workArea.height();
    const double screenTop = screen.y() + screen.height();
    const double workRight = workArea.x() + workArea.width();
    const double screenRight = screen.x() + screen.width();
    if (workTop < screenTop)
        return TrayPanel{QRectF(workArea.x(), workTop, workArea.width(), screenTop - workTop), TrayPanel::Top};
    if (workArea.y() > screen.y())
        return TrayPanel{QRectF(workArea.x(), screen.y(), workArea.width(), workArea.y() - screen.y()),
                         TrayPanel::Bottom};
    if (workRight < screenRight)
        return TrayPanel{QRectF(workRight, workArea.y(), screenRight - workRight, workArea.height()), TrayPanel::Right};
    if (workArea.x() > screen.x())
        return TrayPanel{QRectF(screen.x(), workArea.y(), workArea.x() - screen.x(), workArea.height()),
                         TrayPanel::Left};
    return std::nullopt;
}

QRectF StatusItemPlace::standIn(const QRectF &screen, const std::optional<TrayPanel> &panel,
                                const QList<QRectF> &toolBars, QSizeF size)
{
    if (panel && (panel->edge == TrayPanel::Left || panel->edge == TrayPanel::Right)) {
        // Trays sit at a side panel's foot; the window stands on the anchor, beside the panel's inner edge, and moves
        // up past each tool bar in the way.
        const QRectF &frame = panel->frame;
        const double x = panel->edge == TrayPanel::Right ? frame.x() - size.width() : frame.x() + frame.width();
        const double top = frame.y() + frame.height();
        const auto windowAt = [&](double y) { return QRectF(x, y + 1, size.width(), size.height()); };
        const std::optional<double> clearY = clearOf(
            toolBars, frame.y(), windowAt, [](const QRectF &bar) { return bar.y() + bar.height() - 1; },
            [&](double y) { return y + 1 + size.height() <= top; });
        // No room clear of them along the panel: its foot after all.
        return {x, clearY.value_or(frame.y()), size.width(), 1};
    }
    // The stretch of the panel, and the window's side of it. Without a panel, a stretch one point high inside the
    // screen's top, under which the window stands.
    const double screenTop = screen.y() + screen.height();
    QRectF stretch(screen.x(), screenTop - 1, screen.width(), 1);
    double windowY = stretch.y() - size.height();
    if (panel) {
        stretch = panel->frame;
        windowY = panel->edge == TrayPanel::Bottom ? stretch.y() + stretch.height() : stretch.y() - size.height();
    }
    const double right = stretch.x() + stretch.width();
    const auto windowAt = [&](double x) { return QRectF(x, windowY, size.width(), size.height()); };
    // From the tray's end towards the other one, past each tool bar in the way.
    const std::optional<double> clearX = clearOf(
        toolBars, right - size.width(), windowAt, [&](const QRectF &bar) { return bar.x() - size.width(); },
        [&](double x) { return x >= stretch.x(); });
    // No room clear of them along the panel: the tray's end after all.
    return {clearX.value_or(right - size.width()), stretch.y(), size.width(), stretch.height()};
}

QRectF StatusItemPlace::standIn(const QRectF &screen, const QRectF &workArea, const QList<QRectF> &toolBars,
                                QSizeF size)
{
    return standIn(screen, panelOutside(screen, workArea), toolBars, size);
}

} // namespace platform
