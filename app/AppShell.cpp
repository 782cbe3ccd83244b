/*
 * Implements six shell interfaces with one AppShell object, which install registers together with
 * a separate AppRemoteShell for the remote. Most answers forward to AppDelegate::shared(), fetched
 * afresh on each call, so nothing is cached and a delegate that appears later is used at once.
 * While no delegate exists, commands do nothing, queries return the base interface's answer, and
 * commandTarget returns null. A number of capabilities skip the delegate and go to statics or
 * singletons: MRKOPrevApp, MRKOFrontmostApp, MRKOAppLevel, MRKOQuickTour, MRKOPlaySound,
 * MRKORecentTools and SettingFollowUps. Those work whether or not a delegate exists.
 */
#include "app/AppShell.h"

#include "app/AppDelegate.h"
#include "app/AppRemoteShell.h"
#include "app/MRKOAboutViewController.h"
#include "app/MRKOAppLevel.h"
#include "app/MRKOFrontmostApp.h"
#include "app/MRKOGreenStatusImageView.h"
#include "app/MRKOPlaySound.h"
#include "app/MRKOPrevApp.h"
#include "app/MRKOQuickTour.h"
#include "app/MRKORecentTools.h"
#include "app/MRKOStatusBarIconDescription.h"
#include "app/SettingFollowUps.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOToolPanel.h"
#include "tools/MRKOTools.h"

