/*
 * Checks that the gesture monitors are made only when none exist, so a second setup call leaves
 * them in place, and that removing them leaves none.
 */
#include "canvas/GestureMonitors.h"

#include "tests/canvas/CanvasFixture.h"

namespace {

class GestureMonitorsTest : public CanvasFixture
{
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
