/*
 * Tests the modifier keys, click sounds and event tap of the real app delegate against fake raw
 * input, screens, system profile and sound output. Each test writes defaults, then show launches
 * the delegate and runs it so the overlay is up. Flag changes are posted on the fake raw input and
 * the main queue drained before asserting on the canvas flashlight, tool bar button states, the
 * overlay window's mouse handling or the sounds played. Time between press and release is stepped
 * with advance, which decides whether Shift counts as a tap or a hold.
 */
#include "app/AppDelegate.h"
#include "app/MRKOEventTap.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "platform/Keys.h"
#include "platform/Sound.h"
#include "platform/fake/FakeRawInput.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeSystemProfile.h"
#include "tests/support/InkoraFixture.h"
#include "tools/MRKOSmallButton.h"
#include "tools/MRKOSmallToggleButton.h"
#include "tools/MRKOTools.h"

#include <QCursor>
#include <QTest>
#include <QWindow>

#include <set>

namespace {

// Lets a test switch typing on, so isFirstResponderTextInput reports text input focus and Shift
// can be checked to make no flashlight then.
class TypingDelegate final : public AppDelegate
{
public:
    bool typing = false;
    [[nodiscard]] bool isFirstResponderTextInput() const override { return typing; }
};

} // namespace

class ModifierKeysTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // A fresh delegate per test; TearDown resets it before the fixture's own teardown runs.
        m_delegate = std::make_unique<TypingDelegate>();
        m_delegate->prepareUserDefaults();
        defaults().setBool(true, QStringLiteral("FirstTimeRun")); // no welcome window
    }
    void TearDown() override
    {
        m_delegate.reset();
        InkoraFixture::TearDown();
    }

    // Each named key is set to 1 before launching, then the launch and the runInkora: action are
    // each drained, and the overlay must end up active and shown.
    void show(std::initializer_list<const char *> flagsOn = {})
    {
        for (const char *key : flagsOn)
            defaults().setInteger(1, QLatin1String(key));
        m_delegate->applicationDidFinishLaunching();
        drainMainQueue();
        m_delegate->performAction(QStringLiteral("runInkora:"), nullptr);
        drainMainQueue();
        ASSERT_TRUE(m_delegate->isActiveAndShown());
    }
    // f is a modifier bitmask, 0 meaning all released; draining lets the handlers run before the
    // caller asserts.
    void flags(quint64 f)
    {
        fakes().rawInput->postFlagsChanged(f);
        drainMainQueue();
    }
    // Posts an event with only its type set and no drain; the sound tests read played() straight
    // after.
    void post(platform::EventType type)
    {
        platform::Event event;
        event.type = type;
        fakes().rawInput->post(event);
    }
    static platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }
    TypingDelegate &delegate() { return *m_delegate; }
    // Uses the first window controller; with two screens the delegate holds two, as the
    // two-display test checks.
    MRKODraw &canvas() { return *delegate().windowControllersArray().first()->drawView(); }
    MRKOWindow &window() { return *delegate().windowControllersArray().first()->window(); }
    MRKOTools &toolBar() { return *delegate().activeToolBar(); }
    [[nodiscard]] QStringList played() { return fakes().soundOutput->played(); }

private:
    std::unique_ptr<TypingDelegate> m_delegate;
};

TEST_F(ModifierKeysTest, ShiftHeldShowsTheFlashlightWhileHeldAndATapLeavesItOn)
{
    show({"FlashlightByShift"});

    // Held 0.5 s, past the 0.3 s tap limit, the release removes the overlay; a 0.1 s press is a
    // tap and leaves it on until the next press and release.
    flags(platform::kShiftFlag);
    EXPECT_TRUE(canvas().flashlight().hasDarkOverlay());
    advance(0.5);
    flags(0);
    EXPECT_FALSE(canvas().flashlight().hasDarkOverlay()) << "held past 0.3 s: gone on release";

    flags(platform::kShiftFlag);
    advance(0.1);
    flags(0);
    EXPECT_TRUE(canvas().flashlight().hasDarkOverlay()) << "a tap leaves it on";
    advance(1);
    flags(platform::kShiftFlag);
    EXPECT_TRUE(canvas().flashlight().hasDarkOverlay());
    flags(0);
    EXPECT_FALSE(canvas().flashlight().hasDarkOverlay()) << "the next press and release takes it away";
}

