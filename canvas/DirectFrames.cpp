/*
 * Puts a canvas's paced frames straight onto a native window surface while at least one Engaged
 * guard is alive, and declines otherwise so that the frame goes through Qt. paintFrame clips the
 * region to the canvas and checks with paintsAlone that nothing else paints there. It then gets
 * the surface for the current native window through surface(), paints in device pixels and gathers
 * what it put in m_put. handBack asks the canvas to repaint that gathered region through Qt. The
 * event filters on the canvas and on its QWindow call it on expose, hide, resize and move, and so
 * does the last Engaged guard when it ends.
 */
#include "canvas/DirectFrames.h"

#include "canvas/OverlayShape.h"
#include "foundation/InkoraLog.h"
#include "platform/Services.h"
#include "platform/WindowSurface.h"
#include "platform/WindowSystem.h"

#include <QEvent>
#include <QPainter>
#include <QTransform>
#include <QWindow>

namespace inkora {

// Without a maker, surfaces come from the platform's window system; when there is none, the maker
// yields null and paintFrame declines every frame.
DirectFrames::DirectFrames(QWidget &canvas, Paint paint, SurfaceMaker makeSurface)
    : m_canvas(canvas), m_paint(std::move(paint)), m_makeSurface(std::move(makeSurface))
{
    if (!m_makeSurface) {
        m_makeSurface = [](QWidget &window) -> std::unique_ptr<platform::WindowSurface> {
            const auto &windowSystem = platform::services().windowSystem;
            return windowSystem ? windowSystem->makeWindowSurface(window) : nullptr;
        };
    }
    // The canvas's own events reach eventFilter from construction on; its QWindow is watched only
    // once surface() has seen a native id.
    m_canvas.installEventFilter(this);
}

DirectFrames::~DirectFrames() = default;

// False means the frame must go Qt's way: not engaged, nothing left after clipping, another
// painter in the bounds, no native window or surface, or no painter.
bool DirectFrames::paintFrame(const QRegion &region)
{
    if (!engaged())
        return false;
    // Only the region is painted and put, as Qt does: a frame's region covers little more than three quarters of
    // its bounds, and pixels are what a frame costs, not rectangles.
    const QRegion areas = region & m_canvas.rect();
    const QRect bounds = areas.boundingRect();
    if (bounds.isEmpty() || !paintsAlone(bounds))
        return false;
    platform::WindowSurface *target = surface();
    if (!target)
        return false;
    const QPoint offset = m_canvas.mapTo(m_canvas.window(), QPoint());
    const qreal ratio = m_canvas.devicePixelRatioF();
    // Canvas rectangle to device pixels in the window, rounded outward: at ratio 1.5 and offset
    // (0,0), (1,1,3,3) scales to (1.5,1.5,4.5,4.5) and aligns to (1,1,5,5).
    const auto toDevice = [&](const QRect &r) {
        const QRect inWindow = r.translated(offset);
        return QRectF(inWindow.x() * ratio, inWindow.y() * ratio, inWindow.width() * ratio, inWindow.height() * ratio)
            .toAlignedRect();
    };
    const QRect deviceBounds = toDevice(bounds);
    QPainter *painter = target->beginFrame(deviceBounds, ratio);
    if (!painter)
        return false;
    // The painter's origin is deviceBounds' corner, so the canvas is shifted by offset minus that
    // corner in logical units: offset (10,20), ratio 2 and deviceBounds at (20,40) give a
    // translation of (0,0).
    m_paint(*painter, areas,
            QTransform::fromTranslate(offset.x() - deviceBounds.x() / ratio, offset.y() - deviceBounds.y() / ratio));
    QRegion deviceAreas;
    // At ratio 1 translation alone is exact; otherwise each rectangle is scaled and rounded
    // outward, and the region union absorbs any overlap.
    if (ratio == 1.0) {
        deviceAreas = areas.translated(offset);
    } else {
        for (const QRect &area : areas)
            deviceAreas += toDevice(area);
    }
    target->endFrame(deviceAreas);
    // Gathered in canvas coordinates, which is what handBack passes to QWidget::update.
    m_put.add(areas);
    // Logged once per surface: surface() clears the flag whenever it makes a new one.
    if (!m_announced) {
        m_announced = true;
        qCInfo(lcCanvas) << "DirectFrames: a stroke's frames go straight to the window";
    }
    return true;
}

void DirectFrames::handBack()
{
    if (m_put.isEmpty())
        return;
    // The canvas repaints the pixels that were put directly, so Qt's backing store holds them too.
    m_canvas.update(m_put.take());
}

bool DirectFrames::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Hide:
    case QEvent::Resize:
    case QEvent::Move:
        // What the window shows now may come from the backing store.
        if (watched == &m_canvas || watched == m_watched)
            handBack();
        break;
    default:
        break;
    }
    // Never consumes the event: the canvas and the window still handle it.
    return false;
}

bool DirectFrames::paintsAlone(const QRect &bounds)
{
    // The canvas must be a visible, direct child of its top-level window, and that window must not
    // fill its own background.
    const QWidget *window = m_canvas.window();
    const QWidget *parent = m_canvas.parentWidget();
    // Over a view that paints, the canvas composes its areas over that view's pixels.
    if (!parent || parent != window || window->autoFillBackground() || !m_canvas.isVisible())
        return false;
    if (const OverlayShape *shape = m_others.shape(); shape && shape->isShaped())
        return false; // the shape follows what Qt paints
    return !m_others.paintIn(bounds);
}

platform::WindowSurface *DirectFrames::surface()
{
    QWidget *window = m_canvas.window();
    // A window that has no native window yet counts as id 0; internalWinId() does not make one.
    const WId id = window->testAttribute(Qt::WA_WState_Created) ? window->internalWinId() : 0;
    if (!id)
        return nullptr;
    // Made once per native id and kept even when the maker returned null, so a window without a
    // surface is not asked again until its id changes.
    if (id != m_surfaceWindow) {
        m_surfaceWindow = id;
        m_surface = m_makeSurface(*window);
        m_announced = false;
        watch(window->windowHandle());
    }
    return m_surface.get();
}

void DirectFrames::watch(QWindow *window)
{
    // The QPointer is null once the old window has been destroyed, so the filter is only removed
    // from a live window.
    if (m_watched == window)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = window;
    if (m_watched)
        m_watched->installEventFilter(this);
}

} // namespace inkora