namespace inkora {

namespace {

// The one delegate; null while none exists, and then every answer is the interface's own.
AppDelegate *app()
{
    // Called anew by every method, never stored, so each call sees whether a delegate exists at
    // that moment.
    return AppDelegate::shared();
}

} // namespace

// Function-local statics are built on the first call only, with thread-safe initialization, and
// live until program exit, so the lower folders can keep the pointers they are given.
void AppShell::install()
{
    static AppShell shell;
    static AppRemoteShell remote;
    // One object serves six interfaces; each setter receives it converted to a different base, so
    // the stored pointer values may differ by that base's offset within AppShell.
    setFoundationShell(&shell);
    setSettingsShell(&shell);
    setSnapshotsShell(&shell);
    setToolsShell(&shell);
    setCanvasShell(&shell);
    setShortcutsShell(&shell);
    // The remote interface gets its own AppRemoteShell object, not this one.
    setRemoteShell(&remote);
}

// One line per capability: the delegate's answer, else the interface's own; or the shell's singleton.
// clang-format off

// ---- FoundationShell

ActionTarget *AppShell::commandTarget() { return app(); }
bool AppShell::isActiveAndShown() const
    { return app() ? app()->isActiveAndShown() : FoundationShell::isActiveAndShown(); }
void AppShell::closeAllDrawableScreens() { if (AppDelegate *d = app()) d->closeAllDrawableScreens(); }
bool AppShell::isFirstResponderTextInput() const
    { return app() ? app()->isFirstResponderTextInput() : FoundationShell::isFirstResponderTextInput(); }
void AppShell::updateKeepTouchBar() { if (AppDelegate *d = app()) d->updateKeepTouchBar(); }
// A static on AppDelegate, so this answers even while no delegate instance exists, unlike the
// calls around it.
bool AppShell::quickTourIsShown() const { return AppDelegate::quickTourIsShown(); }
// The previous-app answers come from MRKOPrevApp's singleton and need no delegate.
qint32 AppShell::prevAppProcessID() const { return MRKOPrevApp::sharedPrevApp().processID(); }
quint64 AppShell::prevAppWindowID() const { return MRKOPrevApp::sharedPrevApp().windowID(); }
bool AppShell::prevAppWindowWent() const { return MRKOPrevApp::sharedPrevApp().windowWent(); }
void AppShell::updatePrevApp() { MRKOPrevApp::sharedPrevApp().updatePrevApp(); }
bool AppShell::prevAppIsKeynote() const { return MRKOPrevApp::sharedPrevApp().isKeynote(); }
// Builds a new widget on every call and hands its ownership to the caller.
std::unique_ptr<QWidget> AppShell::makeStatusBarIconDescription()
    { return std::make_unique<MRKOStatusBarIconDescription>(); }
void AppShell::beginSaveOperation() { MRKOFrontmostApp::beginSaveOperation(); }
void AppShell::endSaveOperation() { MRKOFrontmostApp::endSaveOperation(); }
// Reads the level from the MRKOAppLevel singleton; setAppLevel below writes the same object.
int AppShell::appLevel() const { return MRKOAppLevel::appLevel().level(); }
bool AppShell::isSelfAppEffective() { return MRKOFrontmostApp::isSelfAppEffective(); }
bool AppShell::makeFrontmostIfNeeded() { return MRKOFrontmostApp::makeFrontmostIfNeeded(); }
void AppShell::updateFrontmostApp() { MRKOFrontmostApp::updateFrontmostApp(); }
void AppShell::keepAbove(QWidget &window, int offset) { MRKOAppLevel::keepAbove(window, offset); }

// ---- ShortcutsShell

void AppShell::handleFlagsChangedWithCurrentEvent()
    { if (AppDelegate *d = app()) d->handleFlagsChangedWithCurrentEvent(); }
void AppShell::registerCommonShortCuts() { if (AppDelegate *d = app()) d->registerCommonShortCuts(); }
void AppShell::unregisterCommonShortCuts() { if (AppDelegate *d = app()) d->unregisterCommonShortCuts(); }
void AppShell::registerApplicationShortCuts() { if (AppDelegate *d = app()) d->registerApplicationShortCuts(); }
void AppShell::unregisterApplicationShortCuts() { if (AppDelegate *d = app()) d->unregisterApplicationShortCuts(); }
std::shared_ptr<KQShortCut> AppShell::shortCutForProperty(const QString &property) const
    { return app() ? app()->shortCutForProperty(property) : ShortcutsShell::shortCutForProperty(property); }

// ---- CanvasShell

bool AppShell::hasApplicationDelegate() const { return app() != nullptr; }
QList<platform::ScreenInfo> AppShell::overlayScreens() const
    { return app() ? app()->overlayScreens() : CanvasShell::overlayScreens(); }
bool AppShell::canReceiveMouseActions() const
    { return app() ? app()->canReceiveMouseActions() : CanvasShell::canReceiveMouseActions(); }
void AppShell::setWhiteboard(bool whiteboard) { if (AppDelegate *d = app()) d->setWhiteboard(whiteboard); }
void AppShell::whiteboardWithEvent(const platform::Event *sender)
    { if (AppDelegate *d = app()) d->whiteboardWithEvent(sender); }
void AppShell::enableAllWhiteboards() { if (AppDelegate *d = app()) d->enableAllWhiteboards(); }
void AppShell::setDrawingInProgress(bool inProgress)
    { if (AppDelegate *d = app()) d->setDrawingInProgress(inProgress); }
void AppShell::setShiftWasPressdDuringDraw(bool pressed)
    { if (AppDelegate *d = app()) d->setShiftWasPressdDuringDraw(pressed); }
bool AppShell::shouldShowColorBall() const
    { return app() ? app()->shouldShowColorBall() : CanvasShell::shouldShowColorBall(); }
bool AppShell::wantsCursorHaloToShowInGhostMode() const
    { return app() ? app()->wantsCursorHaloToShowInGhostMode() : CanvasShell::wantsCursorHaloToShowInGhostMode(); }
bool AppShell::keepTouchBarWToolbar() const
    { return app() ? app()->keepTouchBarWToolbar() : CanvasShell::keepTouchBarWToolbar(); }
bool AppShell::keepTouchBarWOToolbar() const
    { return app() ? app()->keepTouchBarWOToolbar() : CanvasShell::keepTouchBarWOToolbar(); }
void AppShell::activateInkora() { if (AppDelegate *d = app()) d->activateInkora(); }
void AppShell::setIsShownToNO() { if (AppDelegate *d = app()) d->setIsShownToNO(); }
void AppShell::showHideToolbar(const platform::Event *sender)
    { if (AppDelegate *d = app()) d->showHideToolbar(sender); }
void AppShell::changeActivateTools(bool activate) { if (AppDelegate *d = app()) d->changeActivateTools(activate); }
void AppShell::forceRemoveAllWindowControllers() { if (AppDelegate *d = app()) d->forceRemoveAllWindowControllers(); }
bool AppShell::shouldRemoveAllWindowsToPerformScreenChanges() const
    { return app() ? app()->shouldRemoveAllWindowsToPerformScreenChanges()
        : CanvasShell::shouldRemoveAllWindowsToPerformScreenChanges(); }
void AppShell::didChangeScreenParameters() { if (AppDelegate *d = app()) d->didChangeScreenParameters(); }
bool AppShell::isToolbarHidden() const { return app() ? app()->isToolbarHidden() : CanvasShell::isToolbarHidden(); }
void AppShell::changeToolType(quint64 toolType) { if (AppDelegate *d = app()) d->changeToolType(toolType); }
void AppShell::changeToolThickness(quint64 thickness) { if (AppDelegate *d = app()) d->changeToolThickness(thickness); }
void AppShell::changeColorType(quint64 colorType) { if (AppDelegate *d = app()) d->changeColorType(colorType); }
void AppShell::changeDissolveMode(qint64 mode) { if (AppDelegate *d = app()) d->changeDissolveMode(mode); }
void AppShell::changeColor(const SrgbColor &color) { if (AppDelegate *d = app()) d->changeColor(color); }
void AppShell::changeToolForcedOnActiveToolBar(quint64 toolType, bool forced)
    { if (AppDelegate *d = app()) d->changeToolForcedOnActiveToolBar(toolType, forced); }
void AppShell::colorByShortCutWithColorHueIndex(quint64 index)
    { if (AppDelegate *d = app()) d->colorByShortCutWithColorHueIndex(index); }
bool AppShell::invokeExtraAction(quint64 action)
    { return app() ? app()->invokeExtraAction(action) : CanvasShell::invokeExtraAction(action); }
qint64 AppShell::notifications() const { return app() ? app()->notifications() : CanvasShell::notifications(); }
void AppShell::setNotifications(qint64 mode) { if (AppDelegate *d = app()) d->setNotifications(mode); }
void AppShell::undoWithEvent(const platform::Event *sender) { if (AppDelegate *d = app()) d->undoWithEvent(sender); }
void AppShell::redoWithEvent(const platform::Event *sender) { if (AppDelegate *d = app()) d->redoWithEvent(sender); }
std::shared_ptr<KQShortCut> AppShell::dazadUdizShortCut() const
    { return app() ? app()->dazadUdizShortCut() : CanvasShell::dazadUdizShortCut(); }
void AppShell::showAdditionalMenuForView(MRKODraw *view, const QRectF &frame)
    { if (AppDelegate *d = app()) d->showAdditionalMenuForView(view, frame); }
void AppShell::showWhiteboardLayoutMenuForView(MRKODraw *view, const QRectF &frame)
    { if (AppDelegate *d = app()) d->showWhiteboardLayoutMenuForView(view, frame); }
bool AppShell::toggleMagnifyGIfNeeded()
    { return app() ? app()->toggleMagnifyGIfNeeded() : CanvasShell::toggleMagnifyGIfNeeded(); }
void AppShell::magnifyGWithEvent(const platform::Event *sender)
    { if (AppDelegate *d = app()) d->magnifyGWithEvent(sender); }
bool AppShell::magFlashlightEnabledByShortcut() const
    { return app() ? app()->magFlashlightEnabledByShortcut() : CanvasShell::magFlashlightEnabledByShortcut(); }
void AppShell::setMagFlashlightEnabledByShortcut(bool enabled)
    { if (AppDelegate *d = app()) d->setMagFlashlightEnabledByShortcut(enabled); }
void AppShell::resetCounterOnProxyDoc() { if (AppDelegate *d = app()) d->resetCounterOnProxyDoc(); }
void AppShell::markProxyDocAsEditedIfNeeded() { if (AppDelegate *d = app()) d->markProxyDocAsEditedIfNeeded(); }
void AppShell::undoManagerDidSomeAction() { if (AppDelegate *d = app()) d->undoManagerDidSomeAction(); }
void AppShell::updateToolbarKeyStatus() { if (AppDelegate *d = app()) d->updateToolbarKeyStatus(); }
void AppShell::forceBringAppOnFrontWithoutToolbarIfNeeded()
    { if (AppDelegate *d = app()) d->forceBringAppOnFrontWithoutToolbarIfNeeded(); }

// ---- ToolsShell

bool AppShell::useToolTips() const { return app() ? app()->useToolTips() : ToolsShell::useToolTips(); }
void AppShell::registerEscape() { if (AppDelegate *d = app()) d->registerEscape(); }
void AppShell::unregisterEscape() { if (AppDelegate *d = app()) d->unregisterEscape(); }
bool AppShell::darkOverlayIsActive() const
    { return app() ? app()->darkOverlayIsActive() : ToolsShell::darkOverlayIsActive(); }
void AppShell::toggleDarkOverlay() { if (AppDelegate *d = app()) d->toggleDarkOverlay(); }
bool AppShell::hasAuxActions() const { return app() ? app()->hasAuxActions() : ToolsShell::hasAuxActions(); }
void AppShell::removeAuxActionIfNeeded() { if (AppDelegate *d = app()) d->removeAuxActionIfNeeded(); }
void AppShell::toggleScissors() { if (AppDelegate *d = app()) d->toggleScissors(); }
void AppShell::toggleHand() { if (AppDelegate *d = app()) d->toggleHand(); }
void AppShell::selectToolWithSectionIndex(quint64 index)
    { if (AppDelegate *d = app()) d->selectToolWithSectionIndex(index); }
bool AppShell::zoomByZKey() const { return app() ? app()->zoomByZKey() : ToolsShell::zoomByZKey(); }
bool AppShell::unusedKeysForwarding() const
    { return app() ? app()->unusedKeysForwarding() : ToolsShell::unusedKeysForwarding(); }
// Recent-tool and quick-tour calls go to their singletons and act even when no delegate exists.
void AppShell::setRecentToolType(quint64 toolType) { MRKORecentTools::recentTools().setToolType(toolType); }
void AppShell::quickTourPrev() { MRKOQuickTour::sharedQuickTour().prev(); }
void AppShell::quickTourNext() { MRKOQuickTour::sharedQuickTour().next(); }
void AppShell::quickTourSkip() { MRKOQuickTour::sharedQuickTour().skip(); }
// A static on MRKOQuickTour; whether a tour actually starts is decided there.
void AppShell::startQuickTourIfNeeded() { MRKOQuickTour::startIfNeeded(); }

// ---- SnapshotsShell

bool AppShell::wasActiveAndShown() const
    { return app() ? app()->wasActiveAndShown() : SnapshotsShell::wasActiveAndShown(); }
void AppShell::prepareToLaunchIfNeeded() { if (AppDelegate *d = app()) d->prepareToLaunchIfNeeded(); }
void AppShell::runInkora(const platform::Event *sender) { if (AppDelegate *d = app()) d->runInkora(sender); }
void AppShell::takeASnapshotWithEvent(const platform::Event *sender)
    { if (AppDelegate *d = app()) d->takeASnapshotWithEvent(sender); }
void AppShell::takeADazadUdizWithEvent(const platform::Event *sender)
    { if (AppDelegate *d = app()) d->takeADazadUdizWithEvent(sender); }
void AppShell::applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
    { if (AppDelegate *d = app()) d->applySnapshot(snapshot); }
bool AppShell::wantsToSaveAndLoad() const
    { return app() ? app()->wantsToSaveAndLoad() : SnapshotsShell::wantsToSaveAndLoad(); }
bool AppShell::snapshotNotification() const
    { return app() ? app()->snapshotNotification() : SnapshotsShell::snapshotNotification(); }
qint64 AppShell::snapshotExportFormat() const
    { return app() ? app()->snapshotExportFormat() : SnapshotsShell::snapshotExportFormat(); }
qint64 AppShell::snapshotMultiExportFormat() const
    { return app() ? app()->snapshotMultiExportFormat() : SnapshotsShell::snapshotMultiExportFormat(); }

// ---- SettingsShell

void AppShell::terminate() { if (AppDelegate *d = app()) d->terminate(); else SettingsShell::terminate(); }
// From here, settings updates reach the delegate only and do nothing without one. terminate just
// above differs: with no delegate it falls back to SettingsShell's own terminate.
void AppShell::updateAllSettings() { if (AppDelegate *d = app()) d->updateAllSettings(); }
void AppShell::updateAllowDrawBaseLayer() { if (AppDelegate *d = app()) d->updateAllowDrawBaseLayer(); }
void AppShell::updateDrawCroppedChunks() { if (AppDelegate *d = app()) d->updateDrawCroppedChunks(); }
void AppShell::updateDrawBaseLayerInAllControllers()
    { if (AppDelegate *d = app()) d->updateDrawBaseLayerInAllControllers(); }
// Volumes are kept by MRKOPlaySound's singleton; selector goes unchanged to both the getter and
// the setter.
float AppShell::soundVolume(qint64 selector) const
    { return MRKOPlaySound::sharedSounds().volumeWithPrefVolume(selector); }
void AppShell::setSoundVolume(float volume, qint64 selector)
    { MRKOPlaySound::sharedSounds().setVolumeWithPrefVolume(volume, selector); }
void AppShell::updateProxyDocIfNeeded() { if (AppDelegate *d = app()) d->updateProxyDocIfNeeded(); }
// Both of these call statics or singletons, so they run with or without a delegate.
void AppShell::updateGreenForCurrentPhase() { MRKOGreenStatusImageView::updateGreenForCurrentPhase(); }
void AppShell::updateLevelForAllWindowsIfNeeded() { MRKOAppLevel::appLevel().updateLevelForAllWindowsIfNeeded(); }
MRKODraw *AppShell::drawViewWithDarkOverlay() const
    { return app() ? app()->drawViewWithDarkOverlay() : SettingsShell::drawViewWithDarkOverlay(); }
// Settings are applied only while a delegate exists, the same test as hasApplicationDelegate.
bool AppShell::appliesSettings() const { return app() != nullptr; }
// Both follow-up kinds run through SettingFollowUps statics, with or without a delegate.
void AppShell::runSettingFollowUp(SettingFollowUp followUp) { SettingFollowUps::run(followUp); }
void AppShell::applyPreferenceUpdate(PreferenceUpdate update) { SettingFollowUps::apply(update); }
void AppShell::setAppLevel(int level) { MRKOAppLevel::appLevel().setLevel(level); }
// Each call creates a fresh pane that the caller owns; neither pane needs a delegate.
std::unique_ptr<QWidget> AppShell::makeAboutPane() const { return std::make_unique<MRKOAboutViewController>(); }
std::unique_ptr<QWidget> AppShell::makeFeedbackPane() const { return std::make_unique<MRKOFeedbackViewController>(); }

// clang-format on

// ---- The answers that take more than a line

void AppShell::setQuickTourFlashlight(bool on)
{
    // existingQuickTour can return null, and every use below checks for it.
    const MRKOQuickTour *tour = MRKOQuickTour::existingQuickTour();
    // The drawing demo is reached only while a tour exists and is shown; otherwise demo is null
    // and the call does nothing.
    MRKODrawMan *demo = tour && tour->isTourShown() ? tour->drawMan() : nullptr;
    // The setter runs only on a real change: on=true with the flashlight already on does nothing.
    if (demo && demo->flashlight() != on)
        demo->setFlashlight(on);
}

bool AppShell::quickTourHasPrevStep() const
{
    const MRKOQuickTour *tour = MRKOQuickTour::existingQuickTour();
    // False with no tour; otherwise the tour answers whether it is shown and has a previous step.
    return tour && tour->isTourShownAndHasPrev();
}

QList<QRectF> AppShell::toolBarFrames() const
{
    // Stays empty without a delegate, so callers get an empty list.
    QList<QRectF> frames;
    if (AppDelegate *d = app()) {
        // Visits every window controller in the delegate's order, and the result keeps that order.
        for (const MRKOWindowController *controller : d->windowControllersArray()) {
            const MRKOTools *toolBar = controller->toolsController();
            // A controller without a tool bar, a tool bar without a panel, or a hidden panel adds
            // nothing. For example, with three controllers of which one panel is hidden, two
            // frames come back.
            if (const MRKOToolPanel *panel = toolBar ? toolBar->panel() : nullptr; panel && panel->isVisible())
                frames.append(panel->frame());
        }
    }
    return frames;
}

void AppShell::updateEventTapMonitor()
{
    AppDelegate *d = app();
    // With no delegate the monitor is left as it is.
    if (!d)
        return;
    // The delegate's current wish chooses between setting up and suspending, so repeated calls
    // keep following the setting either way.
    if (d->wantsEventTapMonitor())
        d->setUpEventTapMonitor();
    else
        d->suspendEventTapMonitorIfNeeded();
}

} // namespace inkora
