#include "app/ModifierMonitors.h"

#include "app/AppDelegate.h"
#include "app/MRKOFrontmostApp.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/Keys.h"
#include "platform/fake/FakeRawInput.h"
#include "tests/app/DelegateHelperFixture.h"

// The helper works on the windows of a delegate whose overlay is shown.
class ModifierMonitorsTest : public DelegateHelperFixture<inkora::ModifierMonitors>
{
protected:
    void SetUp() override
    {
        DelegateHelperFixture::SetUp();
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun")); // no welcome window
        delegate().applicationDidFinishLaunching();
        drainMainQueue();
        delegate().runInkora(nullptr);
        drainMainQueue();
    }
    inkora::ModifierMonitors &monitors() { return helper(); }
    MRKOWindow &window() { return *delegate().windowControllersArray().first()->window(); }
    static platform::Event flags(quint64 modifiers)
    {
        platform::Event event;
        event.type = platform::EventType::FlagsChanged;
        event.modifierFlags = modifiers;
        return event;
    }
};

TEST_F(ModifierMonitorsTest, TheMonitorsComeAndGoAsAPair)
{
    EXPECT_FALSE(monitors().hasFlagMonitors());
    monitors().setUpFlagMonitors();
    EXPECT_TRUE(monitors().hasFlagMonitors());
    monitors().setUpFlagMonitors();
    EXPECT_TRUE(monitors().hasFlagMonitors());
    monitors().removeFlagMonitorsIfNeeded();
    EXPECT_FALSE(monitors().hasFlagMonitors());
}

// A save panel takes the Menu key's reservation away while it shows, and gives it back only to an overlay that still
// shows as the panel closes: hidden meanwhile, Menu is every program's again.
TEST_F(ModifierMonitorsTest, MenuIsReservedAfterASavePanelOnlyWhileTheOverlayShows)
{
    const platform::FakeRawInput &input = *fakes().rawInput;
    ASSERT_TRUE(input.isFunctionKeyReserved()) << "the overlay shows";

    MRKOFrontmostApp::beginSaveOperation();
    EXPECT_FALSE(input.isFunctionKeyReserved()) << "the panel shows";
    MRKOFrontmostApp::endSaveOperation();
    EXPECT_TRUE(input.isFunctionKeyReserved()) << "the panel closed over the overlay";

    MRKOFrontmostApp::beginSaveOperation();
    delegate().closeAllDrawableScreens();
    drainMainQueue();
    MRKOFrontmostApp::endSaveOperation();
    EXPECT_FALSE(input.isFunctionKeyReserved()) << "the overlay hid while the panel showed";
}

TEST_F(ModifierMonitorsTest, TheFunctionKeyLetsClicksThroughWhileHeldAndTheHeldKeysAreKept)
{
    ASSERT_FALSE(window().ignoresMouseEvents());

    monitors().handleFlagsChanged(flags(platform::kFunctionFlag | platform::kCommandFlag | platform::kShiftFlag));
    EXPECT_TRUE(monitors().fnPressed());
    EXPECT_TRUE(monitors().cmdPressed());
    EXPECT_TRUE(monitors().shftPressed());
    EXPECT_TRUE(window().ignoresMouseEvents());

    monitors().handleFlagsChanged(flags(0));
    EXPECT_FALSE(monitors().fnPressed());
    EXPECT_FALSE(monitors().cmdPressed());
    EXPECT_FALSE(monitors().shftPressed());
    EXPECT_FALSE(window().ignoresMouseEvents());
}

TEST_F(ModifierMonitorsTest, NoTapIsMadeWhileNeitherClickHighlightsNorClickSoundsAreWanted)
{
    monitors().setUpEventTapMonitor();
    EXPECT_EQ(monitors().eventTap(), nullptr);
    EXPECT_FALSE(monitors().eventTapActive());
}
