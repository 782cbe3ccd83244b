#include "app/ToolChoiceCommands.h"

#include "canvas/MRKODraw.h"
#include "platform/Defaults.h"
#include "tests/tools/ToolBarFixture.h"

// The helper's commands on a shown overlay with its tool bar.
class ToolChoiceCommandsTest : public ToolBarFixture
{
protected:
    void SetUp() override
    {
        ToolBarFixture::SetUp();
        launchAndShow();
        m_commands = std::make_unique<inkora::ToolChoiceCommands>(delegate());
    }
    void TearDown() override
    {
        m_commands.reset();
        ToolBarFixture::TearDown();
    }

    inkora::ToolChoiceCommands &commands() { return *m_commands; }

private:
    std::unique_ptr<inkora::ToolChoiceCommands> m_commands;
};

TEST_F(ToolChoiceCommandsTest, NextToolStepsThroughTheGroupsAndASectionIndexPicksItsGroup)
{
    for (const quint64 expected : {1, 2, 3, 0}) {
        commands().nextTool(nullptr);
        EXPECT_EQ(canvas(0)->toolType(), expected);
    }
    for (const quint64 index : {2, 7, 5}) { // only the low two bits count
        commands().selectToolWithSectionIndex(index);
        EXPECT_EQ(canvas(0)->toolType(), index & 3) << index;
    }
}

TEST_F(ToolChoiceCommandsTest, ThicknessStepsWrapAroundBothWays)
{
    defaults().setInteger(5, QStringLiteral("AllToolsThicknessKey"));
    commands().prevThickness(nullptr);
    const quint64 below = canvas(0)->thickness();
    commands().nextThickness(nullptr);
    EXPECT_EQ(canvas(0)->thickness(), below + 1);
    commands().nextThickness(nullptr);
    commands().nextThickness(nullptr);
    EXPECT_LT(canvas(0)->thickness(), below) << "past the thickest comes the thinnest";
}