TEST_F(ModifierKeysTest, TheToolBarsFlashlightLightGoesOffWithTheFlashlight)
{
    show({"FlashlightByShift"});
    const MRKOSmallButton *light = toolBar().flashlightButton();
    ASSERT_TRUE(light);

    flags(platform::kShiftFlag);
    EXPECT_EQ(light->state(), 1);
    advance(0.5);
    flags(0);
    EXPECT_EQ(light->state(), 0) << "a held Shift released";

    flags(platform::kShiftFlag);
    advance(0.1);
    flags(0);
    ASSERT_EQ(light->state(), 1) << "a tap leaves it on";
    // Besides the overlay, this also turns the tool bar's light back to 0.
    delegate().removeAllDarkOverlaysIfNeeded(); // as the phone's flashlight-off does
    EXPECT_FALSE(canvas().flashlight().hasDarkOverlay());
    EXPECT_EQ(light->state(), 0);
}

TEST_F(ModifierKeysTest, AShiftTapSeenByTheRawStreamAndByTheOverlayIsHandledOnce)
{
    show({"FlashlightByShift"});
    QWindow *overlay = window().windowHandle();
    ASSERT_NE(overlay, nullptr);
    // The X server tells both: the raw stream and the window that has the keyboard. Handled twice, the second
    // press would count as a second tap and the release would take the flashlight away.
    fakes().rawInput->postFlagsChanged(platform::kShiftFlag);
    QTest::keyPress(overlay, Qt::Key_Shift, Qt::ShiftModifier);
    drainMainQueue();
    advance(0.1);
    fakes().rawInput->postFlagsChanged(0);
    QTest::keyRelease(overlay, Qt::Key_Shift, Qt::NoModifier);
    drainMainQueue();
    EXPECT_TRUE(canvas().flashlight().hasDarkOverlay()) << "one tap leaves it on";
}

TEST_F(ModifierKeysTest, ShiftOnAnotherDisplayTakesTheFlashlightAwayFromTheFirst)
{
    // Two displays side by side, the second starting at x = 1600; where the cursor is decides
    // which canvas gets the flashlight.
    fakes().screens->setScreens({platform::FakeScreens::makeScreen(1, QRectF(0, 0, 1600, 1000)),
                                 platform::FakeScreens::makeScreen(2, QRectF(1600, 0, 1280, 800))});
    show({"FlashlightByShift"});
    const auto controllers = delegate().windowControllersArray();
    ASSERT_EQ(controllers.size(), 2);
    MRKODraw &first = *controllers.at(0)->drawView();
    MRKODraw &second = *controllers.at(1)->drawView();

    QCursor::setPos(first.mapToGlobal(QPoint(200, 200)));
    flags(platform::kShiftFlag);
    advance(0.1);
    flags(0);
    ASSERT_TRUE(first.flashlight().hasDarkOverlay()) << "a tap leaves it on";
    advance(1);

    QCursor::setPos(second.mapToGlobal(QPoint(200, 200)));
    flags(platform::kShiftFlag);
    // Pressing Shift over the second canvas removes the first canvas's overlay at once, before the
    // new one is released.
    EXPECT_FALSE(first.flashlight().hasDarkOverlay()) << "the other display's goes first";
    EXPECT_TRUE(second.flashlight().hasDarkOverlay());
    advance(0.5);
    flags(0);
    EXPECT_FALSE(second.flashlight().hasDarkOverlay());
    EXPECT_FALSE(first.flashlight().hasDarkOverlay());
}

TEST_F(ModifierKeysTest, ShiftMakesNoFlashlightWhileTypingOrOnceAfterAStroke)
{
    show({"FlashlightByShift"});

    delegate().typing = true;
    flags(platform::kShiftFlag);
    flags(0);
    EXPECT_FALSE(canvas().flashlight().hasDarkOverlay());

    delegate().typing = false;
    // With this flag set, the next Shift press makes no flashlight and clears the flag; after a
    // release, the following press works again.
    delegate().setShiftWasPressdDuringDraw(true);
    flags(platform::kShiftFlag);
    EXPECT_FALSE(canvas().flashlight().hasDarkOverlay());
    EXPECT_FALSE(delegate().shiftWasPressdDuringDraw()) << "only once";
    flags(0);
    flags(platform::kShiftFlag);
    EXPECT_TRUE(canvas().flashlight().hasDarkOverlay());
}

TEST_F(ModifierKeysTest, CtrlAndSuperPreviewTheHandAndScissorsWithoutSwitching)
{
    show();
    // Expected hand and scissors button states for each flag combination; Ctrl arrives as
    // kCommandFlag and Super as kControlFlag, and auxAction staying 0 shows the canvas tool is not
    // switched.
    const struct
    {
        quint64 flags;
        int hand;
        int scissors;
    } rows[] = {
        {platform::kCommandFlag, 1, 0},                          // Ctrl
        {platform::kControlFlag, 0, 1},                          // Super
        {platform::kCommandFlag | platform::kShiftFlag, 0, 0},   // Ctrl+Shift: from the canvas
        {platform::kCommandFlag | platform::kControlFlag, 1, 0}, // Ctrl+Super
        {0, 0, 0},
    };
    for (const auto &row : rows) {
        flags(row.flags);
        EXPECT_EQ(toolBar().handButton()->state(), row.hand) << Qt::hex << row.flags;
        EXPECT_EQ(toolBar().scissorsButton()->state(), row.scissors) << Qt::hex << row.flags;
        EXPECT_EQ(canvas().auxAction(), 0u);
    }
}

