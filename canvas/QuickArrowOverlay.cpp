/*
 * Keeps a filled arrow-head shape layer on the canvas's view layer at the end of the stroke in
 * progress. After each drawn brush segment, handleFlagChagedForBrush gets the segment's angle from
 * the shared QuickArrowHead. It then either removes the layer, or creates it with a fade-in,
 * restrokes its outline when the brush width changes, recolours it and moves it there. When a
 * stroke is finished, drawArrowOverlayInContext fills the transformed outline into the stroke
 * cache and widens the stroke's dirty rectangle. removeArrowOverlayAndCleanUp then drops the layer
 * and resets the shared head's direction.
 */
#include "canvas/QuickArrowOverlay.h"

#include "canvas/CanvasLayers.h"
#include "canvas/MRKODraw.h"
#include "canvas/QuickArrowHead.h"
#include "canvas/StrokeCache.h"
#include "canvas/StrokeRenderer.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "platform/Animation.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/ShapeLayer.h"
#include "platform/Transaction.h"

namespace inkora {

QuickArrowOverlay::QuickArrowOverlay(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

QuickArrowOverlay::~QuickArrowOverlay() = default;

// An eraser stroke never gets a head. With Option held only the brush gets one, so the quick-arrow
// tool with Option gets none; without Option only the quick-arrow tool does.
bool QuickArrowOverlay::souldDrawArrowHead() const
{
    if (m_stroke.isEraser)
        return false;
    if (platform::EventQueue::shared().currentModifierFlags() & platform::kOptionFlag)
        return m_canvas.toolType() == MRKOToolTypeBrush;
    return m_canvas.toolType() == MRKOToolTypeQuickArrow;
}

void QuickArrowOverlay::handleFlagChagedWhileMouseDown(const platform::Event &)
{
    // Brush and quick-arrow strokes re-evaluate their head, since Option decides which of the two
    // shows one; the shape tools redraw the cache; every other tool ignores the change.
    switch (m_canvas.toolType()) {
    case MRKOToolTypeBrush:
    case MRKOToolTypeQuickArrow:
        handleFlagChagedForBrush();
        break;
    case MRKOToolTypeArrow:
    case MRKOToolTypeRectangle:
    case MRKOToolTypeLine:
    case MRKOToolTypeEllipse:
        m_canvas.renderer().drawToCache(); // the shape again, with Option swapping it for its partner
        break;
    default:
        break;
    }
}

void QuickArrowOverlay::handleFlagChagedForBrush()
{
    // Until a segment has been drawn the batch holds no direction to follow.
    if (!StrokeRenderer::segmentDrawn())
        return;
    const std::array<QPointF, 5> &batch = m_stroke.pointBatch;
    QuickArrowHead &head = QuickArrowHead::shared();
    // Called before the decision below, so it runs for every drawn segment whether or not a head
    // is shown; the returned angle, in radians, rotates the head.
    const double angle = head.followSegment(batch[0], batch[4]);
    if (!souldDrawArrowHead()) {
        removeArrowOverlayIfNeeded();
        return;
    }
    const double width = m_canvas.brushSizeUsingPressure();
    head.chooseShapeIfNeeded();
    // Recorded before showArrowOverlay creates the layer, because a new layer is placed without
    // animation below.
    const bool made = !m_arrowOverlay;
    if (made)
        showArrowOverlay(width);
    // showArrowOverlay already stored this width, so a new layer skips this; an existing layer is
    // restroked only when the pressure-based width changed.
    if (width != m_currentArrowHeadWidth)
        updateArrowHeadStrokedPath(width);
    {
        platform::TransactionScope transaction(true);
        m_arrowOverlay->setFillColor(m_stroke.hueColor.toQColor());
    }
    // A new head appears where the stroke ends, not sliding in from the view's corner; one already shown glides.
    platform::Transaction::begin();
    platform::Transaction::setDisableActions(made);
    platform::Transaction::setAnimationTimingFunction(
        platform::TimingFunction::named(platform::TimingFunction::Linear));
    platform::Transaction::setAnimationDuration(0.04);
    // batch[4] is the newest point: the head's tip is translated there and rotated by the segment
    // angle.
    m_arrowOverlay->setAffineTransform(QTransform::fromTranslate(batch[4].x(), batch[4].y()).rotateRadians(angle));
    platform::Transaction::commit();
}

void QuickArrowOverlay::showArrowOverlay(double width)
{
    const LiveSettings &live = liveSettings();
    QuickArrowHead &head = QuickArrowHead::shared();
    // A nonzero style setting gives the head straight sides; a size setting of 0 means a factor of
    // 1. E.g. a base size of 30 for the thickness with size 2 gives a path of 30 × 2 × 0.33 =
    // 19.8.
    if (live.quickArrowHeadStyle != 0)
        head.straightenSides();
    const double sizeFactor = live.quickArrowHeadSize != 0 ? live.quickArrowHeadSize : 1.0;
    m_arrowOverlayPath = head.path(QuickArrowHead::baseSize(m_canvas.thickness()) * sizeFactor * 0.33);
    m_arrowOverlay = platform::ShapeLayer::create();
    updateArrowHeadStrokedPath(width);
    // The fade-in ends at the same opacity the layer is given below, and with fill mode Forwards
    // it stays there.
    const double shownOpacity = live.needSemitransparent ? live.drawingOpacity : 1.0;
    {
        platform::TransactionScope transaction(true);
        if (live.needSemitransparent)
            m_arrowOverlay->setOpacity(live.drawingOpacity);
        m_layers.viewLayer->addSublayer(m_arrowOverlay);
    }
    platform::BasicAnimation fadeIn(QStringLiteral("opacity"));
    fadeIn.setFromValue(0.0);
    fadeIn.setToValue(shownOpacity);
    fadeIn.setDuration(0.1);
    fadeIn.setFillMode(platform::Animation::FillMode::Forwards);
    m_arrowOverlay->addAnimation(fadeIn);
}

void QuickArrowOverlay::updateArrowHeadStrokedPath(double width)
{
    // Stored even when no layer exists yet, so the width comparison in handleFlagChagedForBrush
    // stays in step.
    m_currentArrowHeadWidth = width;
    if (!m_arrowOverlay)
        return;
    const QPainterPath outline =
        m_arrowOverlayPath.strokedOutline(width, Qt::RoundCap, Qt::RoundJoin, 10.0).toPainterPath();
    platform::TransactionScope transaction(true);
    m_arrowOverlay->setPath(outline);
    // The head's own origin (its tip) stays the point it turns about and is placed at; the bounds only tell
    // redrawing where it paints.
    const QRectF box = outline.boundingRect();
    // An empty outline would divide by zero in the anchor, so the layer's geometry is then left as
    // it was.
    if (box.width() > 0 && box.height() > 0) {
        m_arrowOverlay->setBounds(box);
        // The anchor is the path origin as a fraction of the bounds: bounds at x −10 with width 40
        // give anchor x 0.25, and position (0, 0) then puts the origin at zero before the
        // transform moves it.
        m_arrowOverlay->setAnchorPoint(QPointF(-box.x() / box.width(), -box.y() / box.height()));
        m_arrowOverlay->setPosition(QPointF(0, 0));
    }
}

void QuickArrowOverlay::drawArrowOverlayInContext()
{
    if (!m_arrowOverlay)
        return;
    // Mapped by the layer's current transform, so the fill lands where the head is seen.
    const QPainterPath path = m_arrowOverlay->affineTransform().map(m_arrowOverlay->path());
    const QRectF box = platform::integralRect(path.boundingRect().adjusted(-1, -1, 1, 1));
    // The box, grown by one point and made integral, widens the stroke's dirty rectangle even when
    // there is no cache to fill.
    m_stroke.currentRect = platform::unionRectKeepingPoints(m_stroke.currentRect, box);
    if (!m_stroke.cache)
        return;
    platform::BitmapContext &context = m_stroke.cache->context();
    context.saveGState();
    context.setFillColor(m_stroke.hueColor.toQColor());
    context.fillPath(path);
    context.restoreGState();
}

void QuickArrowOverlay::removeArrowOverlayIfNeeded()
{
    // The shared head's flag is cleared even when this canvas has no layer.
    QuickArrowHead::shared().clearHeadExists();
    if (!m_arrowOverlay)
        return;
    platform::TransactionScope transaction(true);
    m_arrowOverlay->removeFromSuperlayer();
    m_arrowOverlay.reset();
}

void QuickArrowOverlay::removeArrowOverlayAndCleanUp()
{
    removeArrowOverlayIfNeeded();
    // Unlike removeArrowOverlayIfNeeded, which also runs mid-stroke when the head is hidden, this
    // resets the shared head's direction for the next stroke.
    QuickArrowHead::shared().resetDirection();
}

} // namespace inkora
