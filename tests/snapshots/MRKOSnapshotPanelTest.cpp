/*
 * Tests drive the shared snapshot panel through the fixture's fakes and check the results. The
 * fixture supplies fake screens, a manager, a collection, a log and a clock that `advance` moves
 * forward. Each test sets screens, the pointer, a selection or a search, then lets the main queue
 * or the clock run before it reads the panel's frames, windows and texts. Panel moves and the
 * question and export sheets finish only after time has passed, so each check follows an `advance`
 * or a `drainMainQueue`.
 */
#include "snapshots/MRKOSnapshotPanel.h"

#include "canvas/MRKODarkOverlayWindow.h"
#include "canvas/MRKOModalOverlayView.h"
#include "canvas/MRKORoundCornerWindow.h"
#include "canvas/MRKOScreensController.h"
#include "platform/Screens.h"
#include "platform/fake/FakeScreens.h"
#include "snapshots/MRKOCollectionFlowLayout.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSearchField.h"
#include "snapshots/MRKOSnapshotCollectionView.h"
#include "snapshots/MRKOSnapshotView.h"
#include "snapshots/MRKOSnapshotsViewController.h"
#include "snapshots/SnapshotPanelSheet.h"
#include "snapshots/SnapshotSegmentedControl.h"
#include "tests/snapshots/SnapshotPanelFixture.h"
#include "tools/MRKOSmallButton.h"

#include <QCursor>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QWindow>

#include <thread>

