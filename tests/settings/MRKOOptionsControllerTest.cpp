/*
 * Tests the options controller: its twelve-row sidebar, which rows keyboard, mouse and code may
 * select, the pane each row shows, and the row remembered under OutlineViewSelectionKey. The
 * fixture creates the controller on first use, shows it, and replaces quitting with a handler that
 * counts terminations, so clicking the quit row only bumps a counter. Rows are clicked at their
 * visual centres and keys go straight to the sidebar. Later cases involve the delegate's tool bar,
 * whose side panel hosts a controller of the same type, and the shared pane singletons that
 * several controllers borrow in turn.
 */
#include "settings/MRKOOptionsController.h"

#include "canvas/MRKOWindowController.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/OptionsSidebar.h"
#include "shortcuts/MRKOShortcutsViewController.h"
#include "tests/settings/PreferencesFixture.h"
#include "tools/MRKOTools.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

const QString kSelectionKey = QStringLiteral("OutlineViewSelectionKey");

class MRKOOptionsControllerTest : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        // The offscreen platform cannot raise, grab or size windows as a window system would.
        log().expectWarning(QStringLiteral("This plugin does not support"));
    }

    void TearDown() override
    {
        // The controller is reset before the base TearDown, so it is destroyed while the base
        // fixture's state still exists.
        m_options.reset();
        PreferencesFixture::TearDown();
    }

    MRKOOptionsController &options()
    {
        if (!m_options) {
            m_options = std::make_unique<MRKOOptionsController>();
            // Quitting is replaced by a counter, so the quit row can be clicked without ending the
            // test run.
            m_options->setTerminateHandler([this] { ++terminations; });
            m_options->show();
            // Processing events lets the first show settle, so row geometry is ready for clickRow.
            QApplication::processEvents();
        }
        return *m_options;
    }

    inkora::OptionsSidebar &sidebar() { return *options().sidebar(); }

    void clickRow(int row)
    {
        // Clicks at the centre of the row's rectangle in the viewport, so the rules for mouse
        // selection apply rather than those for code.
        const QRect rect = sidebar().visualRect(sidebar().indexForRow(row));
        QTest::mouseClick(sidebar().viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    void press(Qt::Key key) { QTest::keyClick(&sidebar(), key); }

    int terminations = 0;

private:
    std::unique_ptr<MRKOOptionsController> m_options;
};

TEST_F(MRKOOptionsControllerTest, SidebarShowsTheGroupInCapitalsOverElevenRowsOfTheirHeights)
{
    ASSERT_EQ(sidebar().numberOfRows(), 12);
    const QModelIndex group = sidebar().indexForRow(0);
    EXPECT_EQ(group.data().toString(), MRKOOptionsController::itemForRow(0).toUpper());
    EXPECT_FALSE(group.flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(sidebar().rootIsDecorated());
    // The group header is 17 high, the separators 15, row 1 is 28, and every other row 30.
    const int heights[12] = {17, 28, 15, 30, 30, 30, 30, 30, 15, 30, 15, 30};
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(sidebar().visualRect(sidebar().indexForRow(row)).height(), heights[row]) << "row " << row;
    // A separator is a row whose item is a single dash.
    for (const int row : {2, 8, 10})
        EXPECT_EQ(MRKOOptionsController::itemForRow(row), QStringLiteral("-"));
}

TEST_F(MRKOOptionsControllerTest, ArrowKeysNeverReachTheCloseOrQuitRowsNorGroupAndSeparators)
{
    options().selectRow(1);
    QList<int> visited;
    for (int i = 0; i < 8; ++i) {
        press(Qt::Key_Down);
        visited << options().selectedRow();
    }
    // Going down from row 1 skips separator 2 and stops at 7. Rows past 7 are never reached, even
    // with three more presses.
    EXPECT_EQ(visited, (QList<int>{3, 4, 5, 6, 7, 7, 7, 7}));
    // Eight presses up from row 7 climb back to row 1 and stay there, never landing on the group
    // at 0 or on separator 2.
    for (int i = 0; i < 8; ++i)
        press(Qt::Key_Up);
    EXPECT_EQ(options().selectedRow(), 1);
    press(Qt::Key_End);
    EXPECT_EQ(options().selectedRow(), 7);
    // Typing letters selects nothing ("Q" would lead to the quit row).
    QTest::keyClicks(&sidebar(), QStringLiteral("quit"));
    EXPECT_EQ(options().selectedRow(), 7);
    EXPECT_EQ(terminations, 0);
}

TEST_F(MRKOOptionsControllerTest, AKeyPressNeverSelectsTheActingRowsButACodeOrClickDoes)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(), QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // A key press is refused on both acting rows, while a click or a call with no event at all is
    // allowed.
    for (const int row : {MRKOOptionsController::kCloseOverlayRow, MRKOOptionsController::kQuitRow}) {
        EXPECT_FALSE(MRKOOptionsController::shouldSelectRow(row, &key)) << row;
        EXPECT_TRUE(MRKOOptionsController::shouldSelectRow(row, &click)) << row;
        EXPECT_TRUE(MRKOOptionsController::shouldSelectRow(row, nullptr)) << row;
    }
    // The group row and the separators are refused even for a click, and so are 12 and -1, which
    // are out of range.
    for (const int row : {0, 2, 8, 10, 12, -1})
        EXPECT_FALSE(MRKOOptionsController::shouldSelectRow(row, &click)) << row;
}

TEST_F(MRKOOptionsControllerTest, ChoosingAPaneRowShowsItsPaneAndRemembersIt)
{
    clickRow(MRKOOptionsController::kPreferencesRow);

    // kPreferencesRow is row 5, and the selection is stored as that integer at once.
    EXPECT_EQ(options().selectedRow(), 5);
    EXPECT_EQ(options().shownPane(), &MRKOPreferencesViewController::sharedController());
    EXPECT_EQ(options().shownPane()->parentWidget(), options().contentView());
    EXPECT_EQ(stored(kSelectionKey).toLongLong(), 5);

    clickRow(MRKOOptionsController::kRemoteRow);
    // kRemoteRow is row 3.
    EXPECT_EQ(stored(kSelectionKey).toLongLong(), 3);
    EXPECT_FALSE(MRKOPreferencesViewController::sharedController().isVisible());
    // Exactly one direct child is left in the content view, so the previous pane is taken out
    // rather than stacked.
    EXPECT_EQ(options().contentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(MRKOOptionsControllerTest, ThePanesFitTheContentAreaAndScrollOnlyDown)
{
    options().resize(int(MRKOOptionsController::kSidebarWidth + MRKOOptionsController::kContentWidth),
                     int(MRKOTools::kToolViewHeight));
    for (const int row : {MRKOOptionsController::kPreferencesRow, MRKOOptionsController::kShortcutsRow}) {
        SCOPED_TRACE(row);
        clickRow(row);
        QApplication::processEvents();
        auto *area = options().shownPane()->findChild<QScrollArea *>();
        ASSERT_NE(area, nullptr);
        EXPECT_LE(options().shownPane()->width(), int(MRKOOptionsController::kContentWidth));
        // With no horizontal range, the scroll area's content fits the viewport's width. The
        // message reports both widths when it does not.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
            << "the content is " << area->widget()->width() << " wide in a view of " << area->viewport()->width();
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    }
}

TEST_F(MRKOOptionsControllerTest, EveryPageIsPaintedWholeOverTheSeeThroughToolPanel)
{
    // The tool panel's window is see-through: without a compositing manager what the options leave unpainted shows
    // black, under the pages' black text.
    QWidget panel;
    panel.setAttribute(Qt::WA_TranslucentBackground);
    // The options are made a child of the panel, so grabbing the panel captures them as composed
    // over its translucent background.
    options().setParent(&panel);
    options().move(0, 0);
    options().resize(int(MRKOOptionsController::kSidebarWidth + MRKOOptionsController::kContentWidth),
                     int(MRKOTools::kToolViewHeight));
    panel.resize(options().size());
    options().show();
    panel.show();
    for (const int row : {MRKOOptionsController::kFirstRow, MRKOOptionsController::kRemoteRow,
                          MRKOOptionsController::kShortcutsRow, MRKOOptionsController::kPreferencesRow,
                          MRKOOptionsController::kFeedbackRow, MRKOOptionsController::kAboutRow}) {
        SCOPED_TRACE(row);
        options().selectRow(row);
        QApplication::processEvents();
        const QImage shot = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int unpainted = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Any pixel short of full alpha counts, and the first one is recorded for the
                // failure message.
                if (qAlpha(shot.pixel(x, y)) == 255)
                    continue;
                if (unpainted++ == 0)
                    first = QPoint(x, y);
            }
        }
        EXPECT_EQ(unpainted, 0) << "first at " << first.x() << "," << first.y();
    }
    // Detached before the panel on the stack is destroyed, because a parent deletes its children
    // and this controller is owned by m_options.
    options().setParent(nullptr);
}

TEST_F(MRKOOptionsControllerTest, ClickingTheCloseRowHidesTheOverlayAndKeepsThePane)
{
    showOverlay();
    ASSERT_TRUE(delegate().isActiveAndShown());
    clickRow(MRKOOptionsController::kPreferencesRow);

    clickRow(MRKOOptionsController::kCloseOverlayRow);
    // Drained so that any work posted by the close row runs before the checks.
    drainMainQueue();

    EXPECT_FALSE(delegate().isActiveAndShown());
    // Clicking an acting row leaves the pane row selected and stored.
    EXPECT_EQ(options().selectedRow(), 5);
    EXPECT_EQ(options().shownPane(), &MRKOPreferencesViewController::sharedController());
    EXPECT_EQ(stored(kSelectionKey).toLongLong(), 5);
}

TEST_F(MRKOOptionsControllerTest, ClickingTheQuitRowQuits)
{
    clickRow(MRKOOptionsController::kQuitRow);
    EXPECT_EQ(terminations, 1);
}

TEST_F(MRKOOptionsControllerTest, OnlyAStoredPaneRowComesBack)
{
    showOverlay();
    // Pane rows come back on load. Loading must not quit or hide the overlay, which the checks
    // after both loops confirm.
    for (const qint64 stored : {1, 3, 4, 5, 6, 7}) {
        MRKOUtils::userDefaults().setInteger(stored, kSelectionKey);
        MRKOOptionsController fresh;
        fresh.setTerminateHandler([this] { ++terminations; });
        EXPECT_TRUE(fresh.loadSelection()) << stored;
        EXPECT_EQ(fresh.selectedRow(), stored);
        EXPECT_NE(fresh.shownPane(), nullptr) << stored;
    }
    // Every other row number is refused, including the out-of-range 12 and -1, and leaves no
    // selection and no pane.
    for (const qint64 stored : {0, 2, 8, 9, 10, 11, 12, -1}) {
        MRKOUtils::userDefaults().setInteger(stored, kSelectionKey);
        MRKOOptionsController fresh;
        fresh.setTerminateHandler([this] { ++terminations; });
        EXPECT_FALSE(fresh.loadSelection()) << stored;
        EXPECT_EQ(fresh.selectedRow(), -1) << stored;
        EXPECT_EQ(fresh.shownPane(), nullptr) << stored;
    }
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(delegate().isActiveAndShown());
}

TEST_F(MRKOOptionsControllerTest, TheStatusMenuOpensPreferencesOnTheToolBarsSidePanel)
{
    // The stored row 3 is not what this action shows, since openPreferences selects row 5.
    MRKOUtils::userDefaults().setInteger(3, kSelectionKey);
    delegate().applicationDidFinishLaunching();
    drainMainQueue();

    delegate().performAction(QStringLiteral("openPreferences:"), nullptr);
    drainMainQueue();

    ASSERT_TRUE(delegate().isActiveAndShown());
    MRKOTools *tools = delegate().activeToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->menuIsOpen());
    EXPECT_EQ(tools->selectedRow(), 5);
    EXPECT_EQ(tools->optionsController()->shownPane(), &MRKOPreferencesViewController::sharedController());
    // The controller on the tool bar points back at that tool bar.
    EXPECT_EQ(tools->optionsController()->toolsViewController(), tools);

    // Closing and opening the side panel again keeps the pane; the first opening restores the stored row.
    tools->closeMenu();
    tools->openMenu();
    EXPECT_EQ(tools->selectedRow(), 5);
}

