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

} // namespace platform
