#include "app/SelectionCommands.h"

#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "platform/fake/FakeAlerts.h"
#include "platform/fake/FakeServices.h"
#include "tests/tools/ToolBarFixture.h"

// The helper's commands on a shown overlay with its tool bar; the pointer is over no canvas, which picks the first.
class SelectionCommandsTest : public ToolBarFixture
{
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        launchAndShow();
        m_commands = std::make_unique<inkora::SelectionCommands>(delegate());
    }
    void TearDown() override
    {
        m_commands.reset();
        ToolBarFixture::TearDown();
    }

    inkora::SelectionCommands &commands() { return *m_commands; }

private:
    std::unique_ptr<inkora::SelectionCommands> m_commands;
};

TEST_F(SelectionCommandsTest, TheHandAndTheScissorsSwitchEachOtherAndThemselvesOff)
{
    commands().toggleHand();
    EXPECT_EQ(canvas(0)->auxAction(), quint64(MRKOAuxActionMove));
    commands().toggleScissors();
    EXPECT_EQ(canvas(0)->auxAction(), quint64(MRKOAuxActionScissors));
    commands().removeAuxAction();
    EXPECT_EQ(canvas(0)->auxAction(), quint64(MRKOAuxActionNone));
    commands().handWithEvent(nullptr);
    commands().handWithEvent(nullptr);
    EXPECT_EQ(canvas(0)->auxAction(), quint64(MRKOAuxActionNone));
}

TEST_F(SelectionCommandsTest, SelectingOnACanvasWithoutDrawingsBeeps)
{
    const int beeps = fakes().alerts->beeps;
    commands().selectAllWithEvent(nullptr);
    commands().selectLayerWithEvent(nullptr);
    commands().groupWithEvent(nullptr);
    EXPECT_EQ(fakes().alerts->beeps, beeps + 3);
}
