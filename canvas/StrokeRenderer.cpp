/*
 * Draws the stroke in progress into the canvas's stroke cache and marks what changed for display.
 * drawToCache picks the tool's renderer, with the Option key swapping arrow with line and
 * rectangle with ellipse. The brush feeds pointer samples into a five-slot batch, pointBatch,
 * filled by collectNewPoint; slots 3 and 4 always hold the newest points. When the batch is full,
 * drawBrushV2ToCache draws one cubic segment and shifts the batch. Points set aside by the
 * pointer-rate limiter sit in discardedPoints and are folded back in by
 * appendDiscardedPointsIfNeeded before each new point. All state lives in the shared StrokeState.
 */
#include "canvas/StrokeRenderer.h"

#include "canvas/CanvasShapes.h"
#include "canvas/MRKODraw.h"
#include "canvas/QuickArrowOverlay.h"
#include "canvas/StrokeCache.h"
#include "canvas/StrokeState.h"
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

StrokeRenderer::StrokeRenderer(MRKODraw &canvas, StrokeState &stroke) : m_canvas(canvas), m_stroke(stroke) {}

void StrokeRenderer::drawToCache()
{
    MRKODraw &c = m_canvas;
    // A change of tool since the last render first clears what the previous tool drew.
    if (c.toolType() != m_stroke.drawnToolType)
        cleanUpDrawnAreaAndResetInitialLocation();
    const bool option = platform::EventQueue::shared().currentModifierFlags() & platform::kOptionFlag;
    switch (c.toolType()) {
    case MRKOToolTypeBrush:
    case MRKOToolTypeQuickArrow:
        drawBrushV2ToCache();
        break;
    case MRKOToolTypeArrow:
        option ? c.shapes().drawLineToCache() : c.shapes().drawArrowToCache();
        break;
    case MRKOToolTypeRectangle:
        option ? c.shapes().drawCircleToChache() : c.shapes().drawRoundedRectangleToCache();
        break;
    case MRKOToolTypeText:
        c.drawTextToCache();
        break;
    case MRKOToolTypeLine:
        option ? c.shapes().drawArrowToCache() : c.shapes().drawLineToCache();
        break;
    case MRKOToolTypeEllipse:
        option ? c.shapes().drawRoundedRectangleToCache() : c.shapes().drawCircleToChache();
        break;
    default:
        break;
    }
    // Recorded after drawing, so the next call can tell a tool change from the same tool.
    m_stroke.drawnToolType = c.toolType();
}

void StrokeRenderer::cleanUpDrawnAreaAndResetInitialLocation()
{
    MRKODraw &c = m_canvas;
    // When the low two bits of the last drawn tool type are clear, the whole touched area is what
    // gets cleared, not just the last rendered area.
    if ((m_stroke.drawnToolType & 3) == 0)
        m_stroke.prevRendRect = m_stroke.currentRect;
    if (c.stroke().isCurrentRectHasSize()) {
        if (m_stroke.cache)
            m_stroke.cache->clearRect(m_stroke.prevRendRect);
        c.setNeedsDisplayInRect(m_stroke.prevRendRect);
    }
    c.arrowHead().handleFlagChagedForBrush();
    c.resetPointsAndRectsWithCurrentLocation(MRKOPositionController::sharedController().trackingIsOn()
                                                 ? c.remoteTrackingMouseLocation()
                                                 : c.mouseLocation());
}

void StrokeRenderer::collectNewPoint()
{
    // The index stops at 4, so once the batch is full each new point overwrites slot 4. Slot 0 is
    // never written here; it keeps the previous segment's end.
    if (m_stroke.pointIndex < 4) // never past the batch
        ++m_stroke.pointIndex;
    m_stroke.pointBatch[size_t(m_stroke.pointIndex)] = m_stroke.point3;
}

void StrokeRenderer::collectPointsForBrush()
{
    appendDiscardedPointsIfNeeded();
    collectNewPoint();
    if (m_stroke.pointIndex == 4) {
        // A full batch before the stroke is drawn is condensed, not drawn.
        m_stroke.pointBatch[2] = midpoint(m_stroke.pointBatch[2], m_stroke.pointBatch[3]);
        m_stroke.pointBatch[3] = midpoint(m_stroke.pointBatch[3], m_stroke.pointBatch[4]);
        m_stroke.pointIndex = 3;
    }
}

