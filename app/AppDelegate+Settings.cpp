/*
 * Refreshes the delegate's cached setting members from user defaults, one updater per setting.
 * Each updater finds its key through the settings-table row for its follow-up, then reads it as a
 * flag, a byte flag or an integer. wantsEventTapMonitor combines three of these cached values, so
 * it reflects the defaults only after their updaters have run.
 */
#include "app/AppDelegate.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SettingValues.h"
#include "foundation/SettingsTable.h"
#include "platform/Defaults.h"

namespace {

using enum inkora::SettingFollowUp;

// The delegate's own copies: each reads the key whose follow-up it is.
QString keyOf(inkora::SettingFollowUp followUp)
{
    // The key comes from the table row registered for the follow-up, so no key strings are written
    // in the updaters.
    return inkora::settingKey(inkora::settingRowForFollowUp(followUp));
}

bool flag(inkora::SettingFollowUp followUp)
{
    return inkora::flagSetting(MRKOUtils::userDefaults(), keyOf(followUp));
}

// Read with byteSetting rather than flagSetting; the ghost-mode click highlight and the two sound
// settings use this reader.
bool byteFlag(inkora::SettingFollowUp followUp)
{
    return inkora::byteSetting(MRKOUtils::userDefaults(), keyOf(followUp));
}

qint64 integer(inkora::SettingFollowUp followUp)
{
    // The raw integer is stored without any range check; the two snapshot export formats use this
    // reader.
    return MRKOUtils::userDefaults().integerForKey(keyOf(followUp));
}

} // namespace

void AppDelegate::updateKeepTouchBar()
{
    m_keepTouchBarWOToolbar = flag(KeepTouchBar);
}

void AppDelegate::updateUseToolTips()
{
    m_useToolTips = flag(UseToolTips);
}

void AppDelegate::updateClearScreenWhenHides()
{
    m_clearScreenWhenHides = flag(ClearScreenWhenHides);
}

void AppDelegate::updateKeepTouchBarWithToolbar()
{
    m_keepTouchBarWToolbar = flag(KeepTouchBarWithToolbar);
}

void AppDelegate::updateFlashlightByShift()
{
    m_flashlightByShift = flag(FlashlightByShift);
}

void AppDelegate::updateHighlightClicksGhostMode()
{
    // One of the three values that decide whether the event tap monitor is wanted.
    m_highlightClicksGhostMode = byteFlag(HighlightClicksGhostMode);
}

void AppDelegate::updateSaveBeforeQuit()
{
    m_saveBeforeQuit = flag(SaveBeforeQuit);
}

void AppDelegate::updateSimulateArrowKeys()
{
    m_simulateArrowKeys = flag(SimulateArrowKeys);
}

void AppDelegate::updateForwardUnusedKeys()
{
    m_unusedKeysForwarding = flag(ForwardUnusedKeys);
}

void AppDelegate::updateWholeScreenToClipboard()
{
    m_wholeScreenToClipboard = flag(WholeScreenToClipboard);
}

void AppDelegate::updateZoomByZKey()
{
    m_zoomByZKey = flag(ZoomByZKey);
}

void AppDelegate::updatePlayKeyboardSounds()
{
    m_playKeyboardSounds = byteFlag(PlayKeyboardSounds);
}

void AppDelegate::updatePlayMouseSounds()
{
    m_playMouseClickSounds = byteFlag(PlayMouseSounds);
}

void AppDelegate::updateSnapshotExportFormat()
{
    m_snapshotExportFormat = integer(SnapshotExportFormat);
}

void AppDelegate::updateSnapshotMultiExportFormat()
{
    m_snapshotMultiExportFormat = integer(SnapshotMultiExportFormat);
}

void AppDelegate::updateShowSnapshotNotification()
{
    m_snapshotNotification = flag(ShowSnapshotNotification);
}

void AppDelegate::updateCleanUpRecentlyDeletedOnQuit()
{
    m_cleanUpRecentlyDeletedOnQuit = flag(CleanUpRecentlyDeletedOnQuit);
}

void AppDelegate::updateResetBadgeCountWhenClearCanvas()
{
    m_resetBadgeCountWhenClearCanvas = flag(ResetBadgeCountWhenClearCanvas);
}

void AppDelegate::updateResetBadgeCountWhenAppHides()
{
    m_resetBadgeCountWhenAppHides = flag(ResetBadgeCountWhenAppHides);
}

void AppDelegate::updateQuickGhostModeWithWhiteBoard()
{
    m_quickGhostModeWithWhiteBoard = flag(QuickGhostModeWithWhiteBoard);
}

bool AppDelegate::wantsEventTapMonitor() const
{
    // True when any one of the click-highlight, keyboard-sound or mouse-sound settings is on.
    return m_highlightClicksGhostMode || m_playKeyboardSounds || m_playMouseClickSounds;
}
