/*
 * Declares the delegate as a thin front over helper objects: most methods forward one to one to a
 * helper, and the helpers call back through the reference each receives. The helpers are built by
 * default member initializers in declaration order, before the constructor body runs, and
 * destroyed in reverse order. So while one is being built or torn down, it may use only members
 * declared above it. Commands reach their handlers by selector text through the action table,
 * which setActionHandler fills and performAction reads. Settings are copied into m_settings by the
 * update methods and read back by plain getters.
 */
#pragma once

#include "app/CommandHandlers.h"
#include "app/CommandShortcuts.h"
#include "app/DelegateSettings.h"
#include "app/FlashlightCommands.h"
#include "app/LaunchSequence.h"
#include "app/ModifierMonitors.h"
#include "app/OverlayActivation.h"
#include "app/RemoteLink.h"
#include "app/SelectionCommands.h"
#include "app/SettingsPropagation.h"
#include "app/StatusItemMenus.h"
#include "app/ToolChoiceCommands.h"
#include "app/ToolStateChanges.h"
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
/// Each concern lives in a helper class it holds (the overlay's windows, the launch, the status item and its menus,
/// the shortcuts, the command handlers, the modifier keys, the remote link ...); the methods here forward to them.
class AppDelegate : public QObject, public inkora::ActionTarget, public inkora::SettingsPropagation
{
    Q_OBJECT
public:
    using ActionHandler = std::function<void(const platform::Event *event)>;

    // Runs after every member initializer, so all helpers exist when the body registers their
    // actions; m_proxyDoc is the one member made in the body.
    explicit AppDelegate(QObject *parent = nullptr);
    // The body runs first, then the members are destroyed in reverse order: m_modifiers first and
    // m_actions last.
    ~AppDelegate() override;

    /// The process's delegate; null while none exists.
    [[nodiscard]] static AppDelegate *shared();

    /// Registers the default settings in the store's registered domain; nothing is written to the file. Runs once
    /// at every launch, before the first setting is read.
    void prepareUserDefaults();

    // Launch and quit calls go straight to the launch helper.
    void applicationDidFinishLaunching() { m_launch->applicationDidFinishLaunching(); }
    void applicationWillTerminate() { m_launch->applicationWillTerminate(); }
    [[nodiscard]] bool didFinishLaunching() const { return m_launch->didFinishLaunching(); }

    /// Whether the overlay is shown.
    [[nodiscard]] virtual bool isActiveAndShown() const;
    virtual void closeAllDrawableScreens() { m_overlay->closeAllDrawableScreens(); }
    void returnKeyboardAfterHiding() { m_overlay->returnKeyboardAfterHiding(); }
    [[nodiscard]] bool wasUpAsTheOverlayHid(const QWidget *modal) const
    {
        return m_overlay->wasUpAsTheOverlayHid(modal);
    }
    /// Whether a text view of the key overlay window has the keyboard.
    [[nodiscard]] virtual bool isFirstResponderTextInput() const;

    /// Copies "KeepTouchBarKey" into `keepTouchBarWOToolbar`.
    void updateKeepTouchBar() { m_settings->updateKeepTouchBar(); }
    // Returns the value copied by the last updateKeepTouchBar, not a fresh read of the store; the
    // same holds for every getter of m_settings below.
    [[nodiscard]] bool keepTouchBarWOToolbar() const { return m_settings->keepTouchBarWOToolbar; }
    /// Copies the flag "UseToolTips" into `useToolTips`: whether tool-bar buttons describe themselves on hover.
    void updateUseToolTips() { m_settings->updateUseToolTips(); }
    [[nodiscard]] bool useToolTips() const { return m_settings->useToolTips; }
    /// Runs every update method once, in the fixed order, then the updates of the classes that keep their own.
    void updateAllSettings();

    // ---- The colour ball and the right button's actions ----
    /// Not while Shift and Command are held; in ghost mode only while the Function key is.
    [[nodiscard]] bool shouldShowColorBall() const;
    /// A halo is configured, clicks are highlighted in ghost mode and the event tap runs.
    [[nodiscard]] bool wantsCursorHaloToShowInGhostMode() const;
    /// Selects the tool on the active tool bar as if its button were used.
    void changeToolForcedOnActiveToolBar(quint64 toolType, bool forced);

