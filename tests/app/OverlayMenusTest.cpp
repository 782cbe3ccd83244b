/*
 * Drives the status menu, the overlay menu, the whiteboard menu and the menu placeholder window
 * through a full delegate, using fake screens, hot keys and a fake tray item. Each test first
 * shows the overlay with show(). It then opens a menu by pressing the tray item or through a
 * canvas's tracking, and reads the menu's actions by their visible titles. Every opened menu is
 * closed with closeMenu(). Closing is checked to restore the global shortcuts released while the
 * menu was open, to remove the placeholder and to clear the tray highlight. Other tests cover
 * pointer balls across displays and presses that land where the overlay covers the tray item.
 */
#include "app/AppDelegate.h"
#include "app/MRKOAppLevel.h"
#include "app/MRKOMenuPlaceholder.h"
#include "canvas/CanvasTracking.h"
#include "canvas/CanvasUndo.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/PointerBall.h"
#include "canvas/Whiteboard.h"
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeStatusItem.h"
#include "tests/support/InkoraFixture.h"

#include <QMenu>
#include <QTest>

#include <utility>

namespace {

// Collects the visible titles in menu order, skipping separators so that expected lists need no
// empty entries.
QStringList titles(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            list.append(action->text());
    }
    return list;
}

// Returns the first action whose text matches exactly, or null when none does, so tests can assert
// that an item is absent.
QAction *item(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Lists the titles of every checked action, separators included, since they are never checked.
QStringList checked(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions()) {
        if (action->isChecked())
            list.append(action->text());
    }
    return list;
}

} // namespace

class OverlayMenusTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // A menu that pops up asks for the keyboard, which the offscreen platform cannot give.
        log().expectWarning(QStringLiteral("This plugin does not support grabbing the keyboard"));
        // A fresh delegate per test, torn down before the fixture so its windows go before the
        // fakes they use.
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->prepareUserDefaults();
        defaults().setBool(true, QStringLiteral("FirstTimeRun")); // no welcome window
    }
    void TearDown() override
    {
        m_delegate.reset();
        InkoraFixture::TearDown();
    }

    void twoDisplays()
    {
        fakes().screens->setScreens({platform::FakeScreens::makeScreen(1, QRectF(0, 0, 1600, 1000)),
                                     platform::FakeScreens::makeScreen(2, QRectF(1600, 0, 1280, 800))});
    }
    // Order matters: the tray item must exist before launch finishes, and runInkora: is sent only
    // after the launch work queued on the main queue has run.
    void show()
    {
        m_delegate->makeStatusBarItem();
        m_delegate->applicationDidFinishLaunching();
        drainMainQueue();
        m_delegate->performAction(QStringLiteral("runInkora:"), nullptr);
        drainMainQueue();
        ASSERT_TRUE(m_delegate->isActiveAndShown());
    }
    static platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }
    AppDelegate &delegate() { return *m_delegate; }
    // Canvas i belongs to the controller at index i, so canvas(1) needs twoDisplays() before
    // show().
    MRKODraw &canvas(int i = 0) { return *delegate().windowControllersArray().at(i)->drawView(); }
    platform::FakeStatusItem &tray() { return *fakes().statusItem; }
    QMenu *menu() { return delegate().statusMenu(); }
    /// Closes the open menu as the user does: a popup only told it hides stays Qt's popup, holding the keyboard
    /// until a window shown later, maybe in another test, closes it. The fake tray only holds the menus it shows.
    void closeMenu()
    {
        if (menu()->isVisible())
            menu()->close();
        else
            emit menu()->aboutToHide();
        drainMainQueue();
    }

