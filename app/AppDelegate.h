#pragma once

#include "app/LaunchSequence.h"
#include "app/ModifierMonitors.h"
#include "app/OverlayActivation.h"
#include "app/SettingsPropagation.h"
#include "app/StatusItemMenus.h"
#include "foundation/ActionTarget.h"
#include "foundation/MRKOInkoraState.h"
#include "foundation/SharedUndo.h"
#include "foundation/SrgbColor.h"
#include "platform/NotificationCenter.h"
#include "platform/RawInput.h"
#include "platform/Screens.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class KQShortCut;
class MRKODraw;
class MRKOEventTap;
class MRKOMenuPlaceholder;
class MRKOOne;
class MRKOProxyDoc;
class MRKOSnapshot;
class MRKOToolPanel;
class MRKOTools;
class MRKOWindowController;
class QAction;
class QMenu;
class QScreen;
class QWidget;
namespace platform {
class UndoManager;
}

/// The main program's application delegate: the target of every command shortcut, the owner of the live
/// settings' update methods and of the overlay's shown state. Reachable from every class through one process-wide
/// pointer, set while a delegate exists.
class AppDelegate : public QObject, public inkora::ActionTarget, public inkora::SettingsPropagation
{
    Q_OBJECT
public:
    using ActionHandler = std::function<void(const platform::Event *event)>;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    /// The process's delegate; null while none exists.
    [[nodiscard]] static AppDelegate *shared();

    /// Registers the default settings in the store's registered domain; nothing is written to the file. Runs once
    /// at every launch, before the first setting is read.
    void prepareUserDefaults();

    void applicationDidFinishLaunching() { m_launch->applicationDidFinishLaunching(); }
    void applicationWillTerminate() { m_launch->applicationWillTerminate(); }
    [[nodiscard]] bool didFinishLaunching() const { return m_launch->didFinishLaunching(); }

    /// Whether the overlay is shown.
    [[nodiscard]] virtual bool isActiveAndShown() const;
    virtual void closeAllDrawableScreens() { m_overlay->closeAllDrawableScreens(); }
    /// Whether a text view of the key overlay window has the keyboard.
    [[nodiscard]] virtual bool isFirstResponderTextInput() const;

    /// Copies "KeepTouchBarKey" into `keepTouchBarWOToolbar`.
    void updateKeepTouchBar();
    [[nodiscard]] bool keepTouchBarWOToolbar() const { return m_keepTouchBarWOToolbar; }
    /// Copies the flag "UseToolTips" into `useToolTips`: whether tool-bar buttons describe themselves on hover.
    void updateUseToolTips();
    [[nodiscard]] bool useToolTips() const { return m_useToolTips; }
    /// Runs every update method once, in the fixed order, then the updates of the classes that keep their own.
    void updateAllSettings();

    // ---- The colour ball and the right button's actions (AppDelegate+Pointer.cpp) ----
    /// Not while Shift and Command are held; in ghost mode only while the Function key is.
    [[nodiscard]] bool shouldShowColorBall() const;
    /// A halo is configured, clicks are highlighted in ghost mode and the event tap runs.
    [[nodiscard]] bool wantsCursorHaloToShowInGhostMode() const;
    /// Selects the tool on the active tool bar as if its button were used.
    void changeToolForcedOnActiveToolBar(quint64 toolType, bool forced);