    // ---- Settings the delegate holds itself (inkora::DelegateSettings) ----
    /// `MRKOToolNotificationMode`: 0 only without the tool bar, 1 always, 2 never.
    [[nodiscard]] qint64 notifications() const { return m_settings->notifications; }
    // Sets the held mode only, and nothing is written to the store here. The next
    // updateAllSettings overwrites it with the stored value.
    void setNotifications(qint64 mode) { m_settings->notifications = mode; }
    void updateClearScreenWhenHides() { m_settings->updateClearScreenWhenHides(); }
    [[nodiscard]] bool clearScreenWhenHides() const { return m_settings->clearScreenWhenHides; }
    void updateKeepTouchBarWithToolbar() { m_settings->updateKeepTouchBarWithToolbar(); }
    [[nodiscard]] bool keepTouchBarWToolbar() const { return m_settings->keepTouchBarWToolbar; }
    void updateFlashlightByShift() { m_settings->updateFlashlightByShift(); }
    [[nodiscard]] bool flashlightByShift() const { return m_settings->flashlightByShift; }
    void updateHighlightClicksGhostMode() { m_settings->updateHighlightClicksGhostMode(); }
    [[nodiscard]] bool highlightClicksGhostMode() const { return m_settings->highlightClicksGhostMode; }
    void updateSaveBeforeQuit() { m_settings->updateSaveBeforeQuit(); }
    void updateSimulateArrowKeys() { m_settings->updateSimulateArrowKeys(); }
    [[nodiscard]] bool simulateArrowKeys() const { return m_settings->simulateArrowKeys; }
    void updateForwardUnusedKeys() { m_settings->updateForwardUnusedKeys(); }
    [[nodiscard]] bool unusedKeysForwarding() const { return m_settings->unusedKeysForwarding; }
    void updateWholeScreenToClipboard() { m_settings->updateWholeScreenToClipboard(); }
    [[nodiscard]] bool wholeScreenToClipboard() const { return m_settings->wholeScreenToClipboard; }
    void updateZoomByZKey() { m_settings->updateZoomByZKey(); }
    [[nodiscard]] bool zoomByZKey() const { return m_settings->zoomByZKey; }
    void updatePlayKeyboardSounds() { m_settings->updatePlayKeyboardSounds(); }
    [[nodiscard]] bool playKeyboardSounds() const { return m_settings->playKeyboardSounds; }
    void updatePlayMouseSounds() { m_settings->updatePlayMouseSounds(); }
    [[nodiscard]] bool playMouseClickSounds() const { return m_settings->playMouseClickSounds; }
    void updateSnapshotExportFormat() { m_settings->updateSnapshotExportFormat(); }
    [[nodiscard]] qint64 snapshotExportFormat() const { return m_settings->snapshotExportFormat; }
    void updateSnapshotMultiExportFormat() { m_settings->updateSnapshotMultiExportFormat(); }
    [[nodiscard]] qint64 snapshotMultiExportFormat() const { return m_settings->snapshotMultiExportFormat; }
    void updateShowSnapshotNotification() { m_settings->updateShowSnapshotNotification(); }
    [[nodiscard]] bool snapshotNotification() const { return m_settings->snapshotNotification; }
    void updateCleanUpRecentlyDeletedOnQuit() { m_settings->updateCleanUpRecentlyDeletedOnQuit(); }
    [[nodiscard]] bool cleanUpRecentlyDeletedOnQuit() const { return m_settings->cleanUpRecentlyDeletedOnQuit; }
    void updateResetBadgeCountWhenClearCanvas() { m_settings->updateResetBadgeCountWhenClearCanvas(); }
    [[nodiscard]] bool resetBadgeCountWhenClearCanvas() const { return m_settings->resetBadgeCountWhenClearCanvas; }
    void updateResetBadgeCountWhenAppHides() { m_settings->updateResetBadgeCountWhenAppHides(); }
    [[nodiscard]] bool resetBadgeCountWhenAppHides() const { return m_settings->resetBadgeCountWhenAppHides; }
    void updateQuickGhostModeWithWhiteBoard() { m_settings->updateQuickGhostModeWithWhiteBoard(); }
    [[nodiscard]] bool quickGhostModeWithWhiteBoard() const { return m_settings->quickGhostModeWithWhiteBoard; }
    /// Whether the listen-only tap is needed: click highlights in ghost mode or either click sound.
    [[nodiscard]] bool wantsEventTapMonitor() const { return m_settings->wantsEventTapMonitor(); }

