#include "canvas/PointerLoop.h"

#include "canvas/ActionCursor.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasShell.h"
#include "canvas/CanvasSnapshotPanel.h"
#include "canvas/DirectFrames.h"
#include "canvas/Flashlight.h"
#include "canvas/HueWrap.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOFPSLimiter.h"
#include "canvas/MRKOLowpassFilter.h"
#include "canvas/MovedStroke.h"
#include "canvas/PointerBall.h"
#include "canvas/QuickArrowOverlay.h"
#include "canvas/RemotePointer.h"
#include "canvas/StaticSelection.h"
#include "canvas/StrokeRenderer.h"
#include "canvas/StrokeState.h"
#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/KQShortCut.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/Keys.h"
#include "platform/Services.h"
#include "platform/ShapeLayer.h"
#include "platform/Transaction.h"
#include "remote/MRKOClicker.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

#include <QLineF>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace inkora {

namespace {

// Drags drawn before Space or Command may carry the stroke away.
constexpr int kDrawnDragsBeforeMoving = 11;
constexpr double kSpeedScale = 2000.0; // points per second of full hue speed

constexpr quint64 kPressLoopMask =
    platform::eventMask(platform::EventType::LeftMouseDown) | platform::eventMask(platform::EventType::LeftMouseUp) |
    platform::eventMask(platform::EventType::RightMouseDown) | platform::eventMask(platform::EventType::MouseMoved) |
    platform::eventMask(platform::EventType::LeftMouseDragged) | platform::eventMask(platform::EventType::KeyDown) |
    platform::eventMask(platform::EventType::KeyUp) | platform::eventMask(platform::EventType::FlagsChanged) |
    platform::eventMask(platform::EventType::Pressure);

double mediaTime()
{
    return platform::services().clock->now();
}

} // namespace

PointerLoop::PointerLoop(MRKODraw &canvas, StrokeState &stroke, const platform::Event &press)
    : m_canvas(canvas), m_stroke(stroke), m_press(press), m_lastEvent(press)
{}

PointerLoop::~PointerLoop() = default;

void PointerLoop::run()
{
    setUp();
    platform::EventQueue &queue = platform::EventQueue::shared();
    platform::EventQueue::TrackingScope tracking;
    // The stroke's frames go straight to the window until the button goes up; the end of the stroke is Qt's.
    std::optional<DirectFrames::Engaged> direct(std::in_place, *(&m_canvas.directFrames()));
    for (;;) {
        // A drag the rate limiter held back is drawn once a frame at its rate has passed without another, so the
        // pointer's last position before a pause reaches the screen.
        const double until =
            m_heldBackDrag ? m_lastDragTime + 1.0 / m_limiter->maxFPS() : platform::EventQueue::kDistantFuture;
        const std::optional<platform::Event> next = queue.nextEventMatchingMask(kPressLoopMask, until);
        if (!next && m_heldBackDrag) {
            drawHeldBackDrag();
            continue;
        }
        if (!next)
            break; // no application, so nothing more can arrive
        m_lastEvent = *next;
        if (!handle(*next))
            break;
    }
    direct.reset();
    finish();
}

