/*
 * Declares AppShell, one final class that derives from six shell interfaces and overrides their
 * members, grouped under comments naming each interface. A few FoundationShell and SettingsShell
 * groups are split by topic. A single object, created inside install, serves all six. The remote
 * interface is served by a separate AppRemoteShell. Every override answers at call time, so adding
 * a capability means declaring it here and giving it an answer in AppShell.cpp.
 */
#pragma once

#include "canvas/CanvasShell.h"
#include "foundation/FoundationShell.h"
#include "settings/SettingsShell.h"
#include "shortcuts/ShortcutsShell.h"
#include "snapshots/SnapshotsShell.h"
#include "tools/ToolsShell.h"

namespace inkora {

/// The shell's side of what the lower folders ask of it: each answer comes from the application delegate (while
/// none exists, the interface's own answer) or from the shell's own singletons. The overlay's windows, canvases and
/// flags are not asked here: the lower folders see `inkora::overlay()`.
class AppShell final : public FoundationShell,
                       public SettingsShell,
                       public SnapshotsShell,
                       public ToolsShell,
                       public CanvasShell,
                       public ShortcutsShell
{
public:
    /// Hands the one shell over to every lower folder; a second call changes nothing.
    static void install();

    // FoundationShell
    [[nodiscard]] ActionTarget *commandTarget() override;
    [[nodiscard]] bool isActiveAndShown() const override;
    void closeAllDrawableScreens() override;
    [[nodiscard]] bool isFirstResponderTextInput() const override;
    void updateKeepTouchBar() override;
    // Answered by a static on AppDelegate, so it holds even with no delegate instance.
    [[nodiscard]] bool quickTourIsShown() const override;
    // This and the next four read or refresh MRKOPrevApp's singleton, not the delegate.
    [[nodiscard]] qint32 prevAppProcessID() const override;
    [[nodiscard]] quint64 prevAppWindowID() const override;
    [[nodiscard]] bool prevAppWindowWent() const override;
    void updatePrevApp() override;
    [[nodiscard]] bool prevAppIsKeynote() const override;
    // Returns a new widget each time; the caller owns it.
    [[nodiscard]] std::unique_ptr<QWidget> makeStatusBarIconDescription() override;
    // Frames of the visible tool-bar panels across all window controllers; empty with no delegate.
    [[nodiscard]] QList<QRectF> toolBarFrames() const override;

    // FoundationShell: save panels
    void beginSaveOperation() override;
    // Like beginSaveOperation, a static of MRKOFrontmostApp, independent of the delegate.
    void endSaveOperation() override;

    // ShortcutsShell
    void handleFlagsChangedWithCurrentEvent() override;
    void registerCommonShortCuts() override;
    void unregisterCommonShortCuts() override;
    void registerApplicationShortCuts() override;
    void unregisterApplicationShortCuts() override;
    // With no delegate, the ShortcutsShell default answers for every property.
    [[nodiscard]] std::shared_ptr<KQShortCut> shortCutForProperty(const QString &property) const override;

    // FoundationShell: window level and frontmost program
    [[nodiscard]] int appLevel() const override;
    [[nodiscard]] bool isSelfAppEffective() override;
    // Both this and isSelfAppEffective go to MRKOFrontmostApp statics; this one passes that call's
    // result back.
    bool makeFrontmostIfNeeded() override;
    void updateFrontmostApp() override;

    // CanvasShell
    [[nodiscard]] bool hasApplicationDelegate() const override;
    // With no delegate, CanvasShell's own list answers.
    [[nodiscard]] QList<platform::ScreenInfo> overlayScreens() const override;
    [[nodiscard]] bool canReceiveMouseActions() const override;
    void setWhiteboard(bool whiteboard) override;
    void whiteboardWithEvent(const platform::Event *sender) override;
    void enableAllWhiteboards() override;
    void setDrawingInProgress(bool inProgress) override;
    void setShiftWasPressdDuringDraw(bool pressed) override;
    [[nodiscard]] bool shouldShowColorBall() const override;
    [[nodiscard]] bool wantsCursorHaloToShowInGhostMode() const override;
    [[nodiscard]] bool keepTouchBarWToolbar() const override;
    [[nodiscard]] bool keepTouchBarWOToolbar() const override;
    void activateInkora() override;
    void setIsShownToNO() override;
    void showHideToolbar(const platform::Event *sender) override;
    void changeActivateTools(bool activate) override;
    void forceRemoveAllWindowControllers() override;
    [[nodiscard]] bool shouldRemoveAllWindowsToPerformScreenChanges() const override;
    void didChangeScreenParameters() override;
    [[nodiscard]] bool isToolbarHidden() const override;
    void changeToolType(quint64 toolType) override;
    void changeToolThickness(quint64 thickness) override;
    void changeColorType(quint64 colorType) override;
    void changeDissolveMode(qint64 mode) override;
    void changeColor(const SrgbColor &color) override;
    void changeToolForcedOnActiveToolBar(quint64 toolType, bool forced) override;
    void colorByShortCutWithColorHueIndex(quint64 index) override;
    // The delegate's boolean comes back as is; without a delegate the CanvasShell default decides.
    bool invokeExtraAction(quint64 action) override;
    [[nodiscard]] qint64 notifications() const override;
    void setNotifications(qint64 mode) override;
    void undoWithEvent(const platform::Event *sender) override;
    void redoWithEvent(const platform::Event *sender) override;
    [[nodiscard]] std::shared_ptr<KQShortCut> dazadUdizShortCut() const override;
    void showAdditionalMenuForView(MRKODraw *view, const QRectF &frame) override;
    void showWhiteboardLayoutMenuForView(MRKODraw *view, const QRectF &frame) override;
    bool toggleMagnifyGIfNeeded() override;
    void magnifyGWithEvent(const platform::Event *sender) override;
    [[nodiscard]] bool magFlashlightEnabledByShortcut() const override;
    void setMagFlashlightEnabledByShortcut(bool enabled) override;
    void resetCounterOnProxyDoc() override;
    void markProxyDocAsEditedIfNeeded() override;
    void undoManagerDidSomeAction() override;
    // Acts only on the quick tour's drawing demo while a tour is shown, and only when the
    // flashlight state differs.
    void setQuickTourFlashlight(bool on) override;
    void updateToolbarKeyStatus() override; // the canvas's and the snapshot panel's
    void forceBringAppOnFrontWithoutToolbarIfNeeded() override;

    // ToolsShell
    [[nodiscard]] bool useToolTips() const override;
    void registerEscape() override;
    void unregisterEscape() override;
    [[nodiscard]] bool darkOverlayIsActive() const override;
    void toggleDarkOverlay() override;
    [[nodiscard]] bool hasAuxActions() const override;
    void removeAuxActionIfNeeded() override;
    void toggleScissors() override;
    void toggleHand() override;
    void selectToolWithSectionIndex(quint64 index) override;
    [[nodiscard]] bool zoomByZKey() const override;
    [[nodiscard]] bool unusedKeysForwarding() const override;
    // Stored by MRKORecentTools, not the delegate, so it is recorded even before one exists.
    void setRecentToolType(quint64 toolType) override;
    // False whenever no quick tour exists.
    [[nodiscard]] bool quickTourHasPrevStep() const override;
    // This and the next three go to MRKOQuickTour directly, with or without a delegate.
    void quickTourPrev() override;
    void quickTourNext() override;
    void quickTourSkip() override;
    void startQuickTourIfNeeded() override;

    // SnapshotsShell
    [[nodiscard]] bool wasActiveAndShown() const override;
    void prepareToLaunchIfNeeded() override;
    void runInkora(const platform::Event *sender) override;
    void takeASnapshotWithEvent(const platform::Event *sender) override;
    void takeADazadUdizWithEvent(const platform::Event *sender) override;
    // The shared snapshot goes to the delegate; with no delegate the call does nothing.
    void applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot) override;
    [[nodiscard]] bool wantsToSaveAndLoad() const override;
    [[nodiscard]] bool snapshotNotification() const override;
    [[nodiscard]] qint64 snapshotExportFormat() const override;
    [[nodiscard]] qint64 snapshotMultiExportFormat() const override;