    /// Whether a canvas stroke is in progress; every canvas sets it at the start and end of a press.
    [[nodiscard]] bool drawingInProgress() const { return m_drawingInProgress; }
    void setDrawingInProgress(bool inProgress) { m_drawingInProgress = inProgress; }
    /// Whether Shift was held during the current drawing gesture.
    [[nodiscard]] bool shiftWasPressdDuringDraw() const { return m_shiftWasPressdDuringDraw; }
    void setShiftWasPressdDuringDraw(bool pressed) { m_shiftWasPressdDuringDraw = pressed; }
    [[nodiscard]] std::shared_ptr<KQShortCut> dazadUdizShortCut() const { return m_shortcuts->dazadUdizShortCut(); }
    void setDazadUdizShortCut(std::shared_ptr<KQShortCut> shortCut) { m_shortcuts->setDazadUdizShortCut(shortCut); }
    virtual void handleFlagsChangedWithCurrentEvent() { m_modifiers->handleFlagsChangedWithCurrentEvent(); }

    // ---- Command bindings (inkora::CommandShortcuts) and command handlers (inkora::CommandHandlers) ----
    static constexpr int kShortCutCount = inkora::CommandShortcuts::kShortCutCount;

    // Looks up a shortcut by its property name in the shortcuts helper; the setter below stores it
    // under the same name.
    [[nodiscard]] std::shared_ptr<KQShortCut> shortCutForProperty(const QString &property) const
    {
        return m_shortcuts->shortCutForProperty(property);
    }
    void setShortCutForProperty(const QString &property, std::shared_ptr<KQShortCut> shortCut)
    {
        m_shortcuts->setShortCutForProperty(property, shortCut);
    }
    [[nodiscard]] std::shared_ptr<KQShortCut> activateShortCut() const { return m_shortcuts->activateShortCut(); }
    [[nodiscard]] std::shared_ptr<KQShortCut> activateWithoutShortCut() const
    {
        return m_shortcuts->activateWithoutShortCut();
    }
    [[nodiscard]] std::shared_ptr<KQShortCut> quitShortCut() const { return m_shortcuts->quitShortCut(); }
    [[nodiscard]] std::shared_ptr<KQShortCut> clearCanvasShortCut() const { return m_shortcuts->clearCanvasShortCut(); }
    [[nodiscard]] std::shared_ptr<KQShortCut> flashlightShortCut() const { return m_shortcuts->flashlightShortCut(); }
    [[nodiscard]] std::shared_ptr<KQShortCut> pinOnTopShortCut() const { return m_shortcuts->pinOnTopShortCut(); }

    // Each register call has a matching unregister call, and both are forwarded unchanged.
    void registerCommonShortCuts() { m_shortcuts->registerCommonShortCuts(); }
    void unregisterCommonShortCuts() { m_shortcuts->unregisterCommonShortCuts(); }
    void registerApplicationShortCuts() { m_shortcuts->registerApplicationShortCuts(); }
    void unregisterApplicationShortCuts() { m_shortcuts->unregisterApplicationShortCuts(); }
    void registerQuitShortCut() { m_shortcuts->registerQuitShortCut(); }
    void unregisterQuitShortCut() { m_shortcuts->unregisterQuitShortCut(); }
    void registerDeleteIfNeeded() { m_shortcuts->registerDeleteIfNeeded(); }
    void unregisterDeleteIfNeeded() { m_shortcuts->unregisterDeleteIfNeeded(); }
    void registerFlashlightIfNeeded() { m_shortcuts->registerFlashlightIfNeeded(); }
    void unregisterFlashlightIfNeeded() { m_shortcuts->unregisterFlashlightIfNeeded(); }
    void registerFnContainigShortCuts() { m_shortcuts->registerFnContainigShortCuts(); }
    void unregisterFnContainigShortCuts() { m_shortcuts->unregisterFnContainigShortCuts(); }
    // Both bodies are empty, so calls to the escape pair change nothing.
    void registerEscape() {}
    void unregisterEscape() {}
    [[nodiscard]] bool deleteBinded() const { return m_shortcuts->deleteBinded(); }
    [[nodiscard]] bool flashlightBinded() const { return m_shortcuts->flashlightBinded(); }
    // The widget the shortcuts helper reports as holding the keyboard; isFirstResponderTextInput
    // tests it against the text classes.
    [[nodiscard]] QWidget *inkoraFirstResponder() const { return m_shortcuts->inkoraFirstResponder(); }

