// Strokes of the phone's air pointer: the pointer loop's stroke, pressed, moved and released at the colour ball
// by the position controller instead of by pointer events.
#include "canvas/HueWrap.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLowpassFilter.h"
#include "foundation/InkoraLog.h"
#include "foundation/LayerCompositing.h"
#include "foundation/LiveSettings.h"
#include "foundation/NSColor+OnOffColor.h"
#include "objects/MRKOBallLayer.h"
#include "platform/Clock.h"
#include "platform/EventQueue.h"
#include "platform/Path.h"
#include "platform/Services.h"
#include "platform/Transaction.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOToolType.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

using inkora::wrapHue;

namespace {

constexpr double kSpeedScale = 2000.0; // points per second of full hue speed

// One remote stroke runs at a time, whichever canvas it is on.
struct RemoteStroke
{
    bool shouldDraw = true; // shouldDraw at the press
    double distance = 0;    // points, of the last movement
    double speed = 0;       // 0...1, of the last movement
    double time = 0;        // media time of the press or the last movement
};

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

// Starts a remote stroke at the tracked location. It fixes the tool for the stroke, records the
// hue at the press and picks the first colour, a rainbow hue or the tool colour. It resets the
// movement record before drawingStart.
void MRKODraw::simulateMouseDown()
{
    resetPointsAndRectsWithCurrentLocation(remoteTrackingMouseLocation());
    m_drawnToolType = m_toolType;
    m_mouseDownHue = hue();
    if (m_colorType == MRKOColorTypeRainbow) {
        m_hueFirstColor = OnOffColor::rainbowColorWithHue(hue());
        // In rainbow mode, text moves the hue on by 0.05 at the press, wrapped.
        if (m_toolType == MRKOToolTypeText)
            setHue(wrapHue(hue() + 0.05));
    } else {
        m_hueFirstColor = MRKOToolColor::toolColor().drawingColor();
    }
    m_prevHueColor = m_hueFirstColor;
    RemoteStroke &stroke = remoteStroke();
    stroke.distance = 0;
    stroke.speed = 0;
    stroke.time = mediaTime();
    // Whether this stroke draws is decided at the press; later changes do not stop or start it.
    stroke.shouldDraw = shouldDraw();
    drawingStart();
}

void MRKODraw::simulateMouseDragged()
{
    MRKOLowpassFilter::sharedFilter().setPressure(1.0); // the phone has no pressure
    const QPointF p = remoteTrackingMouseLocation();
    // Shifts the four-point window: the oldest point falls off and the new point becomes m_point3.
    m_point0 = m_point1;
    m_point1 = m_point2;
    m_point2 = m_point3;
    m_point3 = p;
    RemoteStroke &stroke = remoteStroke();
    // Measured from the previous newest point, which is now m_point2.
    stroke.distance = QLineF(m_point2, p).length();
    const double now = mediaTime();
    // Example: 10 points in 0.01 seconds gives 10 / 0.01 / 2000 = 0.5. Movement in zero time gives
    // infinity, which is clamped to 1 below.
    double speed = stroke.distance / (now - stroke.time) / kSpeedScale;
    if (std::isnan(speed))
        speed = 0; // no distance in no time: the hue stays
    stroke.speed = std::min(speed, 1.0);
    stroke.time = now;
    setHue(wrapHue(hue() + hueFactor() * stroke.speed));
    // Keeps the press hue within 0.1 of the current hue by dragging it along to 0.1 behind.
    if (std::abs(m_mouseDownHue - hue()) > 0.1)
        m_mouseDownHue = wrapHue(hue() - 0.1);
    makeColorsAccordingType();
    if (stroke.shouldDraw)
        drawToCache();
    simulateUpdateColorBall();
    simulateUpdateFlashlightWithPoint(p);
}

void MRKODraw::simulateMouseUp()
{
    const QPointF p = remoteTrackingMouseLocation();
    platform::Event up;
    up.type = platform::EventType::LeftMouseUp;
    up.locationInWindow = p;
    up.clickCount = 1;
    up.pressure = 1.0;
    // Posts a synthetic left mouse-up at the tracked point; the same event is passed to
    // blinkForEvent below.
    platform::EventQueue::shared().postEvent(up, true);

    // No size means a click without movement, so the click actions run: text, a dot for splash
    // method 2, or else the click highlight. With size, the stroke is finalized, drawing the arrow
    // overlay first.
    const bool stroked = isCurrentRectHasSize();
    turnOffSelectiveFlashlightWithDazadUdiz(stroked, !stroked);
    const inkora::LiveSettings &live = inkora::liveSettings();
    if (!stroked) {
        if (remoteStroke().shouldDraw && !shouldAppearTextViewWithPoint(p)) {
            if (m_toolType == MRKOToolTypeText && live.textOnClick) {
                setHue(m_mouseDownHue);
                finalizeTextLayerByClick();
            } else if (live.splashMethod == 2) {
                if (platform::LayerPtr dot = dotRasterizedLayer())
                    finalizeDrawWithLayerOrNil(dot);
            } else {
                blinkForEvent(up);
            }
        }
    } else {
        if (m_arrowOverlay)
            drawArrowOverlayInContext();
        finalizeDrawWithLayerOrNil(nullptr);
    }
    if (m_arrowOverlay)
        removeArrowOverlayAndCleanUp();
    // This cleanup runs on every path and ends with drawingEnd.
    MRKOLowpassFilter::sharedFilter().resetPressureHolder();
    cleanUpAfterMouseDown();
    drawingEnd();
}

void MRKODraw::drawADot()
{
    if (platform::LayerPtr dot = dotRasterizedLayer())
        finalizeDrawWithLayerOrNil(dot);
}

// Copies the colour ball and moves the copy to the ball's frame in view coordinates, with the
// origin rounded and the size rounded up. That frame becomes the stroke's path and rect, and the
// copy is rendered at the display scale. Example: a frame at (10.4, 20.6) sized 7.2 × 7.2 becomes
// (10, 21) sized 8 × 8. Returns null without a ball layer.
platform::LayerPtr MRKODraw::dotRasterizedLayer()
{
    qCDebug(lcCanvas) << "dotRasterizedLayer";
    if (!m_ballLayer || !m_ballLayer->colorBallLayer())
        return nullptr;
    platform::LayerPtr copy = m_ballLayer->colorBallCopy();
    const QRectF inBall = m_ballLayer->colorBallLayer()->frame();
    const QRectF frame = m_ballLayer->convertRectToLayer(inBall, m_viewLayer.get());
    const QRectF aligned(std::round(frame.x()), std::round(frame.y()), std::ceil(frame.width()),
                         std::ceil(frame.height()));
    {
        platform::TransactionScope transaction(true);
        copy->setFrame(aligned);
    }
    m_sharedPath = platform::Path();
    m_sharedPath.addEllipseInRect(aligned);
    m_currentRect = aligned;
    platform::LayerPtr dot = inkora::renderedLayerForScale(*copy, m_displayScale);
    if (dot)
        dot->setName(QStringLiteral("Dot"));
    return dot;
}