private:
    std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(OverlayMenusTest, OverlayMenuItemsFollowTheStateAndTheShortcutsComeBackAfterClosing)
{
    show();
    defaults().setObject(QStringLiteral("5"), QStringLiteral("Arrow"));
    defaults().setInteger(2, QStringLiteral("Rectangle"));
    defaults().setInteger(1, QStringLiteral("Brush")); // another group's type counts as none
    // Counts the grabbed hot keys before the menu opens, so the count after closing can be
    // compared with it.
    const size_t grabs = fakes().hotKeys->grabs().size();

    // A tray press opens the status menu, highlights the item and releases some global hot keys.
    tray().press();
    ASSERT_NE(menu(), nullptr);
    EXPECT_LT(fakes().hotKeys->grabs().size(), grabs) << "keys typed into the menu reach it";
    EXPECT_TRUE(tray().isHighlighted());
    const QStringList shown = titles(menu());
    // Only the first nine titles are fixed; later entries depend on state and are checked one by
    // one.
    EXPECT_EQ(shown.mid(0, 9),
              (QStringList{QStringLiteral("Hide Inkora"), QStringLiteral("Hide Toolbar"),
                           QStringLiteral("Enter Ghost Mode"), QStringLiteral("Brush Tool"),
                           QStringLiteral("Line Tool"), QStringLiteral("Rectangle Tool"), QStringLiteral("Text Tool"),
                           QStringLiteral("Switch Color Mode"), QStringLiteral("Freeze - Stop Fade")}));
    EXPECT_EQ(item(menu(), QStringLiteral("Undo"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(item(menu(), QStringLiteral("Redo"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_FALSE(item(menu(), QStringLiteral("Undo"))->isEnabled()) << "nothing to undo";
    EXPECT_FALSE(item(menu(), QStringLiteral("Redo"))->isEnabled());
    EXPECT_EQ(item(menu(), QStringLiteral("This Screen")), nullptr) << "one display: no display submenu";
    EXPECT_EQ(shown.last(), QStringLiteral("Quit Inkora"));
    ASSERT_NE(delegate().menuPlaceholder(), nullptr);
    // The placeholder sits one level above the app's window level and lets mouse events through
    // while the overlay menu is open.
    EXPECT_EQ(delegate().menuPlaceholder()->level(), MRKOAppLevel::appLevel().level() + 1);
    EXPECT_TRUE(delegate().menuPlaceholder()->ignoresMouseEvents());

    // Closing restores exactly the grabs counted before, clears the highlight and drops the
    // placeholder.
    closeMenu();
    EXPECT_EQ(fakes().hotKeys->grabs().size(), grabs);
    EXPECT_FALSE(tray().isHighlighted());
    EXPECT_EQ(delegate().menuPlaceholder(), nullptr);

    // Something to undo enables the item.
    AppDelegate::undoManager().registerUndo(this, [] {});
    // The Undo item's enabled state is read again on each opening, so it now follows the
    // registered undo.
    tray().press();
    EXPECT_TRUE(item(menu(), QStringLiteral("Undo"))->isEnabled());
    closeMenu();
}

TEST_F(OverlayMenusTest, FreezeItemSaysWhatItDoesWithoutATick)
{
    show();
    // DissolveModeKey picks the title: mode 0 gives "Freeze - Stop Fade" and mode 1 gives
    // "Unfreeze".
    for (const auto &[mode, title] : {std::pair{0, "Freeze - Stop Fade"}, std::pair{1, "Unfreeze"}}) {
        SCOPED_TRACE(title);
        defaults().setInteger(mode, QStringLiteral("DissolveModeKey"));
        tray().press();
        ASSERT_NE(menu(), nullptr);
        const QAction *freeze = item(menu(), QString::fromLatin1(title));
        ASSERT_NE(freeze, nullptr);
        // The item is a plain action whose title states what it will do, so it is neither
        // checkable nor checked.
        EXPECT_FALSE(freeze->isCheckable());
        EXPECT_FALSE(freeze->isChecked());
        closeMenu();
    }
}

TEST_F(OverlayMenusTest, OnlyTheDisplayThePointerEntersKeepsItsBall)
{
    twoDisplays();
    show();
    platform::Event move;
    move.type = platform::EventType::MouseMoved;
    move.locationInWindow = QPointF(100, 100);
    // Entering a canvas shows its pointer ball; entering another canvas hides the first one's ball
    // even though no exit reached it.
    canvas(0).mouseEntered(move);
    ASSERT_FALSE(canvas(0).pointerBall().ballIsHidden());
    // No exit reached the first display, as when a click took it: the ball there goes all the same.
    canvas(1).mouseEntered(move);
    EXPECT_FALSE(canvas(1).pointerBall().ballIsHidden());
    EXPECT_TRUE(canvas(0).pointerBall().ballIsHidden());
    // Going back to display 0 moves the ball again, so at most one of the two balls is shown after
    // each entry.
    canvas(0).mouseEntered(move);
    EXPECT_TRUE(canvas(1).pointerBall().ballIsHidden());
    EXPECT_FALSE(canvas(0).pointerBall().ballIsHidden());
}

TEST_F(OverlayMenusTest, PlaceholderStaysAboveTheOverlayAndNeverBelowLevelTwentyFive)
{
    // Placeholder level is the overlay level plus one, but at least 25: 29 gives 30, while 20
    // gives 21 and 24 gives 25, both raised to 25.
    const struct
    {
        qint64 overlayLevel;
        int placeholderLevel;
    } rows[] = {{29, 30}, {20, 25}, {24, 25}};
    show();
    for (const auto &row : rows) {
        defaults().setInteger(row.overlayLevel, QStringLiteral("InkoraWindowLevel"));
        // The app level is read again from InkoraWindowLevel, so each row's level reaches the
        // placeholder shown next.
        MRKOAppLevel::appLevel().updateLevel();
        // The placeholder takes the frame passed here exactly, as the frame check below shows.
        canvas().tracking().showMenuWithCustomFrame(QRectF(10, 10, 20, 20));
        ASSERT_NE(delegate().menuPlaceholder(), nullptr);
        EXPECT_EQ(delegate().menuPlaceholder()->level(), row.placeholderLevel) << row.overlayLevel;
        EXPECT_EQ(delegate().menuPlaceholder()->frame(), QRectF(10, 10, 20, 20));
        closeMenu();
    }
}

TEST_F(OverlayMenusTest, DisplaySubmenuBelongsToTheCanvasTheMenuCameFrom)
{
    twoDisplays();
    show();
    // The menu opened from canvas 1 carries a display submenu built for that canvas.
    canvas(1).tracking().showMenuWithCustomFrame(QRectF(5, 5, 10, 10));
    QAction *display = item(menu(), QStringLiteral("This Screen"));
    ASSERT_NE(display, nullptr);
    const QList<QAction *> items = display->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    // The first submenu item stores the canvas index as its data, and it is checked while drawing
    // on that display is on.
    EXPECT_EQ(items.at(0)->data().toLongLong(), canvas(1).index());
    EXPECT_TRUE(items.at(0)->isChecked()) << "drawing is on";
    EXPECT_TRUE(items.at(1)->isEnabled());
    closeMenu();
}

TEST_F(OverlayMenusTest, WhiteboardMenuOffersLayoutsColoursAndPerDisplayChoices)
{
    show();
    // The whiteboard menu opens from the canvas tracking at the given frame.
    canvas().tracking().showWhiteboardMenuWithCustomFrame(QRectF(100, 100, 20, 20));
    ASSERT_NE(menu(), nullptr);
    const QStringList shown = titles(menu());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Whiteboard Layout"), QStringLiteral("Fullscreen"),
                                  QStringLiteral("Left Half"), QStringLiteral("Right Half"), QStringLiteral("Top Half"),
                                  QStringLiteral("Bottom Half"), QStringLiteral("Top Left Corner"),
                                  QStringLiteral("Top Right Corner"), QStringLiteral("Bottom Left Corner"),
                                  QStringLiteral("Bottom Right Corner"), QStringLiteral("Whiteboards Color")}));
    // The first entry is the "Whiteboard Layout" title, whose data of -1 matches no layout, so it
    // is never the checked one.
    EXPECT_EQ(menu()->actions().first()->data().toInt(), -1);
    EXPECT_EQ(checked(menu()), QStringList{QStringLiteral("Fullscreen")}) << "layout 0, the title unmarked";
    QMenu *colors = item(menu(), QStringLiteral("Whiteboards Color"))->menu();
    EXPECT_EQ(titles(colors), (QStringList{QStringLiteral("White"), QStringLiteral("Dark Gray"),
                                           QStringLiteral("Black"), QStringLiteral("Custom")}));
    EXPECT_EQ(delegate().menuPlaceholder()->level(), MRKOAppLevel::appLevel().level() + 1);
    // Unlike the overlay menu, this placeholder takes mouse events itself.
    EXPECT_FALSE(delegate().menuPlaceholder()->ignoresMouseEvents());
    closeMenu();
}

TEST_F(OverlayMenusTest, WhiteboardMenuOfTwoDisplaysOffersOneWayBackAndAnUnknownColourChecksNothing)
{
    twoDisplays();
    // Colour type 7 is stored before launch and reread by updateWhiteBoardColorType; it matches no
    // colour item, so the colour submenu has none checked.
    defaults().setInteger(7, QStringLiteral("WhiteBoardColor"));
    show();
    delegate().updateWhiteBoardColorType();
    canvas(0).tracking().showWhiteboardMenuWithCustomFrame(QRectF(100, 100, 20, 20));
    EXPECT_NE(item(menu(), QStringLiteral("This Screen")), nullptr);
    EXPECT_NE(item(menu(), QStringLiteral("Hide Whiteboard for This Screen")), nullptr);
    // No whiteboard is hidden yet, so no item offers to show them all.
    EXPECT_EQ(item(menu(), QStringLiteral("Show All Whiteboards")), nullptr);
    EXPECT_TRUE(checked(item(menu(), QStringLiteral("Whiteboards Color"))->menu()).isEmpty());
    closeMenu();

    // A disabled display outranks a hidden whiteboard.
    delegate().useScreenToDraw(1);
    // Display 1 is off and display 0's whiteboard is hidden, yet the menu offers "Allow Drawing on
    // All Screens" and not "Show All Whiteboards".
    canvas(0).whiteboard().hideWhiteBoardSelected();
    canvas(0).tracking().showWhiteboardMenuWithCustomFrame(QRectF(100, 100, 20, 20));
    EXPECT_NE(item(menu(), QStringLiteral("Allow Drawing on All Screens")), nullptr);
    EXPECT_EQ(item(menu(), QStringLiteral("Show All Whiteboards")), nullptr);
    closeMenu();
}

TEST_F(OverlayMenusTest, AfterEscClosesTheOverlayMenuCtrlZUndoesAgainExceptInGhostMode)
{
    // kZ and kCtrl are the key and modifier pair the fake hot-key service takes for Ctrl+Z in this
    // test.
    constexpr std::uint16_t kZ = 6;
    constexpr std::uint32_t kCtrl = 0x100;
    show();
    int undone = 0;
    AppDelegate::undoManager().registerUndo(this, [&] { ++undone; });

    canvas().tracking().showMenuWithCustomFrame(QRectF(10, 10, 20, 20));
    ASSERT_NE(menu(), nullptr);
    ASSERT_TRUE(menu()->isVisible());
    // While the menu is open Ctrl+Z is not grabbed, so the key reaches the menu.
    EXPECT_FALSE(fakes().hotKeys->isGrabbed(kZ, kCtrl)) << "Ctrl+Z goes to the open menu";
    QTest::keyClick(menu(), Qt::Key_Escape);
    drainMainQueue();
    EXPECT_EQ(delegate().menuPlaceholder(), nullptr) << "closed";
    // After Escape the grab is back, and a press runs the registered undo once.
    ASSERT_TRUE(fakes().hotKeys->press(kZ, kCtrl));
    drainMainQueue();
    EXPECT_EQ(undone, 1);

    // togglePinOnTop: enters ghost mode, where closing the menu must not grab Ctrl+Z again.
    delegate().performAction(QStringLiteral("togglePinOnTop:"), nullptr);
    drainMainQueue();
    ASSERT_TRUE(delegate().isPinnedOnTop());
    AppDelegate::undoManager().registerUndo(this, [&] { ++undone; });
    canvas().tracking().showMenuWithCustomFrame(QRectF(10, 10, 20, 20));
    ASSERT_NE(menu(), nullptr);
    QTest::keyClick(menu(), Qt::Key_Escape);
    drainMainQueue();
    EXPECT_FALSE(fakes().hotKeys->isGrabbed(kZ, kCtrl)) << "in ghost mode Ctrl+Z belongs to the program below";
    ASSERT_NE(delegate().pinOnTopShortCut(), nullptr);
    EXPECT_NE(delegate().pinOnTopShortCut()->hotKeyRef(), 0u) << "ghost mode's own shortcut leads back";
    // The undo registered in ghost mode is not run, so the count stays at 1.
    EXPECT_EQ(undone, 1);
}

// The overlay lies over the desktop's tray: a press on the item's place opens the overlay menu as a press on the item
// itself would, and draws nothing; a press beside it draws.
TEST_F(OverlayMenusTest, APressWhereTheOverlayCoversTheTrayItemOpensTheMenuInsteadOfDrawing)
{
    defaults().setInteger(1, QStringLiteral("DissolveModeKey")); // a stroke stays to be counted
    show();
    MRKODraw &overlay = canvas();
    // The window's frame is the display rectangle that the tray item is placed against.
    const QRectF display = delegate().windowControllersArray().at(0)->window()->frame();
    tray().setGeometry(QRectF(display.right() - 40, display.bottom() - 24, 24, 24)); // top right, y up
    // Each press queues a drag 60 left and 40 down and then a release, and only then delivers the
    // press, so those events are already waiting in the shared queue when the press is handled.
    const auto press = [&](QPointF inWindow) {
        platform::Event event;
        event.type = platform::EventType::LeftMouseDown;
        event.locationInWindow = inWindow;
        event.clickCount = 1;
        event.pressure = 1;
        platform::Event drag = event;
        drag.type = platform::EventType::LeftMouseDragged;
        drag.locationInWindow = inWindow - QPointF(60, 40);
        platform::Event up = drag;
        up.type = platform::EventType::LeftMouseUp;
        platform::EventQueue::shared().postEvent(drag);
        platform::EventQueue::shared().postEvent(up);
        overlay.mouseDown(event);
        drainMainQueue();
    };

    // The point 28 in from the right edge and 12 from the top falls inside the item's 24 x 24
    // square, which starts 40 in from the right, with y counted up.
    press(QPointF(display.width() - 28, display.height() - 12));
    ASSERT_NE(delegate().menuPlaceholder(), nullptr) << "the overlay menu is open";
    EXPECT_FALSE(delegate().externalAppMenu());
    EXPECT_TRUE(overlay.undo().layers().empty()) << "no stroke";
    closeMenu();
    // Drops any queued drag or release the first press left unused, so it cannot reach the second
    // press.
    platform::EventQueue::shared().discardEventsMatchingMask(~quint64(0));

    // 60 from the top lies outside the item's 24-high square, so this press draws a stroke
    // instead.
    press(QPointF(display.width() - 28, display.height() - 60));
    EXPECT_EQ(delegate().menuPlaceholder(), nullptr);
    EXPECT_EQ(overlay.undo().layers().size(), 1u) << "beside the item the press draws";
}
