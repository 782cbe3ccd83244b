/*
 * Drives the helper's tool-choice commands on a shown overlay and reads what they leave on the
 * first canvas. Each call goes through the helper, and the tool type and thickness are then
 * checked on canvas 0.
 */
#include "app/ToolChoiceCommands.h"

#include "canvas/MRKODraw.h"
#include "tests/app/DelegateHelperFixture.h"

// The helper's commands on a shown overlay with its tool bar.
class ToolChoiceCommandsTest : public ShownHelperFixture<inkora::ToolChoiceCommands>
{
protected:
    inkora::ToolChoiceCommands &commands() { return helper(); }
};

TEST_F(ToolChoiceCommandsTest, NextToolStepsThroughTheGroupsAndASectionIndexPicksItsGroup)
{
    // Four steps from the start wrap the tool type round, 1, 2, 3 and back to 0, so there are four
    // groups.
    for (const quint64 expected : {1, 2, 3, 0}) {
        commands().nextTool(nullptr);
        EXPECT_EQ(canvas(0)->toolType(), expected);
    }
    for (const quint64 index : {2, 7, 5}) { // only the low two bits count
        commands().selectToolWithSectionIndex(index);
        // The expected type is the index masked to its low two bits: 2 gives 2, 7 gives 3 and 5
        // gives 1.
        EXPECT_EQ(canvas(0)->toolType(), index & 3) << index;
    }
}

TEST_F(ToolChoiceCommandsTest, ThicknessStepsGoRoundTheSixThicknessesBothWays)
{
    const quint64 first = canvas(0)->thickness();
    commands().nextThickness(nullptr);
    EXPECT_NE(canvas(0)->thickness(), first);
    commands().prevThickness(nullptr);
    EXPECT_EQ(canvas(0)->thickness(), first);
    for (int step = 0; step < 6; ++step)
        commands().nextThickness(nullptr);
    EXPECT_EQ(canvas(0)->thickness(), first);
}
