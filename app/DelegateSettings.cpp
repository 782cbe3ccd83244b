#include "app/DelegateSettings.h"

#include "foundation/MRKOUtils.h"
#include "foundation/SettingValues.h"
#include "foundation/SettingsTable.h"
#include "platform/Defaults.h"

namespace {

using enum inkora::SettingFollowUp;

// The delegate's own copies: each reads the key whose follow-up it is.
QString keyOf(inkora::SettingFollowUp followUp)
{
    return inkora::settingKey(inkora::settingRowForFollowUp(followUp));
}

bool flag(inkora::SettingFollowUp followUp)
{
    return inkora::flagSetting(MRKOUtils::userDefaults(), keyOf(followUp));
}

bool byteFlag(inkora::SettingFollowUp followUp)
{
    return inkora::byteSetting(MRKOUtils::userDefaults(), keyOf(followUp));
}

qint64 integer(inkora::SettingFollowUp followUp)
{
    return MRKOUtils::userDefaults().integerForKey(keyOf(followUp));
}

} // namespace

namespace inkora {

void DelegateSettings::updateKeepTouchBar()
{
    keepTouchBarWOToolbar = flag(KeepTouchBar);
}

void DelegateSettings::updateUseToolTips()
{
    useToolTips = flag(UseToolTips);
}

void DelegateSettings::updateClearScreenWhenHides()
{
    clearScreenWhenHides = flag(ClearScreenWhenHides);
}

void DelegateSettings::updateKeepTouchBarWithToolbar()
{
    keepTouchBarWToolbar = flag(KeepTouchBarWithToolbar);
}

void DelegateSettings::updateFlashlightByShift()
{
    flashlightByShift = flag(FlashlightByShift);
}

void DelegateSettings::updateHighlightClicksGhostMode()
{
    highlightClicksGhostMode = byteFlag(HighlightClicksGhostMode);
}

void DelegateSettings::updateSaveBeforeQuit()
{
    saveBeforeQuit = flag(SaveBeforeQuit);
}

void DelegateSettings::updateSimulateArrowKeys()
{
    simulateArrowKeys = flag(SimulateArrowKeys);
}

void DelegateSettings::updateForwardUnusedKeys()
{
    unusedKeysForwarding = flag(ForwardUnusedKeys);
}

void DelegateSettings::updateWholeScreenToClipboard()
{
    wholeScreenToClipboard = flag(WholeScreenToClipboard);
}

void DelegateSettings::updateZoomByZKey()
{
    zoomByZKey = flag(ZoomByZKey);
}

void DelegateSettings::updatePlayKeyboardSounds()
{
    playKeyboardSounds = byteFlag(PlayKeyboardSounds);
}

void DelegateSettings::updatePlayMouseSounds()
{
    playMouseClickSounds = byteFlag(PlayMouseSounds);
}

void DelegateSettings::updateSnapshotExportFormat()
{
    snapshotExportFormat = integer(SnapshotExportFormat);
}

void DelegateSettings::updateSnapshotMultiExportFormat()
{
    snapshotMultiExportFormat = integer(SnapshotMultiExportFormat);
}

void DelegateSettings::updateShowSnapshotNotification()
{
    snapshotNotification = flag(ShowSnapshotNotification);
}

void DelegateSettings::updateCleanUpRecentlyDeletedOnQuit()
{
    cleanUpRecentlyDeletedOnQuit = flag(CleanUpRecentlyDeletedOnQuit);
}

void DelegateSettings::updateResetBadgeCountWhenClearCanvas()
{
    resetBadgeCountWhenClearCanvas = flag(ResetBadgeCountWhenClearCanvas);
}

void DelegateSettings::updateResetBadgeCountWhenAppHides()
{
    resetBadgeCountWhenAppHides = flag(ResetBadgeCountWhenAppHides);
}

void DelegateSettings::updateQuickGhostModeWithWhiteBoard()
{
    quickGhostModeWithWhiteBoard = flag(QuickGhostModeWithWhiteBoard);
}

bool DelegateSettings::wantsEventTapMonitor() const
{
    return highlightClicksGhostMode || playKeyboardSounds || playMouseClickSounds;
}

} // namespace inkora