TEST_F(MRKOOptionsControllerTest, TheStatusMenuOpensTheShortcutsPaneOnTheSidePanelNotInAWindowOfItsOwn)
{
    delegate().applicationDidFinishLaunching();
    drainMainQueue();

    delegate().performAction(QStringLiteral("openShortcuts:"), nullptr);
    drainMainQueue();

    ASSERT_TRUE(delegate().isActiveAndShown());
    MRKOTools *tools = delegate().activeToolBar();
    ASSERT_NE(tools, nullptr);
    // Row 4 is the shortcuts row.
    EXPECT_EQ(tools->selectedRow(), 4);
    QWidget *pane = tools->optionsController()->shownPane();
    EXPECT_EQ(pane, &MRKOShortcutsViewController::sharedController());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->parentWidget(), tools->optionsController()->contentView());
    EXPECT_FALSE(pane->isWindow());
}

TEST_F(MRKOOptionsControllerTest, ASharedPaneGoesBackToItsOwnerWithTheController)
{
    clickRow(MRKOOptionsController::kPreferencesRow);
    QPointer<QWidget> pane = options().shownPane();
    {
        MRKOOptionsController other;
        other.selectRow(MRKOOptionsController::kPreferencesRow);
        // A second controller choosing the same row takes the shared pane into its own content
        // view.
        EXPECT_EQ(pane->parentWidget(), other.contentView());
    }
    ASSERT_FALSE(pane.isNull());
    // Destroying that controller does not destroy the shared pane; the pane is only left without a
    // parent.
    EXPECT_EQ(pane->parentWidget(), nullptr);
    // The first controller shows it again when its row is chosen again.
    options().selectRow(MRKOOptionsController::kRemoteRow);
    options().selectRow(MRKOOptionsController::kPreferencesRow);
    EXPECT_EQ(pane->parentWidget(), options().contentView());
}

} // namespace
