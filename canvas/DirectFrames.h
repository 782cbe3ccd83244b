#pragma once

#include "canvas/GatheredRegion.h"
#include "canvas/OtherPainters.h"
#include "platform/RepaintPacer.h"

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;
class QTransform;
class QWindow;

namespace platform {
class WindowSurface;
}

namespace inkora {

/// While a stroke is drawn, puts the canvas's paced frames straight onto its window's surface instead of
/// repainting them through Qt's backing store, which waits for the X server at every frame. Qt's backing store
/// misses what was put that way: it is handed back (the canvas repaints it through Qt) when the stroke ends and
/// whenever the window may show the backing store there (an expose, a resize, a hide). A frame goes Qt's way when
/// its area meets another widget, the canvas lies over a view that paints, the window is shaped, or no surface
/// takes it.
class DirectFrames final : public QObject, public platform::RepaintPacer::FramePainter
{
public:
    /// A widget with this property set paints nothing (a probe): frames may go over it.
    static constexpr const char *kPaintsNothing = OtherPainters::kPaintsNothing;

    /// Paints a region of the canvas (its own pixels) and nothing outside it, with `toPicture` mapping the canvas
    /// onto the picture, and leaves the painter's state as it found it: the painter is kept from frame to frame.
    using Paint = std::function<void(QPainter &painter, const QRegion &region, const QTransform &toPicture)>;
    using SurfaceMaker = std::function<std::unique_ptr<platform::WindowSurface>(QWidget &window)>;

    /// While one lives (a stroke being drawn), paced frames go straight to the window.
    class Engaged final
    {
    public:
        explicit Engaged(DirectFrames &frames) : m_frames(frames) { ++m_frames.m_engaged; }
        ~Engaged()
        {
            if (--m_frames.m_engaged == 0)
                m_frames.handBack();
        }
        Engaged(const Engaged &) = delete;
        Engaged &operator=(const Engaged &) = delete;

    private:
        DirectFrames &m_frames;
    };

    /// `makeSurface` defaults to the window system's surfaces.
    DirectFrames(QWidget &canvas, Paint paint, SurfaceMaker makeSurface = {});
    ~DirectFrames() override;
    Q_DISABLE_COPY_MOVE(DirectFrames)

    [[nodiscard]] bool engaged() const override { return m_engaged > 0; }
    [[nodiscard]] bool paintFrame(const QRegion &region) override;

    /// What was put and not handed back yet (canvas pixels).
    [[nodiscard]] QRegion putNotHandedBack() const { return m_put.region(); }
    /// The canvas repaints what was put through Qt's backing store, which then holds it too.
    void handBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// Whether nothing but the canvas paints in `bounds` (canvas pixels) of its window.
    [[nodiscard]] bool paintsAlone(const QRect &bounds);
    [[nodiscard]] platform::WindowSurface *surface();
    void watch(QWindow *window);

    QWidget &m_canvas; // not owned; owns us
    OtherPainters m_others{m_canvas};
    Paint m_paint;
    SurfaceMaker m_makeSurface;
    std::unique_ptr<platform::WindowSurface> m_surface;
    WId m_surfaceWindow = 0; // the native window the surface (or its absence) is for
    QPointer<QWindow> m_watched;
    GatheredRegion m_put;
    int m_engaged = 0;
    bool m_announced = false; // the first frame put on the surface was logged
};

} // namespace inkora
