/*
 * Drives the floating tool panel with Qt mouse events and checks where it lands and what a press
 * may change. The snapping rule is tested directly through MRKOToolPanel::snappedOrigin. Real
 * presses and drags go to the panel's window through send and pressAndDrag, which convert between
 * the panel's top-down local points and the global y-up points its frame uses. Other cases cover a
 * press on a button that starts the drag state without moving the panel, a button's menu ending
 * that state, when a press closes the shared colour popover, the window controller's pointer
 * pass-through, and the minimised tab.
 */
#include "tools/MRKOToolPanel.h"

#include "canvas/MRKODraw.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindowController.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "platform/Screens.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeServices.h"
#include "tests/tools/ToolBarFixture.h"
#include "tools/KVPopover.h"
#include "tools/MRKOSmallButton.h"
#include "tools/MRKOToolChoseButton.h"
#include "tools/MRKOTools.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

// The tool panel moved by the pointer: where a drop puts it, and what a press on it may move.
class MRKOToolPanelTest : public ToolBarFixture
{
protected:
    /// A left-button event on the panel's window at `local` (Qt coordinates in the panel) with the pointer at
    /// `mouse` (global points, y up), as the window system delivers it.
    void send(QEvent::Type type, QPointF local, QPointF mouse)
    {
        QWindow *window = panel()->windowHandle();
        ASSERT_NE(window, nullptr);
        // A move reports no changed button, while press and release report the left one. Only the
        // release leaves no button held, so the panel sees a drag as left-held moves between a
        // press and a release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        // The local point fills both local positions, and the y-up global point is converted to
        // Qt's screen coordinates. sendEvent delivers the event at once, so the test can read the
        // frame right after.
        QMouseEvent event(type, local, local, platform::qtFromPoint(mouse), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }
    /// A press at `local`, then the pointer carried by each offset in turn from where it was pressed.
    /// Returns where it was pressed (global points, y up).
    QPointF pressAndDrag(QPointF local, const std::vector<QPointF> &offsets)
    {
        // Turns the local point into a global y-up point. frame().topLeft() is the frame's origin,
        // and height minus local.y flips the top-down y. For kBackground (3, 223) on a 446-high
        // panel, the grab is the origin plus (3, 223).
        const QPointF grab = panel()->frame().topLeft() + QPointF(local.x(), panel()->frame().height() - local.y());
        send(QEvent::MouseButtonPress, local, grab);
        // Each offset counts from the grab point, not from the previous move, so {(100, 0), (19,
        // -30)} ends 19 right of and 30 below the press.
        for (const QPointF offset : offsets)
            send(QEvent::MouseMove, local, grab + offset);
        return grab;
    }

    // Its y of 223 is half the 446-point height, so the point is the same in top-down and y-up
    // terms.
    static constexpr QPointF kBackground{3, 223}; // left of the buttons, beside a separator
};

TEST_F(MRKOToolPanelTest, ADropSticksToAnEdgeWithinTwentyPoints)
{
    const QRectF screen(0, 0, 1600, 1000);
    // Only the 60-point width shows in the expected values: the right-edge origin 1540 is the
    // 1600-point screen width less 60.
    const QRectF frame(300, 400, 60, 446);
    const QPointF grab(10, 20); // in the panel, y up
    struct Row
    {
        const char *name;
        double x; // where the pointer would put the panel's left side
        double expected;
    };
    const Row rows[] = {
        {"NineteenFromTheLeft", 19, 0},       {"TwentyFromTheLeft", 20, 20},      {"PastTheLeft", -19, 0},
        {"NineteenFromTheRight", 1521, 1540}, {"TwentyFromTheRight", 1520, 1520}, {"Middle", 700, 700},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Adding grab gives the pointer position, so unsnapped the origin would be (row.x, 333).
        // At 19 the left side snaps to 0, while at 20 it stays. At 1521 the right side is at 1581,
        // 19 from 1600, so the origin snaps to 1540, while 1520 leaves a 20-point gap and stays.
        const QPointF origin = MRKOToolPanel::snappedOrigin(frame, screen, QPointF(row.x, 333) + grab, grab);
        EXPECT_EQ(origin, QPointF(row.expected, 333)) << "y is never snapped";
    }
    // On a second display that starts at x 1600, an origin of 1619 is 19 from that display's left
    // edge and snaps to 1600.
    EXPECT_EQ(MRKOToolPanel::snappedOrigin(frame, QRectF(1600, 0, 1280, 800), QPointF(1619, 100) + grab, grab),
              QPointF(1600, 100))
        << "the edges of the display it is on";
}

TEST_F(MRKOToolPanelTest, ADragOnTheBackgroundMovesThePanelAndADragFromAButtonDoesNot)
{
    launchAndShow();
    const QRectF start = panel()->frame();
    // The expectations below count from x 0, the screen's left edge.
    ASSERT_EQ(start.x(), 0);

    const QPointF grab = pressAndDrag(kBackground, {QPointF(100, 0), QPointF(19, -30)});
    EXPECT_TRUE(panel()->isMouseDragging());
    // The first move goes 100 right, far from any edge. The second lands at x 19, which snaps back
    // to 0, while the 30-point drop in y is kept.
    EXPECT_EQ(panel()->frame().topLeft(), start.topLeft() + QPointF(0, -30)) << "19 pt from the edge sticks to it";
    // A last move to x 20 leaves the panel unsnapped, and the release ends the drag.
    send(QEvent::MouseMove, kBackground, grab + QPointF(20, -30));
    send(QEvent::MouseButtonRelease, kBackground, grab + QPointF(20, -30));
    EXPECT_FALSE(panel()->isMouseDragging());
    EXPECT_EQ(panel()->frame().x(), 20) << "20 pt from the edge stays";
    const QRectF dropped = panel()->frame();

    MRKOToolChoseButton &button = *toolBar()->rectangleButton();
    const QPointF onButton = button.mapTo(panel(), QRectF(button.rect()).center());
    const QPointF pressed = pressAndDrag(onButton, {QPointF(200, 0), QPointF(300, -50)});
    EXPECT_TRUE(panel()->isMouseDragging());
    // The panel still reports dragging, but with no move armed the frame stays where the first
    // drag dropped it, even after a 300-point drag.
    EXPECT_FALSE(panel()->mouseIsDown()) << "a press on a button arms no move";
    send(QEvent::MouseButtonRelease, onButton, pressed + QPointF(300, -50));
    EXPECT_EQ(panel()->frame(), dropped);
}

TEST_F(MRKOToolPanelTest, AButtonWhoseMenuTookTheReleaseEndsThePanelsDrag)
{
    launchAndShow();
    MRKOToolChoseButton &button = *toolBar()->rectangleButton();
    const QPointF onButton = button.mapTo(panel(), QRectF(button.rect()).center());
    (void)pressAndDrag(onButton, {QPointF(40, 0)});
    // The press on the button has put the panel into its dragging state, which a release would
    // normally end.
    ASSERT_TRUE(panel()->isMouseDragging());

    button.cleanUpMouseUpWithEvent(nullptr); // as its menu closes, with no release coming
    EXPECT_FALSE(panel()->isMouseDragging());
}

TEST_F(MRKOToolPanelTest, APressClosesTheColourPopoverOnlyWhenTheActiveToolBarDidNotOpenIt)
{
    launchAndShow();
    KVPopover &popover = KVPopover::sharedPopover();
    QObject selectedDrawing;
    const struct
    {
        const char *name;
        QObject *target;
        bool closes;
    } rows[] = {
        {"ActiveToolBar", toolBar(), false},
        {"SomethingElse", &selectedDrawing, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        popover.setTarget(row.target);
        popover.showRelativeToRect(QRectF(0, 0, 10, 10), canvas(0), platform::RectEdge::MaxX);
        ASSERT_TRUE(popover.isShown());
        // Press and release come at the same spot, so no drag moves the panel between them.
        const QPointF grab = panel()->frame().topLeft() + QPointF(kBackground.x(), 0);
        send(QEvent::MouseButtonPress, kBackground, grab);
        send(QEvent::MouseButtonRelease, kBackground, grab);
        EXPECT_EQ(popover.isShown(), !row.closes);
        // Closing after each row lets the next row open the popover afresh.
        popover.close();
    }
}

TEST_F(MRKOToolPanelTest, TheWindowControllerLetsThePointerThroughThePanelWhatEverItsAlphaAndTakesItBack)
{
    launchAndShow();
    MRKOWindowController *controller = delegate().windowControllersArray().at(0);
    ASSERT_EQ(controller->toolPanel(), panel());
    using Call = void (MRKOWindowController::*)();
    struct Row
    {
        const char *name;
        Call call;
        double alpha; // set after the call: showing the panel again keeps what the call chose
        bool ignores;
        bool through; // the window lets the pointer through
    };
    // Disabling makes the panel ignore the mouse and lets the pointer through at either alpha.
    // Enabling stops the ignoring, yet the window stays transparent to input at alpha 0 and takes
    // the pointer back at alpha 1.
    for (const Row &row : {
             Row{"DisabledShown", &MRKOWindowController::disableMouseForToolPanel, 1.0, true, true},
             Row{"DisabledHidden", &MRKOWindowController::disableMouseForToolPanel, 0.0, true, true},
             Row{"EnabledHidden", &MRKOWindowController::enableMouseForToolPanel, 0.0, false, true},
             Row{"EnabledShown", &MRKOWindowController::enableMouseForToolPanel, 1.0, false, false},
         }) {
        SCOPED_TRACE(row.name);
        (controller->*row.call)();
        panel()->setAlphaValue(row.alpha);
        EXPECT_EQ(panel()->ignoresMouseEvents(), row.ignores);
        ASSERT_NE(panel()->windowHandle(), nullptr);
        EXPECT_EQ(panel()->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput), row.through);
    }
}

TEST_F(MRKOToolPanelTest, TheMinimisedToolBarsTabShowsItsChevronAndAClickBringsThePanelBack)
{
    launchAndShow();
    MRKOWindowController *controller = delegate().windowControllersArray().at(0);
    controller->hideTools();
    ASSERT_NE(controller->toolSticker(), nullptr);
    auto *button = controller->toolSticker()->findChild<MRKOSmallButton *>();
    ASSERT_NE(button, nullptr) << "an image button, not a character";
    EXPECT_EQ(button->imageName(), QStringLiteral("MRKOMiniRight"));
    EXPECT_EQ(button->image().deviceIndependentSize(), QSizeF(20, 40)) << "the tab's size";

    // (10, 20) is the centre of the 20 x 40 tab image.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    // The click's effect runs from the main queue, so the sticker is gone only after the queue is
    // drained.
    drainMainQueue();
    EXPECT_EQ(controller->toolSticker(), nullptr);
    EXPECT_TRUE(controller->activateTools());
    EXPECT_EQ(panel()->alphaValue(), 1.0);
}