    // ---- Settings the delegate holds itself (AppDelegate+Settings.cpp) ----
    /// `MRKOToolNotificationMode`: 0 only without the tool bar, 1 always, 2 never.
    [[nodiscard]] qint64 notifications() const { return m_notifications; }
    void setNotifications(qint64 mode) { m_notifications = mode; }
    void updateClearScreenWhenHides();
    [[nodiscard]] bool clearScreenWhenHides() const { return m_clearScreenWhenHides; }
    void updateKeepTouchBarWithToolbar();
    [[nodiscard]] bool keepTouchBarWToolbar() const { return m_keepTouchBarWToolbar; }
    void updateFlashlightByShift();
    [[nodiscard]] bool flashlightByShift() const { return m_flashlightByShift; }
    void updateHighlightClicksGhostMode();
    [[nodiscard]] bool highlightClicksGhostMode() const { return m_highlightClicksGhostMode; }
    void updateSaveBeforeQuit();
    void updateSimulateArrowKeys();
    [[nodiscard]] bool simulateArrowKeys() const { return m_simulateArrowKeys; }
    void updateForwardUnusedKeys();
    [[nodiscard]] bool unusedKeysForwarding() const { return m_unusedKeysForwarding; }
    void updateWholeScreenToClipboard();
    [[nodiscard]] bool wholeScreenToClipboard() const { return m_wholeScreenToClipboard; }
    void updateZoomByZKey();
    [[nodiscard]] bool zoomByZKey() const { return m_zoomByZKey; }
    void updatePlayKeyboardSounds();
    [[nodiscard]] bool playKeyboardSounds() const { return m_playKeyboardSounds; }
    void updatePlayMouseSounds();
    [[nodiscard]] bool playMouseClickSounds() const { return m_playMouseClickSounds; }
    void updateSnapshotExportFormat();
    [[nodiscard]] qint64 snapshotExportFormat() const { return m_snapshotExportFormat; }
    void updateSnapshotMultiExportFormat();
    [[nodiscard]] qint64 snapshotMultiExportFormat() const { return m_snapshotMultiExportFormat; }
    void updateShowSnapshotNotification();
    [[nodiscard]] bool snapshotNotification() const { return m_snapshotNotification; }
    void updateCleanUpRecentlyDeletedOnQuit();
    [[nodiscard]] bool cleanUpRecentlyDeletedOnQuit() const { return m_cleanUpRecentlyDeletedOnQuit; }
    void updateResetBadgeCountWhenClearCanvas();
    [[nodiscard]] bool resetBadgeCountWhenClearCanvas() const { return m_resetBadgeCountWhenClearCanvas; }
    void updateResetBadgeCountWhenAppHides();
    [[nodiscard]] bool resetBadgeCountWhenAppHides() const { return m_resetBadgeCountWhenAppHides; }
    void updateQuickGhostModeWithWhiteBoard();
    [[nodiscard]] bool quickGhostModeWithWhiteBoard() const { return m_quickGhostModeWithWhiteBoard; }
    /// Whether the listen-only tap is needed: click highlights in ghost mode or either click sound.
    [[nodiscard]] bool wantsEventTapMonitor() const;

    /// Whether a canvas stroke is in progress; every canvas sets it at the start and end of a press.
    [[nodiscard]] bool drawingInProgress() const { return m_drawingInProgress; }
    void setDrawingInProgress(bool inProgress) { m_drawingInProgress = inProgress; }
    /// Whether Shift was held during the current drawing gesture.
    [[nodiscard]] bool shiftWasPressdDuringDraw() const { return m_shiftWasPressdDuringDraw; }
    void setShiftWasPressdDuringDraw(bool pressed) { m_shiftWasPressdDuringDraw = pressed; }
    /// The DazadUdiz command's shortcut; null until the shortcuts are registered. A press unbinds it meanwhile.
    [[nodiscard]] std::shared_ptr<KQShortCut> dazadUdizShortCut() const;
    void setDazadUdizShortCut(std::shared_ptr<KQShortCut> shortCut);
    virtual void handleFlagsChangedWithCurrentEvent() { m_modifiers->handleFlagsChangedWithCurrentEvent(); }

    // ---- Command bindings (AppDelegate+Shortcuts.cpp) and command handlers (AppDelegate+Commands.cpp) ----
    static constexpr int kShortCutCount = 63;

    /// The shortcut of a command by its property name ("undoShortCut"); null until the command is first bound.
    [[nodiscard]] std::shared_ptr<KQShortCut> shortCutForProperty(const QString &property) const;
    void setShortCutForProperty(const QString &property, std::shared_ptr<KQShortCut> shortCut);
    [[nodiscard]] std::shared_ptr<KQShortCut> activateShortCut() const;
    [[nodiscard]] std::shared_ptr<KQShortCut> activateWithoutShortCut() const;
    [[nodiscard]] std::shared_ptr<KQShortCut> quitShortCut() const;
    [[nodiscard]] std::shared_ptr<KQShortCut> clearCanvasShortCut() const;
    [[nodiscard]] std::shared_ptr<KQShortCut> flashlightShortCut() const;
    [[nodiscard]] std::shared_ptr<KQShortCut> pinOnTopShortCut() const;

    /// The two activation commands: bound for the whole run.
    /// Binds the two activation shortcuts; when the desktop, another program or another copy of Inkora holds one,
    /// the status item tells the user once which combination is taken, by whom when it is Inkora, and what to do.
    void registerCommonShortCuts();
    void unregisterCommonShortCuts();
    /// The 61 in-overlay commands: bound only while the overlay is shown.
    void registerApplicationShortCuts();
    void unregisterApplicationShortCuts();
    void registerQuitShortCut();
    void unregisterQuitShortCut();
    void registerDeleteIfNeeded();
    void unregisterDeleteIfNeeded();
    void registerFlashlightIfNeeded();
    void unregisterFlashlightIfNeeded();
    void registerFnContainigShortCuts();
    void unregisterFnContainigShortCuts();
    void registerEscape() {}
    void unregisterEscape() {}
    [[nodiscard]] bool deleteBinded() const { return m_deleteBinded; }
    [[nodiscard]] bool flashlightBinded() const { return m_flashlightBinded; }
    /// The focus widget of the program's active window; null when none of its windows is active.
    [[nodiscard]] QWidget *inkoraFirstResponder() const;

