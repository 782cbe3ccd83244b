/*
 * Drives AppDelegate on the fake platform services: showing and hiding the overlay, freeze mode
 * (DissolveModeKey 1) against the default fade mode, ghost mode, disabled and changing displays,
 * badge counting, the launch paths and the quit. Each test sets defaults first, calls launch, and
 * then sends runInkora, which toggles between shown and hidden. Timers run under advance, queued
 * work under drainMainQueue, and the results are checked through the delegate, the fakes and the
 * fixture's log. The keyboard tests run in child processes, because the real focus state of Qt's
 * offscreen platform cannot be undone within one process.
 */
#include "app/AppDelegate.h"
#include "app/MRKOAppLevel.h"
#include "app/MRKOFrontmostApp.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/MRKOUtils.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "platform/Keys.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeRawInput.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/fake/FakeServices.h"
#include "platform/fake/FakeWindowSystem.h"
#include "remote/MRKOClicker.h"
#include "settings/MRKOPreferencesViewController.h"
#include "tests/support/InkoraFixture.h"
#include "tools/MRKOToolPanel.h"
#include "tools/MRKOTools.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

class ActivationTest : public InkoraFixture
{
protected:
    // The fixture is set up before the delegate is made, and TearDown reverses that order: the
    // delegate is destroyed before the fixture it was built on.
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->prepareUserDefaults();
        defaults().setBool(true, QStringLiteral("FirstTimeRun")); // no welcome window
    }
    void TearDown() override
    {
        m_delegate.reset();
        InkoraFixture::TearDown();
    }

    // The launch queues part of its work; without the drain, launchCompleted would still be false
    // (see TheLaunchCompletesOnceWhicheverPathsArriveTogether).
    void launch()
    {
        m_delegate->applicationDidFinishLaunching();
        drainMainQueue();
    }
    static platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }
    AppDelegate &delegate() { return *m_delegate; }
    MRKOWindow *window(int i) { return delegate().windowControllersArray().at(i)->window(); }
    // Reads the flag on the native window handle, so a test can tell it apart from the
    // widget-level ignoresMouseEvents; ghost mode must set both.
    [[nodiscard]] static bool inputTransparent(const MRKOWindow *w)
    {
        return w->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput);
    }

private:
    std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(ActivationTest, ShowingBuildsATransparentWindowWithItsCanvasOnEveryDisplay)
{
    launch();
    ASSERT_TRUE(delegate().launchCompleted());

    // The command goes by its selector name, the way a menu item reaches the delegate.
    delegate().performAction(QStringLiteral("runInkora:"), nullptr);

    ASSERT_TRUE(delegate().isActiveAndShown());
    const auto controllers = delegate().windowControllersArray();
    ASSERT_EQ(controllers.size(), 1);
    MRKOWindow *w = controllers.first()->window();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w->level(), MRKOAppLevel::kDefaultLevel);
    EXPECT_EQ(w->frame(), fakes().screens->screens().first().frame);
    EXPECT_TRUE(fakes().windowSystem->isPrepared(w)) << "sticky, above, out of the task bar";
    MRKODraw *canvas = controllers.first()->drawView();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->parentWidget(), w);
    EXPECT_EQ(canvas->index(), 0);
    EXPECT_EQ(canvas->size(), w->size());
    EXPECT_EQ(w->drawView(), canvas);

    // Showing what is shown changes nothing.
    delegate().activateInkoraNoToolbar(false);
    // A count of exactly one shows that the second showing took the early return and built
    // nothing.
    EXPECT_EQ(log().count(QStringLiteral("activateInkoraNoToolbar: Already Shown. return;")), 1);
    EXPECT_EQ(delegate().windowControllersArray(), controllers);
}