    // Static forwards to static helper functions, so they need no delegate instance.
    [[nodiscard]] static bool isUndoManagerUndoingOrRedoing()
    {
        return inkora::CommandHandlers::isUndoManagerUndoingOrRedoing();
    }
    static void invokeUndoByDisablingUndoRegistration()
    {
        inkora::CommandHandlers::invokeUndoByDisablingUndoRegistration();
    }
    void clearUndo() { m_commands->clearUndo(); }
    [[nodiscard]] bool shouldRegisterUndoForAction(const QString &actionName) const
    {
        return m_commands->shouldRegisterUndoForAction(actionName);
    }
    /// Flashes the status icon for 0.2 s when a key event triggered the command (not a menu or a direct call).
    [[nodiscard]] bool isStatusBarButtonHighlighted() const { return m_statusItem->isStatusBarButtonHighlighted(); }
    // Returns true for every event, null included, so this check lets every shortcut through.
    [[nodiscard]] bool shouldInvokeShortcutWithEvent(const platform::Event *) const { return true; }

    void closeWithEvent(const platform::Event *sender) { m_commands->closeWithEvent(sender); }
    void updateToolbarKeyStatus() { m_commands->updateToolbarKeyStatus(); }
    void forceBringAppOnFrontWithoutToolbarIfNeeded() { m_commands->forceBringAppOnFrontWithoutToolbarIfNeeded(); }
    void quitWithEvent(const platform::Event *sender) { m_commands->quitWithEvent(sender); }
    void undoWithEvent(const platform::Event *sender) { m_commands->undoWithEvent(sender); }
    void redoWithEvent(const platform::Event *sender) { m_commands->redoWithEvent(sender); }
    void dissolveModeWithEvent(const platform::Event *sender) { m_commands->dissolveModeWithEvent(sender); }
    void clearCanvasWithEvent(const platform::Event *sender) { m_commands->clearCanvasWithEvent(sender); }
    // The colour wheel and picker go to the tool-command helper, unlike their neighbours here.
    void colorWheelWithEvent(const platform::Event *sender) { m_toolCommands->colorWheelWithEvent(sender); }
    void colorPickerWithEvent(const platform::Event *sender) { m_toolCommands->colorPickerWithEvent(sender); }
    void lowerThirdWithEvent(const platform::Event *sender) { m_commands->lowerThirdWithEvent(sender); }
    void clearCanvasExlusionWithEvent(const platform::Event *sender)
    {
        m_commands->clearCanvasExlusionWithEvent(sender);
    }
    void textBadgeWithString(const QString &string) { m_commands->textBadgeWithString(string); }
    void takeASnapshotWithEvent(const platform::Event *sender) { m_commands->takeASnapshotWithEvent(sender); }
    void takeADazadUdizWithEvent(const platform::Event *sender) { m_commands->takeADazadUdizWithEvent(sender); }
    void showSnapshotsWithEvent(const platform::Event *sender) { m_commands->showSnapshotsWithEvent(sender); }
    void openSnapshots(const platform::Event *sender) { m_commands->openSnapshots(sender); }
    void applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot) { m_commands->applySnapshot(snapshot); }
    [[nodiscard]] static bool quickTourIsShown() { return inkora::CommandHandlers::quickTourIsShown(); }
    void changeDissolveMode(qint64 mode) { m_commands->changeDissolveMode(mode); }
    [[nodiscard]] bool needToShowNotification() const { return m_commands->needToShowNotification(); }

    // The overlay and its canvases; virtual so that tests can record what the commands ask of them.
    virtual void activateInkoraNoToolbar(bool noToolbar) { m_overlay->activateInkoraNoToolbar(noToolbar); }
    // Answers through the virtual isPinnedOnTop, so an override of isPinnedOnTop changes this
    // answer too unless this method is also overridden.
    [[nodiscard]] virtual bool isPinOnTop() const { return isPinnedOnTop(); }
    [[nodiscard]] virtual std::vector<MRKODraw *> drawViews() const { return m_overlay->drawViews(); }
    virtual void clearDrawViews(bool exclusion) { m_overlay->clearDrawViews(exclusion); }
    void registerTextCommandActions() { m_commands->registerTextCommandActions(); }

    // ---- Selection commands and the hand and scissors switches (inkora::SelectionCommands) ----
    void selectAllWithEvent(const platform::Event *sender) { m_selection->selectAllWithEvent(sender); }
    void selectLayerWithEvent(const platform::Event *sender) { m_selection->selectLayerWithEvent(sender); }
    void groupWithEvent(const platform::Event *sender) { m_selection->groupWithEvent(sender); }
    void scissorsCutWithEvent(const platform::Event *sender) { m_selection->scissorsCutWithEvent(sender); }
    void handWithEvent(const platform::Event *sender) { m_selection->handWithEvent(sender); }
    void toggleScissors() { m_selection->toggleScissors(); }
    void toggleHand() { m_selection->toggleHand(); }
    void removeAuxAction() { m_selection->removeAuxAction(); }

    // The action-table lookups declared by inkora::ActionTarget; entries get into the table
    // through setActionHandler.
    [[nodiscard]] bool respondsToAction(const QString &action) const override;
    void performAction(const QString &action, const platform::Event *event) override;

    // ---- Canvas services: undo, change counting, autosave ----
    /// The one undo manager of the process, made on first use.
    [[nodiscard]] static platform::UndoManager &undoManager();
    /// Tells undo and redo controls and the remote to refresh.
    static void postUpdateUndoRedo();
    /// Counts changes on the shared undo manager and asks for autosave 15 s after the last one.
    [[nodiscard]] MRKOProxyDoc &proxyDoc() const { return *m_proxyDoc; }
    void resetCounterOnProxyDoc();
    /// Saves the canvases when there is something to save; the proxy document's timer calls it.
    virtual void autosaveIfNeeded();

    // ---- Launch and quit (inkora::LaunchSequence), activation, overlay windows and ghost mode
    // (inkora::OverlayActivation) ----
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
    // Listed with the launch calls but forwarded to the remote link.
    void loadUDPController() { m_remote->loadUDPController(); }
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
    void terminateWithoutAsking() { m_launch->terminateWithoutAsking(); }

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
    // Takes the screen index that the whiteboard menu reads from a draw view.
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
    // Reads the delegate's own flag, not a helper's; no setter is declared in this class.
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
    // Static, so it can be read without a delegate.
    [[nodiscard]] static QPointF mouseLocation() { return inkora::OverlayActivation::mouseLocation(); }

    // Work of other parts of the shell that showing, hiding and quitting call
    void stopDrawingIfNeeded() { m_modifiers->stopDrawingIfNeeded(); }
    void removeAuxActionIfNeeded() { m_selection->removeAuxActionIfNeeded(); }
    void showAuxActionOnToolbar(quint64 oldAction, quint64 newAction)
    {
        m_toolState->showAuxActionOnToolbar(oldAction, newAction);
    }
    [[nodiscard]] virtual bool hasAuxActions() const { return m_overlay->hasAuxActions(); }
    // Separate from changeColorType below; both forward to the tool-state helper.
    void setColorType(quint64 colorType) { m_toolState->setColorType(colorType); }
    void showHideToolbar(const platform::Event *sender) { m_toolState->showHideToolbar(sender); }
    void makeScreenActiveAtIndex(qint64 index) { m_remote->makeScreenActiveAtIndex(index); }
    void changeActivateTools(bool activate) { m_toolState->changeActivateTools(activate); }

    // ---- Status item and menus (inkora::StatusItemMenus), screen changes ----
    static constexpr quint64 kStatusBarPhaseUnset = inkora::StatusItemMenus::kStatusBarPhaseUnset;

    void makeStatusBarItem() { m_statusItem->makeStatusBarItem(); }
    [[nodiscard]] quint64 statusBarPhase() const { return m_statusItem->statusBarPhase(); }
    void setStatusBarPhase(quint64 phase) { m_statusItem->setStatusBarPhase(phase); }
    void updateStatusBarPhase() { m_statusItem->updateStatusBarPhase(); }
    // The tool commands call this after their work, passing their key event, or null when they
    // call one another directly, as the colour commands do with nextColorType.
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
    // Virtual together with fnPressed and eventTapActive, so a subclass can replace any of the
    // three status-phase inputs.
    [[nodiscard]] virtual bool isRemoteConnected() const { return m_remote->isRemoteConnected(); }

    virtual void didChangeScreenParameters() { m_overlay->didChangeScreenParameters(); }

    /// The window the open overlay or whiteboard menu belongs to; null otherwise.
    [[nodiscard]] MRKOMenuPlaceholder *menuPlaceholder() const { return m_statusItem->menuPlaceholder(); }

    // ---- Flashlight, magnifier and whiteboard commands (inkora::FlashlightCommands) ----
    void removeAllDarkOverlaysIfNeeded() { m_flashlight->removeAllDarkOverlaysIfNeeded(); }
    void toggleDarkOverlay() { m_flashlight->toggleDarkOverlay(); }
    // True exactly when drawViewWithDarkOverlay returns a canvas.
    [[nodiscard]] bool darkOverlayIsActive() const { return drawViewWithDarkOverlay() != nullptr; }
    [[nodiscard]] MRKODraw *drawViewWithDarkOverlay() const { return m_flashlight->drawViewWithDarkOverlay(); }
    MRKODraw *drawViewWithDarkOverlayForceEnableIfNeeded()
    {
        return m_flashlight->drawViewWithDarkOverlayForceEnableIfNeeded();
    }
    virtual bool toggleMagnifyGIfNeeded() { return m_flashlight->toggleMagnifyGIfNeeded(); }
    [[nodiscard]] bool magFlashlightEnabledByShortcut() const { return m_flashlight->magFlashlightEnabledByShortcut(); }
    void setMagFlashlightEnabledByShortcut(bool enabled) { m_flashlight->setMagFlashlightEnabledByShortcut(enabled); }
    void flashlightWithEvent(const platform::Event *sender) { m_flashlight->flashlightWithEvent(sender); }
    void magnifyGWithEvent(const platform::Event *sender) { m_flashlight->magnifyGWithEvent(sender); }
    void whiteboardWithEvent(const platform::Event *sender) { m_flashlight->whiteboardWithEvent(sender); }
    void toggleWhiteboard(const platform::Event *sender) { m_flashlight->toggleWhiteboard(sender); }
    // Listed with the flashlight commands but forwarded to the tool-command helper; each first
    // tries the flashlight of the canvas under the pointer.
    void nextThickness(const platform::Event *sender) { m_toolCommands->nextThickness(sender); }
    void prevThickness(const platform::Event *sender) { m_toolCommands->prevThickness(sender); }
    void validateAllWhiteboards() { m_flashlight->validateAllWhiteboards(); }
    void enableAllWhiteboards() { m_flashlight->enableAllWhiteboards(); }
    void showAdditionalMenuForView(MRKODraw *view, const QRectF &frame)
    {
        m_statusItem->showAdditionalMenuForView(view, frame);
    }
    void showWhiteboardLayoutMenuForView(MRKODraw *view, const QRectF &frame)
    {
        m_statusItem->showWhiteboardLayoutMenuForView(view, frame);
    }

    // ---- Remote link state: the phone's view of the program, and the program's of the phone
    // (inkora::RemoteLink) ----
    void toggleInkora() { m_remote->toggleInkora(); }
    // Defined out of line; it reads the overlay's colour type, not the remote link's.
    [[nodiscard]] quint64 colorType() const;
    void changeHue(float hue) { m_remote->changeHue(hue); }
    [[nodiscard]] MRKOInkoraState inkoraState() const { return m_remote->inkoraState(); }
    [[nodiscard]] quint8 undoMask() const { return m_remote->undoMask(); }
    [[nodiscard]] qint64 activeScreenIndex() const { return m_remote->activeScreenIndex(); }
    void makeNextScreenActive() { m_remote->makeNextScreenActive(); }
    void sendOverlayStateToRemoteIfConnected(bool shown) { m_remote->sendOverlayStateToRemoteIfConnected(shown); }
    void addConnectionPartForMenu(QMenu &menu) { m_remote->addConnectionPartForMenu(menu); }
    void connectMenuItemSelected(const QString &deviceName) { m_remote->connectMenuItemSelected(deviceName); }
    void disconnectMenuItemSelected() { m_remote->disconnectMenuItemSelected(); }

    // ---- Tool and colour state changes (inkora::ToolStateChanges) ----
    [[nodiscard]] MRKOTools *activeToolBar() const { return m_toolState->activeToolBar(); }
    [[nodiscard]] MRKOToolPanel *activeToolPanel() const { return m_toolState->activeToolPanel(); }
    [[nodiscard]] virtual bool isToolbarHidden() const { return m_toolState->isToolbarHidden(); }

    void changeToolType(quint64 toolType) { m_toolState->changeToolType(toolType); }
    void changeToolThickness(quint64 thickness) { m_toolState->changeToolThickness(thickness); }
    void changeColorType(quint64 colorType) { m_toolState->changeColorType(colorType); }
    void changeColor(const inkora::SrgbColor &color) { m_toolState->changeColor(color); }
    void toolColorFormatChanged() { m_toolState->toolColorFormatChanged(); }
    void updateColorBallColorInAllDrawViews() { m_toolState->updateColorBallColorInAllDrawViews(); }
    [[nodiscard]] static double savedHue() { return inkora::ToolStateChanges::savedHue(); }
    bool invokeExtraAction(quint64 action) { return m_toolState->invokeExtraAction(action); }

    // Commands (inkora::ToolChoiceCommands); each takes the key event that triggered it, or null.
    void registerToolCommandActions() { m_toolCommands->registerToolCommandActions(); }
    [[nodiscard]] MRKODraw *drawViewForMouseLocationRespectingQuickTour() const
    {
        return m_toolCommands->drawViewForMouseLocationRespectingQuickTour();
    }
    void nextTool(const platform::Event *sender) { m_toolCommands->nextTool(sender); }
    void brushToolWithEvent(const platform::Event *sender) { m_toolCommands->brushToolWithEvent(sender); }
    void arrowToolWithEvent(const platform::Event *sender) { m_toolCommands->arrowToolWithEvent(sender); }
    void rectangleToolWithEvent(const platform::Event *sender) { m_toolCommands->rectangleToolWithEvent(sender); }
    void textToolWithEvent(const platform::Event *sender) { m_toolCommands->textToolWithEvent(sender); }
    // Any index works; the tool-command code masks it to the four sections.
    void selectToolWithSectionIndex(quint64 index) { m_toolCommands->selectToolWithSectionIndex(index); }
    void nextColorType(const platform::Event *sender) { m_toolCommands->nextColorType(sender); }
    void colorByShortCutWithColorHueIndex(quint64 index) { m_toolCommands->colorByShortCutWithColorHueIndex(index); }
    void blackAndWhiteWithEvent(const platform::Event *sender) { m_toolCommands->blackAndWhiteWithEvent(sender); }
    void repeatLastAction(const platform::Event *sender) { m_toolCommands->repeatLastAction(sender); }
    void repeatLayer() { m_toolCommands->repeatLayer(); }
    void levelUpWithEvent(const platform::Event *sender) { m_toolCommands->levelUpWithEvent(sender); }
    void levelDownWithEvent(const platform::Event *sender) { m_toolCommands->levelDownWithEvent(sender); }
    void semiTansparentWithEvent(const platform::Event *sender) { m_toolCommands->semiTansparentWithEvent(sender); }

    // ---- Modifier keys and the event tap (inkora::ModifierMonitors) ----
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

