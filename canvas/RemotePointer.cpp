// Strokes of the phone's air pointer: the pointer loop's stroke, pressed, moved and released at the colour ball
// by the position controller instead of by pointer events.
#include "canvas/RemotePointer.h"

#include "canvas/CanvasLayers.h"
#include "canvas/CanvasText.h"
#include "canvas/Flashlight.h"
#include "canvas/HueWrap.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLowpassFilter.h"
#include "canvas/PointerBall.h"
#include "canvas/QuickArrowOverlay.h"
#include "canvas/StrokeRenderer.h"
#include "canvas/StrokeState.h"
#include "foundation/InkoraLog.h"
#include "foundation/LayerCompositing.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "foundation/NSColor+OnOffColor.h"
#include "objects/MRKOBallLayer.h"
#include "platform/Clock.h"
#include "platform/EventQueue.h"
#include "platform/Path.h"
#include "platform/Services.h"
#include "platform/Transaction.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace inkora {

using inkora::wrapHue;

namespace {

// E.g. moving 20 points in 0.02 s is 1000 points per second, a speed of 0.5.
constexpr double kSpeedScale = 2000.0; // points per second of full hue speed

// One remote stroke runs at a time, whichever canvas it is on.
struct RemoteStroke
{
    RemotePointer *open = nullptr; // whose stroke is open; none between strokes
    // Taken at the press and kept, so the whole stroke draws or not even if the canvas's answer
    // changes.
    bool shouldDraw = true;        // shouldDraw at the press
    double distance = 0;           // points, of the last movement
    double speed = 0;              // 0...1, of the last movement
    // Each movement measures its speed against this, then moves it forward.
    double time = 0;               // media time of the press or the last movement
};

// A function-local static, created on first use and shared by every RemotePointer, which is what
// limits the process to one open stroke.
RemoteStroke &remoteStroke()
{
    static RemoteStroke stroke;
    return stroke;
}

double mediaTime()
{
    return platform::services().clock->now();
}

} // namespace

