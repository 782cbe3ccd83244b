#include "canvas/MovedStroke.h"

#include "canvas/MRKODraw.h"
#include "canvas/StrokeCache.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Geometry.h"
#include "platform/Transaction.h"

#include <QPainter>

#include <functional>

namespace inkora {

MovedStroke::MovedStroke(MRKODraw &canvas) : m_canvas(canvas) {}

platform::LayerPtr MovedStroke::layerCutFromCache(bool finishing)
{
    MRKODraw &c = m_canvas;
    QRectF rect = platform::alignedRect(c.m_currentRect, platform::EdgeAlignment::Outward);
    rect = rect.intersects(c.m_contextRect) ? rect.intersected(c.m_contextRect) : QRectF();
    if (rect.width() == 0 && rect.height() == 0)
        return nullptr;
    platform::LayerPtr layer = platform::Layer::create();
    {
        platform::TransactionScope transaction(true);
        layer->setFrame(rect);
        layer->setContentsScale(c.m_displayScale);
        if (c.m_cache) {
            const LiveSettings &live = liveSettings();
            std::function<void(QImage &)> adjust;
            if (finishing && live.needSemitransparent) {
                // The finished drawing carries its opacity in its pixels, so the layer itself stays opaque.
                const QColor opacity = QColor::fromRgbF(0, 0, 0, float(live.drawingOpacity));
                adjust = [opacity](QImage &tile) {
                    QPainter painter(&tile);
                    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                    painter.fillRect(tile.rect(), opacity);
                };
                if (m_moveClipping)
                    m_moveClipping->setOpacity(live.drawingOpacity);
            }
            // Only the tiles the stroke drew into are read; its box may be the whole display.
            layer->setContents(c.m_cache->contentsOfRect(rect, c.backingScale(), adjust));
        }
    }
    if (m_moveClipping) {
        // The part of an earlier move that lay outside the cache joins the cut.
        if (platform::LayerPtr composite = MRKOUtils::compositeOfLayers({m_moveClipping, layer})) {
            c.m_currentRect = platform::alignedRect(m_moveClipping->frame().united(composite->frame()),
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
    platform::LayerPtr layer = layerCutFromCache();
    if (!layer)
        return platform::Layer::create();
    const LiveSettings &live = liveSettings();
    {
        platform::TransactionScope transaction(true);
        layer->setZPosition(-1);
        if (live.needSemitransparent)
            layer->setOpacity(live.drawingOpacity);
        c.m_viewLayer->addSublayer(layer);
    }
    if (c.m_cache) {
        c.m_cache->context().saveGState();
        c.m_cache->clearRect(c.m_currentRect);
        c.m_cache->context().restoreGState();
    }
    c.setNeedsDisplayInRect(c.m_currentRect);
    return layer;
}

void MovedStroke::renderMediumLayer(const platform::LayerPtr &layer)
{
    if (!layer)
        return;
    MRKODraw &c = m_canvas;
    const QRectF frame = layer->frame();
    if (c.m_cache) {
        platform::BitmapContext &context = c.m_cache->context();
        context.saveGState();
        context.translateCTM(frame.x(), frame.y());
        if (liveSettings().needSemitransparent) {
            platform::TransactionScope transaction(true);
            layer->setOpacity(1.0);
        }
        context.draw([&](QPainter &painter) { layer->renderInContext(painter); },
                     layer->visualRectInSuperlayer().translated(-frame.topLeft()));
        context.restoreGState();
    }
    if (frame.united(c.m_contextRect) != c.m_contextRect) {
        // The part beyond the cache survives in the layer until the stroke is finished.
        const QRectF inside = frame.intersected(c.m_contextRect).translated(-frame.topLeft());
        MRKOUtils::cutRectInLayer(inside, *layer);
        m_moveClipping = layer;
    }
    c.setNeedsDisplayInRect(c.m_currentRect);
}

} // namespace inkora
