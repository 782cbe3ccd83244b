/*
 * Checks DelegateSettings, which keeps its own copies of user defaults. Each update method rereads
 * one key, and a flag is read from the low byte of the stored integer. wantsEventTapMonitor asks
 * whether any of three flags is on.
 */
#include "app/DelegateSettings.h"

#include "foundation/MRKOUtils.h"
#include "foundation/SettingsTable.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"

using inkora::SettingFollowUp;

class DelegateSettingsTest : public InkoraFixture
{
protected:
    // Writes under the key that the settings table gives the follow-up's row, which is the key the
    // matching update reads.
    static void store(SettingFollowUp followUp, qint64 value)
    {
        MRKOUtils::userDefaults().setInteger(value, inkora::settingKey(inkora::settingRowForFollowUp(followUp)));
    }
    inkora::DelegateSettings settings;
};

TEST_F(DelegateSettingsTest, EachUpdateCopiesItsKeyAndAByteFlagLooksAtTheLowByteOnly)
{
    store(SettingFollowUp::FlashlightByShift, 1);
    store(SettingFollowUp::PlayKeyboardSounds, 0x100); // the low byte is 0
    store(SettingFollowUp::SnapshotExportFormat, 3);
    settings.updateFlashlightByShift();
    settings.updatePlayKeyboardSounds();
    settings.updateSnapshotExportFormat();
    settings.updateZoomByZKey();
    EXPECT_TRUE(settings.flashlightByShift);
    // 0x100 is 256, and its low byte 0 reads as false.
    EXPECT_FALSE(settings.playKeyboardSounds);
    EXPECT_EQ(settings.snapshotExportFormat, 3);
    EXPECT_FALSE(settings.zoomByZKey) << "an unset key";

    store(SettingFollowUp::FlashlightByShift, 0);
    EXPECT_TRUE(settings.flashlightByShift) << "a copy changes only by its update";
    settings.updateFlashlightByShift();
    EXPECT_FALSE(settings.flashlightByShift);
}

TEST_F(DelegateSettingsTest, TheTapIsWantedForClickHighlightsInGhostModeOrEitherClickSound)
{
    EXPECT_FALSE(settings.wantsEventTapMonitor());
    // Each flag alone is enough; it is cleared again before the next, so each check sees only one
    // flag on.
    for (bool *wanted :
         {&settings.highlightClicksGhostMode, &settings.playKeyboardSounds, &settings.playMouseClickSounds}) {
        *wanted = true;
        EXPECT_TRUE(settings.wantsEventTapMonitor());
        *wanted = false;
    }
}
