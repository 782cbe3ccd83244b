/*
 * Moves the pixels of the stroke in progress between the stroke cache and layers.
 * `makeMediumLayer` cuts them into a layer on the canvas and clears them from the cache, and
 * `renderMediumLayer` draws such a layer back. Whatever lands outside the cache's context
 * rectangle stays in `m_moveClipping`, and the next `layerCutFromCache` merges it in.
 * `StrokeState::currentRect` is widened to cover that merge, so clearing and redisplay cover it
 * too.
 */
#include "canvas/MovedStroke.h"

#include "canvas/CanvasLayers.h"
#include "canvas/MRKODraw.h"
#include "canvas/StrokeCache.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Geometry.h"
#include "platform/Transaction.h"

#include <QPainter>

#include <functional>

namespace inkora {

MovedStroke::MovedStroke(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

platform::LayerPtr MovedStroke::layerCutFromCache(bool finishing)
{
    MRKODraw &c = m_canvas;
    // The stroke's box is widened outward to whole units, then limited to the cache's context
    // rectangle. A box wholly outside that rectangle becomes `QRectF()`, which has zero size, so
    // nothing is cut.
    QRectF rect = platform::alignedRect(m_stroke.currentRect, platform::EdgeAlignment::Outward);
    rect = rect.intersects(m_stroke.contextRect) ? rect.intersected(m_stroke.contextRect) : QRectF();
    if (rect.width() == 0 && rect.height() == 0)
        return nullptr;
    platform::LayerPtr layer = platform::Layer::create();
    {
        platform::TransactionScope transaction(true);
        layer->setFrame(rect);
        layer->setContentsScale(c.displayScale());
        if (m_stroke.cache) {
            const LiveSettings &live = liveSettings();
            std::function<void(QImage &)> adjust;
            if (finishing && live.needSemitransparent) {
                // The finished drawing carries its opacity in its pixels, so the layer itself stays opaque.
                const QColor opacity = QColor::fromRgbF(0, 0, 0, float(live.drawingOpacity));
                // `DestinationIn` keeps each pixel scaled by the fill's alpha. With an opacity of
                // 0.6, a fully opaque stroke pixel ends at alpha 0.6.
                adjust = [opacity](QImage &tile) {
                    QPainter painter(&tile);
                    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                    painter.fillRect(tile.rect(), opacity);
                };
                // The kept outside part is faded by the same amount, so that it matches the faded
                // tiles once composited with them.
                if (m_moveClipping)
                    m_moveClipping->setOpacity(live.drawingOpacity);
            }
            // Only the tiles the stroke drew into are read; its box may be the whole display.
            layer->setContents(m_stroke.cache->contentsOfRect(rect, c.backingScale(), adjust));
        }
    }
    if (m_moveClipping) {
        // The part of an earlier move that lay outside the cache joins the cut.
        if (platform::LayerPtr composite = MRKOUtils::compositeOfLayers({m_moveClipping, layer})) {
            // The stroke's box grows to take in the kept part. The clipping is dropped whether or
            // not compositing succeeded.
            m_stroke.currentRect = platform::alignedRect(m_moveClipping->frame().united(composite->frame()),
                                                         platform::EdgeAlignment::Outward);
            layer = composite;
        }
        m_moveClipping.reset();
    }
    return layer;
}

platform::LayerPtr MovedStroke::makeMediumLayer()
{
    MRKODraw &c = m_canvas;
    // The cut is not faded here, so semitransparency comes from the layer's own opacity below.
    platform::LayerPtr layer = layerCutFromCache();
    if (!layer)
        return platform::Layer::create();
    const LiveSettings &live = liveSettings();
    {
        platform::TransactionScope transaction(true);
        layer->setZPosition(-1);
        if (live.needSemitransparent)
            layer->setOpacity(live.drawingOpacity);
        m_layers.viewLayer->addSublayer(layer);
    }
    // The pixels now live in the layer, so they are removed from the cache over the possibly
    // widened box. Otherwise they would show twice.
    if (m_stroke.cache) {
        m_stroke.cache->context().saveGState();
        m_stroke.cache->clearRect(m_stroke.currentRect);
        m_stroke.cache->context().restoreGState();
    }
    c.setNeedsDisplayInRect(m_stroke.currentRect);
    return layer;
}

void MovedStroke::renderMediumLayer(const platform::LayerPtr &layer)
{
    if (!layer)
        return;
    MRKODraw &c = m_canvas;
    const QRectF frame = layer->frame();
    if (m_stroke.cache) {
        platform::BitmapContext &context = m_stroke.cache->context();
        context.saveGState();
        // Moving the origin to the layer's frame places the layer's local drawing at its position
        // in the cache.
        context.translateCTM(frame.x(), frame.y());
        if (liveSettings().needSemitransparent) {
            platform::TransactionScope transaction(true);
            // `makeMediumLayer` gave the layer the drawing opacity. The cache holds strokes
            // unfaded, and the fade is applied only when finishing.
            layer->setOpacity(1.0);
        }
        context.draw([&](QPainter &painter) { layer->renderInContext(painter); },
                     layer->visualRectInSuperlayer().translated(-frame.topLeft()));
        context.restoreGState();
    }
    // The union differs from the context rectangle only when the frame reaches beyond it. With
    // context (0,0,100,100) and frame (90,10,20,20), the inside part is (90,10,10,20), which
    // becomes (0,0,10,20) in the layer. That part is cut away from the layer, which keeps only the
    // 10-wide strip beyond the cache.
    if (frame.united(m_stroke.contextRect) != m_stroke.contextRect) {
        // The part beyond the cache survives in the layer until the stroke is finished.
        const QRectF inside = frame.intersected(m_stroke.contextRect).translated(-frame.topLeft());
        MRKOUtils::cutRectInLayer(inside, *layer);
        m_moveClipping = layer;
    }
    c.setNeedsDisplayInRect(m_stroke.currentRect);
}

} // namespace inkora
