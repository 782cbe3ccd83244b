/*
 * Checks the shared pressure low-pass filter and how the canvas turns its smoothed pressure into a
 * brush width. The filter is one shared object whose timer must be made with makeFilter and
 * started with startFilter before ticks move lastPressure toward pressure. Both the penPressure
 * live setting and a stopped timer freeze it. The fixture's tick advances the fake clock by one
 * timer interval. Tests that make a timer remove it at the end, so the shared filter does not
 * carry a live timer into the next test.
 */
#include "canvas/MRKOLowpassFilter.h"

#include "app/AppDelegate.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "tests/canvas/CanvasFixture.h"

#include <cmath>
#include <limits>

class MRKOLowpassFilterTest : public CanvasFixture
{
protected:
    // The filter is one shared object, so any state set here is still there in later tests unless
    // they reset it.
    MRKOLowpassFilter &filter() { return MRKOLowpassFilter::sharedFilter(); }

    /// Lets the 60 Hz timer tick once.
    void tick() { advance(1.0 / 60.0); }
};

TEST_F(MRKOLowpassFilterTest, OneTickPullsTheSmoothedPressureASeventhOfTheWay)
{
    inkora::liveSettings().penPressure = true;
    filter().makeFilter();
    filter().startFilter();
    filter().setLastPressure(0.5);
    filter().setPressure(1.0);

    tick();

    // One tick moves the value 1/7 of the way: 0.5 + (1.0 - 0.5) / 7 = 0.5714286. The comparison
    // uses the float-rounded value, so the smoothed pressure is expected to be stored at float
    // precision.
    EXPECT_EQ(filter().lastPressure(), double(0.5714286f));
    filter().removeFilter();
}

TEST_F(MRKOLowpassFilterTest, TicksChangeNothingWhilePenPressureIsOffOrTheFilterIsStopped)
{
    inkora::liveSettings().penPressure = false;
    filter().makeFilter();
    filter().startFilter();
    filter().setLastPressure(0.5);
    filter().setPressure(1.0);
    tick();
    EXPECT_EQ(filter().lastPressure(), 0.5);

    inkora::liveSettings().penPressure = true;
    // With the setting back on, only the stopped timer keeps the tick from changing anything.
    filter().stopFilter();
    tick();
    EXPECT_EQ(filter().lastPressure(), 0.5);
    filter().removeFilter();
}

TEST_F(MRKOLowpassFilterTest, TheTimerMovesBetweenItsStatesOnlyByItsOwnCalls)
{
    // Nothing is asserted about pressure here. The check is only that start without a timer
    // neither makes one nor runs.
    filter().startFilter(); // no timer: nothing happens
    EXPECT_FALSE(filter().hasTimer());
    EXPECT_FALSE(filter().isRunning());

    filter().setLastPressure(0.2);
    filter().makeFilter();
    EXPECT_TRUE(filter().hasTimer());
    EXPECT_FALSE(filter().isRunning());
    // makeFilter overwrites the 0.2 set just before with 1.0.
    EXPECT_EQ(filter().lastPressure(), 1.0) << "a new timer starts at full pressure";
    filter().startFilter();
    EXPECT_TRUE(filter().isRunning());
    filter().stopFilter();
    EXPECT_FALSE(filter().isRunning());
    // The timer was stopped just above, so removeFilter must still remove a stopped timer. The
    // stopFilter after it must then do nothing.
    filter().removeFilter(); // suspended, so resumed before it is cancelled
    EXPECT_FALSE(filter().hasTimer());
    filter().stopFilter();
    EXPECT_FALSE(filter().isRunning());
}

TEST_F(MRKOLowpassFilterTest, BrushWidthFollowsTheSmoothedPressure)
{
    const struct
    {
        const char *name;
        bool penPressure;
        double smoothed;
        // The width expected from brushSizeUsingPressure at thickness 5.
        double width;
    } rows[] = {
        {"boldAtHalfPressure", true, 0.5, 13},
        {"cappedAtFullWidth", true, 1.7, 25},
        {"noPressureIsOnePoint", true, 0.0, 1},
        {"nanCountsAsNoPressure", true, std::numeric_limits<double>::quiet_NaN(), 1},
        {"penPressureOff", false, 0.5, 25},
    };
    MRKODraw &canvas = makeCanvas();
    canvas.setThickness(5);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        inkora::liveSettings().penPressure = row.penPressure;
        filter().setLastPressure(row.smoothed);
        EXPECT_EQ(canvas.brushSizeUsingPressure(), row.width);
    }
}

TEST_F(MRKOLowpassFilterTest, ADragFeedsTheHeldPressureOrItsOwn)
{
    inkora::liveSettings().penPressure = true;
    MRKODraw &canvas = makeCanvas();
    platform::Event drag = pointerEvent(platform::EventType::LeftMouseDragged, QPointF(10, 10));
    drag.pressure = 0.8;
    // The brush-size call reads pressure from the queue's current event, so the drag is installed
    // here first.
    platform::EventQueue::shared().setCurrentEvent(drag);

    // With the holder cleared, the drag's own 0.8 is what gets fed to the filter.
    filter().resetPressureHolder();
    (void)canvas.brushSizeUsingPressure();
    EXPECT_EQ(filter().pressure(), 0.8);

    filter().setPressureHolder(0.0); // a held 0 is a pressure like any other
    (void)canvas.brushSizeUsingPressure();
    EXPECT_EQ(filter().pressure(), 0.0);
}

TEST_F(MRKOLowpassFilterTest, ThePenPressureSettingMakesAndRemovesTheTimer)
{
    // updatePenPressure reads the PenPressure integer from user defaults. It makes the shared
    // timer when the value is 1 and removes it when the value is 0.
    AppDelegate settings;
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("PenPressure"));
    settings.updatePenPressure();
    EXPECT_TRUE(filter().hasTimer());

    MRKOUtils::userDefaults().setInteger(0, QStringLiteral("PenPressure"));
    settings.updatePenPressure();
    EXPECT_FALSE(filter().hasTimer());
}