TEST_F(ActivationTest, HidingInFadeModeDestroysTheWindowsAndTheUndoHistory)
{
    launch();
    delegate().runInkora(nullptr);
    QPointer<MRKOWindow> w = window(0);
    AppDelegate::undoManager().registerUndo(static_cast<const void *>(this), [] {});
    ASSERT_TRUE(AppDelegate::undoManager().canUndo());

    // With no mode set the overlay is in fade mode, so this second toggle hides it and deletes the
    // window, which the QPointer shows by turning null.
    delegate().runInkora(nullptr);

    EXPECT_FALSE(delegate().isActiveAndShown());
    EXPECT_TRUE(delegate().windowControllersArray().isEmpty());
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(AppDelegate::undoManager().canUndo());
    EXPECT_TRUE(delegate().observesBecomeActive());
}

TEST_F(ActivationTest, HidingInFreezeModeKeepsWindowsAndCanvasesForTheNextShowing)
{
    // 1 selects freeze mode, as the Row comments below note; the other tests leave it at fade.
    defaults().setInteger(1, QStringLiteral("DissolveModeKey"));
    launch();
    delegate().runInkora(nullptr);
    QPointer<MRKOWindow> w = window(0);
    QPointer<MRKODraw> canvas = w->drawView();
    MRKODraw::setHue(0.4);

    delegate().runInkora(nullptr);

    ASSERT_FALSE(w.isNull());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(canvas.isNull());
    EXPECT_TRUE(delegate().observesUnhide());
    // Hiding in freeze mode keeps the canvases and writes the hue to the defaults.
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(QStringLiteral("HueSavedKey")), 0.4) << "the canvases saved settings";

    delegate().runInkora(nullptr);

    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(window(0), w.data());
    EXPECT_EQ(w->drawView(), canvas.data());
    EXPECT_FALSE(delegate().observesUnhide());
    EXPECT_FALSE(delegate().observesBecomeActive());
}

// The tool bar is kept while the overlay is hidden in freeze mode; it comes back without the side panel it had open.
TEST_F(ActivationTest, HidingInFreezeModeClosesTheToolBarsSidePanel)
{
    defaults().setInteger(1, QStringLiteral("DissolveModeKey"));
    launch();
    delegate().runInkora(nullptr);
    MRKOTools *tools = delegate().activeToolBar();
    ASSERT_NE(tools, nullptr);
    tools->openMenu();
    ASSERT_TRUE(tools->menuIsOpen());

    delegate().runInkora(nullptr);
    EXPECT_FALSE(tools->menuIsOpen());

    delegate().runInkora(nullptr);
    EXPECT_EQ(delegate().activeToolBar(), tools) << "the same tool bar";
    EXPECT_FALSE(tools->menuIsOpen());
}

// Once the overlay is hidden, the keyboard coming to a window of ours shows it again: the user came back to us. Not
// when that window is hidden by then: the tool panel asks for the keyboard as it shows, and a quick hiding may come
// before the window system's answer.
class ActivationFocusTest : public ActivationTest, public testing::WithParamInterface<bool>
{
};

// Each case runs in a process of its own: once a window of the process had the keyboard, Qt's offscreen platform
// never takes it away again, and the case needs the keyboard to be elsewhere first.
TEST_P(ActivationFocusTest, TheKeyboardComingToAWindowOfOursShowsTheHiddenOverlayUnlessThatWindowIsHiddenToo)
{
    // True hides the panel again before its focus request is answered, the case where the overlay
    // must stay hidden.
    const bool windowHiddenSince = GetParam();
    // The "threadsafe" style re-runs the test binary for the child, so the child starts with no
    // window that has ever had the keyboard. std::_Exit leaves without running destructors, and
    // the line printed to stderr is what the third argument matches.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            launch();
            delegate().runInkora(nullptr);
            delegate().runInkora(nullptr);
            const bool observed = delegate().observesBecomeActive();
            const bool elsewhere = QGuiApplication::applicationState() != Qt::ApplicationActive;

            QWidget panel;
            panel.show(); // asks for the keyboard
            if (windowHiddenSince)
                panel.hide();
            QCoreApplication::processEvents(); // the answer
            const bool ours = QGuiApplication::applicationState() == Qt::ApplicationActive;
            drainMainQueue();
            const bool shown = delegate().isActiveAndShown();
            std::fprintf(stderr, "observed %d, elsewhere %d, ours %d, shown %d\n", observed, elsewhere, ours, shown);
            std::_Exit(observed && elsewhere && ours && shown == !windowHiddenSince ? 0 : 1);
        },
        testing::ExitedWithCode(0), windowHiddenSince ? "shown 0" : "shown 1");
}