RemotePointer::RemotePointer(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
    : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
{}

RemotePointer::~RemotePointer()
{
    // Leaves no dangling pointer for endOpenStroke or another pointer's strokeIsOpen to follow.
    if (remoteStroke().open == this)
        remoteStroke().open = nullptr; // the canvas goes, and its stroke with it
}

bool RemotePointer::strokeIsOpen() const
{
    return remoteStroke().open == this;
}

void RemotePointer::endOpenStroke()
{
    // Finishes through the stroke's owner, which may be another canvas, with a release built at
    // that canvas's tracked location; nothing is posted.
    RemotePointer *open = remoteStroke().open;
    if (!open)
        return;
    qCInfo(lcCanvas) << "endOpenStroke: the phone's stroke ends before the mouse draws";
    open->finishStroke(open->releaseEvent());
}

void RemotePointer::simulateMouseDown()
{
    // Any stroke still open, here or elsewhere, ends first; a mouse drawing on this canvas then
    // refuses the press, leaving no stroke open.
    endOpenStroke();
    if (m_canvas.drawingInProgress()) {
        qCInfo(lcCanvas) << "simulateMouseDown: the mouse is drawing on this canvas; the phone's press is ignored";
        return;
    }
    m_canvas.resetPointsAndRectsWithCurrentLocation(m_canvas.remoteTrackingMouseLocation());
    m_stroke.drawnToolType = m_canvas.toolType();
    m_stroke.mouseDownHue = MRKODraw::hue();
    if (m_canvas.colorType() == MRKOColorTypeRainbow) {
        m_stroke.hueFirstColor = OnOffColor::rainbowColorWithHue(MRKODraw::hue());
        // A text press in rainbow mode moves the hue on by 0.05, wrapped; the first colour was
        // taken before the step.
        if (m_canvas.toolType() == MRKOToolTypeText)
            MRKODraw::setHue(wrapHue(MRKODraw::hue() + 0.05));
    } else {
        m_stroke.hueFirstColor = MRKOToolColor::toolColor().drawingColor();
    }
    m_stroke.prevHueColor = m_stroke.hueFirstColor;
    RemoteStroke &stroke = remoteStroke();
    stroke.distance = 0;
    stroke.speed = 0;
    // The press time is the base for the first movement's speed.
    stroke.time = mediaTime();
    stroke.shouldDraw = m_canvas.shouldDraw();
    stroke.open = this;
    m_canvas.drawingStart();
}

void RemotePointer::simulateMouseDragged()
{
    if (!strokeIsOpen())
        return;                                         // no drawing without a press
    MRKOLowpassFilter::sharedFilter().setPressure(1.0); // the phone has no pressure
    const QPointF p = m_canvas.remoteTrackingMouseLocation();
    // The four points shift by one, oldest out, so point2 is the previous point and point3 the new
    // one.
    m_stroke.point0 = m_stroke.point1;
    m_stroke.point1 = m_stroke.point2;
    m_stroke.point2 = m_stroke.point3;
    m_stroke.point3 = p;
    RemoteStroke &stroke = remoteStroke();
    stroke.distance = QLineF(m_stroke.point2, p).length();
    const double now = mediaTime();
    // Zero distance in zero time gives NaN, handled below; a positive distance in zero time gives
    // infinity, which the min clamps to 1.
    double speed = stroke.distance / (now - stroke.time) / kSpeedScale;
    if (std::isnan(speed))
        speed = 0; // no distance in no time: the hue stays
    stroke.speed = std::min(speed, 1.0);
    stroke.time = now;
    // The hue advances by the canvas's factor times speed, then wraps: factor 0.02 at speed 0.5
    // adds 0.01.
    MRKODraw::setHue(wrapHue(MRKODraw::hue() + m_canvas.hueFactor() * stroke.speed));
    // The press hue trails the current hue by at most 0.1: when they differ by more, it is set to
    // 0.1 below the current hue, wrapped.
    if (std::abs(m_stroke.mouseDownHue - MRKODraw::hue()) > 0.1)
        m_stroke.mouseDownHue = wrapHue(MRKODraw::hue() - 0.1);
    m_canvas.makeColorsAccordingType();
    if (stroke.shouldDraw)
        m_canvas.renderer().drawToCache();
    m_canvas.pointerBall().simulateUpdateColorBall();
    m_canvas.flashlight().simulateUpdateFlashlightWithPoint(p);
}

platform::Event RemotePointer::releaseEvent() const
{
    platform::Event up;
    up.type = platform::EventType::LeftMouseUp;
    up.locationInWindow = m_canvas.remoteTrackingMouseLocation();
    up.clickCount = 1;
    up.pressure = 1.0;
    return up;
}

void RemotePointer::simulateMouseUp()
{
    if (!strokeIsOpen())
        return;
    const platform::Event up = releaseEvent();
    // Posted to the event queue and also handled at once.
    platform::EventQueue::shared().postEvent(up, true);
    finishStroke(up);
}

void RemotePointer::finishStroke(const platform::Event &up)
{
    // Closed first, so every call made while finishing sees no open stroke.
    remoteStroke().open = nullptr;
    const QPointF p = up.locationInWindow;
    // A stroke whose dirty rectangle has no size counts as a click.
    const bool stroked = m_canvas.stroke().isCurrentRectHasSize();
    m_canvas.turnOffSelectiveFlashlightWithDazadUdiz(stroked, !stroked);
    const inkora::LiveSettings &live = inkora::liveSettings();
    if (!stroked) {
        // A click draws only if the press allowed drawing and no text view appears at the point:
        // text with text-on-click finalizes a text layer at the press hue, splash method 2
        // finalizes a rasterized dot, and otherwise the canvas blinks.
        if (remoteStroke().shouldDraw && !m_canvas.shouldAppearTextViewWithPoint(p)) {
            if (m_canvas.toolType() == MRKOToolTypeText && live.textOnClick) {
                MRKODraw::setHue(m_stroke.mouseDownHue);
                m_canvas.text().finalizeTextLayerByClick();
            } else if (live.splashMethod == 2) {
                if (platform::LayerPtr dot = dotRasterizedLayer())
                    m_canvas.finalizeDrawWithLayerOrNil(dot);
            } else {
                m_canvas.blinkForEvent(up);
            }
        }
    } else {
        // A shown head is filled into the cache before the drawing is finalized, so it becomes
        // part of it.
        if (m_canvas.arrowHead().arrowOverlay())
            m_canvas.arrowHead().drawArrowOverlayInContext();
        m_canvas.finalizeDrawWithLayerOrNil(nullptr);
    }
    // Removed after either branch, also resetting the shared head's direction.
    if (m_canvas.arrowHead().arrowOverlay())
        m_canvas.arrowHead().removeArrowOverlayAndCleanUp();
    MRKOLowpassFilter::sharedFilter().resetPressureHolder();
    m_canvas.cleanUpAfterMouseDown();
    m_canvas.drawingEnd();
}

void RemotePointer::drawADot()
{
    if (platform::LayerPtr dot = dotRasterizedLayer())
        m_canvas.finalizeDrawWithLayerOrNil(dot);
}

platform::LayerPtr RemotePointer::dotRasterizedLayer()
{
    qCDebug(lcCanvas) << "dotRasterizedLayer";
    const std::shared_ptr<MRKOBallLayer> &ball = m_canvas.pointerBall().ballLayer();
    // Without the ball or its colour layer there is no dot, and callers finalize nothing.
    if (!ball || !ball->colorBallLayer())
        return nullptr;
    platform::LayerPtr copy = ball->colorBallCopy();
    const QRectF inBall = ball->colorBallLayer()->frame();
    const QRectF frame = ball->convertRectToLayer(inBall, m_layers.viewLayer.get());
    // Origin rounded and size rounded up to whole points: a frame of (10.4, 20.6, 15.2, 15.2)
    // becomes (10, 21, 16, 16).
    const QRectF aligned(std::round(frame.x()), std::round(frame.y()), std::ceil(frame.width()),
                         std::ceil(frame.height()));
    {
        platform::TransactionScope transaction(true);
        copy->setFrame(aligned);
    }
    // The stroke's shared path and current rectangle become the dot's ellipse and frame, so
    // finalizing treats the dot as the stroke.
    m_stroke.sharedPath = platform::Path();
    m_stroke.sharedPath.addEllipseInRect(aligned);
    m_stroke.currentRect = aligned;
    // Rendered at the canvas's display scale; a null result is passed on unnamed.
    platform::LayerPtr dot = inkora::renderedLayerForScale(*copy, m_canvas.displayScale());
    if (dot)
        dot->setName(QStringLiteral("Dot"));
    return dot;
}

} // namespace inkora
