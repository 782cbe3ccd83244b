#include "platform/StatusItemPlace.h"

namespace platform {

QRectF StatusItemPlace::frame(const QRectF &trayFrame) const
{
    if (!trayFrame.isEmpty())
        return trayFrame;
    if (!m_pressedAt)
        return {};
    return {*m_pressedAt - QPointF(kIconSide, kIconSide) / 2, QSizeF(kIconSide, kIconSide)};
}

QRectF StatusItemPlace::standIn(const QRectF &screen, const QRectF &workArea, const QList<QRectF> &toolBars,
                                QSizeF size)
{
    // y up: a panel along the top lies between the work area's upper edge and the screen's.
    const double workTop = workArea.y() + workArea.height();
    const double screenTop = screen.y() + screen.height();
    const bool alongBottom = workArea.y() > screen.y() && workTop >= screenTop;
    // The stretch of the panel, and the window's side of it. Without a panel, a stretch one point high inside the
    // work area's top, under which the window stands.
    double stretchY = workTop;
    double stretchHeight = screenTop - workTop;
    double windowY = workTop - size.height();
    if (alongBottom) {
        stretchY = screen.y();
        stretchHeight = workArea.y() - screen.y();
        windowY = workArea.y();
    } else if (stretchHeight <= 0) {
        stretchY = workTop - 1;
        stretchHeight = 1;
        windowY = stretchY - size.height();
    }
    const double right = workArea.x() + workArea.width();
    const auto windowAt = [&](double x) { return QRectF(x, windowY, size.width(), size.height()); };
    // From the tray's end towards the other one, past each tool bar in the way.
    double x = right - size.width();
    for (bool moved = true; moved && x >= workArea.x();) {
        moved = false;
        for (const QRectF &bar : toolBars) {
            if (bar.intersects(windowAt(x))) {
                x = bar.x() - size.width();
                moved = true;
            }
        }
    }
    // No room clear of them along the panel: the tray's end after all.
    if (x < workArea.x())
        x = right - size.width();
    return {x, stretchY, size.width(), stretchHeight};
}

} // namespace platform