// The names the cases get in test output, instead of a bare 0 and 1.
INSTANTIATE_TEST_SUITE_P(Focus, ActivationFocusTest, testing::Bool(), [](const testing::TestParamInfo<bool> &info) {
    return std::string(info.param ? "WindowHiddenSince" : "VisibleWindow");
});

// A save panel left open as the overlay hid is answered by the user, who does not come back to the overlay by clicking
// it: the overlay stays hidden when the panel takes the keyboard and when it closes, and the keyboard goes back to the
// window the hiding gave it to. In a process of its own, as above.
TEST_F(ActivationTest, ClickingASavePanelLeftOpenAsTheOverlayHidLeavesTheOverlayHidden)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            constexpr quint64 kTerminal = 0x2a00007;
            platform::FakeWindowSystem &windows = *fakes().windowSystem;
            windows.setFrontmost(QStringLiteral("org.example.Terminal"), 42, kTerminal);
            launch();
            delegate().runInkora(nullptr);
            MRKOFrontmostApp::beginSaveOperation();
            delegate().runInkora(nullptr); // hidden: the keyboard goes back to the terminal
            drainMainQueue();
            const bool elsewhere = QGuiApplication::applicationState() != Qt::ApplicationActive;
            const qsizetype returns = windows.keyboardReturns().size();

            QDialog panel;
            panel.setWindowModality(Qt::ApplicationModal);
            panel.show(); // the user clicks into it, which gives it the keyboard
            QCoreApplication::processEvents();
            const bool panelHasKeyboard = QGuiApplication::applicationState() == Qt::ApplicationActive;
            drainMainQueue();
            const bool shownByTheClick = delegate().isActiveAndShown();
            panel.hide(); // Cancel
            MRKOFrontmostApp::endSaveOperation();
            drainMainQueue();
            const bool shownAfter = delegate().isActiveAndShown();
            const bool keyboardBack = windows.keyboardReturns().mid(returns) == QList<quint64>{kTerminal};
            std::fprintf(stderr,
                         "elsewhere %d, panel has keyboard %d, shown by the click %d, shown after %d, back %d\n",
                         elsewhere, panelHasKeyboard, shownByTheClick, shownAfter, keyboardBack);
            std::_Exit(elsewhere && panelHasKeyboard && !shownByTheClick && !shownAfter && keyboardBack ? 0 : 1);
        },
        testing::ExitedWithCode(0), "shown by the click 0, shown after 0, back 1");
}