    [[nodiscard]] static bool isUndoManagerUndoingOrRedoing();
    static void invokeUndoByDisablingUndoRegistration();
    void clearUndo();
    [[nodiscard]] bool shouldRegisterUndoForAction(const QString &actionName) const;
    /// Flashes the status icon for 0.2 s when a key event triggered the command (not a menu or a direct call).
    [[nodiscard]] bool isStatusBarButtonHighlighted() const { return m_statusItem->isStatusBarButtonHighlighted(); }
    [[nodiscard]] bool shouldInvokeShortcutWithEvent(const platform::Event *) const { return true; }

    /// Puts away the screen loupe when it is up; else ends the quick tour when it runs; else hides the overlay.
    void closeWithEvent(const platform::Event *sender);
    /// After text or search editing ended: the tool bar takes the keyboard back, shown or kept invisibly.
    void updateToolbarKeyStatus();
    /// When typing starts while another program is in front: the hidden tool bar takes the keyboard for us.
    void forceBringAppOnFrontWithoutToolbarIfNeeded();
    void quitWithEvent(const platform::Event *sender);
    void undoWithEvent(const platform::Event *sender);
    void redoWithEvent(const platform::Event *sender);
    void dissolveModeWithEvent(const platform::Event *sender);
    void clearCanvasWithEvent(const platform::Event *sender);
    void colorWheelWithEvent(const platform::Event *sender);
    void colorPickerWithEvent(const platform::Event *sender);
    /// Replays the settings window's preview while it is open; otherwise every canvas shows its lower third.
    void lowerThirdWithEvent(const platform::Event *sender);
    void clearCanvasExlusionWithEvent(const platform::Event *sender);
    /// A numeral badge with the text on the canvas under the pointer.
    void textBadgeWithString(const QString &string);
    /// A snapshot of the canvas under the pointer into the roll; a beep when it has no drawings or is disabled.
    void takeASnapshotWithEvent(const platform::Event *sender);
    /// A DazadUdiz of the canvas under the pointer into the roll; a beep without a canvas there.
    void takeADazadUdizWithEvent(const platform::Event *sender);
    /// Slides the snapshot panel up, or away when it is up.
    void showSnapshotsWithEvent(const platform::Event *sender);
    /// Slides the snapshot panel up.
    void openSnapshots(const platform::Event *sender);
    /// The canvas of the snapshot's display loads it; the active canvas when that display is gone.
    void applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot);
    /// Whether the quick tour is showing.
    [[nodiscard]] static bool quickTourIsShown();
    /// Sets freeze (1) or fade (0) on every canvas; fade forgets the undo history.
    void changeDissolveMode(qint64 mode);
    [[nodiscard]] bool needToShowNotification() const;

    // The overlay and its canvases; virtual so that tests can record what the commands ask of them.
    virtual void activateInkoraNoToolbar(bool noToolbar) { m_overlay->activateInkoraNoToolbar(noToolbar); }
    [[nodiscard]] virtual bool isPinOnTop() const { return isPinnedOnTop(); }
    [[nodiscard]] virtual std::vector<MRKODraw *> drawViews() const { return m_overlay->drawViews(); }
    virtual void clearDrawViews(bool exclusion) { m_overlay->clearDrawViews(exclusion); }
    void registerTextCommandActions();
    // ---- end of command bindings and handlers ----

    // ---- Selection commands and the hand and scissors switches (AppDelegate+Selection.cpp) ----
    /// The canvas under the pointer gathers all its drawings into a multiple move, or ends the one under way.
    void selectAllWithEvent(const platform::Event *sender);
    /// The drawing under the pointer becomes the static selection.
    void selectLayerWithEvent(const platform::Event *sender);
    /// The drawings of the multiple move become one.
    void groupWithEvent(const platform::Event *sender);
    void scissorsCutWithEvent(const platform::Event *sender);
    void handWithEvent(const platform::Event *sender);
    /// Every canvas switches between the scissors (or the hand) and drawing.
    void toggleScissors();
    void toggleHand();
    void removeAuxAction();
    // ---- end of selection commands ----

    [[nodiscard]] bool respondsToAction(const QString &action) const override;
    void performAction(const QString &action, const platform::Event *event) override;

    // ---- Canvas services: undo, change counting, autosave (AppDelegate+Canvas.cpp) ----
    /// The one undo manager of the process, made on first use.
    [[nodiscard]] static platform::UndoManager &undoManager();
    /// Tells undo and redo controls and the remote to refresh.
    static void postUpdateUndoRedo();
    /// Counts changes on the shared undo manager and asks for autosave 15 s after the last one.
    [[nodiscard]] MRKOProxyDoc &proxyDoc() const { return *m_proxyDoc; }
    void resetCounterOnProxyDoc();
    /// Saves the canvases when there is something to save; the proxy document's timer calls it.
    virtual void autosaveIfNeeded();
    // ---- end of canvas services ----

