#include "app/CommandHandlers.h"

#include "app/AppDelegate.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeAlerts.h"
#include "platform/fake/FakeServices.h"
#include "tests/support/InkoraFixture.h"

namespace {

class ToolbarDelegate final : public AppDelegate
{
public:
    [[nodiscard]] bool isToolbarHidden() const override { return toolbarHidden; }
    bool toolbarHidden = false;
};

} // namespace

class CommandHandlersTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_delegate = std::make_unique<ToolbarDelegate>();
        m_delegate->prepareUserDefaults();
        m_commands = std::make_unique<inkora::CommandHandlers>(*m_delegate);
        AppDelegate::undoManager().setGroupsByEvent(false);
    }
    void TearDown() override
    {
        m_commands.reset();
        m_delegate.reset();
        InkoraFixture::TearDown();
    }

    ToolbarDelegate &delegate() { return *m_delegate; }
    inkora::CommandHandlers &commands() { return *m_commands; }

private:
    std::unique_ptr<ToolbarDelegate> m_delegate;
    std::unique_ptr<inkora::CommandHandlers> m_commands;
};

TEST_F(CommandHandlersTest, TheIndicatorShowsAsTheNotificationModeSays)
{
    struct Row
    {
        qint64 mode;
        bool toolbarHidden;
        bool shows;
    };
    for (const Row &row : {Row{0, false, false}, Row{0, true, true}, Row{1, false, true}, Row{2, true, false}}) {
        delegate().setNotifications(row.mode);
        delegate().toolbarHidden = row.toolbarHidden;
        EXPECT_EQ(commands().needToShowNotification(), row.shows) << row.mode << " " << row.toolbarHidden;
    }
}

TEST_F(CommandHandlersTest, UndoAndRedoStepTheSharedManagerAndBeepWithNothingToStep)
{
    auto &manager = AppDelegate::undoManager();
    int drawings = 1;
    manager.registerUndo(&drawings, [&drawings] { --drawings; });

    commands().undoWithEvent(nullptr);
    EXPECT_EQ(drawings, 0);
    EXPECT_FALSE(manager.canUndo());
    const int beeps = fakes().alerts->beeps;
    commands().undoWithEvent(nullptr);
    EXPECT_EQ(fakes().alerts->beeps, beeps + 1);
    commands().redoWithEvent(nullptr);
    commands().redoWithEvent(nullptr);
    EXPECT_EQ(fakes().alerts->beeps, beeps + 2) << "the redo registered nothing to redo again";
}

TEST_F(CommandHandlersTest, FadeModeForgetsTheUndoHistoryAndFreezeModeKeepsIt)
{
    auto &manager = AppDelegate::undoManager();
    int drawings = 0;
    manager.registerUndo(&drawings, [] {});

    commands().changeDissolveMode(1);
    EXPECT_TRUE(manager.canUndo());
    commands().changeDissolveMode(0);
    EXPECT_FALSE(manager.canUndo());
}