// A panel that closes over a shown overlay brings its tool bar forward with the keyboard. One that closes after the
// overlay hid (in freeze mode, which keeps the windows and the tool bar) leaves the tool bar behind and Menu free, and
// gives the keyboard back to the window the hiding gave it to.
TEST_F(ActivationTest, APanelThatClosesAfterTheOverlayHidTakesNeitherTheKeyboardNorMenu)
{
    defaults().setInteger(1, QStringLiteral("DissolveModeKey"));
    constexpr quint64 kTerminal = 0x2a00007;
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    windows.setFrontmost(QStringLiteral("org.example.Terminal"), 42, kTerminal);
    launch();
    delegate().runInkora(nullptr);
    drainMainQueue();
    const QWidget *toolBar = delegate().activeWindowController()->toolPanel();
    // Only activations after index since count, so an activation from an earlier showing cannot
    // make the check pass.
    const auto toolBarTookKeyboardSince = [&](qsizetype since) {
        return windows.activated().mid(since).contains(toolBar);
    };

    qsizetype activations = windows.activated().size();
    MRKOFrontmostApp::beginSaveOperation();
    MRKOFrontmostApp::endSaveOperation();
    EXPECT_TRUE(toolBarTookKeyboardSince(activations)) << "over the shown overlay";
    EXPECT_TRUE(windows.keyboardReturns().isEmpty());
    EXPECT_EQ(window(0)->level(), MRKOAppLevel::kDefaultLevel);

    MRKOFrontmostApp::beginSaveOperation();
    delegate().runInkora(nullptr);
    drainMainQueue();
    const qsizetype returns = windows.keyboardReturns().size();
    activations = windows.activated().size();
    MRKOFrontmostApp::endSaveOperation();
    drainMainQueue();
    EXPECT_FALSE(delegate().isActiveAndShown());
    EXPECT_FALSE(window(0)->isVisible());
    EXPECT_EQ(window(0)->level(), MRKOAppLevel::kDefaultLevel) << "it shows at its working level next time";
    EXPECT_FALSE(toolBarTookKeyboardSince(activations));
    EXPECT_EQ(windows.keyboardReturns().mid(returns), QList<quint64>{kTerminal});
    EXPECT_FALSE(fakes().rawInput->isFunctionKeyReserved());

    // A panel opened and closed while the overlay was hidden all along leaves the keyboard where it is.
    MRKOFrontmostApp::beginSaveOperation();
    MRKOFrontmostApp::endSaveOperation();
    // Closing a panel while the overlay was hidden all along adds no return: the total stays at
    // the one return seen after the hiding.
    EXPECT_EQ(windows.keyboardReturns().size(), returns + 1);
}

TEST_F(ActivationTest, GhostModeLetsClicksThroughWithoutRemakingTheWindow)
{
    launch();
    delegate().runInkora(nullptr);
    MRKOWindow *w = window(0);
    // An unchanged native id after the toggle shows the window was switched in place, not rebuilt.
    const WId id = w->winId();
    ASSERT_FALSE(inputTransparent(w));

    delegate().performAction(QStringLiteral("togglePinOnTop:"), nullptr);

    EXPECT_TRUE(delegate().isPinnedOnTop());
    EXPECT_TRUE(w->ignoresMouseEvents());
    EXPECT_TRUE(inputTransparent(w));
    EXPECT_EQ(w->winId(), id);
    EXPECT_TRUE(w->isVisible()) << "drawings stay on screen";

    // Ghost mode survives hiding; a new showing builds the windows already click-through.
    delegate().runInkora(nullptr);
    // In fade mode, hiding drops the window and showing builds a new one, so window(0) here is a
    // fresh window that starts click-through.
    delegate().runInkora(nullptr);
    EXPECT_TRUE(window(0)->ignoresMouseEvents());

    delegate().togglePinOnTop();
    EXPECT_FALSE(window(0)->ignoresMouseEvents());
    EXPECT_FALSE(inputTransparent(window(0)));
}

TEST_F(ActivationTest, ADisabledDisplayStaysClickThroughWhateverGhostModeSays)
{
    launch();
    delegate().runInkora(nullptr);
    MRKOWindowController *controller = delegate().windowControllersArray().first();

    delegate().setScreenDisabledAtIndex(true, 0);
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("screenDisabled_0")));
    // A disabled display overrides this call: the window stays click-through and its canvas does
    // not draw.
    controller->window()->setIgnoresMouseEvents(false);
    EXPECT_TRUE(controller->window()->ignoresMouseEvents());
    EXPECT_FALSE(controller->drawView()->shouldDraw());

    // Index 7 is past the single display, so the disabled flag set above stays.
    delegate().setScreenDisabledAtIndex(false, 7); // out of range: nothing
    EXPECT_TRUE(controller->screenDisabled());
    // When every display is disabled the active one is enabled again, and its stored key is
    // removed, not set to false.
    delegate().validateDisabledScreens();
    EXPECT_FALSE(controller->screenDisabled()) << "with every display disabled the active one comes back";
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("screenDisabled_0")).isValid());
}