protected:
    /// Puts the command handlers into the action table.
    void registerCommandActions();
    void registerSelectionActions();
    /// Adds an entry to the action table: the command run for the selector text; an empty handler takes it out.
    void setActionHandler(const QString &action, ActionHandler handler);
    void setActiveAndShown(bool shown) { m_shown = shown; }

private:
    QHash<QString, ActionHandler> m_actions;
    bool m_shown = false;
    bool m_keepTouchBarWOToolbar = false;
    qint64 m_notifications = 0;
    qint64 m_snapshotExportFormat = 1;
    qint64 m_snapshotMultiExportFormat = 1;
    bool m_clearScreenWhenHides = false;
    bool m_keepTouchBarWToolbar = false;
    bool m_flashlightByShift = false;
    bool m_highlightClicksGhostMode = false;
    bool m_saveBeforeQuit = false;
    bool m_simulateArrowKeys = false;
    bool m_unusedKeysForwarding = false;
    bool m_wholeScreenToClipboard = false;
    bool m_zoomByZKey = false;
    bool m_playKeyboardSounds = false;
    bool m_playMouseClickSounds = false;
    bool m_snapshotNotification = false;
    bool m_cleanUpRecentlyDeletedOnQuit = false;
    bool m_resetBadgeCountWhenClearCanvas = false;
    bool m_resetBadgeCountWhenAppHides = false;
    bool m_quickGhostModeWithWhiteBoard = false;
    bool m_useToolTips = false;
    bool m_drawingInProgress = false;
    bool m_shiftWasPressdDuringDraw = false;
    std::unique_ptr<MRKOProxyDoc> m_proxyDoc;                            // canvas services
    std::array<std::shared_ptr<KQShortCut>, kShortCutCount> m_shortCuts; // by row of the binding table
    bool m_deleteBinded = false;
    bool m_flashlightBinded = false;
    bool m_activationRefusalTold = false;
    bool m_currentNoToolbar = false;
    // ---- Launch, quit, activation, overlay windows and ghost mode (AppDelegate+Launch.cpp,
    // AppDelegate+Activation.cpp) ----