void StrokeRenderer::collectPointToDiscardedArray()
{
    m_stroke.discardedPoints.push_back(m_stroke.point3);
}

void StrokeRenderer::collectPointAccordingFPSAction()
{
    // Action 1 sets the point aside for later; any other value collects it into the batch at once.
    if (liveSettings().fpsLimiterAction == 1)
        collectPointToDiscardedArray();
    else
        collectPointsForBrush();
}

void StrokeRenderer::drawHeldBackBrushPoint()
{
    // The limiter collected the point already and drawing collects it again: it is taken back first.
    if (!m_stroke.discardedPoints.empty() && m_stroke.discardedPoints.back() == m_stroke.point3)
        m_stroke.discardedPoints.pop_back();
    else if (m_stroke.pointIndex > 0 && m_stroke.pointBatch[size_t(m_stroke.pointIndex)] == m_stroke.point3)
        --m_stroke.pointIndex;
    drawBrushV2ToCache();
}

void StrokeRenderer::appendDiscardedPointsIfNeeded()
{
    const size_t n = m_stroke.discardedPoints.size();
    if (n == 0)
        return;
    // Discarded points are sampled by position in the list. With n = 5, k = 4: slots 1 and 3 are
    // used when the batch holds fewer than two points, otherwise slot 2. With n = 2 the middle is
    // floor(0.5) = 0, the first point. append never overfills the batch.
    const size_t k = n - 1;
    auto append = [this](QPointF point) {
        if (m_stroke.pointIndex < 4)
            m_stroke.pointBatch[size_t(++m_stroke.pointIndex)] = point;
    };
    if (n >= 3 && m_stroke.pointIndex < 2) {
        append(m_stroke.discardedPoints[size_t(std::floor(0.25 * double(k)))]);
        append(m_stroke.discardedPoints[size_t(std::floor(0.75 * double(k)))]);
    } else if (m_stroke.pointIndex <= 2) {
        append(m_stroke.discardedPoints[size_t(std::floor(0.5 * double(k)))]);
    }
}

void StrokeRenderer::sortPointsBatch()
{
    std::array<QPointF, 5> &batch = m_stroke.pointBatch;
    // Only the first four slots are ordered, farthest from the newest point first. This puts the
    // nearest one in slot 3, next to the end. The sort is stable, so equal distances keep their
    // order.
    const QPointF last = batch[4];
    std::stable_sort(batch.begin(), batch.begin() + 4,
                     [last](QPointF a, QPointF b) { return QLineF(a, last).length() > QLineF(b, last).length(); });
}

void StrokeRenderer::drawBrushV2ToCache()
{
    MRKODraw &c = m_canvas;
    std::array<QPointF, 5> &batch = m_stroke.pointBatch;
    appendDiscardedPointsIfNeeded();
    collectNewPoint();
    // Brush segments need a full batch; until then points only accumulate.
    if (m_stroke.pointIndex != 4)
        return;
    s_segmentDrawn = true;
    const double width = c.brushSizeUsingPressure();
    m_stroke.maxDragBrushSize = std::max(m_stroke.maxDragBrushSize, width);
    // Sorting happens once per stroke, so the first segment does not double back among the points
    // gathered before any drawing.
    if (!m_stroke.hasInitialBrushSegment) {
        sortPointsBatch();
        m_stroke.hasInitialBrushSegment = true;
    }
    // Ending the segment at the midpoint of slots 2 and 4 makes slots 2, 3 and 4 collinear. The
    // next segment starts at slot 3 with slot 4 as its first control, so the two curves join
    // without a kink.
    batch[3] = midpoint(batch[2], batch[4]);

    QPainterPath segment(batch[0]);
    segment.cubicTo(batch[1], batch[2], batch[3]);
    // The first segment also opens sharedPath at slot 0; later ones continue from where the
    // previous cubic ended.
    if (m_stroke.sharedPath.isEmpty())
        m_stroke.sharedPath.moveTo(batch[0]);
    m_stroke.sharedPath.cubicTo(batch[1], batch[2], batch[3]);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath outline = stroker.createStroke(segment);

    QRectF dirty;
    if (m_stroke.cache) {
        platform::BitmapContext &context = m_stroke.cache->context();
        context.saveGState();
        context.setFillColor(m_stroke.hueColor.toQColor());
        context.setLineCap(Qt::RoundCap);
        context.setLineWidth(width);
        if (c.colorType() == MRKOColorTypeCustom) {
            context.fillPath(outline);
        } else {
            // Each segment starts from the previous one's colour, so a rainbow stroke shows no steps.
            context.clipToPath(outline);
            context.drawLinearGradient({{0, m_stroke.prevHueColor.toQColor()}, {1, m_stroke.hueColor.toQColor()}},
                                       batch[0], batch[3], platform::BitmapContext::DrawsBeyondBothEnds);
        }
        c.arrowHead().handleFlagChagedForBrush();
        dirty = platform::alignedRect(outline.boundingRect(), platform::EdgeAlignment::Outward);
        context.restoreGState();
    } else {
        c.arrowHead().handleFlagChagedForBrush();
        dirty = platform::alignedRect(outline.boundingRect(), platform::EdgeAlignment::Outward);
    }

    // Shifting the batch this way leaves index 1: the next segment begins at this one's end, so
    // three more points (slots 2 to 4) complete it.
    batch[0] = batch[3];
    batch[1] = batch[4];
    m_stroke.pointIndex = 1;
    m_stroke.currentRect = platform::unionRectKeepingPoints(m_stroke.currentRect, dirty);
    // Remembered so the next gradient segment starts from this colour.
    m_stroke.prevHueColor = m_stroke.hueColor;
    m_lastDragBrushSize = width;
    c.setNeedsDisplayInRect(dirty);
}