TEST_F(ActivationTest, EveryDisplayOfTheListGetsItsWindowAndCanvasAtItsOwnScaleAndIsRebuiltOnceAfterAChange)
{
    using platform::FakeScreens;
    FakeScreens &screens = *fakes().screens;
    // Two fake displays with numbers 7 and 9, the second at scale 2. Preferred index 1 makes
    // number 9 the first controller, and the index is read before the screens controller is made.
    screens.setScreens({FakeScreens::makeScreen(7, QRectF(0, 0, 1440, 900), 1.0),
                        FakeScreens::makeScreen(9, QRectF(1440, -100, 1280, 800), 2.0)});
    defaults().setInteger(1, QStringLiteral("PreferedScreenIndex"));
    MRKOScreensController::updatePreferedScreenIndex();
    (void)MRKOScreensController::sharedScreensController();
    launch();
    delegate().runInkora(nullptr);

    struct Expected
    {
        quint32 number;
        QRectF frame;
        double scale;
    };
    // For each expected display in order, checks the controller's display number, frame,
    // visibility, canvas index and scale, and that the centre of its frame finds that same
    // controller.
    const auto check = [this](const std::vector<Expected> &expected) {
        const auto controllers = delegate().windowControllersArray();
        ASSERT_EQ(controllers.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const MRKOWindowController *controller = controllers.at(qsizetype(i));
            EXPECT_EQ(controller->screenNumber(), expected[i].number);
            EXPECT_EQ(controller->window()->frame(), expected[i].frame);
            EXPECT_TRUE(controller->window()->isVisible());
            EXPECT_EQ(controller->drawView()->index(), qint64(i));
            EXPECT_EQ(controller->drawView()->displayScale(), expected[i].scale);
            EXPECT_EQ(controller->drawView()->size(), expected[i].frame.size().toSize());
            EXPECT_EQ(delegate().windowControllerForPoint(expected[i].frame.center()), controller);
        }
    };
    // The preferred display first.
    check({{9, QRectF(1440, -100, 1280, 800), 2.0}, {7, QRectF(0, 0, 1440, 900), 1.0}});
    const auto before = delegate().windowControllersArray();

    // The second display moves and changes its scale; the change is noticed twice.
    screens.setScreens({FakeScreens::makeScreen(7, QRectF(0, 0, 1440, 900), 1.0),
                        FakeScreens::makeScreen(9, QRectF(-1920, 0, 1920, 1080), 1.0)});
    // The rebuild waits for changes to settle. 0.9 s after the posted change nothing has been
    // rebuilt, though 1.4 s have passed since the screens changed, so the wait counts from the
    // last notice. By 1.1 s it has run, and only once.
    advance(0.5);
    screens.postChange();
    advance(0.9);
    EXPECT_EQ(delegate().windowControllersArray(), before) << "nothing is rebuilt before the changes settle";
    advance(0.2);
    EXPECT_EQ(log().count(QStringLiteral("DidChangeScreenParameters:")), 1);
    check({{9, QRectF(-1920, 0, 1920, 1080), 1.0}, {7, QRectF(0, 0, 1440, 900), 1.0}});
    EXPECT_TRUE(delegate().isActiveAndShown());
}

