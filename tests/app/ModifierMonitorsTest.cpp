#include "app/ModifierMonitors.h"

#include "app/AppDelegate.h"
#include "app/MRKOFrontmostApp.h"
#include "app/QuitOnSignal.h"
#include "app/QuitSafeAlerts.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/Keys.h"
#include "platform/fake/FakeRawInput.h"
#include "tests/app/DelegateHelperFixture.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <vector>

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

namespace {

struct QuitRow
{
    const char *name;
    std::function<void(AppDelegate &)> begin;
};

// Each runs inside the event loop, as the program runs it: the quit ends the loop.
const std::vector<QuitRow> kQuits = {
    {"TheQuitCommandOrTheStatusMenu", [](AppDelegate &d) { d.terminate(); }},
    {"ASignalOrTheSmokeTestsTimer", [](AppDelegate &d) { d.terminateWithoutAsking(); }},
    {"ALogOutOrALostDisplay", [](AppDelegate &d) { d.applicationWillTerminate(); }},
};

} // namespace

class MenuAtQuitTest : public ModifierMonitorsTest, public testing::WithParamInterface<QuitRow>
{
protected:
    void TearDown() override
    {
        inkora::QuitSafeAlerts::forgetQuitting();
        inkora::setQuitUnderWay(false);
        ModifierMonitorsTest::TearDown();
    }
    /// Runs `step` in the application's event loop until the loop ends, or for a moment when it does not.
    static void inEventLoop(const std::function<void()> &step)
    {
        QTimer first;
        QTimer last; // gone with the loop, should the step have ended it already
        first.setSingleShot(true);
        last.setSingleShot(true);
        QObject::connect(&last, &QTimer::timeout, [] { QCoreApplication::exit(0); });
        QObject::connect(&first, &QTimer::timeout, [&] {
            step();
            last.start(0);
        });
        first.start(0);
        (void)QApplication::exec();
    }
};

// Menu's grab holds every program's keyboard until the main thread reads the press, which it does not while the quit
// writes: whatever begins the quit lets Menu go, and a save panel the quit closes does not take it again.
TEST_P(MenuAtQuitTest, MenuIsEveryProgramsAgainAsTheQuitBegins)
{
    const platform::FakeRawInput &input = *fakes().rawInput;
    ASSERT_TRUE(input.isFunctionKeyReserved()) << "the overlay shows";

    bool reservedAsTheQuitRan = true;
    inEventLoop([&] {
        GetParam().begin(delegate());
        reservedAsTheQuitRan = input.isFunctionKeyReserved();
    });
    EXPECT_FALSE(reservedAsTheQuitRan);

    MRKOFrontmostApp::endSaveOperation();
    EXPECT_FALSE(input.isFunctionKeyReserved()) << "a save panel the quit closed took Menu again";
}
INSTANTIATE_TEST_SUITE_P(All, MenuAtQuitTest, testing::ValuesIn(kQuits),
                         [](const auto &info) { return std::string(info.param.name); });
