#include "canvas/GestureMonitors.h"

#include "foundation/LiveSettings.h"
#include "tests/canvas/CanvasFixture.h"

namespace {

class GestureMonitorsTest : public CanvasFixture
{
protected:
    // A scroll as the canvas's own window delivers it.
    static platform::Event ownScroll(const MRKODraw &canvas, double dy)
    {
        platform::Event e;
        e.type = platform::EventType::ScrollWheel;
        e.hasPreciseScrollingDeltas = true;
        e.deltaY = e.scrollingDeltaY = dy;
        e.windowNumber = qint64(canvas.window()->winId());
        return e;
    }
};

} // namespace

TEST_F(GestureMonitorsTest, MonitorsAreMadeOnceAndRemoved)
{
    RecordingCanvas &canvas = makeCanvas();
    inkora::GestureMonitors gestures(canvas);
    EXPECT_FALSE(gestures.hasGestureMonitors());
    gestures.setUpGestureMonitorsIfNeeded();
    EXPECT_TRUE(gestures.hasGestureMonitors());
    gestures.setUpGestureMonitorsIfNeeded();
    EXPECT_TRUE(gestures.hasGestureMonitors());
    gestures.removeGestureMonitorsIfNeeded();
    EXPECT_FALSE(gestures.hasGestureMonitors());
}

TEST_F(GestureMonitorsTest, AScrollOfTheCanvasWindowResizesTheFlashlightAndOneOfAnotherWindowDoesNot)
{
    useRoundFlashlight(1);
    RecordingCanvas &canvas = makeCanvas(QSizeF(800, 600));
    ASSERT_TRUE(canvas.makeDarkOverlayWithEvent(nullptr));
    inkora::GestureMonitors gestures(canvas);

    gestures.handleGesture(ownScroll(canvas, 10));
    EXPECT_EQ(inkora::liveSettings().flashlightRadius, 105) << "half the precise delta";
    platform::Event other = ownScroll(canvas, 10);
    other.windowNumber = 4242;
    gestures.handleGesture(other);
    EXPECT_EQ(inkora::liveSettings().flashlightRadius, 105);
}
