/*
 * Tests the tool-colour popover controller against real tool bars whose delegate records every
 * colour it is told about. Each test builds shown bars with makeToolBar, wraps one in a
 * ToolColorPopover and drives it by direct calls, draining the main queue where the popover opens
 * on a later turn. The popover is the shared KVPopover, one object for all bars and tests, so
 * TearDown closes it after every test so that one test's open popover does not carry into the
 * next.
 */
#include "tools/ToolColorPopover.h"

#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOTools.h"
#include "tools/MRKOToolsDelegate.h"

#include <memory>
#include <vector>

namespace {

class ColourRecorder final : public MRKOToolsDelegate
{
public:
    void colorDidChanged(const inkora::SrgbColor &color) override { colours.push_back(color); }
    std::vector<inkora::SrgbColor> colours;
};

class ToolColorPopoverTest : public InkoraFixture
{
protected:
    // The popover is shared, not owned by the test's bars, so it must be closed here before the
    // base teardown, or it would still be shown in the following test.
    void TearDown() override
    {
        ToolColorPopover::closePopoverIfShown();
        InkoraFixture::TearDown();
    }

    /// A shown tool bar, reporting to the recorder.
    std::unique_ptr<MRKOTools> makeToolBar()
    {
        // The recorder is a fixture member, so it outlives every bar made here; each call gives a
        // separate bar, which the takeover test needs.
        auto tools = std::make_unique<MRKOTools>();
        tools->setDelegate(&m_recorder);
        tools->show();
        return tools;
    }
    // Reads the value the controller wrote to the user defaults, checked beside the live settings
    // copy.
    static double stored(const char *key) { return MRKOUtils::userDefaults().doubleForKey(QLatin1String(key)); }

    using ToolColorPopover = inkora::ToolColorPopover;
    ColourRecorder m_recorder;
};

} // namespace

// Rows run in order on one controller, and each row's numbers are those stored after it. Red (0.8,
// 0.2, 0.2) gives saturation (0.8 - 0.2) / 0.8 = 0.75 and brightness 0.8; near black and white
// leave red's values in place; dark blue (0, 0, 0.5) gives saturation 1 and brightness 0.5.
TEST_F(ToolColorPopoverTest, ANewColourReachesTheButtonAndTheDelegateAndAColourfulOneIsKeptForTheWheel)
{
    const std::unique_ptr<MRKOTools> tools = makeToolBar();
    ToolColorPopover colours(*tools);
    const struct
    {
        const char *name;
        inkora::SrgbColor colour;
        double saturation; // stored after it
        double brightness;
    } rows[] = {
        {"red", inkora::SrgbColor(0.8, 0.2, 0.2, 1), 0.75, 0.8},
        {"near black keeps the last", inkora::SrgbColor(0.03, 0.03, 0.03, 1), 0.75, 0.8},
        {"white keeps the last", inkora::SrgbColor(1, 1, 1, 1), 0.75, 0.8},
        {"dark blue", inkora::SrgbColor(0, 0, 0.5, 1), 1, 0.5},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        colours.makeNewColor(row.colour);

        EXPECT_EQ(tools->customColorButton()->color(), row.colour);
        ASSERT_FALSE(m_recorder.colours.empty());
        EXPECT_EQ(m_recorder.colours.back(), row.colour);
        EXPECT_NEAR(stored("ColorWheelSaturation"), row.saturation, 1e-6);
        EXPECT_NEAR(stored("ColorWheelBrightness"), row.brightness, 1e-6);
        EXPECT_NEAR(inkora::liveSettings().colorWheelSaturation, row.saturation, 1e-6);
    }

    // A command's colour is shown and reported, never kept for the wheel.
    const inkora::SrgbColor green(0.1, 0.9, 0.1, 1);
    // Green (0.1, 0.9, 0.1) would store saturation (0.9 - 0.1) / 0.9, about 0.89, so the stored 1
    // left by dark blue shows this path skips the wheel.
    colours.colorAction(green);
    EXPECT_EQ(tools->customColorButton()->color(), green);
    EXPECT_EQ(m_recorder.colours.back(), green);
    EXPECT_NEAR(stored("ColorWheelSaturation"), 1, 1e-6);
}

// The first press switches the bar to the custom colour (type 1) at once but only queues the
// opening; after the drain the popover targets this bar, a pick lands on the custom colour button,
// and a second press closes it while the button stays chosen.
TEST_F(ToolColorPopoverTest, TheButtonOpensThePopoverOnTheNextTurnWhosePicksComeBackAndASecondPressClosesIt)
{
    const std::unique_ptr<MRKOTools> tools = makeToolBar();
    ToolColorPopover colours(*tools);
    KVPopover &popover = KVPopover::sharedPopover();

    colours.colorPopover(nullptr);
    EXPECT_FALSE(popover.isShown()) << "opened from the main queue";
    EXPECT_EQ(tools->colorType(), 1u) << "the custom colour is chosen at once";
    drainMainQueue();
    ASSERT_TRUE(popover.isShown());
    EXPECT_EQ(popover.target(), tools.get());

    const inkora::SrgbColor picked(0.2, 0.3, 0.9, 1);
    popover.setColor(picked);
    popover.didSelectColor();
    EXPECT_EQ(tools->customColorButton()->color(), picked);

    colours.colorPopover(nullptr);
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(tools->customColorButton()->state(), 1) << "the button stays chosen";
}

// Two controllers share one popover: the second bar's first press only moves it from type 0 to the
// custom colour, and only its next press, now that it already shows that colour, moves the
// popover's target to it.
TEST_F(ToolColorPopoverTest, AnotherToolBarTakesThePopoverOverOnceItShowsTheCustomColour)
{
    const std::unique_ptr<MRKOTools> first = makeToolBar();
    const std::unique_ptr<MRKOTools> second = makeToolBar();
    ToolColorPopover firstColours(*first);
    ToolColorPopover secondColours(*second);
    KVPopover &popover = KVPopover::sharedPopover();
    firstColours.colorPopover(nullptr);
    drainMainQueue();
    ASSERT_EQ(popover.target(), first.get());

    second->setColorType(0);
    secondColours.colorPopover(nullptr);
    drainMainQueue();
    EXPECT_EQ(popover.target(), first.get()) << "a press that only chooses the custom colour leaves it";
    EXPECT_EQ(second->colorType(), 1u);

    secondColours.colorPopover(nullptr);
    drainMainQueue();
    ASSERT_TRUE(popover.isShown());
    EXPECT_EQ(popover.target(), second.get());
}

TEST_F(ToolColorPopoverTest, APickAfterItsToolBarIsGoneDoesNothing)
{
    std::unique_ptr<MRKOTools> tools = makeToolBar();
    // The temporary controller only points the shared popover at this bar; the bar is then
    // destroyed, so a later pick must reach no delegate and the recorder stays empty.
    ToolColorPopover(*tools).setTargetOnColorPopover();
    tools.reset();

    KVPopover &popover = KVPopover::sharedPopover();
    popover.setColor(inkora::SrgbColor(0.9, 0.1, 0.1, 1));
    popover.didSelectColor();
    EXPECT_TRUE(m_recorder.colours.empty());
}