public:
    using TerminateReply = inkora::LaunchSequence::TerminateReply;

    // Launch
    [[nodiscard]] bool launchCompleted() const { return m_launch->launchCompleted(); }
    void makeInitialFlagMonitor() { m_launch->makeInitialFlagMonitor(); }
    void setUpInitialMonitors() { m_launch->setUpInitialMonitors(); }
    void removeInitialMonitorsIfNeeded() { m_launch->removeInitialMonitorsIfNeeded(); }
    [[nodiscard]] bool hasInitialMonitors() const { return m_launch->hasInitialMonitors(); }
    void initialHandleChangeFlag(const platform::Event &event) { m_launch->initialHandleChangeFlag(event); }
    void prepareToLaunchIfNeeded() { m_launch->prepareToLaunchIfNeeded(); }
    void finishAppLaunching() { m_launch->finishAppLaunching(); }
    static void forgetLaunchCompletion() { inkora::LaunchSequence::forgetLaunchCompletion(); }
    void applicationWillFinishLaunchingINKRA() { m_launch->applicationWillFinishLaunchingINKRA(); }
    void applicationDidFinishLaunchingINKRA() { m_launch->applicationDidFinishLaunchingINKRA(); }
    void loadUDPController();
    [[nodiscard]] bool showWelcomeWindowIfNeeded() { return m_launch->showWelcomeWindowIfNeeded(); }
    void showWelcomeWindow() { m_launch->showWelcomeWindow(); }
    /// The welcome window of this launch; null when none was shown.
    [[nodiscard]] MRKOOne *welcome() const { return m_launch->welcome(); }
    [[nodiscard]] static bool isStartedByHelper() { return inkora::LaunchSequence::isStartedByHelper(); }
    void setBecomeActiveAppNotifications() { m_launch->setBecomeActiveAppNotifications(); }
    void removeBecomeActiveAppNotifications() { m_launch->removeBecomeActiveAppNotifications(); }
    void setUnhideAppNotifications() { m_launch->setUnhideAppNotifications(); }
    void removeUnhideAppNotifications() { m_launch->removeUnhideAppNotifications(); }
    [[nodiscard]] bool observesBecomeActive() const { return m_launch->observesBecomeActive(); }
    [[nodiscard]] bool observesUnhide() const { return m_launch->observesUnhide(); }
    void inkoraAppBecomeActive() { m_launch->inkoraAppBecomeActive(); }
    void inkoraAppDidUnhide() { m_launch->inkoraAppDidUnhide(); }
    // Drawings kept across quits
    [[nodiscard]] bool wantsToSaveAndLoad() const { return m_launch->wantsToSaveAndLoad(); }
    void updateProxyDocIfNeeded() { m_launch->updateProxyDocIfNeeded(); }
    void markProxyDocAsEditedIfNeeded() { m_launch->markProxyDocAsEditedIfNeeded(); }
    void undoManagerDidSomeAction() { m_launch->undoManagerDidSomeAction(); }
    // Quit
    [[nodiscard]] TerminateReply applicationShouldTerminate() { return m_launch->applicationShouldTerminate(); }
    void terminate() { m_launch->terminate(); }

    // Showing and hiding
    void runInkora(const platform::Event *sender) { m_overlay->runInkora(sender); }
    void runInkoraWithoutToolbar(const platform::Event *sender) { m_overlay->runInkoraWithoutToolbar(sender); }
    void activateInkora() { m_overlay->activateInkora(); }
    void activateInkoraWithToolbarIfNeeded() { m_overlay->activateInkoraWithToolbarIfNeeded(); }
    void activateWithGhostMode() { m_overlay->activateWithGhostMode(); }
    void forceRemoveAllWindowControllers() { m_overlay->forceRemoveAllWindowControllers(); }
    void setIsShownToYES() { m_overlay->setIsShownToYES(); }
    void setIsShownToNO() { m_overlay->setIsShownToNO(); }
    void makeScreenDrawableShow(const platform::ScreenInfo &screen, bool show)
    {
        m_overlay->makeScreenDrawableShow(screen, show);
    }
    void hideApplication() { m_overlay->hideApplication(); }
    [[nodiscard]] virtual QList<platform::ScreenInfo> overlayScreens() const { return m_overlay->overlayScreens(); }

    // Ghost mode, whiteboard, per-display switches
    void setPinOnTop(bool pinOnTop) { m_overlay->setPinOnTop(pinOnTop); }
    void togglePinOnTop() { m_overlay->togglePinOnTop(); }
    void startPinOnTop() { m_overlay->startPinOnTop(); }
    void endPinOnTop() { m_overlay->endPinOnTop(); }
    void inkraApplicationDidBecomeActive() { m_overlay->inkraApplicationDidBecomeActive(); }
    void inkraApplicationDidResignActive() { m_overlay->inkraApplicationDidResignActive(); }
    void setWhiteboard(bool whiteboard) { m_overlay->setWhiteboard(whiteboard); }
    void startWhiteboard() { m_overlay->startWhiteboard(); }
    void endWhiteboard() { m_overlay->endWhiteboard(); }
    void useScreenToDraw(qint64 index) { m_overlay->useScreenToDraw(index); }
    void enableDrawingOnAllScreens() { m_overlay->enableDrawingOnAllScreens(); }
    void setScreenDisabledAtIndex(bool disabled, qint64 index) { m_overlay->setScreenDisabledAtIndex(disabled, index); }
    void validateDisabledScreens() { m_overlay->validateDisabledScreens(); }
    void useScreenForWhiteboard(qint64 index) { m_overlay->useScreenForWhiteboard(index); }
    void updateDrawBaseLayerInAllControllers() { m_overlay->updateDrawBaseLayerInAllControllers(); }

    // Queries
    [[nodiscard]] bool wasActiveAndShown() const { return m_overlay->wasActiveAndShown(); }
    [[nodiscard]] bool canReceiveMouseActions() const { return m_overlay->canReceiveMouseActions(); }
    [[nodiscard]] virtual bool isPinnedOnTop() const { return m_overlay->isPinnedOnTop(); }
    [[nodiscard]] bool isWhiteboardOn() const { return m_overlay->isWhiteboardOn(); }
    [[nodiscard]] bool currentNoToolbar() const { return m_currentNoToolbar; }
    [[nodiscard]] QList<MRKOWindowController *> windowControllersArray() const
    {
        return m_overlay->windowControllersArray();
    }
    [[nodiscard]] MRKOWindowController *activeWindowController() const { return m_overlay->activeWindowController(); }
    [[nodiscard]] MRKODraw *activeDrawView() const { return m_overlay->activeDrawView(); }
    [[nodiscard]] QList<MRKOWindowController *> windowControllersWithoutWhiteboards() const
    {
        return m_overlay->windowControllersWithoutWhiteboards();
    }
    [[nodiscard]] MRKOWindowController *windowControllerForPoint(QPointF point) const
    {
        return m_overlay->windowControllerForPoint(point);
    }
    [[nodiscard]] MRKOWindowController *windowControllerForMouseLocation() const
    {
        return m_overlay->windowControllerForMouseLocation();
    }
    [[nodiscard]] MRKOWindowController *windowControllerForView(const QWidget *view) const
    {
        return m_overlay->windowControllerForView(view);
    }
    [[nodiscard]] MRKODraw *drawViewForMouseLocation() const { return m_overlay->drawViewForMouseLocation(); }
    [[nodiscard]] MRKODraw *drawViewWithDrawingInProgress() const { return m_overlay->drawViewWithDrawingInProgress(); }
    [[nodiscard]] MRKODraw *drawViewWithStaticSelection() const { return m_overlay->drawViewWithStaticSelection(); }
    [[nodiscard]] bool shouldRemoveAllWindowsToPerformScreenChanges() const
    {
        return m_overlay->shouldRemoveAllWindowsToPerformScreenChanges();
    }
    [[nodiscard]] static QPointF mouseLocation() { return inkora::OverlayActivation::mouseLocation(); }

    // Work of other parts of the shell that showing, hiding and quitting call
    void stopDrawingIfNeeded() { m_modifiers->stopDrawingIfNeeded(); }
    void removeAuxActionIfNeeded();
    /// The active tool bar's hand and scissors buttons after a switch from `oldAction` to `newAction`.
    void showAuxActionOnToolbar(quint64 oldAction, quint64 newAction);
    [[nodiscard]] virtual bool hasAuxActions() const { return m_overlay->hasAuxActions(); }
    void setColorType(quint64 colorType);
    void showHideToolbar(const platform::Event *sender);
    void makeScreenActiveAtIndex(qint64 index);
    void changeActivateTools(bool activate);

