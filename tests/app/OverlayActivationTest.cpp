/*
 * Tests the overlay helper that builds one window controller and canvas per display over a
 * delegate. It covers finding the controller under a point or for a canvas, switching drawing and
 * whiteboards off per display, and the whiteboard mode flag. Each test first builds windows from
 * the helper's display list without showing them. It then drives the helper and checks both the
 * controllers' state and the keys written to the user defaults. Switching a display back on
 * removes its key instead of storing false.
 */
#include "app/OverlayActivation.h"

#include "app/AppDelegate.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Whiteboard.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeServices.h"
#include "tests/app/DelegateHelperFixture.h"

// The helper builds and keeps its own windows over a delegate; the delegate's own stay untouched.
class OverlayActivationTest : public DelegateHelperFixture<inkora::OverlayActivation>
{
protected:
    // Two side-by-side displays, 1600 and 1280 wide, that touch at x = 1600, so points on each
    // display and on the seam can be tested.
    void SetUp() override
    {
        using platform::FakeScreens;
        DelegateHelperFixture::SetUp();
        fakes().screens->setScreens({FakeScreens::makeScreen(1, QRectF(0, 0, 1600, 1000)),
                                     FakeScreens::makeScreen(2, QRectF(1600, 0, 1280, 800), 2.0)});
    }
    inkora::OverlayActivation &overlay() { return helper(); }
    void buildWindows()
    {
        // Windows are built in the helper's own display order, so the controller and canvas
        // indexes used below follow that order.
        for (const platform::ScreenInfo &screen : overlay().overlayScreens())
            overlay().makeScreenDrawableShow(screen, false);
    }
    static platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }
};

TEST_F(OverlayActivationTest, BuildsOneWindowAndCanvasPerDisplayAndFindsTheOneUnderAPoint)
{
    buildWindows();

    // The first controller built becomes the active one, and its canvas is the active canvas.
    const auto controllers = overlay().windowControllersArray();
    ASSERT_EQ(controllers.size(), 2);
    EXPECT_EQ(overlay().activeWindowController(), controllers.at(0));
    EXPECT_EQ(overlay().activeDrawView(), controllers.at(0)->drawView());
    const std::vector<MRKODraw *> canvases = overlay().drawViews();
    ASSERT_EQ(canvases.size(), 2U);
    EXPECT_EQ(canvases.at(1)->index(), 1);
    EXPECT_FALSE(controllers.at(1)->window()->isVisible()) << "built without showing";

    struct Row
    {
        QPointF point;
        int controller;
    };
    // Each row pairs a point with the expected controller index: (100,100) lies only on display 0
    // and (1700,100) only on display 1.
    for (const Row &row :
         {Row{{100, 100}, 0}, Row{{1700, 100}, 1}, Row{{1600, 500}, 1}, // a shared edge belongs to the later display
          Row{{5000, 5000}, 0}})                                        // outside every display: the active one
        EXPECT_EQ(overlay().windowControllerForPoint(row.point), controllers.at(row.controller))
            << row.point.x() << "," << row.point.y();
    EXPECT_EQ(overlay().windowControllerForView(canvases.at(1)), controllers.at(1));

    // With no controllers left, even a point on a display finds none instead of falling back to an
    // active one.
    overlay().forceRemoveAllWindowControllers();
    EXPECT_TRUE(overlay().windowControllersArray().isEmpty());
    EXPECT_EQ(overlay().windowControllerForPoint({100, 100}), nullptr);
}

TEST_F(OverlayActivationTest, DisplaySwitchesAreStoredPerDisplayAndOneDisplayAlwaysStaysOn)
{
    buildWindows();
    const auto controllers = overlay().windowControllersArray();

    // useScreenToDraw flips one display by index; here it turns display 1 off and writes true
    // under its per-index key.
    overlay().useScreenToDraw(1);
    EXPECT_TRUE(controllers.at(1)->screenDisabled());
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("screenDisabled_1")));
    overlay().useScreenToDraw(7); // out of range: nothing
    // An index of -1 is ignored too, so display 0 stays on; the list of controllers without
    // whiteboards then holds display 0 alone, leaving the disabled display out.
    overlay().setScreenDisabledAtIndex(true, -1);
    EXPECT_FALSE(controllers.at(0)->screenDisabled());
    EXPECT_EQ(overlay().windowControllersWithoutWhiteboards(), QList<MRKOWindowController *>{controllers.at(0)});

    // Setting the last enabled display off leaves none drawing until validateDisabledScreens runs,
    // which turns the active one back on and clears its key.
    overlay().setScreenDisabledAtIndex(true, 0);
    overlay().validateDisabledScreens();
    EXPECT_FALSE(controllers.at(0)->screenDisabled()) << "with every display off the active one comes back";
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("screenDisabled_0")).isValid());

    // Turns every display back on and removes each stored key instead of writing false.
    overlay().enableDrawingOnAllScreens();
    EXPECT_FALSE(controllers.at(1)->screenDisabled());
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("screenDisabled_1")).isValid());
}

TEST_F(OverlayActivationTest, EachDisplaysWhiteboardSwitchIsStoredAndWhiteboardModeIsKept)
{
    buildWindows();
    const std::vector<MRKODraw *> canvases = overlay().drawViews();

    // useScreenForWhiteboard toggles: the first call hides display 1's whiteboard and stores true,
    // and the second shows it again and removes the key.
    overlay().useScreenForWhiteboard(1);
    EXPECT_TRUE(canvases.at(1)->whiteboard().whiteboardIsHidden());
    EXPECT_FALSE(canvases.at(0)->whiteboard().whiteboardIsHidden());
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("wbHidden_1")));
    overlay().useScreenForWhiteboard(1);
    EXPECT_FALSE(canvases.at(1)->whiteboard().whiteboardIsHidden());
    EXPECT_FALSE(defaults().objectForKey(QStringLiteral("wbHidden_1")).isValid());
    overlay().useScreenForWhiteboard(2); // out of range: nothing

    // The whiteboard mode flag starts off after the per-display toggles above and then follows
    // setWhiteboard in both directions.
    EXPECT_FALSE(overlay().isWhiteboardOn());
    overlay().setWhiteboard(true);
    EXPECT_TRUE(overlay().isWhiteboardOn());
    overlay().setWhiteboard(false);
    EXPECT_FALSE(overlay().isWhiteboardOn());
}
