/*
 * Exercises the MRKOTools tool bar inside its panel, using fakes for displays, defaults, the
 * helper and the phone link. Each test starts the program through the fixture and acts through
 * button clicks or tool bar and delegate calls. It then reads the stored defaults, each window
 * controller's canvas, the button states and what the phone link sent. Several effects run from
 * the main queue, so tests drain it before checking. The cases cover panel placement and saved
 * frames, tool, colour, thickness and dissolve changes, undo buttons, the side panel, recent
 * tools, popovers and pointer handling.
 */
#include "tools/MRKOTools.h"

#include "app/MRKORecentTools.h"
#include "canvas/CanvasShell.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Magnifier.h"
#include "canvas/PointerBall.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeHelperLink.h"
#include "platform/fake/FakeScreens.h"
#include "settings/MRKOOptionsController.h"
#include "tests/tools/ToolBarFixture.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOSmallButton.h"
#include "tools/MRKOSmallToggleButton.h"
#include "tools/MRKOThicknessButton.h"
#include "tools/MRKOToolButton.h"
#include "tools/MRKOToolChoseButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOToolPanel.h"

class MRKOToolsTest : public ToolBarFixture
{
protected:
    void twoDisplays()
    {
        // The second display starts at x 1600, where the first ends, and is smaller.
        fakes().screens->setScreens({platform::FakeScreens::makeScreen(1, QRectF(0, 0, 1600, 1000)),
                                     platform::FakeScreens::makeScreen(2, QRectF(1600, 0, 1280, 800))});
    }
    [[nodiscard]] qint64 stored(const char *key) { return defaults().integerForKey(QLatin1String(key)); }
    QList<MRKOWindowController *> m_controllers() { return delegate().windowControllersArray(); }
    // Gives one tool type per window controller in the delegate's order, so {2, 2} on two displays
    // means both canvases took the tool.
    [[nodiscard]] std::vector<quint64> canvasTools()
    {
        std::vector<quint64> tools;
        for (MRKOWindowController *controller : m_controllers())
            tools.push_back(controller->drawView()->toolType());
        return tools;
    }
};

TEST_F(MRKOToolsTest, OnlyTheFirstDisplayGetsAPanelAtTheDefaultFrame)
{
    twoDisplays();
    launchAndShow();

    const auto controllers = delegate().windowControllersArray();
    ASSERT_EQ(controllers.size(), 2);
    ASSERT_NE(controllers.at(0)->toolPanel(), nullptr);
    // The second display's controller gets no panel, so the tool bar drives the first display's
    // canvas.
    EXPECT_EQ(controllers.at(1)->toolPanel(), nullptr);
    EXPECT_EQ(controllers.at(0)->toolPanel()->frame(), QRectF(0, 429, 60, 446)) << "60 x 446 at y 429 (y up)";
    EXPECT_EQ(controllers.at(0)->toolPanel()->parentWidget(), static_cast<QWidget *>(controllers.at(0)->window()))
        << "a child window";
    EXPECT_EQ(toolBar()->drawView(), canvas(0));
    EXPECT_DOUBLE_EQ(panel()->alphaValue(), 1.0);
}

TEST_F(MRKOToolsTest, ADamagedOrForeignSavedFrameGivesTheDefaultFrame)
{
    launchAndShow();
    delegate().runInkora(nullptr); // hide
    // Neither the unparsable string nor a bare integer can be read as a frame. Each row stores one
    // of them, shows the panel, checks for the default frame and hides the panel again for the
    // next row.
    for (const QVariant &stored : {QVariant(QStringLiteral("{{x, 3}, {60, 446}}")), QVariant(42)}) {
        SCOPED_TRACE(stored.toString().toStdString());
        defaults().setObject(stored, QStringLiteral("ToolPanelFrameKey"));
        delegate().runInkora(nullptr);
        drainMainQueue();
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(panel()->frame(), QRectF(0, 900 - 559, 60, 446));
        delegate().runInkora(nullptr);
        drainMainQueue();
    }
}

