/*
 * Sends a changed setting on to whatever keeps its own copy of it. `run` handles three follow-ups
 * itself through static calls on shell classes and passes every other one to the shared delegate.
 * `apply` does the same for preference updates, all of which go to the delegate. A value that has
 * no case in the switch does nothing. When no shared delegate exists, the delegate's part is
 * dropped without a sign.
 */
#include "app/SettingFollowUps.h"

#include "app/AppDelegate.h"
#include "app/MRKOAppLevel.h"
#include "app/MRKOGreenStatusImageView.h"
#include "app/MRKORecentTools.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SettingsTable.h"
#include "platform/Defaults.h"
#include "settings/SettingsShell.h"

namespace inkora::SettingFollowUps {

namespace {

// Each case calls one update on the delegate. The default also catches RecentTools, GreenStatus
// and AppLevel, so a follow-up that reaches this switch without its own case is ignored.
void runOnDelegate(AppDelegate &d, SettingFollowUp followUp)
{
    using enum SettingFollowUp;
    switch (followUp) {
    case PenPressure:
        return d.updatePenPressure();
    case MouseRate:
        return d.updateLimitMouseFPS();
    case FlashlightRatio:
        return d.updateFlashlightRatio();
    case Notifications:
        // Notifications is the only case here that passes a value. It reads the stored integer
        // under the key of the settings-table row for this follow-up and hands it to
        // `setNotifications`.
        return d.setNotifications(MRKOUtils::userDefaults().integerForKey(settingKey(settingRowForFollowUp(followUp))));
    case ClearScreenWhenHides:
        return d.updateClearScreenWhenHides();
    case KeepTouchBar:
        return d.updateKeepTouchBar();
    case KeepTouchBarWithToolbar:
        return d.updateKeepTouchBarWithToolbar();
    case FlashlightByShift:
        return d.updateFlashlightByShift();
    case UseToolTips:
        return d.updateUseToolTips();
    case HighlightClicksGhostMode:
        return d.updateHighlightClicksGhostMode();
    case SaveBeforeQuit:
        return d.updateSaveBeforeQuit();
    case SimulateArrowKeys:
        return d.updateSimulateArrowKeys();
    case ForwardUnusedKeys:
        return d.updateForwardUnusedKeys();
    case WholeScreenToClipboard:
        return d.updateWholeScreenToClipboard();
    case ZoomByZKey:
        return d.updateZoomByZKey();
    case PlayKeyboardSounds:
        return d.updatePlayKeyboardSounds();
    case PlayMouseSounds:
        return d.updatePlayMouseSounds();
    case SnapshotExportFormat:
        return d.updateSnapshotExportFormat();
    case SnapshotMultiExportFormat:
        return d.updateSnapshotMultiExportFormat();
    case ShowSnapshotNotification:
        return d.updateShowSnapshotNotification();
    case CleanUpRecentlyDeletedOnQuit:
        return d.updateCleanUpRecentlyDeletedOnQuit();
    case ResetBadgeCountWhenClearCanvas:
        return d.updateResetBadgeCountWhenClearCanvas();
    case ResetBadgeCountWhenAppHides:
        return d.updateResetBadgeCountWhenAppHides();
    case QuickGhostModeWithWhiteBoard:
        return d.updateQuickGhostModeWithWhiteBoard();
    default:
        return;
    }
}

} // namespace

void run(SettingFollowUp followUp)
{
    using enum SettingFollowUp;
    // The three shell cases run even when no delegate exists; only the default branch needs one.
    switch (followUp) {
    case RecentTools:
        return MRKORecentTools::updateWantsRecentTools();
    case GreenStatus:
        // The wanted flag is updated first, so the phase refresh that follows runs with the new
        // flag.
        MRKOGreenStatusImageView::updateWantsGreenStatus();
        return MRKOGreenStatusImageView::updateGreenForCurrentPhase();
    case AppLevel:
        return MRKOAppLevel::appLevel().updateLevel();
    default:
        // With no shared delegate, a delegate follow-up is lost and is not run later.
        if (AppDelegate *delegate = AppDelegate::shared())
            runOnDelegate(*delegate, followUp);
    }
}

void apply(PreferenceUpdate update)
{
    // Every preference update works on the delegate, so with none there is nothing to do.
    AppDelegate *d = AppDelegate::shared();
    if (!d)
        return;
    using enum PreferenceUpdate;
    // This switch has no default: a PreferenceUpdate with no case falls out of it and does
    // nothing.
    switch (update) {
    case FontSize:
        return d->updateFontSize();
    case BadgeFontSize:
        return d->updateBadgeFontSize();
    case ClearScreenWhenHides:
        return d->updateClearScreenWhenHides();
    // The preference update does one more step than the SaveBeforeQuit follow-up in `run`. After
    // the save setting is updated, the proxy document is updated too, in that order.
    case SaveBeforeQuit:
        d->updateSaveBeforeQuit();
        return d->updateProxyDocIfNeeded();
    case SplashMethod:
        return d->updateSplashMethod();
    case QuickArrowHeadStyle:
        return d->updateQuickArrowHeadStyle();
    case EraserSize:
        return d->updateEraserSize();
    case LimitMouseFPS:
        return d->updateLimitMouseFPS();
    case ConstantArrowHeadSize:
        return d->updateConstantArrowHeadSize();
    case ArrowHeadRatio:
        return d->updateArrowHeadRatio();
    case QuickArrowHeadSize:
        return d->updateQuickArrowHeadSize();
    case CursorHaloOpacity:
        return d->updateCursorHaloOpacity();
    case CursorHaloSize:
        return d->updateCursorHaloSize();
    case FadeTime:
        return d->updateFadeTime();
    case FlashlightRadius:
        return d->updateFlashlightRadius();
    case FlashlightEdgeSmoothness:
        return d->updateFlashlightEdgeSmoothness();
    case MagnifyToggleScale:
        return d->updateMagnifyToggleScale();
    }
}

} // namespace inkora::SettingFollowUps
