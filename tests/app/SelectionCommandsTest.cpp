/*
 * Checks inkora::SelectionCommands on a shown canvas. The hand and the scissors set the first
 * canvas's auxiliary action and toggle it off, and selection commands on a canvas without drawings
 * only beep.
 */
#include "app/SelectionCommands.h"

#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "platform/fake/FakeAlerts.h"
#include "platform/fake/FakeServices.h"
#include "tests/app/DelegateHelperFixture.h"

class SelectionCommandsTest : public ShownHelperFixture<inkora::SelectionCommands>
{
protected:
    inkora::SelectionCommands &commands() { return helper(); }
};

TEST_F(SelectionCommandsTest, TheHandAndTheScissorsSwitchEachOtherAndThemselvesOff)
{
    commands().toggleHand();
    EXPECT_EQ(canvas(0)->auxAction(), quint64(MRKOAuxActionMove));
    commands().toggleScissors();
    EXPECT_EQ(canvas(0)->auxAction(), quint64(MRKOAuxActionScissors));
    commands().removeAuxAction();
    EXPECT_EQ(canvas(0)->auxAction(), quint64(MRKOAuxActionNone));
    // From none, the first handWithEvent turns the hand on and the second turns it off, ending at
    // MRKOAuxActionNone.
    commands().handWithEvent(nullptr);
    commands().handWithEvent(nullptr);
    EXPECT_EQ(canvas(0)->auxAction(), quint64(MRKOAuxActionNone));
}

TEST_F(SelectionCommandsTest, SelectingOnACanvasWithoutDrawingsBeeps)
{
    // Beeps are counted from the value before the calls, so any from set-up are left out; each of
    // the three commands adds one.
    const int beeps = fakes().alerts->beeps;
    commands().selectAllWithEvent(nullptr);
    commands().selectLayerWithEvent(nullptr);
    commands().groupWithEvent(nullptr);
    EXPECT_EQ(fakes().alerts->beeps, beeps + 3);
}
