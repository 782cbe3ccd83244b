#pragma once

#include "platform/PendingAreas.h"

#include <QElapsedTimer>
#include <QRegion>
#include <QTimer>

#include <functional>

class QWidget;

namespace platform {

/// Paces a widget's repaints to one per display frame while pointer samples come faster than the screen refreshes:
/// areas a sample asks for less than a frame after the last paint wait for the next frame and go out together, so
/// such samples cost one paint and one flush per frame; a sample after a quiet frame goes out at once (when frames
/// go around the widget: as soon as it is drawn, or with the input already waiting behind it). Anything else (a key,
/// a timer, a window that must be current before a capture) is painted at the next turn of the event loop as a
/// plain update, and takes what waits with it, or, while frames go around the widget, has it painted so at the same
/// turn. Main thread only.
class RepaintPacer final
{
public:
    static constexpr qint64 kFrameNanoseconds = 16'666'667; // 60 Hz

    /// While one lives, the areas asked for are a pointer sample's and may wait for the next frame.
    class Sample final
    {
    public:
        explicit Sample(RepaintPacer &pacer) : m_pacer(pacer) { ++m_pacer.m_samples; }
        ~Sample()
        {
            if (--m_pacer.m_samples == 0)
                m_pacer.sampleEnded();
        }
        Sample(const Sample &) = delete;
        Sample &operator=(const Sample &) = delete;

    private:
        RepaintPacer &m_pacer;
    };

    /// Paints frames around the widget's backing store while it is engaged.
    class FramePainter
    {
    public:
        virtual ~FramePainter() = default;
        /// Whether paced frames go through it now.
        [[nodiscard]] virtual bool engaged() const = 0;
        /// Paints the region (widget pixels) and puts it on the screen; false when it cannot, and the widget
        /// repaints the region instead.
        [[nodiscard]] virtual bool paintFrame(const QRegion &region) = 0;
    };

    explicit RepaintPacer(QWidget &widget);

    /// Null: every frame is the widget's repaint. The painter must outlive the pacer or be unset first.
    void setFramePainter(FramePainter *painter) { m_framePainter = painter; }
    /// Whether input waits to be handled after the sample being handled; a frame due when the sample ends then
    /// waits for that input and takes its areas too. Null: none ever waits.
    void setInputWaiting(std::function<bool()> waiting) { m_inputWaiting = std::move(waiting); }

    /// Asks for the area (widget pixels) to be repainted: within one frame while a sample is handled, else at once.
    void update(const QRect &area);
    /// Tells the pacer that the widget paints now.
    void painted();

private:
    /// Paints what waits: `now` at once, else at the next turn of the event loop.
    void flush(bool now);
    /// The outermost sample is drawn: paints the frame due, unless input waits.
    void sampleEnded();

    QWidget &m_widget;                      // not owned; owns the pacer
    FramePainter *m_framePainter = nullptr; // not owned
    QElapsedTimer m_sinceLastPaint;
    std::function<bool()> m_inputWaiting;
    PendingAreas m_pending;
    QTimer m_timer;
    int m_samples = 0;       // nested samples being handled
    bool m_frameDue = false; // a frame around the widget goes when the sample ends
};

} // namespace platform
