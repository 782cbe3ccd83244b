/*
 * Checks the tool-state helper without a shown overlay. It covers how the saved hue is read back
 * from user defaults, when the tool bar counts as hidden, and which extra action numbers are
 * handled or refused.
 */
#include "app/ToolStateChanges.h"

#include "app/AppDelegate.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/app/DelegateHelperFixture.h"

#include <cmath>

class ToolStateChangesTest : public DelegateHelperFixture<inkora::ToolStateChanges>
{
protected:
    inkora::ToolStateChanges &toolState() { return helper(); }
};

TEST_F(ToolStateChangesTest, TheSavedHueIsANumberFromZeroToOneOrZero)
{
    struct Row
    {
        QVariant stored;
        double hue;
    };
    // A hue inside 0 to 1, ends included, is kept. Out-of-range values, NaN, a string and a
    // missing key all read as 0.
    for (const Row &row : {Row{0.25, 0.25}, Row{1.0, 1.0}, Row{1.5, 0}, Row{-0.1, 0}, Row{std::nan(""), 0},
                           Row{QStringLiteral("red"), 0}, Row{QVariant(), 0}}) {
        // An invalid QVariant stands for the missing-key row: the key is removed rather than
        // stored.
        if (row.stored.isValid())
            MRKOUtils::userDefaults().setObject(row.stored, QStringLiteral("HueSavedKey"));
        else
            MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("HueSavedKey"));
        EXPECT_EQ(inkora::ToolStateChanges::savedHue(), row.hue) << row.stored.toString().toStdString();
    }
}

TEST_F(ToolStateChangesTest, TheToolBarCountsAsHiddenUntilTheToolsAreActivated)
{
    EXPECT_TRUE(toolState().isToolbarHidden());
    toolState().changeActivateTools(true);
    EXPECT_FALSE(toolState().isToolbarHidden());
    toolState().changeActivateTools(false);
    EXPECT_TRUE(toolState().isToolbarHidden());
}

TEST_F(ToolStateChangesTest, ExtraActionsWithoutAnOverlayAreHandledOrRefusedByTheirNumber)
{
    // Only 0 is refused here. The other numbers report handled even when nothing is done.
    EXPECT_FALSE(toolState().invokeExtraAction(0)) << "nothing";
    EXPECT_TRUE(toolState().invokeExtraAction(20)) << "the canvas opens its own menu";
    EXPECT_TRUE(toolState().invokeExtraAction(22)) << "a dot needs a canvas; without one nothing";
    EXPECT_TRUE(toolState().invokeExtraAction(50)) << "above the table: nothing, but handled";
}