TEST_F(MRKOToolsTest, APanelSavedWithTheOptionsOpenComesBackAsWideAsTheToolBarWhereItWas)
{
    launchAndShow();
    // Moving the origin away from the default shows that the restored origin comes from the saved
    // string.
    panel()->setFrameOrigin(QPointF(100, 200));
    toolBar()->openMenu();
    ASSERT_EQ(panel()->frame(), QRectF(100, 200, 750, 446));
    delegate().runInkora(nullptr); // hide: the frame is saved with the options open
    drainMainQueue();
    ASSERT_EQ(defaults().stringForKey(QStringLiteral("ToolPanelFrameKey")), QStringLiteral("{{100, 200}, {750, 446}}"));

    delegate().runInkora(nullptr);
    drainMainQueue();

    ASSERT_NE(panel(), nullptr);
    // The menu starts closed on showing again, so the width drops back to 60 while the saved
    // origin is kept.
    EXPECT_FALSE(toolBar()->menuIsOpen());
    EXPECT_EQ(panel()->frame(), QRectF(100, 200, 60, 446)) << "no empty strip where the options were";
    toolBar()->openMenu();
    EXPECT_EQ(panel()->frame(), QRectF(100, 200, 750, 446));
}

TEST_F(MRKOToolsTest, AClickedToolReachesEveryDisplayTheSettingsAndThePhone)
{
    twoDisplays();
    launchAndShow();
    // With the phone link marked connected, its sends are expected in remote->sent.
    remote->connected = true;

    click(*toolBar()->rectangleButton());

    // One click stores type 2, sets both canvases, checks the rectangle button and clears the
    // brush button.
    EXPECT_EQ(stored("ToolTypeKey"), 2);
    EXPECT_EQ(canvasTools(), (std::vector<quint64>{2, 2}));
    EXPECT_EQ(toolBar()->toolType(), 2u);
    EXPECT_EQ(toolBar()->currentToolSelected(), toolBar()->rectangleButton());
    EXPECT_EQ(toolBar()->brushButton()->state(), 0);
    EXPECT_EQ(remote->sent, QStringList{QStringLiteral("tool 2")});

    // The selected group button steps to its other tool and remembers it.
    click(*toolBar()->rectangleButton());
    EXPECT_EQ(stored("ToolTypeKey"), 6);
    EXPECT_EQ(canvasTools(), (std::vector<quint64>{6, 6}));
    // The remembered variant is stored as a string under the group's name, here "6" under
    // Rectangle.
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("Rectangle")), QStringLiteral("6"));
    EXPECT_EQ(toolBar()->rectangleButton()->state(), 1);
}

TEST_F(MRKOToolsTest, HelperIndicatorFollowsTheNotificationMode)
{
    launchAndShow();
    delegate().runInkora(nullptr); // hide
    struct Row
    {
        qint64 mode;
        bool withoutToolbar;
        bool shown;
    };
    // Mode 0 shows the indicator when activated without the tool bar but not with it, mode 1 shows
    // it with the tool bar, and mode 2 shows nothing even without it.
    for (const Row row : {Row{0, false, false}, Row{0, true, true}, Row{1, false, true}, Row{2, true, false}}) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " without tool bar " << row.withoutToolbar);
        defaults().setInteger(row.mode, QStringLiteral("ShowNotificationsKey"));
        delegate().updateAllSettings();
        delegate().activateInkoraNoToolbar(row.withoutToolbar);
        // Advancing the clock lets activation finish. Clearing the helper calls afterwards leaves
        // only those caused by the tool change.
        advance(0.2);
        fakes().helperLink->calls.clear();

        delegate().changeToolType(2);

        EXPECT_EQ(!fakes().helperLink->calls.empty(), row.shown);
        // Closing the screens and draining leaves the program hidden for the next row.
        delegate().closeAllDrawableScreens();
        drainMainQueue();
    }
}