TEST_F(ActivationTest, ADisplayChangeRebuildsByModeAndByWhetherTheOverlayIsShown)
{
    struct Row
    {
        const char *name;
        qint64 mode;  // 1 freeze
        int showings; // activation commands before the change
        std::size_t windowsAfter;
        bool shownAfter;
    };
    // Each row gives a mode, how many toggles come before the display change, and what the change
    // must leave behind. An even number of toggles means the overlay is hidden.
    const Row rows[] = {
        {"HiddenInFadeModeMakesNoWindows", 0, 2, 0, false},
        {"NeverShownInFreezeModeMakesNoWindows", 1, 0, 0, false},
        {"HiddenInFreezeModeDropsTheKeptWindows", 1, 2, 0, false},
        {"ShownInFreezeModeShowsNewWindows", 1, 1, 1, true},
        {"ShownInFadeModeShowsNewWindows", 0, 1, 1, true},
    };
    (void)MRKOScreensController::sharedScreensController();
    launch();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts with no windows and the overlay marked not shown, so rows cannot affect
        // one another.
        delegate().forceRemoveAllWindowControllers();
        delegate().setIsShownToNO();
        defaults().setInteger(row.mode, QStringLiteral("DissolveModeKey"));
        for (int i = 0; i < row.showings; ++i)
            delegate().runInkora(nullptr);
        QList<QPointer<MRKOWindowController>> before;
        for (MRKOWindowController *controller : delegate().windowControllersArray())
            before.append(controller);

        fakes().screens->postChange();
        // Just over a second, enough for the settle wait seen in the previous test to run the
        // rebuild.
        advance(1.01);

        const auto after = delegate().windowControllersArray();
        EXPECT_EQ(after.size(), row.windowsAfter);
        EXPECT_EQ(delegate().isActiveAndShown(), row.shownAfter);
        // Every controller from before the change must be deleted, including those of a shown
        // overlay that gets new ones.
        for (const QPointer<MRKOWindowController> &old : before)
            EXPECT_TRUE(old.isNull()) << "the old windows went";
        for (MRKOWindowController *controller : after)
            EXPECT_TRUE(controller->window()->isVisible());
    }
}

// Badges numbered while the overlay is shown go on from where they were until it really hides; a display change
// rebuilds the windows of a shown overlay without hiding it.
TEST_F(ActivationTest, TheBadgeCountRestartsWhenTheOverlayHidesAndNotWhenADisplayChangesWhileItIsShown)
{
    struct Row
    {
        const char *name;
        qint64 mode; // 1 freeze
        bool hide;   // else a display change while shown
        quint64 counterAfter;
    };
    const Row rows[] = {
        {"DisplayChangeWhileShownInFreezeMode", 1, false, 3},
        {"HidingInFreezeMode", 1, true, 0},
        {"HidingInFadeMode", 0, true, 0},
    };
    // Without this setting hiding would not reset the counter, and every row would end at 3.
    defaults().setInteger(1, QStringLiteral("ResetBadgeCountWhenAppHides"));
    (void)MRKOScreensController::sharedScreensController();
    launch();
    MRKOTextBadgeController &badges = MRKOTextBadgeController::textBadgeController();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        delegate().forceRemoveAllWindowControllers();
        delegate().setIsShownToNO();
        defaults().setInteger(row.mode, QStringLiteral("DissolveModeKey"));
        delegate().runInkora(nullptr);
        ASSERT_TRUE(delegate().isActiveAndShown());
        // The counter starts each row at zero and is raised to 3, so 3 afterwards means the event
        // did not reset it, and 0 means it did.
        badges.resetCounter();
        for (int i = 0; i < 3; ++i)
            (void)badges.stringByIncrementingCounter();

        if (row.hide) {
            delegate().runInkora(nullptr);
        } else {
            fakes().screens->postChange();
            advance(1.01);
            ASSERT_TRUE(delegate().isActiveAndShown());
        }

        EXPECT_EQ(badges.counter(), row.counterAfter);
    }
}

TEST_F(ActivationTest, AWindowAwayFromItsDisplayMakesTheScreensControllerRebuildAtOnce)
{
    MRKOScreensController &screens = MRKOScreensController::sharedScreensController();
    launch();
    delegate().runInkora(nullptr);
    QPointer<MRKOWindowController> controller = delegate().activeWindowController();
    // With every window on its display the check changes nothing, as the unchanged active
    // controller shows.
    screens.validateScreensEquality();
    EXPECT_EQ(delegate().activeWindowController(), controller.data()) << "every window where its display is";

    platform::ScreenInfo moved = fakes().screens->screens().first();
    moved.frame.translate(300, 0);
    // Moving the controller's window 300 px away from its display's frame makes the next check
    // find unequal origins.
    controller->updateWindowWithScreen(moved);
    screens.validateScreensEquality();

    EXPECT_EQ(log().count(QStringLiteral("Screen frame origins are not equal in some windows. Force Remove All "
                                         "Windows To Perform Screen Changes.")),
              1);
    EXPECT_TRUE(controller.isNull());
    ASSERT_EQ(delegate().windowControllersArray().size(), 1);
    EXPECT_TRUE(delegate().activeWindowController()->isScreenOriginsEqual());
    EXPECT_TRUE(delegate().isActiveAndShown());
}

