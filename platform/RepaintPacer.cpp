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
        if (!m_pending.isEmpty() && m_framePainter && m_framePainter->engaged()) {
            // What waits still goes around the widget, at the same turn: taken along, it would go through the
            // backing store, as a whole stroke does when its samples were all read before the loop turned.
            m_widget.update(area);
            m_timer.start(0);
            return;
        }
        m_timer.stop();
        m_frameDue = false;
        m_pending.add(area);
        flush(false);
        return;
    }
    if (m_frameDue || m_timer.isActive()) {
        m_pending.add(area);
        return;
    }
    const qint64 elapsed = m_sinceLastPaint.isValid() ? m_sinceLastPaint.nsecsElapsed() : kFrameNanoseconds;
    if (elapsed >= kFrameNanoseconds) {
        if (!m_framePainter || !m_framePainter->engaged()) {
            m_widget.update(area);
            return;
        }
        // A frame painted around the widget goes once the sample is drawn.
        m_pending.add(area);
        m_frameDue = true;
        return;
    }
    m_pending.add(area);
    const qint64 wait = (kFrameNanoseconds - elapsed + 999'999) / 1'000'000;
    m_timer.start(int(std::max<qint64>(1, wait)));
}

void RepaintPacer::painted()
{
    m_sinceLastPaint.start();
}

void RepaintPacer::sampleEnded()
{
    if (!std::exchange(m_frameDue, false))
        return;
    // Samples already read go into this frame, as the frame waits for them: the next turn of the event loop comes
    // once they are handled.
    if (m_inputWaiting && m_inputWaiting())
        m_timer.start(0);
    else
        flush(true);
}

void RepaintPacer::flush(bool now)
{
    if (m_pending.isEmpty())
        return;
    const QRegion pending = m_pending.take();
    // When the frame is due no event is half handled: painting at once spares the event loop a wake-up and a turn.
    if (now && m_framePainter && m_framePainter->engaged() && m_framePainter->paintFrame(pending))
        return;
    if (now)
        m_widget.repaint(pending);
    else
        m_widget.update(pending);
}

} // namespace platform
