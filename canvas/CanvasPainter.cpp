#include "canvas/CanvasPainter.h"

#include "canvas/CanvasLayers.h"
#include "canvas/MRKODraw.h"
#include "canvas/OverlayShape.h"
#include "canvas/StrokeCache.h"
#include "canvas/StrokeState.h"
#include "platform/AnimationTicker.h"
#include "platform/Geometry.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <optional>
#include <utility>

namespace inkora {

namespace {

// Whether a layer tree shows anything at all now.
bool showsSomething(const platform::Layer &layer)
{
    // Only an animated layer's presentation differs from its model; the model is read in place.
    std::optional<platform::Layer::State> animated;
    if (layer.hasAnimations())
        animated = layer.presentationState();
    const platform::Layer::State &s = animated ? *animated : layer.modelState();
    if (s.hidden || s.opacity <= 0)
        return false;
    if (layer.paintsItself(s))
        return true;
    return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                       [](const platform::LayerPtr &sub) { return showsSomething(*sub); });
}

} // namespace

CanvasPainter::CanvasPainter(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

QRegion CanvasPainter::areasToPaint(const QRegion &region)
{
    // The areas of a frame's samples overlap one another and make a region of many bands. Painted through its
    // bounding rectangle, the layer trees are walked once, not once a band, and the painter's system clip still
    // keeps every pixel outside the region as it is; unless the rectangle is mostly outside the region.
    if (region.rectCount() <= 1)
        return region;
    const QRect bounds = region.boundingRect();
    qint64 covered = 0;
    for (const QRect &rect : region)
        covered += qint64(rect.width()) * rect.height();
    return qint64(bounds.width()) * bounds.height() <= 2 * covered ? QRegion(bounds) : region;
}

void CanvasPainter::willPaint()
{
    MRKODraw &c = m_canvas;
    c.repaints().painted();
    // What the animations cover while they are drawn is repainted at the next frame, wherever they move on to.
    m_layers.animationTicker->drawn();
}

void CanvasPainter::paintFrame(QPainter &painter, const QRegion &region, const QTransform &toPicture)
{
    willPaint();
    // The region clips as a paint event's does, and each area is one pass over the layer trees.
    for (const QRect &area : areasToPaint(region)) {
        painter.save();
        painter.setTransform(toPicture);
        painter.setClipRegion(region & area);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintArea(painter, area, toPicture);
        painter.restore();
    }
}

void CanvasPainter::paintEvent(const QPaintEvent &event)
{
    MRKODraw &c = m_canvas;
    willPaint();

    QPainter painter(&c);
    // A canvas at the bottom of its window clears what it repaints; one over a view that paints (the demo canvas
    // over the tour's veil or the first page) composes its area apart and lays it over the view's pixels.
    const bool overParent = c.parentWidget() && !c.parentWidget()->isWindow();
    // A translucent window's backing store comes cleared where it is repainted: clearing again is a pass over every
    // pixel of the area for nothing.
    const bool comesCleared = !overParent && backingStoreComesCleared();
    for (const QRect &area : areasToPaint(event.region())) {
        if (!overParent) {
            painter.save();
            painter.setClipRect(area);
            if (!comesCleared) {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(area, Qt::transparent);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            paintArea(painter, area, QTransform());
            painter.restore();
            continue;
        }
        const qreal ratio = c.devicePixelRatioF();
        QImage canvas(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::transparent);
        {
            QPainter apart(&canvas);
            paintArea(apart, area, QTransform::fromTranslate(-area.x(), -area.y()));
        }
        painter.drawImage(area.topLeft(), canvas);
    }
}

void CanvasPainter::paintArea(QPainter &painter, const QRect &area, const QTransform &toDevice)
{
    MRKODraw &c = m_canvas;
    const QTransform flip = QTransform(1, 0, 0, -1, 0, c.height()) * toDevice;
    painter.setTransform(toDevice);
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setTransform(flip);
    const QRectF dirty = platform::flipY(QRectF(area), c.height());
    const auto renderDrawings = [this](QPainter &p, const QRectF &rect) {
        m_layers.backRoot->renderPresentationInContext(p, rect);
        if (m_layers.drawingsRoot)
            m_layers.drawingsRoot->renderPresentationInContext(p, rect);
    };
    // The root always holds the container; only drawings, or a cleared image still fading, need painting.
    const bool hasDrawings = m_layers.drawingsRoot && (!m_layers.layersContainer->sublayers().empty() ||
                                                       m_layers.drawingsRoot->sublayers().size() > 1);
    if (!hasDrawings && m_layers.backRoot->sublayers().empty()) {
        // The area comes cleared: a canvas that shows nothing there would only copy transparent pixels over it (a
        // pass over the whole area, at each move of the flashlight's hole over an empty canvas).
        if (!viewShownIn(dirty).isEmpty())
            m_layers.viewLayer->renderPresentationInContext(painter, dirty);
    } else {
        // The drawings go straight onto the cleared area, and what the canvas shows there over them: its stroke
        // laid "source over" instead of replacing what lies beneath, which is the same picture as the drawings slid
        // under it, without composing either apart.
        renderDrawings(painter, dirty);
        if (!viewShownIn(dirty).isEmpty()) {
            const bool wasOver = std::exchange(m_stroke.viewLiesOverDrawings, true);
            m_layers.viewLayer->renderPresentationInContext(painter, dirty);
            m_stroke.viewLiesOverDrawings = wasOver;
        }
    }
    if (!m_layers.overlayRoot->sublayers().empty()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setTransform(flip);
        m_layers.overlayRoot->renderPresentationInContext(painter, dirty);
    }
}

QRectF CanvasPainter::viewShownIn(const QRectF &dirty) const
{
    const MRKODraw &c = m_canvas;
    if (m_stroke.croppedChunk)
        return dirty;
    QRectF shown = m_stroke.cache ? m_stroke.cache->inkBoundsIn(dirty, c.backingScale()) : QRectF();
    for (const platform::LayerPtr &sub : m_layers.viewLayer->sublayers()) {
        const QRectF visual = sub->visualRectInSuperlayer(true);
        if (visual.intersects(dirty) && showsSomething(*sub))
            shown |= visual & dirty;
    }
    return shown;
}

bool CanvasPainter::backingStoreComesCleared() const
{
    // Qt's raster backing stores clear the areas of a window with an alpha channel before its widgets paint them;
    // the canvas must be the first to paint there: nothing of its window's, nor a sibling below it.
    // Drawn into the overlay's shape image, the paint goes there, and the store may have no pixels to ask for yet.
    if (OverlayShape::isRenderingOffscreen(*m_canvas.window()))
        return false;
    const QWidget *parent = m_canvas.parentWidget();
    QBackingStore *store = m_canvas.window()->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!parent || parent->autoFillBackground() || !device || device->devType() != QInternal::Image ||
        !static_cast<const QImage *>(device)->hasAlphaChannel())
        return false;
    for (const QObject *child : parent->children()) {
        if (child == &m_canvas)
            return true;
        if (const auto *sibling = qobject_cast<const QWidget *>(child);
            sibling && !sibling->isWindow() && sibling->isVisible())
            return false;
    }
    return false;
}

} // namespace inkora