TEST_F(ActivationTest, WithOneDisplayTheStoredDisabledSwitchIsIgnored)
{
    ASSERT_EQ(fakes().screens->screens().size(), 1);
    defaults().setBool(true, QStringLiteral("screenDisabled_0"));
    launch();
    delegate().runInkora(nullptr);
    EXPECT_FALSE(delegate().windowControllersArray().first()->screenDisabled());
}

TEST_F(ActivationTest, APointOnNoDisplayFindsTheActiveController)
{
    // Before the launch there are no controllers at all, so even a point on the display finds
    // none.
    EXPECT_EQ(delegate().windowControllerForPoint(QPointF(10, 10)), nullptr);
    launch();
    delegate().runInkora(nullptr);
    MRKOWindowController *active = delegate().activeWindowController();
    // A point on no display falls back to the active controller, the same one a point on the
    // display finds.
    EXPECT_EQ(delegate().windowControllerForPoint(QPointF(-50000, 3)), active);
    EXPECT_EQ(delegate().windowControllerForPoint(QPointF(5, 5)), active);
}

// ---------------------------------------------------------------------------------------------------------------
// Launch and quit

TEST_F(ActivationTest, TheLaunchCompletesOnceWhicheverPathsArriveTogether)
{
    // A negative undo count must come out as 0 levels after the launch.
    defaults().setInteger(-5, QStringLiteral("UndoSteps"));
    // All three launch entry points fire together. They only queue the completion, and the drain
    // that follows runs it once.
    delegate().applicationDidFinishLaunching();
    delegate().finishAppLaunching();
    delegate().prepareToLaunchIfNeeded();
    EXPECT_FALSE(delegate().launchCompleted()) << "the completion is queued";

    drainMainQueue();
    delegate().finishAppLaunching();
    drainMainQueue();

    EXPECT_TRUE(delegate().launchCompleted());
    EXPECT_EQ(log().count(QStringLiteral("finishAppLaunching")), 1);
    EXPECT_EQ(AppDelegate::undoManager().levelsOfUndo(), 0);
    EXPECT_EQ(MRKOAppLevel::appLevel().level(), MRKOAppLevel::kDefaultLevel);
    EXPECT_TRUE(delegate().observesBecomeActive());
}

// The completed launch watches the presentation programs for the slides' keys and has the Preferences pane ready.
TEST_F(ActivationTest, TheCompletedLaunchHasTheClickerAndThePreferences)
{
    // Counts each kMRKOUpdateAppTableCellView notification, so that one presentation program
    // launch shows up as exactly one.
    int appChanges = 0;
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        kMRKOUpdateAppTableCellView, nullptr, [&](const auto &) { ++appChanges; });
    EXPECT_FALSE(MRKOPreferencesViewController::hasSharedController());

    launch();

    EXPECT_TRUE(MRKOPreferencesViewController::hasSharedController());
    fakes().scriptRunner->install(MRKOClicker::kKeynoteIdentifier);
    fakes().scriptRunner->launch(MRKOClicker::kKeynoteIdentifier);
    EXPECT_EQ(appChanges, 1) << "the clicker heard of the launch";
    EXPECT_TRUE(MRKOClicker::sharedClicker().isKeynoteLaunched());
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(ActivationTest, ADelayedLaunchWaitsForTheFirstModifierChange)
{
    // The full launch is put off: five seconds later it is still not complete, and one raw input
    // monitor waits for a modifier key.
    defaults().setBool(true, QStringLiteral("DisableFullLoadAtLaunch"));
    launch();
    advance(5);
    EXPECT_FALSE(delegate().launchCompleted());
    EXPECT_EQ(fakes().rawInput->monitorCount(), 1);

    // A press and release of Shift, the first modifier change, completes the launch without
    // showing the overlay.
    fakes().rawInput->postFlagsChanged(platform::kShiftFlag);
    fakes().rawInput->postFlagsChanged(0);
    drainMainQueue();

    EXPECT_TRUE(delegate().launchCompleted());
    EXPECT_EQ(log().count(QStringLiteral("finishAppLaunching")), 1);
    EXPECT_EQ(fakes().rawInput->monitorCount(), 0) << "the initial monitors are gone";
    EXPECT_FALSE(delegate().isActiveAndShown());
}