    // SettingsShell
    void terminate() override;
    void updateAllSettings() override;
    void updateAllowDrawBaseLayer() override;
    void updateDrawCroppedChunks() override;
    void updateDrawBaseLayerInAllControllers() override;
    // Both this and setSoundVolume use MRKOPlaySound's singleton, with the selector passed as
    // given.
    [[nodiscard]] float soundVolume(qint64 selector) const override;
    void setSoundVolume(float volume, qint64 selector) override;

    // SettingsShell: settings the shell applies
    [[nodiscard]] MRKODraw *drawViewWithDarkOverlay() const override;
    // True exactly while a delegate exists, like hasApplicationDelegate.
    [[nodiscard]] bool appliesSettings() const override;
    // Run by SettingFollowUps whether or not a delegate exists, as is applyPreferenceUpdate.
    void runSettingFollowUp(SettingFollowUp followUp) override;
    void applyPreferenceUpdate(PreferenceUpdate update) override;
    void setAppLevel(int level) override;
    // Both panes are new widgets owned by the caller.
    [[nodiscard]] std::unique_ptr<QWidget> makeAboutPane() const override;
    [[nodiscard]] std::unique_ptr<QWidget> makeFeedbackPane() const override;
    void updateProxyDocIfNeeded() override;
    // Sets up or suspends the delegate's event-tap monitor according to its current wish; with no
    // delegate, nothing changes.
    void updateEventTapMonitor() override;
    void updateGreenForCurrentPhase() override;
    // This and updateGreenForCurrentPhase go straight to statics or singletons, not the delegate.
    void updateLevelForAllWindowsIfNeeded() override;

    // FoundationShell: windows above the overlay
    void keepAbove(QWidget &window, int offset) override;
};

} // namespace inkora
