#include "canvas/StrokeRenderer.h"

#include "canvas/MRKODraw.h"
#include "canvas/StrokeCache.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "remote/MRKOPositionController.h"
#include "tools/MRKOColorType.h"

#include <QLineF>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace inkora {

namespace {

QPointF midpoint(QPointF a, QPointF b)
{
    return (a + b) / 2;
}

} // namespace

StrokeRenderer::StrokeRenderer(MRKODraw &canvas) : m_canvas(canvas) {}

void StrokeRenderer::drawToCache()
{
    MRKODraw &c = m_canvas;
    if (c.m_toolType != c.m_drawnToolType)
        cleanUpDrawnAreaAndResetInitialLocation();
    const bool option = platform::EventQueue::shared().currentModifierFlags() & platform::kOptionFlag;
    switch (c.m_toolType) {
    case MRKOToolTypeBrush:
    case MRKOToolTypeQuickArrow:
        drawBrushV2ToCache();
        break;
    case MRKOToolTypeArrow:
        option ? c.drawLineToCache() : c.drawArrowToCache();
        break;
    case MRKOToolTypeRectangle:
        option ? c.drawCircleToChache() : c.drawRoundedRectangleToCache();
        break;
    case MRKOToolTypeText:
        c.drawTextToCache();
        break;
    case MRKOToolTypeLine:
        option ? c.drawArrowToCache() : c.drawLineToCache();
        break;
    case MRKOToolTypeEllipse:
        option ? c.drawRoundedRectangleToCache() : c.drawCircleToChache();
        break;
    default:
        break;
    }
    c.m_drawnToolType = c.m_toolType;
}

void StrokeRenderer::cleanUpDrawnAreaAndResetInitialLocation()
{
    MRKODraw &c = m_canvas;
    if ((c.m_drawnToolType & 3) == 0)
        c.m_prevRendRect = c.m_currentRect;
    if (c.isCurrentRectHasSize()) {
        if (c.m_cache)
            c.m_cache->clearRect(c.m_prevRendRect);
        c.setNeedsDisplayInRect(c.m_prevRendRect);
    }
    c.handleFlagChagedForBrush();
    c.resetPointsAndRectsWithCurrentLocation(MRKOPositionController::sharedController().trackingIsOn()
                                                 ? c.remoteTrackingMouseLocation()
                                                 : c.mouseLocation());
}

void StrokeRenderer::collectNewPoint()
{
    MRKODraw &c = m_canvas;
    if (c.m_pointIndex < 4) // never past the batch
        ++c.m_pointIndex;
    c.m_pointBatch[size_t(c.m_pointIndex)] = c.m_point3;
}

void StrokeRenderer::collectPointsForBrush()
{
    MRKODraw &c = m_canvas;
    appendDiscardedPointsIfNeeded();
    collectNewPoint();
    if (c.m_pointIndex == 4) {
        // A full batch before the stroke is drawn is condensed, not drawn.
        c.m_pointBatch[2] = midpoint(c.m_pointBatch[2], c.m_pointBatch[3]);
        c.m_pointBatch[3] = midpoint(c.m_pointBatch[3], c.m_pointBatch[4]);
        c.m_pointIndex = 3;
    }
}

void StrokeRenderer::collectPointToDiscardedArray()
{
    m_canvas.m_discardedPoints.push_back(m_canvas.m_point3);
}

void StrokeRenderer::collectPointAccordingFPSAction()
{
    if (liveSettings().fpsLimiterAction == 1)
        collectPointToDiscardedArray();
    else
        collectPointsForBrush();
}

void StrokeRenderer::drawHeldBackBrushPoint()
{
    MRKODraw &c = m_canvas;
    // The limiter collected the point already and drawing collects it again: it is taken back first.
    if (!c.m_discardedPoints.empty() && c.m_discardedPoints.back() == c.m_point3)
        c.m_discardedPoints.pop_back();
    else if (c.m_pointIndex > 0 && c.m_pointBatch[size_t(c.m_pointIndex)] == c.m_point3)
        --c.m_pointIndex;
    drawBrushV2ToCache();
}

void StrokeRenderer::appendDiscardedPointsIfNeeded()
{
    MRKODraw &c = m_canvas;
    const size_t n = c.m_discardedPoints.size();
    if (n == 0)
        return;
    const size_t k = n - 1;
    auto append = [&c](QPointF point) {
        if (c.m_pointIndex < 4)
            c.m_pointBatch[size_t(++c.m_pointIndex)] = point;
    };
    if (n >= 3 && c.m_pointIndex < 2) {
        append(c.m_discardedPoints[size_t(std::floor(0.25 * double(k)))]);
        append(c.m_discardedPoints[size_t(std::floor(0.75 * double(k)))]);
    } else if (c.m_pointIndex <= 2) {
        append(c.m_discardedPoints[size_t(std::floor(0.5 * double(k)))]);
    }
}

