#include "platform/RepaintPacer.h"

#include <QWidget>

#include <algorithm>

namespace platform {

RepaintPacer::RepaintPacer(QWidget &widget) : m_widget(widget)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { flush(true); });
}

void RepaintPacer::update(const QRect &area)
{
    if (area.isEmpty())
        return;
    if (m_samples == 0) {
        m_timer.stop();
        m_pending += area;
        flush(false);
        return;
    }
    if (m_timer.isActive()) {
        m_pending += area;
        return;
    }
    const qint64 elapsed = m_sinceLastPaint.isValid() ? m_sinceLastPaint.nsecsElapsed() : kFrameNanoseconds;
    if (elapsed >= kFrameNanoseconds) {
        if (!m_framePainter || !m_framePainter->engaged()) {
            m_widget.update(area);
            return;
        }
        // A frame painted around the widget goes at the next turn of the event loop too, once the sample is drawn.
        m_pending += area;
        m_timer.start(0);
        return;
    }
    m_pending += area;
    const qint64 wait = (kFrameNanoseconds - elapsed + 999'999) / 1'000'000;
    m_timer.start(int(std::max<qint64>(1, wait)));
}

void RepaintPacer::painted()
{
    m_sinceLastPaint.start();
}

void RepaintPacer::flush(bool now)
{
    const QRegion pending = std::exchange(m_pending, QRegion());
    if (pending.isEmpty())
        return;
    // When the frame is due no event is half handled: painting at once spares the event loop a wake-up and a turn.
    if (now && m_framePainter && m_framePainter->engaged() && m_framePainter->paintFrame(pending))
        return;
    if (now)
        m_widget.repaint(pending);
    else
        m_widget.update(pending);
}

} // namespace platform