TEST_F(MRKOToolsTest, ForcedSwitchesPickTheVariantAndCancelAnAuxiliaryActionFirst)
{
    launchAndShow();
    MRKOTools &tools = *toolBar();

    tools.changeToolForced(5, false);
    EXPECT_EQ(tools.toolType(), 1u) << "not forced: the arrow group with the variant it remembers";

    tools.changeToolForced(5, true);
    EXPECT_EQ(tools.toolType(), 5u);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("Arrow")), QStringLiteral("5"));

    // Both the forced 7 and the unforced 99 leave the tool and the stored type at 5.
    tools.changeToolForced(7, true);
    tools.changeToolForced(99, false);
    EXPECT_EQ(tools.toolType(), 5u) << "types above 6 do nothing";
    EXPECT_EQ(stored("ToolTypeKey"), 5);
}

TEST_F(MRKOToolsTest, DissolveButtonStoresTheModeAndFadeEmptiesTheUndoHistory)
{
    launchAndShow();
    remote->connected = true;
    MRKOTools &tools = *toolBar();
    ASSERT_EQ(tools.dissolveMode(), 0u);

    // changeDissolve flips the mode from 0 to 1 and passes it to the setting, the button and the
    // canvas.
    tools.changeDissolve();
    EXPECT_EQ(stored("DissolveModeKey"), 1);
    EXPECT_EQ(tools.dissolveButton()->state(), 1);
    EXPECT_EQ(canvas(0)->dissolveMode(), 1);

    AppDelegate::undoManager().registerUndo(static_cast<const void *>(this), [] {});
    ASSERT_TRUE(AppDelegate::undoManager().canUndo());
    // Clicking flips the mode back to 0, which empties the undo history. The phone got a message
    // for each flip.
    click(*tools.dissolveButton());
    EXPECT_EQ(stored("DissolveModeKey"), 0);
    EXPECT_EQ(canvas(0)->dissolveMode(), 0);
    EXPECT_FALSE(AppDelegate::undoManager().canUndo());
    EXPECT_TRUE(remote->sent.contains(QStringLiteral("dissolve 1")));
    EXPECT_TRUE(remote->sent.contains(QStringLiteral("dissolve 0")));
}

TEST_F(MRKOToolsTest, ColourTypeAndThicknessReachEveryCanvas)
{
    twoDisplays();
    launchAndShow();
    remote->connected = true;
    MRKOTools &tools = *toolBar();

    // Selecting the custom colour sends the colour type first and then the hue.
    click(*tools.customColorButton());
    EXPECT_EQ(stored("ColorTypeKey"), 1);
    EXPECT_EQ(canvas(1)->colorType(), 1);
    EXPECT_EQ(tools.currentColorTypeSelected(), tools.customColorButton());
    EXPECT_EQ(remote->sent, (QStringList{QStringLiteral("colorType 1"), QStringLiteral("hue")}));

    tools.changeColorType(0);
    EXPECT_EQ(stored("ColorTypeKey"), 0);
    EXPECT_EQ(canvas(1)->colorType(), 0);
    EXPECT_EQ(tools.rainbowButton()->state(), 1);
    EXPECT_EQ(tools.customColorButton()->state(), 0);

    // Thickness reaches the canvases on both displays.
    tools.changeThickness(4);
    EXPECT_EQ(stored("AllToolsThicknessKey"), 4);
    EXPECT_EQ(canvas(0)->thickness(), 4u);
    EXPECT_EQ(canvas(1)->thickness(), 4u);
}

TEST_F(MRKOToolsTest, BadStoredValuesShowSafeStates)
{
    // Out-of-range values are stored before launch so the tool bar reads them at start.
    defaults().setInteger(9, QStringLiteral("ToolTypeKey"));
    defaults().setInteger(7, QStringLiteral("ColorTypeKey"));
    defaults().setInteger(9, QStringLiteral("AllToolsThicknessKey"));
    launchAndShow();
    MRKOTools &tools = *toolBar();

    EXPECT_EQ(tools.currentToolSelected(), nullptr) << "no button checked";
    EXPECT_EQ(tools.currentColorTypeSelected(), nullptr);
    for (MRKOButton *button :
         {static_cast<MRKOButton *>(tools.brushButton()), static_cast<MRKOButton *>(tools.arrowButton()),
          static_cast<MRKOButton *>(tools.rectangleButton()), static_cast<MRKOButton *>(tools.lineButton())})
        EXPECT_EQ(button->state(), 0);
    // With no tool checked, the selected tool button falls back to the brush.
    EXPECT_EQ(tools.selectedToolButton(), tools.brushButton());
    EXPECT_EQ(canvas(0)->brushSize(), 10.0) << "an unknown thickness draws 10 pt wide";
}