void StrokeRenderer::sortPointsBatch()
{
    std::array<QPointF, 5> &batch = m_canvas.m_pointBatch;
    const QPointF last = batch[4];
    std::stable_sort(batch.begin(), batch.begin() + 4,
                     [last](QPointF a, QPointF b) { return QLineF(a, last).length() > QLineF(b, last).length(); });
}

void StrokeRenderer::drawBrushV2ToCache()
{
    MRKODraw &c = m_canvas;
    std::array<QPointF, 5> &batch = c.m_pointBatch;
    appendDiscardedPointsIfNeeded();
    collectNewPoint();
    if (c.m_pointIndex != 4)
        return;
    s_segmentDrawn = true;
    const double width = c.brushSizeUsingPressure();
    c.m_maxDragBrushSize = std::max(c.m_maxDragBrushSize, width);
    if (!c.m_hasInitialBrushSegment) {
        sortPointsBatch();
        c.m_hasInitialBrushSegment = true;
    }
    batch[3] = midpoint(batch[2], batch[4]);

    QPainterPath segment(batch[0]);
    segment.cubicTo(batch[1], batch[2], batch[3]);
    if (c.m_sharedPath.isEmpty())
        c.m_sharedPath.moveTo(batch[0]);
    c.m_sharedPath.cubicTo(batch[1], batch[2], batch[3]);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath outline = stroker.createStroke(segment);

    QRectF dirty;
    if (c.m_cache) {
        platform::BitmapContext &context = c.m_cache->context();
        context.saveGState();
        context.setFillColor(c.m_hueColor.toQColor());
        context.setLineCap(Qt::RoundCap);
        context.setLineWidth(width);
        if (c.m_colorType == MRKOColorTypeCustom) {
            context.fillPath(outline);
        } else {
            // Each segment starts from the previous one's colour, so a rainbow stroke shows no steps.
            context.clipToPath(outline);
            context.drawLinearGradient({{0, c.m_prevHueColor.toQColor()}, {1, c.m_hueColor.toQColor()}}, batch[0],
                                       batch[3], platform::BitmapContext::DrawsBeyondBothEnds);
        }
        c.handleFlagChagedForBrush();
        dirty = platform::alignedRect(outline.boundingRect(), platform::EdgeAlignment::Outward);
        context.restoreGState();
    } else {
        c.handleFlagChagedForBrush();
        dirty = platform::alignedRect(outline.boundingRect(), platform::EdgeAlignment::Outward);
    }

    batch[0] = batch[3];
    batch[1] = batch[4];
    c.m_pointIndex = 1;
    c.m_currentRect = platform::unionRectKeepingPoints(c.m_currentRect, dirty);
    c.m_prevHueColor = c.m_hueColor;
    m_lastDragBrushSize = width;
    c.setNeedsDisplayInRect(dirty);
}

void StrokeRenderer::drawBrushToCache()
{
    MRKODraw &c = m_canvas;
    if (!(c.m_point1.x() > -1.0))
        return;
    const QPointF p0(c.m_point0.x() > -1.0 ? c.m_point0.x() : c.m_point1.x(),
                     c.m_point0.y() > -1.0 ? c.m_point0.y() : c.m_point1.y());
    const QPointF p1 = c.m_point1, p2 = c.m_point2, p3 = c.m_point3;
    const QPointF m1 = midpoint(p0, p1), m2 = midpoint(p1, p2), m3 = midpoint(p2, p3);
    const double l1 = QLineF(p0, p1).length(), l2 = QLineF(p1, p2).length(), l3 = QLineF(p2, p3).length();
    const double k1 = l1 / (l1 + l2), k2 = l2 / (l2 + l3);
    const QPointF c1 = m1 + (m2 - m1) * k1, c2 = m2 + (m3 - m2) * k2;
    auto single = [](QPointF p) { return QPointF(float(p.x()), float(p.y())); };
    const QPointF control1 = single(c1 + (m2 - c1) * 0.5 + p1 - c1);
    const QPointF control2 = single(c2 + (m2 - c2) * 0.5 + p2 - c2);
    const double width = c.brushSizeUsingPressure();
    c.m_maxDragBrushSize = std::max(c.m_maxDragBrushSize, width);
    if (c.m_cache) {
        platform::BitmapContext &context = c.m_cache->context();
        context.saveGState();
        context.setStrokeColor(c.m_hueColor.toQColor());
        context.setLineCap(Qt::RoundCap);
        context.setLineWidth(width);
        QPainterPath curve(p1);
        curve.cubicTo(control1, control2, p2);
        context.strokePath(curve);
        context.restoreGState();
    }
    const QRectF dirty =
        QRectF(p1 - QPointF(10, 10), QSizeF(20, 20)).united(QRectF(p2 - QPointF(10, 10), QSizeF(20, 20)));
    c.m_currentRect = platform::unionRectKeepingPoints(c.m_currentRect, dirty);
    c.setNeedsDisplayInRect(dirty);
}

} // namespace inkora
