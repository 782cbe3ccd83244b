/*
 * Checks CommandHandlers on a delegate whose tool bar state the test sets. It covers whether the
 * notification indicator shows, and undo and redo on the undo manager that AppDelegate shares,
 * with a beep counted by the fake alerts when there is nothing to step. It also checks which
 * dissolve mode clears the undo history.
 */
#include "app/CommandHandlers.h"

#include "app/AppDelegate.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeAlerts.h"
#include "platform/fake/FakeServices.h"
#include "tests/app/DelegateHelperFixture.h"

namespace {

class ToolbarDelegate final : public AppDelegate
{
public:
    [[nodiscard]] bool isToolbarHidden() const override { return toolbarHidden; }
    bool toolbarHidden = false;
};

} // namespace

class CommandHandlersTest : public DelegateHelperFixture<inkora::CommandHandlers, ToolbarDelegate>
{
protected:
    void SetUp() override
    {
        DelegateHelperFixture::SetUp();
        // Grouping by event is off, so the only undo groups are those a test opens and closes
        // itself.
        AppDelegate::undoManager().setGroupsByEvent(false);
    }
    inkora::CommandHandlers &commands() { return helper(); }
};

TEST_F(CommandHandlersTest, TheIndicatorShowsAsTheNotificationModeSays)
{
    struct Row
    {
        qint64 mode;
        bool toolbarHidden;
        bool shows;
    };
    // Mode 0 shows only with the tool bar hidden, mode 1 shows with it visible too, and mode 2
    // does not show even with it hidden.
    for (const Row &row : {Row{0, false, false}, Row{0, true, true}, Row{1, false, true}, Row{2, true, false}}) {
        delegate().setNotifications(row.mode);
        delegate().toolbarHidden = row.toolbarHidden;
        EXPECT_EQ(commands().needToShowNotification(), row.shows) << row.mode << " " << row.toolbarHidden;
    }
}

TEST_F(CommandHandlersTest, UndoStepsTheSharedManagerAndBeepsWithNothingToStep)
{
    auto &manager = AppDelegate::undoManager();
    int drawings = 1;
    manager.beginUndoGrouping();
    manager.registerUndo(&drawings, [&drawings] { --drawings; });
    manager.endUndoGrouping();

    // The count is read as a baseline rather than taken as zero, so only the beeps of this test
    // count.
    const int beeps = fakes().alerts->beeps;
    commands().undoWithEvent(nullptr);
    EXPECT_EQ(drawings, 0);
    EXPECT_FALSE(manager.canUndo());
    EXPECT_EQ(fakes().alerts->beeps, beeps);
    // The stack is empty by now, so this undo beeps, and the redo that follows beeps as well.
    commands().undoWithEvent(nullptr);
    EXPECT_EQ(fakes().alerts->beeps, beeps + 1);
    commands().redoWithEvent(nullptr);
    EXPECT_EQ(fakes().alerts->beeps, beeps + 2) << "the undo registered nothing to redo";
}

TEST_F(CommandHandlersTest, FadeModeForgetsTheUndoHistoryAndFreezeModeKeepsIt)
{
    auto &manager = AppDelegate::undoManager();
    int drawings = 0;
    manager.beginUndoGrouping();
    manager.registerUndo(&drawings, [] {});
    manager.endUndoGrouping();

    // Mode 1 leaves the one registered group in place, and mode 0 then forgets it.
    commands().changeDissolveMode(1);
    EXPECT_TRUE(manager.canUndo());
    commands().changeDissolveMode(0);
    EXPECT_FALSE(manager.canUndo());
}