TEST_F(MRKOToolsTest, UndoRedoAndRepeatFollowTheHistoryAfterTheNotification)
{
    launchAndShow();
    MRKOTools &tools = *toolBar();
    EXPECT_FALSE(tools.undoButton()->isEnabled());
    EXPECT_FALSE(tools.repeatButton()->isEnabled());

    const void *target = this;
    // Undoing registers the redo, as every drawing step does.
    AppDelegate::undoManager().registerUndo(target,
                                            [target] { AppDelegate::undoManager().registerUndo(target, [] {}); });
    // postUpdateUndoRedo queues the refresh, so the buttons change only once the main queue is
    // drained.
    AppDelegate::postUpdateUndoRedo();
    EXPECT_FALSE(tools.undoButton()->isEnabled()) << "refreshed after the current event";
    drainMainQueue();
    EXPECT_TRUE(tools.undoButton()->isEnabled());
    EXPECT_FALSE(tools.redoButton()->isEnabled());

    // Undo runs the closure, which registers the redo, leaving nothing to undo and one step to
    // redo.
    click(*tools.undoButton());
    drainMainQueue();
    EXPECT_FALSE(tools.undoButton()->isEnabled());
    EXPECT_TRUE(tools.redoButton()->isEnabled());
}

TEST_F(MRKOToolsTest, SidePanelClosesBackToExactlyTheToolWidth)
{
    launchAndShow();
    MRKOTools &tools = *toolBar();
    const QRectF closed = panel()->frame();

    // Opening widens the panel to the right and keeps its origin x.
    click(*tools.openMenuButton());
    EXPECT_TRUE(tools.menuIsOpen());
    EXPECT_GT(panel()->frame().width(), 60);
    EXPECT_EQ(panel()->frame().x(), closed.x());
    EXPECT_EQ(tools.openMenuButton()->state(), 1);

    // additionalMenu closes the open side panel, and the frame comes back equal to the one before
    // opening, width included.
    tools.additionalMenu();
    EXPECT_FALSE(tools.menuIsOpen());
    EXPECT_EQ(panel()->frame(), closed);
    EXPECT_EQ(tools.openMenuButton()->state(), 0);
}

TEST_F(MRKOToolsTest, RecentToolsRememberTheLastTwoGroups)
{
    MRKORecentTools &recent = MRKORecentTools::recentTools();
    recent.setToolType(0);
    recent.setToolType(6); // Ellipse: the rectangle group
    recent.setToolType(2); // the same group changes nothing
    // Each recentTool call answers the other of the two remembered groups, so calls alternate 0,
    // 2, 0. The rectangle group answers as 2, not the 6 that was set.
    EXPECT_EQ(recent.recentTool(), 0u);
    EXPECT_EQ(recent.recentTool(), 2u);
    EXPECT_EQ(recent.recentTool(), 0u);
}

TEST_F(MRKOToolsTest, CustomColourButtonOpensThePopoverWhosePickReachesTheToolColour)
{
    launchAndShow();
    MRKOTools &tools = *toolBar();
    KVPopover &popover = KVPopover::sharedPopover();

    click(*tools.customColorButton());
    // The popover opens only after the queue is drained, with the tool bar as its target.
    drainMainQueue();
    ASSERT_TRUE(popover.isShown());
    EXPECT_EQ(popover.target(), &tools);
    EXPECT_EQ(canvas(0)->colorType(), 1);

    const inkora::SrgbColor green(0.2, 0.8, 0.3, 1);
    popover.setColor(green);
    // didSelectColor passes the picked colour to the shared tool colour, and the custom button
    // shows it.
    popover.didSelectColor();
    EXPECT_EQ(MRKOToolColor::toolColor().color(), green);
    EXPECT_EQ(tools.customColorButton()->color(), green);

    click(*tools.customColorButton());
    EXPECT_FALSE(popover.isShown()) << "a second click closes it";
    EXPECT_EQ(tools.customColorButton()->state(), 1);
}