void PointerLoop::setUp()
{
    MRKODraw &c = m_canvas;
    const LiveSettings &live = liveSettings();
    m_wasSelfAppEffective = inkora::foundationShell().isSelfAppEffective();
    const QPointF pressPoint = c.convertPointFromWindow(m_press.locationInWindow);

    c.staticSelection().removeStaticSelectionIfNeeded();
    m_stroke.workingPill.reset();
    m_stroke.workingTextPill.reset();
    m_shouldDraw = c.shouldDraw();
    c.resetPointsAndRectsWithCurrentLocation(pressPoint);
    // A tool chosen between strokes is no change of tool in the middle of a drag: the shape starts at the press,
    // not wherever the pointer is when the first step is drawn.
    m_stroke.drawnToolType = c.toolType();
    m_stroke.mouseDownHue = MRKODraw::hue();
    if (c.colorType() == MRKOColorTypeRainbow) {
        m_stroke.hueFirstColor = OnOffColor::rainbowColorWithHue(MRKODraw::hue());
        if (c.toolType() == MRKOToolTypeText)
            MRKODraw::setHue(wrapHue(MRKODraw::hue() + 0.05));
    } else {
        m_stroke.hueFirstColor = MRKOToolColor::toolColor().drawingColor();
    }
    m_stroke.prevHueColor = m_stroke.hueFirstColor;

    m_lastDragTime = mediaTime();
    if (live.limitMouseFPS)
        m_limiter = MRKOFPSLimiter::limiterWithFPS(live.mouseFPSRate);

    m_stroke.isMouseDraggedEnough = false;
    m_stroke.moveFlag = false;
    c.pointerBall().hideBigBall();
    m_stroke.discardedPoints.clear();
    m_anchor = pressPoint;

    if (!m_shouldDraw && c.flashlightShown()) {
        // The press starts the selective flashlight.
        m_stroke.selectiveFlashlightFlag = true;
        m_dragThreshold = 4.0;
    }

    m_dazadUdiz = inkora::canvasShell().dazadUdizShortCut();
    KQShortCutMonitor::defaultMonitor().unbindShortCut(m_dazadUdiz);
    m_stroke.fullScreenDazadUdizByShortcut = false;

    MRKOLowpassFilter::sharedFilter().startFilter();
    m_stroke.isEraser = false;
    c.initialModifierKeyValidation();
    c.drawingStart();
}

bool PointerLoop::handle(const platform::Event &event)
{
    switch (event.type) {
    case platform::EventType::LeftMouseDown:
        qCInfo(lcCanvas) << "Left Mouse Down in MouseDown cycle. Ignore It";
        return true;
    case platform::EventType::RightMouseDown:
        m_heldBackDrag.reset();
        m_canvas.renderer().cleanUpDrawnAreaAndResetInitialLocation();
        qCInfo(lcCanvas) << "Right Mouse Down in MouseDown cycle. Reset initial location";
        return true;
    case platform::EventType::MouseMoved:
        qCInfo(lcCanvas) << "Incorrect Behavior: Mouse was Moved instead of Dragged in MouseDown cycle. Force End Draw";
        return false;
    case platform::EventType::LeftMouseUp:
        return false;
    case platform::EventType::KeyDown:
        handleKeyDown(event);
        return true;
    case platform::EventType::KeyUp:
        if (event.keyCode == platform::kKeySpace)
            m_spaceHeld = false;
        return true;
    case platform::EventType::FlagsChanged:
        m_canvas.mouseMovementFlagChangedWithEvent(event);
        m_modifiersChanged = true;
        return true;
    case platform::EventType::Pressure:
        MRKOLowpassFilter::sharedFilter().setPressureHolder(double(float(event.pressure)));
        return true;
    case platform::EventType::LeftMouseDragged: {
        MRKODraw &c = m_canvas;
        const platform::RepaintPacer::Sample sample(c.repaints());
        m_stroke.dragPointer = c.convertPointFromWindow(event.locationInWindow);
        handleDrag(event);
        m_stroke.dragPointer.reset();
        return true;
    }
    default:
        return true;
    }
}

void PointerLoop::handleKeyDown(const platform::Event &event)
{
    MRKODraw &c = m_canvas;
    if (event.keyCode == platform::kKeySpace && !m_stroke.moveFlag) {
        m_spaceHeld = true;
    } else if (event.keyCode == platform::kKeyEscape && m_stroke.selectiveFlashlightFlag) {
        m_stroke.selectiveFlashlightFlag = false;
        c.flashlight().updateFlashlightIfNeeded();
    } else if (m_dazadUdiz && m_dazadUdiz->enabledAndMatchWithEvent(event)) {
        m_stroke.fullScreenDazadUdizByShortcut = true;
        m_dazadUdiz->invokeWithEvent(event);
        m_stroke.fullScreenDazadUdizByShortcut = false;
        m_dazadUdizInvoked = true;
    } else if (event.keyCode == platform::kKeyEscape) {
        c.stopDrawingByPostingMouseUp();
    }
}

