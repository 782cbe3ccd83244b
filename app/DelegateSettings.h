#pragma once

#include <QtGlobal>

namespace inkora {

/// The settings the delegate keeps copies of itself, each read from its key by its update method, which the
/// Preferences control of the setting calls after writing the key.
struct DelegateSettings final
{
    void updateKeepTouchBar();
    void updateUseToolTips();
    void updateClearScreenWhenHides();
    void updateKeepTouchBarWithToolbar();
    void updateFlashlightByShift();
    void updateHighlightClicksGhostMode();
    void updateSaveBeforeQuit();
    void updateSimulateArrowKeys();
    void updateForwardUnusedKeys();
    void updateWholeScreenToClipboard();
    void updateZoomByZKey();
    void updatePlayKeyboardSounds();
    void updatePlayMouseSounds();
    void updateSnapshotExportFormat();
    void updateSnapshotMultiExportFormat();
    void updateShowSnapshotNotification();
    void updateCleanUpRecentlyDeletedOnQuit();
    void updateResetBadgeCountWhenClearCanvas();
    void updateResetBadgeCountWhenAppHides();
    void updateQuickGhostModeWithWhiteBoard();
    /// Whether the listen-only tap is needed: click highlights in ghost mode or either click sound.
    [[nodiscard]] bool wantsEventTapMonitor() const;

    bool keepTouchBarWOToolbar = false;
    /// `MRKOToolNotificationMode`: 0 only without the tool bar, 1 always, 2 never.
    qint64 notifications = 0;
    qint64 snapshotExportFormat = 1;
    qint64 snapshotMultiExportFormat = 1;
    bool clearScreenWhenHides = false;
    bool keepTouchBarWToolbar = false;
    bool flashlightByShift = false;
    bool highlightClicksGhostMode = false;
    bool saveBeforeQuit = false;
    bool simulateArrowKeys = false;
    bool unusedKeysForwarding = false;
    bool wholeScreenToClipboard = false;
    bool zoomByZKey = false;
    bool playKeyboardSounds = false;
    bool playMouseClickSounds = false;
    bool snapshotNotification = false;
    bool cleanUpRecentlyDeletedOnQuit = false;
    bool resetBadgeCountWhenClearCanvas = false;
    bool resetBadgeCountWhenAppHides = false;
    bool quickGhostModeWithWhiteBoard = false;
    bool useToolTips = false;
};

} // namespace inkora
