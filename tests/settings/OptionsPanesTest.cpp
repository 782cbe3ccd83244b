/*
 * Tests OptionsPanes, which hands out a pane for each pane row of the options sidebar through
 * paneForRow. It makes each pane when its row is first asked for, gives the same pane on later
 * calls, and gives nullptr for every other row. The shortcuts and preferences rows get the
 * process-wide shared controllers, which outlive any OptionsPanes. The other panes belong to the
 * OptionsPanes that made them and are destroyed with it. willShow asks the constructor's callable
 * for the current tool bar only for the first row, and only once that row's pane exists.
 */
#include "settings/OptionsPanes.h"

#include "app/MRKOAboutViewController.h"
#include "settings/MRKOOptionsController.h"
#include "settings/MRKOPreferencesViewController.h"
#include "shortcuts/MRKOShortcutsViewController.h"
#include "tests/settings/PreferencesFixture.h"
#include "tools/MRKOFirstViewController.h"
#include "tools/MRKOTools.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

using Controller = MRKOOptionsController;
using inkora::OptionsPanes;

class OptionsPanesTest : public PreferencesFixture
{
};

TEST_F(OptionsPanesTest, EachPaneRowGetsItsOwnPaneOnceAndEveryOtherRowNone)
{
    // The callable is the tool-bar source for willShow, which this test never calls.
    OptionsPanes panes([] { return nullptr; });
    // Out-of-range rows (-1, 99) and in-range rows without a pane (group, close, quit, 2, 8, 10,
    // 12) all give nullptr.
    const int others[] = {-1, Controller::kGroupRow, 2,  8, Controller::kCloseOverlayRow,
                          10, Controller::kQuitRow,  12, 99};
    for (const int row : others)
        EXPECT_EQ(panes.paneForRow(row), nullptr) << row;

    struct Case
    {
        int row;
        const char *className;
    };
    const Case cases[] = {
        {Controller::kFirstRow, "MRKOFirstViewController"},
        {Controller::kRemoteRow, nullptr},
        {Controller::kShortcutsRow, "MRKOShortcutsViewController"},
        {Controller::kPreferencesRow, "MRKOPreferencesViewController"},
        {Controller::kFeedbackRow, "MRKOFeedbackViewController"},
        {Controller::kAboutRow, "MRKOAboutViewController"},
    };
    std::vector<QWidget *> seen;
    for (const Case &c : cases) {
        QWidget *pane = panes.paneForRow(c.row);
        ASSERT_NE(pane, nullptr) << c.row;
        if (c.className)
            EXPECT_STREQ(pane->metaObject()->className(), c.className) << c.row;
        // A second call must return the same pointer, so each pane is made only once.
        EXPECT_EQ(panes.paneForRow(c.row), pane) << "made again: " << c.row;
        // seen holds the panes of the earlier rows; a count above zero would mean two rows share
        // one widget.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), pane), 0) << "shared by two rows: " << c.row;
        seen.push_back(pane);
    }
    EXPECT_EQ(panes.paneForRow(Controller::kShortcutsRow), &MRKOShortcutsViewController::sharedController());
    EXPECT_EQ(panes.paneForRow(Controller::kPreferencesRow), &MRKOPreferencesViewController::sharedController());
}

// A QPointer turns null when its QObject is deleted, so it shows which panes were destroyed with
// their OptionsPanes.
TEST_F(OptionsPanesTest, OwnedPanesGoWithThePanesAndSharedOnesStay)
{
    QPointer<QWidget> first;
    QPointer<QWidget> about;
    QPointer<QWidget> preferences;
    {
        OptionsPanes panes([] { return nullptr; });
        first = panes.paneForRow(Controller::kFirstRow);
        about = panes.paneForRow(Controller::kAboutRow);
        preferences = panes.paneForRow(Controller::kPreferencesRow);
        ASSERT_FALSE(first.isNull());
        ASSERT_FALSE(about.isNull());
    }
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(about.isNull());
    EXPECT_FALSE(preferences.isNull());

    // Two owners of panes never share an owned one.
    OptionsPanes one([] { return nullptr; });
    OptionsPanes two([] { return nullptr; });
    EXPECT_NE(one.paneForRow(Controller::kAboutRow), two.paneForRow(Controller::kAboutRow));
    // Both owners return the same shared preferences controller, while each makes its own about
    // pane.
    EXPECT_EQ(one.paneForRow(Controller::kPreferencesRow), two.paneForRow(Controller::kPreferencesRow));
}

TEST_F(OptionsPanesTest, TheFirstPageTakesTheToolBarOfTheMomentItIsShown)
{
    MRKOTools tools;
    MRKOTools *current = nullptr;
    int asked = 0;
    OptionsPanes panes([&] {
        ++asked;
        return current;
    });
    // Nothing is made or asked before the row's pane is.
    panes.willShow(Controller::kFirstRow);
    panes.willShow(-1);
    // kRowCount is one past the last row, so this and -1 test both range edges.
    panes.willShow(OptionsPanes::kRowCount);
    EXPECT_EQ(asked, 0);

    auto *page = qobject_cast<MRKOFirstViewController *>(panes.paneForRow(Controller::kFirstRow));
    ASSERT_NE(page, nullptr);
    // Making the first page does not ask for the tool bar; only willShow does.
    EXPECT_EQ(asked, 0);
    current = &tools;
    panes.willShow(Controller::kFirstRow);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page->toolsViewController(), &tools);

    current = nullptr;
    // A null tool bar is passed on too, which clears the page's earlier one.
    panes.willShow(Controller::kFirstRow);
    EXPECT_EQ(page->toolsViewController(), nullptr);
    // Rows with nothing to do before showing never ask.
    (void)panes.paneForRow(Controller::kAboutRow);
    panes.willShow(Controller::kAboutRow);
    // Still 2 from the two first-row shows: the about row's willShow did not call the callable.
    EXPECT_EQ(asked, 2);
}

} // namespace