void PointerLoop::handleDrag(const platform::Event &event)
{
    MRKODraw &c = m_canvas;
    const QPointF p = c.convertPointFromWindow(event.locationInWindow);
    if (!m_stroke.isMouseDraggedEnough) {
        const bool dotSensitive =
            c.toolTypeIsBrush() && liveSettings().splashMethod == 2 && !m_stroke.selectiveFlashlightFlag;
        m_stroke.isMouseDraggedEnough =
            QLineF(m_stroke.mouseDownPoint, p).length() > (dotSensitive ? 1.0 : m_dragThreshold);
    }
    if ((event.modifierFlags & platform::kShiftFlag) && !c.flashlightShown())
        inkora::canvasShell().setShiftWasPressdDuringDraw(true);
    if (carry(event, p)) {
        m_heldBackDrag.reset(); // a carried stroke is not drawn
        return;
    }

    m_stroke.point0 = m_stroke.point1;
    m_stroke.point1 = m_stroke.point2;
    m_stroke.point2 = m_stroke.point3;
    m_stroke.point3 = p;
    if (!m_stroke.isMouseDraggedEnough) {
        if (c.toolTypeIsBrush())
            c.renderer().collectPointsForBrush();
        return;
    }
    const double now = mediaTime();
    double speed = QLineF(m_stroke.point2, m_stroke.point3).length() / (now - m_lastDragTime) / kSpeedScale;
    if (std::isnan(speed))
        speed = 0; // no distance in no time: the hue stays
    speed = std::min(speed, 1.0);
    MRKODraw::setHue(wrapHue(MRKODraw::hue() + c.hueFactor() * speed));
    if (!c.toolTypeIsBrush() && std::abs(m_stroke.mouseDownHue - MRKODraw::hue()) > 0.1)
        m_stroke.mouseDownHue = wrapHue(MRKODraw::hue() - 0.1);
    c.makeColorsAccordingType();
    c.updateColorBall();

    const bool tooFast = m_limiter && m_limiter->shouldStopWithBlock([&c] {
        if (c.toolTypeIsBrush())
            c.renderer().collectPointAccordingFPSAction();
    });
    m_lastDragStopped = tooFast;
    m_lastDragTime = now;
    if (tooFast) {
        m_heldBackDrag = event;
        return;
    }
    m_heldBackDrag.reset();
    if (m_shouldDraw && !textBoxIsSuperseded(event))
        c.renderer().drawToCache();
    drewDrag(event);
}

bool PointerLoop::textBoxIsSuperseded(const platform::Event &event) const
{
    // A text box is fitted and drawn whole at every sample, at many times a pen segment's cost: when the program
    // falls behind, only the last of the waiting samples is worth drawing. The keys held must agree, since they
    // decide what the next one does.
    if (m_canvas.toolType() != MRKOToolTypeText)
        return false;
    const platform::Event *next = platform::EventQueue::shared().queuedEventMatchingMask(kPressLoopMask);
    return next && next->type == platform::EventType::LeftMouseDragged && next->modifierFlags == event.modifierFlags;
}

void PointerLoop::drawHeldBackDrag()
{
    MRKODraw &c = m_canvas;
    // A drag drawn late is still a sample of the stroke: its frame is paced and goes with the stroke's.
    const platform::RepaintPacer::Sample sample(c.repaints());
    const platform::Event event = *m_heldBackDrag;
    m_heldBackDrag.reset();
    m_lastDragStopped = false;
    if (m_shouldDraw) {
        if (c.toolTypeIsBrush())
            c.renderer().drawHeldBackBrushPoint();
        else
            c.renderer().drawToCache();
    }
    drewDrag(event);
}

void PointerLoop::drewDrag(const platform::Event &event)
{
    MRKODraw &c = m_canvas;
    c.flashlight().updateFlashlightIfNeeded();
    c.mouseDraggedDuringDraw(event);
    ++m_dragCount;
    m_stroke.discardedPoints.clear();
}