TEST_F(ActivationTest, ADelayedLaunchWithGhostModeCompletesOnItsOwnAndShowsInGhostMode)
{
    // With ghost mode at launch, the delayed launch completes by itself within half a second and
    // shows the overlay pinned, click-through and without a tool bar.
    defaults().setBool(true, QStringLiteral("DisableFullLoadAtLaunch"));
    defaults().setBool(true, QStringLiteral("StartGhostModeAtLaunch"));
    launch();
    EXPECT_FALSE(delegate().launchCompleted());

    advance(0.5);

    EXPECT_TRUE(delegate().launchCompleted());
    EXPECT_TRUE(delegate().isActiveAndShown());
    EXPECT_TRUE(delegate().isPinnedOnTop());
    EXPECT_TRUE(delegate().currentNoToolbar());
    EXPECT_TRUE(window(0)->ignoresMouseEvents());
}

TEST_F(ActivationTest, TheFunctionKeyThatCompletesADelayedGhostLaunchLendsTheOverlayTheMouse)
{
    defaults().setBool(true, QStringLiteral("DisableFullLoadAtLaunch"));
    defaults().setBool(true, QStringLiteral("StartGhostModeAtLaunch"));
    launch();
    ASSERT_FALSE(delegate().launchCompleted());

    // Holding the function key completes the launch, and while it is held the pinned overlay takes
    // the mouse.
    fakes().rawInput->postFlagsChanged(platform::kFunctionFlag);
    drainMainQueue();
    ASSERT_TRUE(delegate().launchCompleted());
    ASSERT_TRUE(delegate().isPinnedOnTop());
    EXPECT_FALSE(window(0)->ignoresMouseEvents()) << "the key is held: the overlay takes the mouse";
}

// The overlay was never shown, so quitting does not save the hue set here.
TEST_F(ActivationTest, QuittingSavesTheHueOnlyOnceTheOverlayWasBuilt)
{
    launch();
    MRKODraw::setHue(0.3);
    delegate().applicationWillTerminate();
    EXPECT_NE(defaults().doubleForKey(QStringLiteral("HueSavedKey")), 0.3);
}

TEST_F(ActivationTest, QuittingAfterShowingSavesTheHueAndTheSettingsFile)
{
    launch();
    delegate().runInkora(nullptr);
    MRKODraw::setHue(0.3);
    ASSERT_FALSE(MRKOUtils::tempDir().isEmpty());

    // The terminate command ends the event loop, and the test calls applicationWillTerminate
    // itself. The second call is there to show it does its work once, as the single "done" log
    // line confirms.
    delegate().performAction(QStringLiteral("terminate:"), nullptr); // ends the (absent) event loop
    delegate().applicationWillTerminate();
    delegate().applicationWillTerminate(); // once only

    EXPECT_DOUBLE_EQ(defaults().doubleForKey(QStringLiteral("HueSavedKey")), 0.3);
    EXPECT_FALSE(MRKOUtils::isTempDirExists());
    EXPECT_EQ(log().count(QStringLiteral("applicationWillTerminate: done")), 1);
    // Reading the defaults file again shows the hue was written to disk, not only kept in memory.
    platform::Defaults reread(defaults().filePath());
    EXPECT_DOUBLE_EQ(reread.doubleForKey(QStringLiteral("HueSavedKey")), 0.3) << "synchronised to the file";
}