void StrokeRenderer::drawBrushToCache()
{
    MRKODraw &c = m_canvas;
    // A point1 x not above -1 means there is nothing to draw yet. A NaN x also fails this test.
    if (!(m_stroke.point1.x() > -1.0))
        return;
    // Each coordinate of point0 that is not above -1 is replaced by point1's, so the first curve
    // starts at point1.
    const QPointF p0(m_stroke.point0.x() > -1.0 ? m_stroke.point0.x() : m_stroke.point1.x(),
                     m_stroke.point0.y() > -1.0 ? m_stroke.point0.y() : m_stroke.point1.y());
    const QPointF p1 = m_stroke.point1, p2 = m_stroke.point2, p3 = m_stroke.point3;
    const QPointF m1 = midpoint(p0, p1), m2 = midpoint(p1, p2), m3 = midpoint(p2, p3);
    const double l1 = QLineF(p0, p1).length(), l2 = QLineF(p1, p2).length(), l3 = QLineF(p2, p3).length();
    // k1 and k2 place c1 and c2 along the midpoint lines in proportion to neighbouring segment
    // lengths. Worked example: for points at x = 0, 1, 2, 3 on one line, k1 = k2 = 0.5, c1 = 1 and
    // c2 = 2.
    const double k1 = l1 / (l1 + l2), k2 = l2 / (l2 + l3);
    const QPointF c1 = m1 + (m2 - m1) * k1, c2 = m2 + (m3 - m2) * k2;
    auto single = [](QPointF p) { return QPointF(float(p.x()), float(p.y())); };
    // control1 reduces to p1 + (m2 − c1)/2. In the straight example above that gives control
    // points at 1.25 and 1.75, so the curve from 1 to 2 stays on the line. Both controls are
    // rounded to single precision.
    const QPointF control1 = single(c1 + (m2 - c1) * 0.5 + p1 - c1);
    const QPointF control2 = single(c2 + (m2 - c2) * 0.5 + p2 - c2);
    const double width = c.brushSizeUsingPressure();
    m_stroke.maxDragBrushSize = std::max(m_stroke.maxDragBrushSize, width);
    if (m_stroke.cache) {
        platform::BitmapContext &context = m_stroke.cache->context();
        context.saveGState();
        context.setStrokeColor(m_stroke.hueColor.toQColor());
        context.setLineCap(Qt::RoundCap);
        context.setLineWidth(width);
        QPainterPath curve(p1);
        curve.cubicTo(control1, control2, p2);
        context.strokePath(curve);
        context.restoreGState();
    }
    // The dirty area is a fixed 20-point square around each endpoint, whatever the brush width.
    const QRectF dirty =
        QRectF(p1 - QPointF(10, 10), QSizeF(20, 20)).united(QRectF(p2 - QPointF(10, 10), QSizeF(20, 20)));
    m_stroke.currentRect = platform::unionRectKeepingPoints(m_stroke.currentRect, dirty);
    c.setNeedsDisplayInRect(dirty);
}

} // namespace inkora