class MRKOSnapshotPanelTest : public SnapshotPanelFixture
{
protected:
    // Dereferences the panel's view pointer, so it is only valid while the panel has a snapshot
    // view.
    static MRKOSnapshotView &view() { return *panel().snapshotView(); }
    /// Three shots moved into the bin, the bin shown.
    void fillBin()
    {
        addNamed({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        manager().removeSnapshotsAtIndexes({0, 1, 2});
        manager().showCollectionWithViewType(2);
        // Runs queued work so the switch to the bin has been applied before a test reads the
        // collection or asks a question.
        drainMainQueue();
    }
};

TEST_F(MRKOSnapshotPanelTest, LaysOutTheStripOnTheFirstDisplay)
{
    // The closed frame keeps the width and sits its 200-point height just below the display's y of
    // 0: 1440x900 at the origin gives (0, -200, 1440, 200).
    EXPECT_EQ(MRKOSnapshotPanel::closedFrameWithFrame(QRectF(0, 0, 1440, 900)), QRectF(0, -200, 1440, 200));
    EXPECT_EQ(panel().frame(), QRectF(0, 0, 1440, 200));
    // The segmented control is centred: (1440 - 450) / 2 = 495.
    EXPECT_EQ(view().frameOfChild(*view().segmentedTop()), QRectF(495, 174, 450, 20));
    const QRectF search = view().frameOfChild(*view().serachField());
    EXPECT_EQ(search.width(), 288);
    // The search field ends at 1144 + 288 = 1432, 8 points short of the right edge.
    EXPECT_EQ(search.x(), 1144);
    // The browser fills the width after a 30-point left margin (1440 - 30 = 1410) and the 170
    // points below the controls.
    EXPECT_EQ(view().frameOfChild(*view().snapshotsViewController()), QRectF(30, 0, 1410, 170));
    EXPECT_EQ(view().frameOfChild(*view().closeButton()), QRectF(9, 176, 17, 17));

    EXPECT_EQ(MRKOCollectionFlowLayout::frameForItem(1).x(), 185);
    // The separator of item 0 lies 3 points before item 1's x of 185, at 182.
    EXPECT_EQ(MRKOCollectionFlowLayout::separatorFrameForItem(0, 2), QRectF(182, 18, 1, 134));
    EXPECT_TRUE(MRKOCollectionFlowLayout::separatorFrameForItem(1, 2).isEmpty()) << "none after the last item";
    // The gap before item 1 starts 3 + 8 points before its x (185 - 11 = 174) and is 17 wide.
    EXPECT_EQ(MRKOCollectionFlowLayout::interItemGapBeforeItem(1), QRectF(185 - 3 - 8, 0, 17, 170));
}

TEST_F(MRKOSnapshotPanelTest, FollowsTheFirstDisplayWhetherShownOrHidden)
{
    fakes().screens->setScreens({platform::FakeScreens::makeScreen(2, QRectF(100, 50, 1920, 1080))});
    panel().applicationDidChangeScreenParameters();
    EXPECT_EQ(panel().frame(), QRectF(100, 50, 1920, 200));

    MRKOSnapshotManager::hidePanelAnimated(true);
    // Lets the hide finish before the display changes, so the hidden panel is the case under test.
    advance(0.3);
    fakes().screens->setScreens({platform::FakeScreens::makeScreen(3, QRectF(0, 0, 1280, 800))});
    panel().applicationDidChangeScreenParameters();
    // While hidden, the panel follows the new first display at its closed frame.
    EXPECT_EQ(panel().frame(), QRectF(0, -200, 1280, 200));
}

TEST_F(MRKOSnapshotPanelTest, OpensOnTheDisplayUnderThePointerAndClosesBelowIt)
{
    fakes().screens->setScreens({platform::FakeScreens::makeScreen(1, QRectF(0, 0, 1440, 900)),
                                 platform::FakeScreens::makeScreen(2, QRectF(1440, 0, 1920, 1080))});
    MRKOSnapshotManager::hidePanelAnimated(true);
    advance(0.3);
    const struct
    {
        const char *name;
        QPointF pointer; // global points, y up
        QRectF opened;
        QRectF closed;
    } rows[] = {
        {"Second", QPointF(2000, 300), QRectF(1440, 0, 1920, 200), QRectF(1440, -200, 1920, 200)},
        {"First", QPointF(700, 300), QRectF(0, 0, 1440, 200), QRectF(0, -200, 1440, 200)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The table's points are y-up global points and are turned into Qt's coordinates before
        // the cursor is moved.
        QCursor::setPos(platform::qtFromPoint(row.pointer).toPoint());
        MRKOSnapshotManager::showPanel();
        advance(0.3);
        EXPECT_EQ(panel().frame(), row.opened);
        // Where the pointer goes meanwhile does not move the shown panel, nor where it closes.
        QCursor::setPos(platform::qtFromPoint(QPointF(3000 - row.pointer.x(), 300)).toPoint());
        panel().applicationDidChangeScreenParameters();
        EXPECT_EQ(panel().frame(), row.opened);
        MRKOSnapshotManager::hidePanelAnimated(true);
        advance(0.3);
        EXPECT_EQ(panel().frame(), row.closed);
    }
}

// The screens controller tells the panel of a new display arrangement once the changes have settled.
TEST_F(MRKOSnapshotPanelTest, ADisplayChangeMovesTheShownPanelOnceTheChangesHaveSettled)
{
    (void)MRKOScreensController::sharedScreensController();
    fakes().screens->setScreens({platform::FakeScreens::makeScreen(2, QRectF(100, 50, 1920, 1080))});
    fakes().screens->postChange();
    // Half a second is short of the settle time, so the frame must still be the old display's.
    advance(0.5);
    EXPECT_EQ(panel().frame(), QRectF(0, 0, 1440, 200)) << "not before the changes settle";

    // A total of 1.01 seconds is past the settle time, and the panel moves to the new display.
    advance(0.51);
    EXPECT_EQ(panel().frame(), QRectF(100, 50, 1920, 200));
}

TEST_F(MRKOSnapshotPanelTest, TakesTheKeyboardOnlyWhileANameIsTyped)
{
    EXPECT_FALSE(panel().canBecomeKeyWindow());
    // Without a name being edited, the native window is flagged so it takes no focus.
    EXPECT_TRUE(panel().windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    const WId native = panel().winId();

    manager().setSnapshotNameEditing(true);
    EXPECT_TRUE(panel().canBecomeKeyWindow());
    EXPECT_FALSE(panel().windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    manager().setSnapshotNameEditing(false);
    EXPECT_TRUE(panel().windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    // Editing only flips the flag on the existing window, so the native handle stays the same.
    EXPECT_EQ(panel().winId(), native) << "the window is never made again";
}

TEST_F(MRKOSnapshotPanelTest, AsksBeforeDeletingFromTheBinWithTheSelectionsWording)
{
    fillBin();
    struct Row
    {
        const char *name;
        inkora::ItemIndexes selection;
        const char *text;
    };
    const std::vector<Row> rows = {
        {"One", {0}, "Do you want to delete this snapshot? ⚠️"},
        {"Some", {0, 1}, "Do you want to delete these snapshots? ⚠️"},
        {"All", {0, 1, 2}, "Do you want to delete all snapshots? ⚠️"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        collection().setSelectionIndexes(row.selection);
        manager().removeSelectedSnapshots();
        ASSERT_TRUE(panel().hasQuestionWindow());
        EXPECT_EQ(view().questionWindow()->label()->text(), QString::fromUtf8(row.text));
        // The sheet is centred on the panel: 720 and 100 are half of 1440 and 200, giving (469,
        // 55, 502, 90).
        EXPECT_EQ(view().questionWindow()->finalFrame(), QRectF(720 - 251, 100 - 45, 502, 90));
        // Dismissed without an answer, so the loop's requests delete nothing, which the count of 3
        // confirms.
        panel().removeQuestionWindowIfNeeded();
        advance(0.35);
    }
    EXPECT_EQ(manager().snapshots().size(), 3u);
}

TEST_F(MRKOSnapshotPanelTest, EscapeKeepsADimmedClickAnswersNothingAndReturnDeletes)
{
    fillBin();
    collection().setSelectionIndexes({0});
    manager().removeSelectedSnapshots();
    advance(0.35);
    // Escape closes the sheet and keeps all three shots.
    QTest::keyClick(view().questionWindow()->window(), Qt::Key_Escape);
    advance(0.35);
    EXPECT_FALSE(panel().hasQuestionWindow());
    EXPECT_EQ(manager().snapshots().size(), 3u);

    collection().setSelectionIndexes({0});
    manager().removeSelectedSnapshots();
    advance(0.35);
    // A click on the dimmed overlay closes the sheet but sends the manager no response.
    QTest::mouseClick(view().questionWindow()->darkOverlayWindow()->modalOverlayView(), Qt::LeftButton);
    advance(0.35);
    EXPECT_FALSE(panel().hasQuestionWindow());
    EXPECT_EQ(manager().snapshots().size(), 3u);
    EXPECT_EQ(manager().trashResponse(), 0) << "the manager heard no answer";

    collection().setSelectionIndexes({0});
    manager().removeSelectedSnapshots();
    advance(0.35);
    QTest::keyClick(view().questionWindow()->window(), Qt::Key_Return);
    advance(0.35);
    // File deletion runs apart from the main thread, so the test waits before counting records.
    MRKOPersistentTrash::sharedTrash().waitForFileDeletions();
    EXPECT_EQ(manager().snapshots().size(), 2u);
    // The bin store holds one sequence per shot here, so one deletion leaves 2 rows.
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT count(*) FROM sequence;")), QStringList{QStringLiteral("2")});
}

TEST_F(MRKOSnapshotPanelTest, AskingWithNothingSelectedOnlyLogs)
{
    fillBin();
    collection().setSelectionIndexes({});
    // Declared before the call so the logged warning counts as expected and does not fail the
    // test.
    log().expectWarning(QStringLiteral("No one snapshots selected in Recently Deleted"));
    view().askAQuestion();
    EXPECT_FALSE(panel().hasQuestionWindow());
    EXPECT_TRUE(log().contains(QStringLiteral("No one snapshots selected in Recently Deleted")));
}

TEST_F(MRKOSnapshotPanelTest, TheExportSheetShowsProgressFromAnyThreadAndCancels)
{
    panel().makeExportOverlay(QStringLiteral("Exporting 3 PNG files..."));
    ASSERT_TRUE(panel().hasExportOverlay());
    EXPECT_EQ(view().exportWindow()->label()->text(), QStringLiteral("Exporting 3 PNG files..."));
    // Sets progress from a thread other than the main one.
    std::thread worker([] { MRKOSnapshotPanel::sharedSnapshotPanel().setPrgressValue(66.6); });
    worker.join();
    // The test drains the main queue before it reads the bar.
    drainMainQueue();
    // The bar holds whole numbers, and 66.6 is shown rounded to 67.
    EXPECT_EQ(view().exportWindow()->progress()->value(), 67);

    EXPECT_FALSE(panel().isExportCancelled());
    panel().cancelExport();
    EXPECT_TRUE(panel().isExportCancelled());
    panel().makeExportOverlay(QStringLiteral("again"));
    // Making a sheet clears an earlier cancel.
    EXPECT_FALSE(panel().isExportCancelled()) << "a new sheet starts uncancelled";
    panel().removeExportWindowIfNeeded();
    // The overlay goes away only after time passes.
    advance(0.35);
    EXPECT_FALSE(panel().hasExportOverlay());
}

TEST_F(MRKOSnapshotPanelTest, AnEmptyRollSaysHowToFillIt)
{
    MRKOSnapshotsViewController &browser = *panel().snapshotsViewController();
    // View type 1 shows the roll, which is empty here, so the empty texts appear.
    manager().showCollectionWithViewType(1);
    drainMainQueue();
    ASSERT_NE(browser.emptyTextField(), nullptr);
    EXPECT_EQ(browser.emptyTextField()->text(), QStringLiteral("No DazadUdizs"));
    EXPECT_EQ(browser.emptyTextFieldDesc()->text(),
              QStringLiteral("You can take a DazadUdiz by selecting a screen portion in Flashlight"));

    addNamed({QStringLiteral("d")}, true);
    // Once the roll has a shot, the empty text field is gone.
    EXPECT_EQ(browser.emptyTextField(), nullptr);
    // A search that matches nothing brings back the empty text, now with the not-found wording.
    view().serachField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(browser.emptyTextField()->text(), QStringLiteral("No DazadUdizs Found"));
    EXPECT_EQ(browser.emptyTextFieldDesc()->text(), QStringLiteral("Can't find anything for this request"));
}
