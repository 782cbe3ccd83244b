// Shape tools and the animated sample shapes: members of MRKODraw kept apart from the brush and the pointer loop.

#include "canvas/CanvasShapes.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasShell.h"
#include "canvas/HueWrap.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLayerOrder.h"
#include "canvas/MovedStroke.h"
#include "canvas/Overlay.h"
#include "canvas/StrokeCache.h"
#include "canvas/StrokeRenderer.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "foundation/NSColor+OnOffColor.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "objects/MRKORectanglePill.h"
#include "objects/MRKOTextPill.h"
#include "platform/Animation.h"
#include "platform/Clock.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/Services.h"
#include "platform/Transaction.h"
#include "tools/MRKOTools.h"

#include <QLineF>
#include <QMatrix4x4>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The arc arrow bends towards the side the pointer turned to; one memory for every canvas, since only one
// drag runs at a time.
struct ArcArrowMemory
{
    // End point from the call before the newest one. An x of exactly 0 counts as not yet set (see
    // the check in drawArrowToCache).
    QPointF previousEnd;
    QPointF lastEnd;
    // Kept between calls. It changes only when a turn is larger than kArcTurnThreshold, so small
    // jitters keep the arc on the side it already bends to.
    bool clockwise = false;
};
// Static state that keeps its values from one call to the next; nothing in this file resets it.
ArcArrowMemory s_arc;

// About 1.4 degrees. A turn between two successive end points, seen from the press point, must be
// larger than this to change the side.
constexpr float kArcTurnThreshold = 0.025f;  // radians; smaller turns keep the bending side
constexpr double kPreviewFadeDuration = 1.5; // seconds
constexpr double kScaleSpringDuration = 0.8; // seconds
constexpr int kScaleSpringSteps = 100;

// Rounds each coordinate to float precision and back, so start and end go through the same
// rounding before any geometry uses them.
QPointF single(QPointF p)
{
    return {double(float(p.x())), double(float(p.y()))};
}

// Origin rounded down and far edges up; unlike integralRect() a rectangle without height keeps its place.
QRectF integralKeepingEmpty(const QRectF &r)
{
    // Example: (1.5, 2.5, 3.2, 0) gives x 1 and y 2, width ceil(4.7) - 1 = 4 and height ceil(2.5)
    // - 2 = 1.
    const double x = std::floor(r.x()), y = std::floor(r.y());
    return {x, y, std::ceil(platform::maxX(r)) - x, std::ceil(platform::maxY(r)) - y};
}

double randomUnit()
{
    // Uniform in [0, 1) from Qt's shared global generator.
    return QRandomGenerator::global()->generateDouble();
}

double mediaTime()
{
    return platform::services().clock->now();
}

// The gradient of a shape starts at the corner where the drag began (an MRKOStartDirection).
quint64 startDirection(QPointF start, QPointF end)
{
    // Sums one value per axis. Example: start (10, 10) and end (0, 20) give 16 + 4 = 20.
    return (start.x() > end.x() ? 16u : 8u) + (start.y() > end.y() ? 2u : 4u);
}

} // namespace

