/*
 * Checks that CanvasTracking keeps one tracking area over the canvas bounds and swaps the old one
 * out on each update. It also checks that mouse entry and exit are remembered, and that a press
 * with no tray item is not taken as a status bar button press.
 */
#include "canvas/CanvasTracking.h"

#include "platform/TrackingArea.h"
#include "tests/canvas/CanvasFixture.h"

namespace {

class CanvasTrackingTest : public CanvasFixture
{
};

} // namespace

TEST_F(CanvasTrackingTest, OneAreaOverTheBoundsReplacedOnEachUpdate)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(300, 200));
    inkora::CanvasTracking tracking(canvas);
    // The canvas may already hold areas of its own, so counts are compared with this baseline
    // rather than with zero.
    const size_t before = canvas.trackingAreas().areas().size();

    tracking.updateTrackingAreas();
    ASSERT_EQ(canvas.trackingAreas().areas().size(), before + 1);
    EXPECT_EQ(canvas.trackingAreas().areas().back()->rect(), QRectF(0, 0, 300, 200));
    // A second update must remove the area the first one added, so the count stays one above the
    // baseline.
    tracking.updateTrackingAreas();
    EXPECT_EQ(canvas.trackingAreas().areas().size(), before + 1) << "the old area went";
    EXPECT_TRUE(canvas.hasMouseTracking());
}

TEST_F(CanvasTrackingTest, EnteringAndLeavingAreRememberedAndNoTrayItemTakesNoPress)
{
    RecordingCanvas &canvas = makeCanvas();
    inkora::CanvasTracking tracking(canvas);
    EXPECT_FALSE(tracking.isMouseIn());
    tracking.mouseEntered(pointerEvent(platform::EventType::MouseMoved, QPointF(10, 10)));
    EXPECT_TRUE(tracking.isMouseIn());
    tracking.mouseExited(pointerEvent(platform::EventType::MouseMoved, QPointF(-10, 10)));
    EXPECT_FALSE(tracking.isMouseIn());
    // No status bar item exists here, so a press anywhere, even at (5, 5), is not taken as one on
    // its button.
    EXPECT_FALSE(tracking.pressIsOnStatusBarButton(pointerEvent(platform::EventType::LeftMouseDown, QPointF(5, 5))));
}
