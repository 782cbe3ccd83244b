#pragma once

#include <QElapsedTimer>
#include <QRegion>
#include <QTimer>

class QWidget;

namespace platform {

/// Paces a widget's repaints to one per display frame: areas asked for less than a frame after the last paint wait
/// for the next frame and go out together, so pointer samples that arrive faster than the screen refreshes cost
/// one paint and one flush per frame; an area asked for after a quiet frame goes out at once. Main thread only.
class RepaintPacer final
{
public:
    static constexpr qint64 kFrameNanoseconds = 16'666'667; // 60 Hz

    explicit RepaintPacer(QWidget &widget);

    /// Asks for the area (widget pixels) to be repainted within one frame.
    void update(const QRect &area);
    /// Tells the pacer that the widget paints now.
    void painted();

private:
    void flush();

    QWidget &m_widget; // not owned; owns the pacer
    QElapsedTimer m_sinceLastPaint;
    QRegion m_pending;
    QTimer m_timer;
};

} // namespace platform