namespace inkora {

void CanvasShapes::drawArrowToCache()
{
    // Read again on every call, so a change in the live settings applies to the next pointer move
    // of the same drag.
    const qint64 style = inkora::liveSettings().arrowStyle;
    switch (style) {
    case MRKOArrowStyleWedge:
    case MRKOArrowStyleTaperedBar:
    case MRKOArrowStyleStraightBar:
        drawArrowToCacheWithStyle(quint64(style), MRKOToolTypeArrow);
        break;
    case MRKOArrowStyleCurved: {
        // Shifts the end point history by one, so the turn below is measured between the previous
        // and the newest pointer positions.
        s_arc.previousEnd = s_arc.lastEnd;
        s_arc.lastEnd = m_stroke.point3;
        // Both end points must be set before a turn is computed; a real end point at x = 0 also
        // skips this step for that call.
        if (s_arc.previousEnd.x() != 0 && s_arc.lastEnd.x() != 0) {
            const float dx = float(m_stroke.mouseDownPoint.x()), dy = float(m_stroke.mouseDownPoint.y());
            const float px = float(s_arc.previousEnd.x()) - dx, py = float(s_arc.previousEnd.y()) - dy;
            const float ex = float(s_arc.lastEnd.x()) - dx, ey = float(s_arc.lastEnd.y()) - dy;
            // Angles of both end points around the press point; their difference is how far the
            // pointer turned since the last call.
            float turn = std::atan2(ey, ex) - std::atan2(py, px);
            constexpr float pi = std::numbers::pi_v<float>;
            // Wraps the turn into (-pi, pi]. Example: going from 3.0 rad to -3.0 rad gives -6.0,
            // which becomes 0.283, a small turn and not a large one.
            while (turn <= -pi)
                turn += 2 * pi;
            while (turn > pi)
                turn -= 2 * pi;
            // The sign of the cross product of the previous and newest offsets chooses the side; a
            // positive value stores clockwise.
            if (std::abs(turn) > kArcTurnThreshold)
                s_arc.clockwise = ey * px - ex * py > 0;
        }
        drawArrowToCacheWithStyle(MRKOArrowStyleCurved, MRKOToolTypeArrow);
        break;
    }
    // Takes the open head style and any style value that has no case of its own.
    default:
        drawArrowToCacheWithStyle(MRKOArrowStyleOpenHead, MRKOToolTypeArrow);
        break;
    }
}

void CanvasShapes::drawLineToCache()
{
    drawArrowToCacheWithStyle(MRKOArrowStyleOpenHead, MRKOToolTypeLine);
}

void CanvasShapes::drawRoundedRectangleToCache()
{
    drawRectangleToCacheWithType(MRKOToolTypeRectangle);
}

void CanvasShapes::drawCircleToChache()
{
    drawRectangleToCacheWithType(MRKOToolTypeEllipse);
}

void CanvasShapes::drawArrowToCacheWithStyle(quint64 style, quint64 type)
{
    // Erases the previous picture's area in the cache first; without a cache only the model and
    // the redisplay are updated.
    if (m_stroke.cache)
        m_stroke.cache->clearRect(m_stroke.prevRendRect);
    const QPointF start = single(m_stroke.mouseDownPoint);
    QPointF end = single(m_stroke.point3);
    // Snaps to the main axis. Example: start (0, 0) and end (10, 4) give |0.4| <= 1, so the end
    // becomes (10, 0). End (3, 9) becomes (0, 9). The equality test catches a drag with no
    // movement, where dy / dx would be NaN.
    if (m_stroke.straighten) {
        const double dx = end.x() - start.x(), dy = end.y() - start.y();
        if (end.y() == start.y() || std::abs(dy / dx) <= 1)
            end.setY(start.y());
        else
            end.setX(start.x());
    }
    auto pill = std::make_shared<MRKOArrowPill>(type, start, end, m_stroke.hueFirstColor, m_stroke.hueColor,
                                                quint64(m_canvas.colorType()), m_canvas.brushSize(), qint64(style));
    populateArrowPillExtras(*pill);
    drawWorkingPillToCache(pill);
}

void CanvasShapes::drawWorkingPillToCache(const std::shared_ptr<MRKOPill> &pill)
{
    // The new picture replaces the previous one: both areas go to the screen.
    m_stroke.workingPill = pill;
    // The area that createPaths answers is where the pill is drawn and the area the next call
    // clears.
    const QRectF drawn = pill->createPaths();
    if (m_stroke.cache)
        m_stroke.cache->context().draw([&](QPainter &painter) { pill->drawInContext(painter); }, drawn);
    // Uses the union so the erased old picture is repainted too. A shrinking arrow would otherwise
    // leave its old outline on screen.
    m_canvas.setNeedsDisplayInRect(platform::unionRectKeepingPoints(drawn, m_stroke.prevRendRect));
    m_stroke.prevRendRect = drawn;
    m_stroke.currentRect = drawn;
}

void CanvasShapes::populateArrowPillExtras(MRKOArrowPill &pill) const
{
    const inkora::LiveSettings &live = inkora::liveSettings();
    pill.setToolThickness(m_canvas.thickness());
    pill.setInvert(live.invertArrowDrawing);
    pill.setRoundedTip(live.arrowRoundedTip);
    pill.setRoundedEnds(live.arrowRoundedEnds);
    pill.setHeadRatio(live.arrowHeadRatio);
    pill.setUseConstantWidth(live.constantArrowWidth);
    pill.setUseConstantHeadSize(live.useConstantArrowHeadSize);
    pill.setConstantHeadSize(live.constantArrowHeadSize);
    // Set for every style, taken from the last curved-arrow update.
    pill.setArcArrowClockwise(s_arc.clockwise);
}

void CanvasShapes::drawRectangleToCacheWithType(quint64 type)
{
    const QPointF start = single(m_stroke.mouseDownPoint);
    const QPointF end = single(m_stroke.point3);
    // Normalises the drag so that width and height are positive whatever the drag's direction,
    // then snaps the rectangle to whole units.
    QRectF rect = integralKeepingEmpty(QRectF(std::min(start.x(), end.x()), std::min(start.y(), end.y()),
                                              std::abs(end.x() - start.x()), std::abs(end.y() - start.y())));
    // Makes a square with the larger side, pinned at the start point and grown towards the end.
    // Example: start (100, 100) and end (40, 130) give side 60 and the square (40, 100, 60, 60).
    if (m_stroke.straighten) {
        const double side = std::max(rect.width(), rect.height());
        rect = QRectF(end.x() < start.x() ? start.x() - side : start.x(),
                      end.y() < start.y() ? start.y() - side : start.y(), side, side);
    }
    // No ellipse is smaller than 2 by 2, even when the drag has no extent.
    if (type == MRKOToolTypeEllipse) {
        rect.setWidth(std::max(rect.width(), 2.0));
        rect.setHeight(std::max(rect.height(), 2.0));
    }
    if (m_stroke.cache)
        m_stroke.cache->clearRect(m_stroke.prevRendRect);
    auto pill = std::make_shared<MRKORectanglePill>(
        type, rect, m_stroke.hueFirstColor, m_stroke.hueColor, quint64(m_canvas.colorType()),
        startDirection(start, end), m_canvas.brushSize(), inkora::liveSettings().sharpRectangle, m_stroke.filled);
    drawWorkingPillToCache(pill);
}

// ---------------------------------------------------------------------------------------------------------------
// Animated sample shapes

void CanvasShapes::showArrowFromPoint(QPointF a, QPointF b)
{
    // Each sample step moves the press point to `a`.
    m_stroke.mouseDownPoint = a;
    const QPointF previous = m_stroke.point3;
    const double before = mediaTime();
    // Shifts the four-point pointer history, as a real pointer move does, before the tool draws.
    m_stroke.point0 = m_stroke.point1;
    m_stroke.point1 = m_stroke.point2;
    m_stroke.point2 = m_stroke.point3;
    m_stroke.point3 = b;
    const double elapsed = mediaTime() - before;
    // Distance divided by the time between the two clock reads, divided by 2000. Zero distance in
    // zero time gives NaN, which is set to 0. Any larger value is capped at 1.
    double speed = QLineF(previous, b).length() / elapsed / 2000.0;
    if (std::isnan(speed))
        speed = 0; // no distance in no time
    speed = std::min(speed, 1.0);
    // Example: at speed 1 with a hue factor of 0.05, the hue moves forward by 0.05, wrapped.
    MRKODraw::setHue(inkora::wrapHue(MRKODraw::hue() + m_canvas.hueFactor() * speed));
    // Keeps the press hue within 0.1 of the current hue by pulling it to hue - 0.1. The difference
    // is taken without wrapping.
    if (std::abs(MRKODraw::hue() - m_stroke.mouseDownHue) > 0.1)
        m_stroke.mouseDownHue = inkora::wrapHue(MRKODraw::hue() - 0.1);
    m_canvas.makeColorsAccordingType();
    switch (m_canvas.toolType()) {
    case MRKOToolTypeBrush:
        m_canvas.renderer().drawBrushToCache();
        break;
    case MRKOToolTypeArrow:
        drawArrowToCache();
        break;
    case MRKOToolTypeRectangle:
        // With the ellipse flag set, the rectangle tool draws an ellipse.
        m_canvas.showEllipse() ? drawCircleToChache() : drawRoundedRectangleToCache();
        break;
    case MRKOToolTypeText:
        m_canvas.drawTextToCache();
        break;
    case MRKOToolTypeLine:
        drawLineToCache();
        break;
    case MRKOToolTypeEllipse:
        drawCircleToChache();
        break;
    default:
        break;
    }
    m_canvas.updateColorBall();
}

void CanvasShapes::showFromPoint(QPointF a, QPointF b, bool wantToClear)
{
    showArrowFromPoint(a, b);
    // Rounds origin and size up, then clips the result to the canvas. A shape fully outside the
    // canvas gives an empty rectangle and stops here.
    const QRectF up(std::ceil(m_stroke.currentRect.x()), std::ceil(m_stroke.currentRect.y()),
                    std::ceil(m_stroke.currentRect.width()), std::ceil(m_stroke.currentRect.height()));
    m_stroke.currentRect = up.intersects(m_canvas.bounds()) ? up.intersected(m_canvas.bounds()) : QRectF();
    if (m_stroke.currentRect.width() == 0 && m_stroke.currentRect.height() == 0)
        return;
    // A null layer ends the call before any animation or hue change.
    const platform::LayerPtr layer = m_canvas.movedStroke().layerCutFromCache();
    if (!layer)
        return;
    {
        platform::TransactionScope transaction(true);
        // Puts the sample behind sibling layers that keep the default z of 0.
        layer->setZPosition(-1.0);
        // The shape grows out of its start point.
        layer->setAnchorPoint(QPointF((a.x() - m_stroke.currentRect.x()) / m_stroke.currentRect.width(),
                                      (a.y() - m_stroke.currentRect.y()) / m_stroke.currentRect.height()));
        layer->setFrame(m_stroke.currentRect);
        // A working text pill takes the place of the shape pill. Whichever pill moves into the
        // layer is cleared from the stroke state.
        if (m_stroke.workingTextPill) {
            OpaqueContent::setTextPill(*layer, m_stroke.workingTextPill);
            layer->setName(QStringLiteral("MRKOTypeText"));
            m_stroke.workingTextPill.reset();
        } else {
            OpaqueContent::setPill(*layer, m_stroke.workingPill);
            m_stroke.workingPill.reset();
        }
        layer->setBorderColor(m_stroke.hueFirstColor.toQColor());
        if (m_layers.layersContainer)
            m_layers.layersContainer->addSublayer(layer);
    }

    // Groups the spring below with the completion block, so the fade starts once the spring has
    // ended.
    platform::Transaction::begin();
    if (wantToClear) {
        QPointer<MRKODraw> self(&m_canvas);
        // QPointer lets both completion blocks do nothing when the canvas has been deleted before
        // they run.
        platform::Transaction::setCompletionBlock([self, layer] {
            if (!self)
                return;
            platform::Transaction::begin();
            platform::Transaction::setCompletionBlock([self, layer] {
                if (!self)
                    return;
                // Removes the layer only once its shown opacity is below 0.001.
                if (layer->presentationOpacity() < 0.001) {
                    platform::TransactionScope transaction(true);
                    layer->removeFromSuperlayer();
                }
                // Once the container is gone or holds no layers, the canvas is told that all
                // animations are over.
                if (!self->layerTrees().layersContainer || self->layerTrees().layersContainer->sublayers().empty())
                    self->allAnimationsDidEnd();
            });
            platform::BasicAnimation fade(QStringLiteral("opacity"));
            fade.setToValue(0.0);
            fade.setDuration(kPreviewFadeDuration);
            fade.setFillMode(platform::Animation::FillMode::Forwards);
            fade.setRemovedOnCompletion(false);
            layer->addAnimation(fade);
            platform::Transaction::commit();
        });
        // Runs right away, not after the fade.
        afterShow();
    } else {
        // Kept samples are added to the layer order like drawn shapes.
        if (m_layers.layerOrder)
            m_layers.layerOrder->appendLayer(layer);
    }
    applyScaleAnimationToLayer(*layer);
    platform::Transaction::commit();

    m_canvas.clearContextWithCurrentRectShouldDisplay(false);
    // Each sample moves the hue on by 0.15, so samples in a row differ in colour.
    MRKODraw::setHue(inkora::wrapHue(MRKODraw::hue() + 0.15));
}

void CanvasShapes::applyScaleAnimationToLayer(platform::Layer &layer)
{
    QVariantList values;
    values.reserve(kScaleSpringSteps);
    for (int t = 0; t < kScaleSpringSteps; ++t) {
        // s(t) = 1 - cos(0.05t)·e^(-0.055t). t = 0 gives 0, t = 30 gives 0.986, t = 40 overshoots
        // to 1.046, and t = 99 settles at 0.999.
        const double s = 1.0 - std::cos(0.05 * t) * std::exp(-0.055 * t);
        QMatrix4x4 scale;
        scale.scale(float(s), float(s), float(s));
        values.append(QVariant::fromValue(scale));
    }
    platform::KeyframeAnimation spring(QStringLiteral("transform"));
    spring.setValues(values);
    spring.setDuration(kScaleSpringDuration);
    // Linear timing, so the keyframes alone shape the spring. Forward fill with no removal keeps
    // the last scale after the animation ends.
    spring.setTimingFunction(platform::TimingFunction::named(platform::TimingFunction::Linear));
    spring.setFillMode(platform::Animation::FillMode::Forwards);
    spring.setRemovedOnCompletion(false);
    platform::Transaction::begin();
    layer.addAnimation(spring);
    platform::Transaction::commit();
}

QPointF CanvasShapes::ellipticPointForItemAtIndex(int index) const
{
    // Places items at 45 degree steps from 180 degrees on an ellipse with radii 0.375h and 0.25h
    // around the centre. Example: index 0 is (c.x - 0.375h, c.y), and index 2 is (c.x, c.y +
    // 0.25h).
    const double a = index * std::numbers::pi / 4 + std::numbers::pi;
    const QPointF c = platform::centre(m_canvas.bounds());
    const double h = m_canvas.bounds().height();
    return {c.x() + 0.375 * h * std::cos(a), c.y() - 0.25 * h * std::sin(a)};
}

QPointF CanvasShapes::ellipticSecPointForItemAtIndex(int index) const
{
    // A larger ellipse (radii 0.675h and 0.45h) at the same angle, moved by up to ±pi/16 at
    // random, so each sample reaches outward from its inner point.
    const double a = index * std::numbers::pi / 4 + std::numbers::pi + (randomUnit() - 0.5) * std::numbers::pi / 8;
    const QPointF c = platform::centre(m_canvas.bounds());
    const double h = m_canvas.bounds().height();
    return {c.x() + 0.675 * h * std::cos(a), c.y() - 0.45 * h * std::sin(a)};
}

void CanvasShapes::showArrow()
{
    m_stroke.hueFirstColor = OnOffColor::rainbowColorWithHue(m_stroke.mouseDownHue);
    // Holding Option makes the rectangle tool show an ellipse sample.
    m_canvas.setShowEllipse(platform::EventQueue::shared().currentModifierFlags() & platform::kOptionFlag);
    const MRKOTools *toolBar = inkora::overlay().activeToolBar();
    // Without a tool panel, the button rectangle is empty at the origin.
    const QRectF rb = toolBar ? toolBar->buttonRectForToolType(m_canvas.toolType()) : QRectF();
    // A vertical offset between 60 and 130 with a random sign, and a horizontal extra between 0
    // and 100.
    const double dy = (60.0 + 70.0 * randomUnit()) * (randomUnit() < 0.5 ? -1 : 1);
    const double dx = 100.0 * randomUnit();
    const QPointF a(rb.x() + (toolBar ? toolBar->width() : 0), rb.y() + 18.0);
    const QPointF b(a.x() + 190.0 + dx, rb.y() + dy);
    showFromPoint(a, b, true);
    m_stroke.workingTextPill.reset();
    // Also clears the shared path, which the other sample methods leave as it is.
    m_stroke.sharedPath = platform::Path();
    m_stroke.workingPill.reset();
}

void CanvasShapes::showRectangle()
{
    m_stroke.hueFirstColor = OnOffColor::rainbowColorWithHue(m_stroke.mouseDownHue);
    const MRKOTools *toolBar = inkora::overlay().activeToolBar();
    const QRectF rb = toolBar ? toolBar->buttonRectForToolType(m_canvas.toolType()) : QRectF();
    const double dy = (60.0 + 70.0 * randomUnit()) * (randomUnit() < 0.5 ? -1 : 1);
    const double dx = 100.0 * randomUnit();
    const QPointF a(rb.x() + 60.0, rb.y() + 18.0);
    const QPointF b(rb.x() + 250.0 + dx, rb.y() + dy);
    showFromPoint(a, b, false);
    m_stroke.workingTextPill.reset();
    m_stroke.workingPill.reset();
}

void CanvasShapes::showArrowStyles()
{
    m_stroke.hueFirstColor = OnOffColor::rainbowColorWithHue(m_stroke.mouseDownHue);
    inkora::LiveSettings &live = inkora::liveSettings();
    const qint64 saved = live.arrowStyle;
    // Shows five styles, 0 to 4, in turn. drawArrowToCache reads each one from the live settings,
    // and the saved style is put back afterwards.
    for (int i = 0; i <= 4; ++i) {
        live.arrowStyle = i;
        showFromPoint(ellipticPointForItemAtIndex(i), ellipticSecPointForItemAtIndex(i), false);
    }
    live.arrowStyle = saved;
    m_stroke.workingTextPill.reset();
    m_stroke.workingPill.reset();
}

void CanvasShapes::afterShow()
{
    // Within this file, called only from the fading branch of showFromPoint.
    m_canvas.setArrowShowing(false);
    m_canvas.setShowEllipse(false);
    m_canvas.storeDrawingToolType(MRKOToolTypeBrush);
}

} // namespace inkora