TEST_F(ModifierKeysTest, MenuKeyMakesTheOverlayClickThroughAndInGhostModeLendsItTheMouse)
{
    show();
    // The Menu key arrives as kFunctionFlag: while held the window ignores the mouse and
    // statusBarPhase is 2, and back at 1 after release.
    flags(platform::kFunctionFlag);
    EXPECT_TRUE(window().ignoresMouseEvents());
    EXPECT_EQ(delegate().statusBarPhase(), 2u);
    flags(0);
    EXPECT_FALSE(window().ignoresMouseEvents());
    EXPECT_EQ(delegate().statusBarPhase(), 1u);

    // Pinned on top (ghost mode) the window already ignores the mouse, so holding Menu does the
    // reverse and lends it the mouse until release.
    delegate().performAction(QStringLiteral("togglePinOnTop:"), nullptr);
    drainMainQueue();
    ASSERT_TRUE(delegate().isPinnedOnTop());
    ASSERT_TRUE(window().ignoresMouseEvents());
    flags(platform::kFunctionFlag);
    EXPECT_FALSE(window().ignoresMouseEvents());
    flags(0);
    EXPECT_TRUE(window().ignoresMouseEvents());
}

TEST_F(ModifierKeysTest, HidingDuringAStrokeEndsItWithAReleaseAndSaysSo)
{
    defaults().setInteger(1, QStringLiteral("DissolveModeKey")); // freeze mode keeps the canvas for the release
    show();
    canvas().setDrawingInProgress(true);
    const QString line = QStringLiteral("Need to stop unfinished drawing in MRKODraw(%1)").arg(canvas().index());
    // The release is expected at the canvas centre, e.g. (800, 500) for a canvas 1600 by 1000.
    const QPointF centre(canvas().width() / 2.0, canvas().height() / 2.0);

    // Called while the overlay shows, this hides it; a stroke in progress is then ended and logged
    // once for this canvas's index.
    delegate().runInkora(nullptr);
    ASSERT_FALSE(delegate().isActiveAndShown());
    EXPECT_EQ(log().count(line), 1) << log().lines().join(QLatin1Char('\n')).toStdString();
    const auto release = platform::EventQueue::shared().nextEventMatchingMask(
        platform::eventMask(platform::EventType::LeftMouseUp), 0, platform::RunLoop::EventTrackingMode, false);
    ASSERT_TRUE(release.has_value()) << "a release ends the stroke";
    EXPECT_EQ(release->locationInWindow, centre);
}

TEST_F(ModifierKeysTest, ClicksAndKeyReleasesOfOtherProgramsAreHeardAfterHiding)
{
    show({"PlayMouseSounds", "PlayKeyboardSounds"});
    delegate().closeAllDrawableScreens();
    ASSERT_NE(delegate().eventTap(), nullptr);
    EXPECT_TRUE(delegate().eventTap()->isActive()) << "sounds keep the tap listening";

    // Seven clicks: the first six sounds all differ and the seventh differs from the sixth.
    for (int i = 0; i < 7; ++i)
        post(platform::EventType::LeftMouseDown);
    ASSERT_EQ(played().size(), 7);
    const QStringList six = played().mid(0, 6);
    EXPECT_EQ(std::set<QString>(six.begin(), six.end()).size(), 6u);
    EXPECT_NE(played().at(6), played().at(5));

    // Key down plays nothing, while key up and a flags change each play a CrispyKeyboard sound,
    // taking the count from 7 to 9.
    post(platform::EventType::KeyDown);
    EXPECT_EQ(played().size(), 7) << "a key going down is silent";
    post(platform::EventType::KeyUp);
    post(platform::EventType::FlagsChanged);
    ASSERT_EQ(played().size(), 9);
    EXPECT_TRUE(played().at(7).startsWith(QLatin1String("CrispyKeyboard")));
    EXPECT_TRUE(played().at(8).startsWith(QLatin1String("CrispyKeyboard")));
}

TEST_F(ModifierKeysTest, AnUntrustedProgramMakesNoTap)
{
    // Without accessibility trust no tap is made even with mouse sounds on, so a click plays
    // nothing.
    fakes().systemProfile->setAccessibilityTrusted(false);
    show({"PlayMouseSounds"});
    EXPECT_EQ(delegate().eventTap(), nullptr);
    post(platform::EventType::LeftMouseDown);
    EXPECT_TRUE(played().isEmpty());
}
