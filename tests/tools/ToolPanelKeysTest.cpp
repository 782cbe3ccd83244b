#include "app/MRKOPrevApp.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Magnifier.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeServices.h"
#include "platform/fake/FakeSyntheticInput.h"
#include "platform/fake/FakeSystemProfile.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/tools/ToolBarFixture.h"
#include "tools/MRKOTools.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// Keys pressed while the tool panel has the keyboard, as Qt delivers them to the panel's view.
class ToolPanelKeysTest : public ToolBarFixture
{
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        fakes().screens->setScreens({platform::FakeScreens::makeScreen(1, QRectF(0, 0, 1600, 1000)),
                                     platform::FakeScreens::makeScreen(2, QRectF(1600, 0, 1280, 800))});
        // The program the overlay came up over.
        fakes().windowSystem->setFrontmost(QStringLiteral("org.example.Slides"), 4242, 77);
        MRKOPrevApp::sharedPrevApp().updatePrevApp();
        fakes().systemProfile->setAccessibilityTrusted(true);
    }

    void press(Qt::Key key, const QString &text)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(toolBar(), &event);
        drainMainQueue();
    }

    [[nodiscard]] const QStringList &forwarded() { return fakes().syntheticInput->sent(); }
};

} // namespace

TEST_F(ToolPanelKeysTest, EscapeHidesTheOverlayOnEveryDisplay)
{
    launchAndShow();
    ASSERT_EQ(delegate().windowControllersArray().size(), 2);
    ASSERT_TRUE(delegate().isActiveAndShown());
    press(Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(delegate().isActiveAndShown());
    for (MRKOWindowController *controller : delegate().windowControllersArray())
        EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_TRUE(forwarded().isEmpty());
}

TEST_F(ToolPanelKeysTest, ZAsTheMagnifierWaitsForAFlashlightUnlessZoomingByZIsOn)
{
    defaults().setBool(true, QStringLiteral("UseMagnifyingFlashlight"));
    defaults().setBool(false, QStringLiteral("UseZoomByZKey"));
    launchAndShow();
    press(Qt::Key_Z, QStringLiteral("z"));
    EXPECT_FALSE(delegate().darkOverlayIsActive()) << "no flashlight: Z does nothing";
    EXPECT_TRUE(forwarded().isEmpty());

    defaults().setBool(true, QStringLiteral("UseZoomByZKey"));
    delegate().updateAllSettings();
    press(Qt::Key_Z, QStringLiteral("z"));
    ASSERT_TRUE(delegate().darkOverlayIsActive()) << "Z brings the magnifying flashlight";
    EXPECT_TRUE(delegate().drawViewWithDarkOverlay()->magnifier().hasMagnifyG());
}

// The window manager names the active window whichever program takes the front, also while ours stays where it is:
// a forwarded key goes to the program brought in front last, never to ours.
TEST_F(ToolPanelKeysTest, AForwardedKeyGoesToTheProgramTheWindowManagerBroughtInFrontLast)
{
    defaults().setBool(true, QStringLiteral("ForwardUnusedKeys"));
    launchAndShow();
    fakes().windowSystem->changeActiveWindow(QStringLiteral("org.example.Notes"), 5151, 88);
    fakes().windowSystem->changeActiveWindow(QStringLiteral("com.Inkora.Inkora"), 1, 99);

    press(Qt::Key_J, QStringLiteral("j"));

    EXPECT_EQ(forwarded(), QStringList{QStringLiteral("forward 38 to 5151 window 88")});
}

// The window manager's news that another program came in front may still wait in the queue when the overlay is asked
// for, and by the time it is read ours is in front: the program in front as the overlay is asked for gets the keys.
TEST_F(ToolPanelKeysTest, AForwardedKeyGoesToTheProgramInFrontAsTheOverlayWasAskedFor)
{
    defaults().setBool(true, QStringLiteral("ForwardUnusedKeys"));
    delegate().applicationDidFinishLaunching();
    drainMainQueue();
    fakes().windowSystem->setFrontmost(QStringLiteral("org.example.Notes"), 5151, 88);
    delegate().runInkora(nullptr);
    drainMainQueue();
    fakes().windowSystem->changeActiveWindow(QStringLiteral("com.Inkora.Inkora"), 1, 99);

    press(Qt::Key_J, QStringLiteral("j"));

    EXPECT_EQ(forwarded(), QStringList{QStringLiteral("forward 38 to 5151 window 88")});
}

TEST_F(ToolPanelKeysTest, UnusedKeysGoToTheProgramBelowOnlyWhenAskedAndTrusted)
{
    defaults().setBool(true, QStringLiteral("ForwardUnusedKeys"));
    launchAndShow();
    press(Qt::Key_J, QStringLiteral("j")); // no single-key slot
    EXPECT_EQ(forwarded(), QStringList{QStringLiteral("forward 38 to 4242 window 77")});
    EXPECT_TRUE(delegate().isActiveAndShown());

    fakes().systemProfile->setAccessibilityTrusted(false);
    press(Qt::Key_J, QStringLiteral("j"));
    defaults().setBool(false, QStringLiteral("ForwardUnusedKeys"));
    delegate().updateAllSettings();
    fakes().systemProfile->setAccessibilityTrusted(true);
    press(Qt::Key_J, QStringLiteral("j"));
    EXPECT_EQ(forwarded().size(), 1);
}