protected:
    void registerCommandActions() { m_commands->registerCommandActions(); }
    void registerSelectionActions() { m_selection->registerSelectionActions(); }
    /// Adds an entry to the action table: the command run for the selector text; an empty handler takes it out.
    void setActionHandler(const QString &action, ActionHandler handler);
    void setActiveAndShown(bool shown);
    void registerActivationActions() { m_overlay->registerActivationActions(); }
    void registerFlashlightActions() { m_flashlight->registerFlashlightActions(); }

private:
    // Called last by the constructor, so the menu helper's handlers replace any earlier entry with
    // the same name.
    void registerMenuActions() { m_statusItem->registerMenuActions(); }

    // Every helper works on the delegate through a reference and sits where its state sat, so that the order of
    // construction and destruction stays.
    friend class inkora::CommandHandlers;
    friend class inkora::CommandShortcuts;
    friend class inkora::FlashlightCommands;
    friend class inkora::LaunchSequence;
    friend class inkora::ModifierMonitors;
    friend class inkora::OverlayActivation;
    friend class inkora::RemoteLink;
    friend class inkora::SelectionCommands;
    friend class inkora::StatusItemMenus;
    friend class inkora::ToolChoiceCommands;
    friend class inkora::ToolStateChanges;
    // Keyed by selector text, such as "nextTool:", with one handler per name.
    QHash<QString, ActionHandler> m_actions;
    // Declared before every helper, so each helper can already read settings from its own
    // constructor.
    std::unique_ptr<inkora::DelegateSettings> m_settings = std::make_unique<inkora::DelegateSettings>();
    bool m_drawingInProgress = false;
    bool m_shiftWasPressdDuringDraw = false;
    // Null while the helpers are built, until the constructor body fills it; destroyed after the
    // helpers declared below it.
    std::unique_ptr<MRKOProxyDoc> m_proxyDoc; // canvas services
    std::unique_ptr<inkora::SelectionCommands> m_selection = std::make_unique<inkora::SelectionCommands>(*this);
    std::unique_ptr<inkora::CommandHandlers> m_commands = std::make_unique<inkora::CommandHandlers>(*this);
    std::unique_ptr<inkora::CommandShortcuts> m_shortcuts = std::make_unique<inkora::CommandShortcuts>(*this);
    // Read by currentNoToolbar; no setter is declared in this class.
    bool m_currentNoToolbar = false;
    std::unique_ptr<inkora::OverlayActivation> m_overlay = std::make_unique<inkora::OverlayActivation>(*this);
    std::unique_ptr<inkora::LaunchSequence> m_launch = std::make_unique<inkora::LaunchSequence>(*this);
    // Mutable, so that a const query may write it.
    mutable qint64 m_lastActiveScreen = 0; // the air pointer's display, kept by the query that finds it
    // No accessor is declared for it in this class.
    bool m_currentActivateTools = false;
    std::unique_ptr<inkora::StatusItemMenus> m_statusItem = std::make_unique<inkora::StatusItemMenus>(*this);
    std::unique_ptr<inkora::FlashlightCommands> m_flashlight = std::make_unique<inkora::FlashlightCommands>(*this);
    std::unique_ptr<inkora::RemoteLink> m_remote = std::make_unique<inkora::RemoteLink>(*this);
    std::unique_ptr<inkora::ToolStateChanges> m_toolState = std::make_unique<inkora::ToolStateChanges>(*this);
    std::unique_ptr<inkora::ToolChoiceCommands> m_toolCommands = std::make_unique<inkora::ToolChoiceCommands>(*this);
    // Sits between two helpers, so it is destroyed after m_modifiers and before m_toolCommands.
    platform::ObserverToken m_toolColorFormatObserver;
    // Built last and destroyed first, so every other member still exists while it is torn down.
    std::unique_ptr<inkora::ModifierMonitors> m_modifiers = std::make_unique<inkora::ModifierMonitors>(*this);
};