bool PointerLoop::carry(const platform::Event &event, QPointF point)
{
    MRKODraw &c = m_canvas;
    if (m_dragCount < kDrawnDragsBeforeMoving)
        return false;
    const bool commandHeld = event.modifierFlags & platform::kCommandFlag;
    if (!m_stroke.moveFlag && (commandHeld || m_spaceHeld)) {
        m_stroke.moveFlag = true;
        m_mediumLayer = c.movedStroke().makeMediumLayer();
        m_movedFrame = m_mediumLayer ? m_mediumLayer->frame() : QRectF();
        m_anchor = point;
        moveStroke(QPointF());
        return true;
    }
    if (m_stroke.moveFlag && !commandHeld && !m_spaceHeld) {
        // Dropped: back onto whole points and into the cache; this event is drawn.
        c.adoptMoveLayerToPixelGrid(m_movedFrame, m_mediumLayer);
        m_stroke.discardedPoints.clear();
        m_stroke.moveFlag = false;
        if (c.toolTypeIsBrush())
            c.movedStroke().renderMediumLayer(m_mediumLayer);
        platform::TransactionScope transaction(true);
        m_mediumLayer->removeFromSuperlayer();
        m_mediumLayer.reset();
        return false;
    }
    if (m_stroke.moveFlag) {
        const QPointF delta = point - m_anchor;
        m_anchor = point;
        moveStroke(delta);
        return true;
    }
    return false;
}

void PointerLoop::moveStroke(QPointF delta)
{
    MRKODraw &c = m_canvas;
    m_movedFrame.translate(delta);
    c.translateDrawOriginsUsingDelta(delta.x(), delta.y());
    {
        platform::TransactionScope transaction(true);
        if (m_mediumLayer)
            m_mediumLayer->setFrame(m_movedFrame);
        if (c.arrowHead().arrowOverlay())
            c.arrowHead().arrowOverlay()->setAffineTransform(c.arrowHead().arrowOverlay()->affineTransform() *
                                                             QTransform::fromTranslate(delta.x(), delta.y()));
    }
    c.updateColorBall();
    c.flashlight().updateFlashlightIfNeeded();
}

void PointerLoop::drawToReleasePoint(QPointF releasePoint)
{
    // The rate limiter thins the points it renders; it must not cut the stroke short of where the button went up.
    MRKODraw &c = m_canvas;
    if (!c.toolTypeIsBrush()) {
        if (m_stroke.point3 == releasePoint && !m_lastDragStopped)
            return;
        m_stroke.point0 = m_stroke.point1;
        m_stroke.point1 = m_stroke.point2;
        m_stroke.point2 = m_stroke.point3;
        m_stroke.point3 = releasePoint;
        c.makeColorsAccordingType();
        c.renderer().drawToCache();
        return;
    }
    if (m_stroke.pointIndex <= 0)
        return;
    m_stroke.point3 = releasePoint;
    if (m_stroke.pointIndex == 2)
        c.renderer().collectNewPoint();
    if (m_stroke.pointIndex == 1) {
        m_stroke.pointIndex = 2;
        m_stroke.pointBatch[2] = (releasePoint + m_stroke.pointBatch[1]) / 2;
        c.renderer().collectNewPoint();
    }
    m_stroke.pointIndex = 3;
    c.makeColorsAccordingType();
    c.renderer().drawToCache();
    // A segment ends halfway to its last point; one more, straight, reaches the release point itself.
    if (m_stroke.pointIndex == 1 && m_stroke.pointBatch[0] != releasePoint) {
        m_stroke.pointBatch[1] = releasePoint;
        m_stroke.pointBatch[2] = releasePoint;
        m_stroke.pointIndex = 3;
        c.renderer().drawToCache();
    }
}