protected:
    void registerActivationActions() { m_overlay->registerActivationActions(); }

private:
    friend class inkora::OverlayActivation;
    std::unique_ptr<inkora::OverlayActivation> m_overlay = std::make_unique<inkora::OverlayActivation>(*this);
    friend class inkora::LaunchSequence;
    std::unique_ptr<inkora::LaunchSequence> m_launch = std::make_unique<inkora::LaunchSequence>(*this);
    mutable qint64 m_lastActiveScreen = 0; // the air pointer's display, kept by the query that finds it
    quint64 m_colorType = 0;
    int m_savedNotifications = 0;
    bool m_currentActivateTools = false;
    bool m_quitSequenceRan = false;
    // ---- end of launch, quit and activation block ----

    // ---- Status item, screen changes and the hand-over from a second start (AppDelegate+StatusItem.cpp,
    // AppDelegate+Screens.cpp) ----
public:
    static constexpr quint64 kStatusBarPhaseUnset = inkora::StatusItemMenus::kStatusBarPhaseUnset;

    void makeStatusBarItem() { m_statusItem->makeStatusBarItem(); }
    [[nodiscard]] quint64 statusBarPhase() const { return m_statusItem->statusBarPhase(); }
    void setStatusBarPhase(quint64 phase) { m_statusItem->setStatusBarPhase(phase); }
    void updateStatusBarPhase() { m_statusItem->updateStatusBarPhase(); }
    void highlightStatusBarButtonWithEvent(const platform::Event *sender)
    {
        m_statusItem->highlightStatusBarButtonWithEvent(sender);
    }
    void highlightStatusBarButton() { m_statusItem->highlightStatusBarButton(); }

    void statusBarButtonActionFirstTime() { m_statusItem->statusBarButtonActionFirstTime(); }
    void statusBarButtonAction() { m_statusItem->statusBarButtonAction(); }
    void showAdditionalMenuAfterDelay() { m_statusItem->showAdditionalMenuAfterDelay(); }
    void showMenuForView() { m_statusItem->showMenuForView(); }
    void toolMenuSelected(int tag) { m_statusItem->toolMenuSelected(tag); }
    void menuDidClose() { m_statusItem->menuDidClose(); }
    void openPreferences(const platform::Event *sender) { m_statusItem->openPreferences(sender); }
    [[nodiscard]] bool externalAppMenu() const { return m_statusItem->externalAppMenu(); }
    /// The menu open or last opened; null before the first.
    [[nodiscard]] QMenu *statusMenu() const { return m_statusItem->statusMenu(); }

    /// Inputs of the status phase that the overlay, the modifier monitors and the remote link keep.
    [[nodiscard]] virtual bool fnPressed() const { return m_modifiers->fnPressed(); }
    [[nodiscard]] virtual bool eventTapActive() const { return m_modifiers->eventTapActive(); }
    [[nodiscard]] virtual bool isRemoteConnected() const { return m_connectedWithDevice; }

    /// Rebuilds the overlay on the new display arrangement; the screens controller calls it once the changes have
    /// settled.
    virtual void didChangeScreenParameters();

