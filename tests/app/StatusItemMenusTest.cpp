/*
 * Drives the status item helper against a fake tray and a delegate whose state the test sets
 * directly, checking the icon phase chosen from that state, the timed flash of the item and the
 * menu popped up at it. The fixture builds the helper, the delegate and the fakes, and gives the
 * test advance to move time on and drainMainQueue to run queued work.
 */
#include "app/StatusItemMenus.h"

#include "app/AppDelegate.h"
#include "app/StatusBarImages.h"
#include "platform/Event.h"
#include "platform/fake/FakeStatusItem.h"
#include "tests/app/DelegateHelperFixture.h"

#include <QMenu>

namespace {

// A delegate whose shown state, ghost mode, Function key and remote link a test sets, and whose commands only count.
class StateDelegate final : public AppDelegate
{
public:
    [[nodiscard]] bool isActiveAndShown() const override { return shown; }
    [[nodiscard]] bool isPinnedOnTop() const override { return ghost; }
    [[nodiscard]] bool fnPressed() const override { return fn; }
    [[nodiscard]] bool isRemoteConnected() const override { return remote; }
    // Only runInkora: has a handler, which leaves the menu's other commands disabled, as the last
    // test checks.
    [[nodiscard]] bool respondsToAction(const QString &action) const override
    {
        return action == QLatin1String("runInkora:");
    }
    // Records the action instead of running it; the event is ignored.
    void performAction(const QString &action, const platform::Event *) override { calls.append(action); }

    bool shown = false;
    bool ghost = false;
    bool fn = false;
    bool remote = false;
    QStringList calls;
};

} // namespace

class StatusItemMenusTest : public DelegateHelperFixture<inkora::StatusItemMenus, StateDelegate>
{
protected:
    platform::FakeStatusItem &tray() { return *fakes().statusItem; }
    StateDelegate &app() { return delegate(); }
    inkora::StatusItemMenus &menus() { return helper(); }
};

TEST_F(StatusItemMenusTest, ThePhaseAndItsIconFollowTheStateAndAnUnchangedPhaseLeavesTheIconAlone)
{
    // Before any update no phase has been chosen, so the helper reports the unset marker.
    EXPECT_EQ(menus().statusBarPhase(), inkora::StatusItemMenus::kStatusBarPhaseUnset);
    struct Row
    {
        bool shown, ghost, fn, remote;
        quint64 phase;
        const char *image;
    };
    // Each row sets all four flags at once. The phases run from 0 to 5, and the remote flag picks
    // an Air image even with nothing shown, as the fifth row shows.
    const Row rows[] = {
        {false, false, false, false, 0, "MRKOStatusBar"},
        {true, false, false, false, 1, "MRKOStatusBarActive"},
        {true, true, false, false, 2, "MRKOStatusBarInactivePin"},
        {true, true, true, false, 3, "MRKOStatusBarActivePin"},
        {false, false, false, true, 4, "MRKOStatusBarAir"}, // the remote wins
        {true, true, true, true, 5, "MRKOStatusBarAirActive"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.image);
        app().shown = row.shown;
        app().ghost = row.ghost;
        app().fn = row.fn;
        app().remote = row.remote;
        menus().updateStatusBarPhase();
        EXPECT_EQ(menus().statusBarPhase(), row.phase);
        EXPECT_EQ(tray().image(), inkora::statusBarImage(QLatin1String(row.image)));
    }
    // Setting the phase the helper already has (5, left by the last row) must not touch the tray
    // image, so the change count stays the same.
    const int changes = tray().imageChanges();
    menus().setStatusBarPhase(5);
    EXPECT_EQ(tray().imageChanges(), changes);
}

TEST_F(StatusItemMenusTest, AFlashOfTheItemEndsAfterAFifthOfASecondAndOnlyAKeyEventAsksForOne)
{
    menus().highlightStatusBarButton();
    EXPECT_TRUE(menus().isStatusBarButtonHighlighted());
    EXPECT_TRUE(tray().isHighlighted());
    // 0.19 s is still within the 0.2 s flash; the next 0.01 s reaches the end, and both the helper
    // and the tray drop the highlight.
    advance(0.19);
    EXPECT_TRUE(tray().isHighlighted());
    advance(0.01);
    EXPECT_FALSE(menus().isStatusBarButtonHighlighted());
    EXPECT_FALSE(tray().isHighlighted());

    // The flash a key event asks for is the delegate's own, a moment later.
    menus().highlightStatusBarButtonWithEvent(nullptr);
    // A null event gives no flash, even after the queued work has run.
    drainMainQueue();
    EXPECT_FALSE(tray().isHighlighted());
    platform::Event key;
    key.type = platform::EventType::KeyDown;
    menus().highlightStatusBarButtonWithEvent(&key);
    // A key-down event's flash is queued rather than immediate, so it shows only after
    // drainMainQueue.
    EXPECT_FALSE(tray().isHighlighted());
    drainMainQueue();
    EXPECT_TRUE(tray().isHighlighted());
}

TEST_F(StatusItemMenusTest, TheHiddenOverlaysMenuPopsUpAtTheItemAndRunsOnlyCommandsThatHaveAHandler)
{
    menus().showMenuForView();

    QMenu *menu = tray().menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menus().statusMenu(), menu);
    EXPECT_TRUE(menus().externalAppMenu());
    QStringList titles;
    // Separators are skipped for the titles, but the indexes 0 and 1 below count every action, so
    // they rely on the menu opening with two items that are not separators.
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            titles.append(action->text());
    }
    ASSERT_GE(titles.size(), 2);
    EXPECT_EQ(titles.first(), QStringLiteral("Show Inkora"));
    EXPECT_EQ(titles.last(), QStringLiteral("Quit Inkora"));
    // ghost is false here, so the ghost-mode item is left out.
    EXPECT_FALSE(titles.contains(QStringLiteral("Exit Ghost Mode"))) << "only in ghost mode";

    QAction *show = menu->actions().at(0);
    QAction *withoutToolbar = menu->actions().at(1);
    EXPECT_FALSE(withoutToolbar->isEnabled()) << "no handler";
    // QAction::trigger does nothing on a disabled action, so only Show reaches performAction.
    show->trigger();
    withoutToolbar->trigger();
    EXPECT_EQ(app().calls, QStringList{QStringLiteral("runInkora:")});
}