void PointerLoop::finish()
{
    MRKODraw &c = m_canvas;
    const LiveSettings &live = liveSettings();
    // The rest of this press goes (a stroke ended by Escape leaves its drags and its release); a press after it starts
    // the next stroke, which its canvas is handed once this one is over.
    platform::EventQueue::shared().discardEventsMatchingMaskBefore(kPressLoopMask, platform::EventType::LeftMouseDown);
    const QPointF releasePoint = c.convertPointFromWindow(m_lastEvent.locationInWindow);
    if (MRKOUtils::cachedLogToDocuments())
        qCInfo(lcCanvas).noquote() << "Draw End RAW coordinates:" << platform::pointToString(releasePoint);

    if (m_stroke.isMouseDraggedEnough && !m_mediumLayer && m_shouldDraw)
        drawToReleasePoint(releasePoint);

    if (m_dazadUdizInvoked)
        m_stroke.selectiveFlashlightFlag = false;
    else
        c.turnOffSelectiveFlashlightWithDazadUdiz(m_stroke.isMouseDraggedEnough, !m_stroke.isMouseDraggedEnough);

    if (!m_stroke.isMouseDraggedEnough || !c.stroke().isCurrentRectHasSize()) {
        if (m_shouldDraw && !c.shouldAppearTextViewWithPoint(m_stroke.mouseDownPoint)) {
            if (c.toolType() == MRKOToolTypeText && live.textOnClick) {
                MRKODraw::setHue(m_stroke.mouseDownHue);
                c.makeTextOrBadgeByClick();
            } else if (live.splashMethod == 2) {
                // The dot goes where the press was, even when the ball still waits for the pointer's last move.
                c.setBallPosition(m_stroke.mouseDownPoint);
                if (platform::LayerPtr dot = c.remotePointer().dotRasterizedLayer())
                    c.finalizeDrawWithLayerOrNil(dot);
            } else {
                c.blinkForEvent(m_lastEvent);
            }
            hideSnapshotPanelIfNeededAnimated();
        }
    } else {
        if (!m_mediumLayer) {
            if (c.arrowHead().arrowOverlay())
                c.arrowHead().drawArrowOverlayInContext();
        } else {
            c.adoptMoveLayerToPixelGrid(m_movedFrame, m_mediumLayer);
            if (c.arrowHead().arrowOverlay()) {
                c.movedStroke().renderMediumLayer(m_mediumLayer);
                c.arrowHead().drawArrowOverlayInContext();
                platform::TransactionScope transaction(true);
                m_mediumLayer->removeFromSuperlayer();
                m_mediumLayer.reset();
            }
        }
        c.finalizeDrawWithLayerOrNil(m_mediumLayer);
    }

    c.actionCursor().updateCursorRectsAndTracking();
    c.selection().selectWithEvent(m_lastEvent);
    if (!m_wasSelfAppEffective && c.toolType() != MRKOToolTypeText)
        MRKOClicker::sharedClicker().activateKeynoteIfNeeded();
    // A brush stroke follows its direction as well (Option may show a head on it), and the next stroke's head
    // starts from its own first segment.
    c.arrowHead().removeArrowOverlayAndCleanUp();
    MRKOLowpassFilter &filter = MRKOLowpassFilter::sharedFilter();
    filter.resetPressureHolder();
    c.pointerBall().showBigBall();
    c.flashlight().updateFlashlightIfNeeded();
    c.cleanUpAfterMouseDown();
    if (m_dazadUdiz)
        KQShortCutMonitor::defaultMonitor().bindShortCut(m_dazadUdiz);
    if (m_press.clickCount == 2 && !m_stroke.isMouseDraggedEnough &&
        inkora::foundationShell().makeFrontmostIfNeeded()) {
        // The program behind left its cursor: ours comes back once activation has settled.
        if (!live.brushCursor) {
            c.setCursor(Qt::ArrowCursor);
        } else {
            const QPointer<MRKODraw> canvas(&c);
            platform::DispatchQueue::main().after(0.1, [canvas] {
                if (canvas)
                    canvas->actionCursor().updateWorkingCursorIfNeeded();
            });
        }
    }
    filter.stopFilter();
    c.drawingEnd();
    if (m_modifiersChanged)
        inkora::canvasShell().handleFlagsChangedWithCurrentEvent();
}

} // namespace inkora