private:
    void registerMenuActions() { m_statusItem->registerMenuActions(); }

    friend class inkora::StatusItemMenus;
    std::unique_ptr<inkora::StatusItemMenus> m_statusItem = std::make_unique<inkora::StatusItemMenus>(*this);

public:
    /// The window the open overlay or whiteboard menu belongs to; null otherwise.
    [[nodiscard]] MRKOMenuPlaceholder *menuPlaceholder() const { return m_statusItem->menuPlaceholder(); }
    // ---- end of status item block ----

    // ---- Flashlight, magnifier and whiteboard commands (AppDelegate+Flashlight.cpp) ----
public:
    /// Every canvas that has the flashlight on switches it off; the tool bar's light goes off.
    void removeAllDarkOverlaysIfNeeded();
    /// Off everywhere when on anywhere, else on under the pointer.
    void toggleDarkOverlay();
    [[nodiscard]] bool darkOverlayIsActive() const { return drawViewWithDarkOverlay() != nullptr; }
    [[nodiscard]] MRKODraw *drawViewWithDarkOverlay() const;
    /// The canvas with the flashlight; without one, switches it on and answers the canvas under the pointer.
    MRKODraw *drawViewWithDarkOverlayForceEnableIfNeeded();
    /// The magnifier toggle of the command, Option during a selective flashlight and smart zoom: answers whether
    /// it acted.
    virtual bool toggleMagnifyGIfNeeded();
    [[nodiscard]] bool magFlashlightEnabledByShortcut() const { return m_magFlashlightEnabledByShortcut; }
    void setMagFlashlightEnabledByShortcut(bool enabled) { m_magFlashlightEnabledByShortcut = enabled; }
    void flashlightWithEvent(const platform::Event *sender);
    void magnifyGWithEvent(const platform::Event *sender);
    void whiteboardWithEvent(const platform::Event *sender);
    void toggleWhiteboard(const platform::Event *sender);
    void nextThickness(const platform::Event *sender);
    void prevThickness(const platform::Event *sender);
    /// At least one display shows its whiteboard.
    void validateAllWhiteboards();
    /// Every display shows its whiteboard again, and whiteboard mode starts.
    void enableAllWhiteboards();
    void showAdditionalMenuForView(MRKODraw *view, const QRectF &frame)
    {
        m_statusItem->showAdditionalMenuForView(view, frame);
    }
    void showWhiteboardLayoutMenuForView(MRKODraw *view, const QRectF &frame)
    {
        m_statusItem->showWhiteboardLayoutMenuForView(view, frame);
    }

protected:
    void registerFlashlightActions();

private:
    bool m_magFlashlightEnabledByShortcut = false;
    bool m_magFlashlightHasMagnification = false;
    // ---- end of flashlight block ----

    // ---- Remote link state: the phone's view of the program, and the program's of the phone
    // (AppDelegate+Remote.cpp) ----
public:
    /// Hides the overlay when it is shown, else shows it.
    void toggleInkora();
    [[nodiscard]] quint64 colorType() const { return m_colorType; }
    /// A hue from the phone, 0...1.
    void changeHue(float hue);
    [[nodiscard]] MRKOInkoraState inkoraState() const;
    /// 2 can undo, 4 can redo, 8 a drawing can be repeated, 16 the active canvas is in freeze mode.
    [[nodiscard]] quint8 undoMask() const;
    /// The display whose canvas the air pointer drives.
    [[nodiscard]] qint64 activeScreenIndex() const;
    void makeNextScreenActive();
    /// Tells a connected phone that the overlay was shown (with its tool, colour type, freeze mode and hue) or
    /// hidden.
    void sendOverlayStateToRemoteIfConnected(bool shown);
    /// The connection part of the menus: disconnect the current phone, or connect the last one found.
    void addConnectionPartForMenu(QMenu &menu);
    void connectMenuItemSelected(const QString &deviceName);
    void disconnectMenuItemSelected();

private:
    void didFindDevice(const QVariantMap &userInfo);
    void didConnectWithDevice();
    void didDisconnectWithDevice();

    bool m_connectedWithDevice = false;
    std::vector<platform::ObserverToken> m_remoteObservers;
    // ---- end of remote link state

    // ---- Tool and colour state changes (AppDelegate+ToolState.cpp) ----