// The tip comes by itself, the first time the flashlight magnifies, when the user may want a colour next.
TEST_F(MRKOToolsTest, TheMagnifyingFlashlightTipLeavesTheToolBarFree)
{
    launchAndShow();
    ASSERT_NE(toolBar(), nullptr);
    inkora::Magnifier::showMagnifyFlashlightToolTip();

    const platform::Popover *tip = MRKOUtils::currentToolTipPopover();
    ASSERT_NE(tip, nullptr);
    const QRect tipFrame = tip->window()->geometry();
    // The bar's global rectangle is built from its top-left mapped to global coordinates and its
    // size, to compare with the tip window's geometry.
    const QRect barFrame(toolBar()->mapToGlobal(QPoint(0, 0)), toolBar()->size());
    EXPECT_FALSE(tipFrame.intersects(barFrame))
        << "bar " << barFrame.x() << "," << barFrame.y() << " " << barFrame.width() << "x" << barFrame.height()
        << "; tip " << tipFrame.x() << "," << tipFrame.y() << " " << tipFrame.width() << "x" << tipFrame.height();
}

TEST_F(MRKOToolsTest, HandAndScissorsButtonsShowTheAuxiliaryActionOfEveryCanvas)
{
    launchAndShow();
    MRKOTools &tools = *toolBar();

    delegate().toggleScissors();
    EXPECT_EQ(tools.scissorsButton()->state(), 1);
    EXPECT_EQ(tools.handButton()->state(), 0);

    delegate().toggleHand();
    EXPECT_EQ(tools.scissorsButton()->state(), 0) << "the hand replaces the scissors";
    EXPECT_EQ(tools.handButton()->state(), 1);

    // A second hand toggle clears both buttons and leaves the canvas with auxiliary action 0.
    delegate().toggleHand();
    EXPECT_EQ(tools.handButton()->state(), 0);
    EXPECT_EQ(canvas(0)->auxAction(), 0u);
}

TEST_F(MRKOToolsTest, APanelDraggedOverACanvasKeepsTheBallAwayUntilItIsDropped)
{
    launchAndShow();
    MRKODraw &drawing = *canvas(0);
    platform::Event enter;
    enter.type = platform::EventType::MouseMoved;
    enter.locationInWindow = QPointF(300, 300);
    // The ball is hidden first, so the checks show whether entering the canvas brings it back.
    drawing.hideBall();

    const QPointF grab = panel()->frame().center();
    // A press at the panel's centre and a drag 60 points right put the panel in its dragging
    // state.
    panel()->mouseDown(QPointF(10, 10), grab, true);
    panel()->mouseDragged(grab + QPointF(60, 0));
    ASSERT_TRUE(panel()->isMouseDragging());
    drawing.mouseEntered(enter);
    EXPECT_TRUE(drawing.pointerBall().ballIsHidden()) << "entered under a dragged panel";

    // Once cleanUpMouseUp ends the drag, the same entry shows the ball.
    panel()->cleanUpMouseUp();
    drawing.mouseEntered(enter);
    EXPECT_FALSE(drawing.pointerBall().ballIsHidden());
}

TEST_F(MRKOToolsTest, RedrawingTheToolBarHandsTheSidePanelItsCloseButtonAgain)
{
    launchAndShow();
    MRKOTools &tools = *toolBar();
    ASSERT_EQ(tools.optionsController()->openMenu(), tools.openMenuButton());
    tools.optionsController()->setOpenMenu(nullptr);
    // updateView hands the tool bar's button back after the controller's reference was cleared.
    tools.updateView();
    EXPECT_EQ(tools.optionsController()->openMenu(), tools.openMenuButton());
}