public:
    /// The active display's tool bar and its panel; null while there is none.
    [[nodiscard]] MRKOTools *activeToolBar() const;
    [[nodiscard]] MRKOToolPanel *activeToolPanel() const;
    /// Whether the tool bar is out of sight: the overlay runs without it or it is minimised.
    [[nodiscard]] virtual bool isToolbarHidden() const;

    /// A tool bar's choices, applied to the canvas of every display.
    void changeToolType(quint64 toolType);
    void changeToolThickness(quint64 thickness);
    void changeColorType(quint64 colorType);
    /// A picked custom colour: the tool colour takes it, and the text being edited or the selected drawing.
    void changeColor(const inkora::SrgbColor &color);
    void toolColorFormatChanged();
    void updateColorBallColorInAllDrawViews();
    void updateColorInUIElementsIfNeeded();
    /// "HueSavedKey"; 0 when it is not a number from 0 to 1.
    [[nodiscard]] static double savedHue();
    /// The command's numbered action (0-49; above does nothing): YES when the number was handled.
    bool invokeExtraAction(quint64 action);

    // Commands (AppDelegate+ToolCommands.cpp); each takes the key event that triggered it, or null.
    void registerToolCommandActions();
    [[nodiscard]] MRKODraw *drawViewForMouseLocationRespectingQuickTour() const;
    /// Brush, Arrow, Rectangle, Text; then again Brush. With recent-tool switching, the group used before.
    void nextTool(const platform::Event *sender);
    /// The group's tool, or its other tool when the group's tool is the current one.
    void brushToolWithEvent(const platform::Event *sender);
    void arrowToolWithEvent(const platform::Event *sender);
    void rectangleToolWithEvent(const platform::Event *sender);
    void textToolWithEvent(const platform::Event *sender);
    /// Brush, arrow, rectangle or text command by `index & 3`.
    void selectToolWithSectionIndex(quint64 index);
    void nextColorType(const platform::Event *sender);
    /// The swatch's hue for the canvas under the pointer; a grey custom colour becomes that hue.
    void colorByShortCutWithColorHueIndex(quint64 index);
    /// Black, then white, then black: the other of the two, or black after a colour.
    void blackAndWhiteWithEvent(const platform::Event *sender);
    void repeatLastAction(const platform::Event *sender);
    /// The held drawing again on its canvas; a beep when none is held.
    void repeatLayer();
    void levelUpWithEvent(const platform::Event *sender);
    void levelDownWithEvent(const platform::Event *sender);
    /// Flips semi-transparent drawing, stores it and tells the tool bars.
    void semiTansparentWithEvent(const platform::Event *sender);

private:
    void selectToolFromGroup(quint64 plain, quint64 other, const platform::Event *sender);
    void moveSelectedLayer(bool up, const platform::Event *sender);

    platform::ObserverToken m_toolColorFormatObserver;
    // ---- end of tool and colour state changes ----

    // ---- Modifier keys and the event tap (AppDelegate+Modifiers.cpp) ----
public:
    void setUpFlagMonitors() { m_modifiers->setUpFlagMonitors(); }
    void removeFlagMonitorsIfNeeded() { m_modifiers->removeFlagMonitorsIfNeeded(); }
    [[nodiscard]] bool hasFlagMonitors() const { return m_modifiers->hasFlagMonitors(); }
    void handleFlagsChanged(const platform::Event &event) { m_modifiers->handleFlagsChanged(event); }
    void handlePinnedFlagsChanged(const platform::Event &event) { m_modifiers->handlePinnedFlagsChanged(event); }
    void validateShiftWithEvent(const platform::Event &event) { m_modifiers->validateShiftWithEvent(event); }
    void validateDrawingInProgressWithEvent(const platform::Event &event)
    {
        m_modifiers->validateDrawingInProgressWithEvent(event);
    }
    void enableMouseEventsIfNeeded() { m_modifiers->enableMouseEventsIfNeeded(); }
    void disableMouseEventsIfNeeded() { m_modifiers->disableMouseEventsIfNeeded(); }
    void setUpEventTapMonitor() { m_modifiers->setUpEventTapMonitor(); }
    void suspendEventTapMonitorIfNeeded() { m_modifiers->suspendEventTapMonitorIfNeeded(); }
    [[nodiscard]] const MRKOEventTap *eventTap() const { return m_modifiers->eventTap(); }
    void handleGlobalMouseEvent(const platform::Event &event) { m_modifiers->handleGlobalMouseEvent(event); }
    void handleGlobalSoundEvent(const platform::Event &event) { m_modifiers->handleGlobalSoundEvent(event); }
    [[nodiscard]] bool cmdPressed() const { return m_modifiers->cmdPressed(); }
    [[nodiscard]] bool shftPressed() const { return m_modifiers->shftPressed(); }

private:
    friend class inkora::ModifierMonitors;
    std::unique_ptr<inkora::ModifierMonitors> m_modifiers = std::make_unique<inkora::ModifierMonitors>(*this);
    // ---- end of modifier keys and the event tap ----
};
