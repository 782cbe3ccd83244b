#include "app/AppShell.h"

#include "app/AppDelegate.h"
#include "app/AppRemoteNeighbours.h"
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
#include "foundation/KQShortCut.h"
#include "foundation/MRKOBlueLinkButton.h"
#include "foundation/MRKOUtils.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOSmallButton.h"
#include "tools/MRKOTools.h"

namespace inkora {

namespace {

// The delegate's answer, or `fallback` while no delegate exists.
template <class Result, class Ask> Result ask(Result fallback, Ask question)
{
    AppDelegate *delegate = AppDelegate::shared();
    return delegate ? question(*delegate) : fallback;
}

// Tells the delegate, when one exists.
template <class Tell> void tell(Tell order)
{
    if (AppDelegate *delegate = AppDelegate::shared())
        order(*delegate);
}

} // namespace

void AppShell::install()
{
    static AppShell shell;
    static AppRemoteNeighbours remote;
    setFoundationShell(&shell);
    setSettingsShell(&shell);
    setSnapshotsShell(&shell);
    setToolsShell(&shell);
    setCanvasShell(&shell);
    setObjectsShell(&shell);
    setShortcutsShell(&shell);
    setShellRemoteNeighbours(&remote);
}

// ---- FoundationShell

ActionTarget *AppShell::commandTarget()
{
    return AppDelegate::shared();
}

bool AppShell::isActiveAndShown() const
{
    return ask(false, [](AppDelegate &d) { return d.isActiveAndShown(); });
}

void AppShell::closeAllDrawableScreens()
{
    tell([](AppDelegate &d) { d.closeAllDrawableScreens(); });
}

bool AppShell::isFirstResponderTextInput() const
{
    return ask(false, [](AppDelegate &d) { return d.isFirstResponderTextInput(); });
}

void AppShell::updateKeepTouchBar()
{
    tell([](AppDelegate &d) { d.updateKeepTouchBar(); });
}

bool AppShell::quickTourIsShown() const
{
    return AppDelegate::quickTourIsShown();
}

qint32 AppShell::prevAppProcessID() const
{
    return MRKOPrevApp::sharedPrevApp().processID();
}

quint64 AppShell::prevAppWindowID() const
{
    return MRKOPrevApp::sharedPrevApp().windowID();
}

bool AppShell::prevAppIsKeynote() const
{
    return MRKOPrevApp::sharedPrevApp().isKeynote();
}

QPushButton *AppShell::makeLinkButton(const MRKOLink &link, QWidget *parent)
{
    auto *button = new MRKOBlueLinkButton(parent); // child of the parent
    button->setLink(link);
    return button;
}

std::unique_ptr<QWidget> AppShell::makeStatusBarIconDescription()
{
    return std::make_unique<MRKOStatusBarIconDescription>();
}

// ---- FoundationShell: save panels

void AppShell::beginSaveOperation()
{
    MRKOFrontmostApp::beginSaveOperation();
}

void AppShell::endSaveOperation()
{
    MRKOFrontmostApp::endSaveOperation();
}

// ---- ShortcutsShell

void AppShell::handleFlagsChangedWithCurrentEvent()
{
    tell([](AppDelegate &d) { d.handleFlagsChangedWithCurrentEvent(); });
}

void AppShell::registerCommonShortCuts()
{
    tell([](AppDelegate &d) { d.registerCommonShortCuts(); });
}

void AppShell::unregisterCommonShortCuts()
{
    tell([](AppDelegate &d) { d.unregisterCommonShortCuts(); });
}

void AppShell::registerApplicationShortCuts()
{
    tell([](AppDelegate &d) { d.registerApplicationShortCuts(); });
}

void AppShell::unregisterApplicationShortCuts()
{
    tell([](AppDelegate &d) { d.unregisterApplicationShortCuts(); });
}

std::shared_ptr<KQShortCut> AppShell::shortCutForProperty(const QString &property) const
{
    return ask(std::shared_ptr<KQShortCut>(), [&](AppDelegate &d) { return d.shortCutForProperty(property); });
}

// ---- FoundationShell: window level and frontmost program

int AppShell::appLevel() const
{
    return MRKOAppLevel::appLevel().level();
}

bool AppShell::isSelfAppEffective()
{
    return MRKOFrontmostApp::isSelfAppEffective();
}

bool AppShell::makeFrontmostIfNeeded()
{
    return MRKOFrontmostApp::makeFrontmostIfNeeded();
}

void AppShell::updateFrontmostApp()
{
    MRKOFrontmostApp::updateFrontmostApp();
}

// ---- ObjectsShell

MRKODraw *AppShell::activeDrawView() const
{
    return ask<MRKODraw *>(nullptr, [](AppDelegate &d) { return d.activeDrawView(); });
}

// ---- CanvasShell

bool AppShell::hasApplicationDelegate() const
{
    return AppDelegate::shared() != nullptr;
}

QList<platform::ScreenInfo> AppShell::overlayScreens() const
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate ? delegate->overlayScreens() : CanvasShell::overlayScreens();
}

bool AppShell::canReceiveMouseActions() const
{
    return ask<bool>(true, [](AppDelegate &d) { return d.canReceiveMouseActions(); });
}

bool AppShell::isPinnedOnTop() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.isPinnedOnTop(); });
}

bool AppShell::isWhiteboardOn() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.isWhiteboardOn(); });
}

void AppShell::setWhiteboard(bool whiteboard)
{
    tell([&](AppDelegate &d) { d.setWhiteboard(whiteboard); });
}

void AppShell::whiteboardWithEvent(const platform::Event *sender)
{
    tell([&](AppDelegate &d) { d.whiteboardWithEvent(sender); });
}

void AppShell::enableAllWhiteboards()
{
    tell([](AppDelegate &d) { d.enableAllWhiteboards(); });
}

void AppShell::setDrawingInProgress(bool inProgress)
{
    tell([&](AppDelegate &d) { d.setDrawingInProgress(inProgress); });
}

void AppShell::setShiftWasPressdDuringDraw(bool pressed)
{
    tell([&](AppDelegate &d) { d.setShiftWasPressdDuringDraw(pressed); });
}

bool AppShell::shouldShowColorBall() const
{
    return ask<bool>(true, [](AppDelegate &d) { return d.shouldShowColorBall(); });
}

bool AppShell::wantsCursorHaloToShowInGhostMode() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.wantsCursorHaloToShowInGhostMode(); });
}

bool AppShell::keepTouchBarWToolbar() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.keepTouchBarWToolbar(); });
}

bool AppShell::keepTouchBarWOToolbar() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.keepTouchBarWOToolbar(); });
}

void AppShell::activateInkora()
{
    tell([](AppDelegate &d) { d.activateInkora(); });
}

void AppShell::setIsShownToNO()
{
    tell([](AppDelegate &d) { d.setIsShownToNO(); });
}

void AppShell::showHideToolbar(const platform::Event *sender)
{
    tell([&](AppDelegate &d) { d.showHideToolbar(sender); });
}

void AppShell::changeActivateTools(bool activate)
{
    tell([&](AppDelegate &d) { d.changeActivateTools(activate); });
}

void AppShell::forceRemoveAllWindowControllers()
{
    tell([](AppDelegate &d) { d.forceRemoveAllWindowControllers(); });
}

bool AppShell::shouldRemoveAllWindowsToPerformScreenChanges() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.shouldRemoveAllWindowsToPerformScreenChanges(); });
}

void AppShell::didChangeScreenParameters()
{
    tell([](AppDelegate &d) { d.didChangeScreenParameters(); });
}

QList<MRKOWindowController *> AppShell::windowControllersArray() const
{
    return ask<QList<MRKOWindowController *>>(QList<MRKOWindowController *>(),
                                              [](AppDelegate &d) { return d.windowControllersArray(); });
}

MRKOWindowController *AppShell::activeWindowController() const
{
    return ask<MRKOWindowController *>(nullptr, [](AppDelegate &d) { return d.activeWindowController(); });
}

std::vector<MRKODraw *> AppShell::drawViews() const
{
    return ask<std::vector<MRKODraw *>>(std::vector<MRKODraw *>(), [](AppDelegate &d) { return d.drawViews(); });
}

MRKODraw *AppShell::drawViewForMouseLocation() const
{
    return ask<MRKODraw *>(nullptr, [](AppDelegate &d) { return d.drawViewForMouseLocation(); });
}

MRKOTools *AppShell::activeToolBar() const
{
    return ask<MRKOTools *>(nullptr, [](AppDelegate &d) { return d.activeToolBar(); });
}

MRKOToolPanel *AppShell::activeToolPanel() const
{
    return ask<MRKOToolPanel *>(nullptr, [](AppDelegate &d) { return d.activeToolPanel(); });
}

bool AppShell::isToolbarHidden() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.isToolbarHidden(); });
}

void AppShell::changeToolType(quint64 toolType)
{
    tell([&](AppDelegate &d) { d.changeToolType(toolType); });
}

void AppShell::changeToolThickness(quint64 thickness)
{
    tell([&](AppDelegate &d) { d.changeToolThickness(thickness); });
}

void AppShell::changeColorType(quint64 colorType)
{
    tell([&](AppDelegate &d) { d.changeColorType(colorType); });
}

void AppShell::changeDissolveMode(qint64 mode)
{
    tell([&](AppDelegate &d) { d.changeDissolveMode(mode); });
}

void AppShell::changeColor(const SrgbColor &color)
{
    tell([&](AppDelegate &d) { d.changeColor(color); });
}

void AppShell::changeToolForcedOnActiveToolBar(quint64 toolType, bool forced)
{
    tell([&](AppDelegate &d) { d.changeToolForcedOnActiveToolBar(toolType, forced); });
}

void AppShell::colorByShortCutWithColorHueIndex(quint64 index)
{
    tell([&](AppDelegate &d) { d.colorByShortCutWithColorHueIndex(index); });
}

bool AppShell::invokeExtraAction(quint64 action)
{
    return ask<bool>(false, [&](AppDelegate &d) { return d.invokeExtraAction(action); });
}

qint64 AppShell::notifications() const
{
    return ask<qint64>(qint64(0), [](AppDelegate &d) { return d.notifications(); });
}

void AppShell::setNotifications(qint64 mode)
{
    tell([&](AppDelegate &d) { d.setNotifications(mode); });
}

void AppShell::undoWithEvent(const platform::Event *sender)
{
    tell([&](AppDelegate &d) { d.undoWithEvent(sender); });
}

void AppShell::redoWithEvent(const platform::Event *sender)
{
    tell([&](AppDelegate &d) { d.redoWithEvent(sender); });
}

std::shared_ptr<KQShortCut> AppShell::dazadUdizShortCut() const
{
    return ask<std::shared_ptr<KQShortCut>>(std::shared_ptr<KQShortCut>(),
                                            [](AppDelegate &d) { return d.dazadUdizShortCut(); });
}

void AppShell::showAdditionalMenuForView(MRKODraw *view, const QRectF &frame)
{
    tell([&](AppDelegate &d) { d.showAdditionalMenuForView(view, frame); });
}

void AppShell::showWhiteboardLayoutMenuForView(MRKODraw *view, const QRectF &frame)
{
    tell([&](AppDelegate &d) { d.showWhiteboardLayoutMenuForView(view, frame); });
}

bool AppShell::toggleMagnifyGIfNeeded()
{
    return ask<bool>(false, [](AppDelegate &d) { return d.toggleMagnifyGIfNeeded(); });
}

void AppShell::magnifyGWithEvent(const platform::Event *sender)
{
    tell([&](AppDelegate &d) { d.magnifyGWithEvent(sender); });
}

bool AppShell::magFlashlightEnabledByShortcut() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.magFlashlightEnabledByShortcut(); });
}

void AppShell::setMagFlashlightEnabledByShortcut(bool enabled)
{
    tell([&](AppDelegate &d) { d.setMagFlashlightEnabledByShortcut(enabled); });
}

void AppShell::resetCounterOnProxyDoc()
{
    tell([](AppDelegate &d) { d.resetCounterOnProxyDoc(); });
}

void AppShell::markProxyDocAsEditedIfNeeded()
{
    tell([](AppDelegate &d) { d.markProxyDocAsEditedIfNeeded(); });
}

void AppShell::undoManagerDidSomeAction()
{
    tell([](AppDelegate &d) { d.undoManagerDidSomeAction(); });
}

void AppShell::showMagnifyFlashlightToolTip()
{
    // Above or below the whole tool bar: above the flashlight button it would cover the colour buttons, and beside
    // the bar it would stand where the pointer, and the glass around it, often are.
    MRKOUtils::magnifyFlashLightToolTipWithView(activeToolBar());
}

void AppShell::setQuickTourFlashlight(bool on)
{
    const MRKOQuickTour *tour = MRKOQuickTour::existingQuickTour();
    MRKODrawMan *demo = tour && tour->isTourShown() ? tour->drawMan() : nullptr;
    if (demo && demo->flashlight() != on)
        demo->setFlashlight(on);
}

void AppShell::updateToolbarKeyStatus()
{
    tell([](AppDelegate &d) { d.updateToolbarKeyStatus(); });
}

void AppShell::forceBringAppOnFrontWithoutToolbarIfNeeded()
{
    tell([](AppDelegate &d) { d.forceBringAppOnFrontWithoutToolbarIfNeeded(); });
}

void AppShell::resetActiveToolBarTouchBarIfAvailable()
{
    if (MRKOTools *toolBar = activeToolBar())
        toolBar->resetTouchBarIfAvailable();
}

// ---- ToolsShell

MRKOWindowController *AppShell::windowControllerForMouseLocation() const
{
    return ask<MRKOWindowController *>(nullptr, [](AppDelegate &d) { return d.windowControllerForMouseLocation(); });
}

bool AppShell::useToolTips() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.useToolTips(); });
}

void AppShell::registerEscape()
{
    tell([](AppDelegate &d) { d.registerEscape(); });
}

void AppShell::unregisterEscape()
{
    tell([](AppDelegate &d) { d.unregisterEscape(); });
}

bool AppShell::darkOverlayIsActive() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.darkOverlayIsActive(); });
}

void AppShell::toggleDarkOverlay()
{
    tell([](AppDelegate &d) { d.toggleDarkOverlay(); });
}

bool AppShell::hasAuxActions() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.hasAuxActions(); });
}

void AppShell::removeAuxActionIfNeeded()
{
    tell([](AppDelegate &d) { d.removeAuxActionIfNeeded(); });
}

void AppShell::toggleScissors()
{
    tell([](AppDelegate &d) { d.toggleScissors(); });
}

void AppShell::toggleHand()
{
    tell([](AppDelegate &d) { d.toggleHand(); });
}

void AppShell::selectToolWithSectionIndex(quint64 index)
{
    tell([&](AppDelegate &d) { d.selectToolWithSectionIndex(index); });
}

bool AppShell::zoomByZKey() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.zoomByZKey(); });
}

bool AppShell::unusedKeysForwarding() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.unusedKeysForwarding(); });
}

void AppShell::setRecentToolType(quint64 toolType)
{
    MRKORecentTools::recentTools().setToolType(toolType);
}

bool AppShell::quickTourHasPrevStep() const
{
    const MRKOQuickTour *tour = MRKOQuickTour::existingQuickTour();
    return tour && tour->isTourShownAndHasPrev();
}

void AppShell::quickTourPrev()
{
    MRKOQuickTour::sharedQuickTour().prev();
}

void AppShell::quickTourNext()
{
    MRKOQuickTour::sharedQuickTour().next();
}

void AppShell::quickTourSkip()
{
    MRKOQuickTour::sharedQuickTour().skip();
}

void AppShell::startQuickTourIfNeeded()
{
    MRKOQuickTour::startIfNeeded();
}

// ---- SnapshotsShell

bool AppShell::wasActiveAndShown() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.wasActiveAndShown(); });
}

void AppShell::prepareToLaunchIfNeeded()
{
    tell([](AppDelegate &d) { d.prepareToLaunchIfNeeded(); });
}

void AppShell::runInkora(const platform::Event *sender)
{
    tell([&](AppDelegate &d) { d.runInkora(sender); });
}

void AppShell::takeASnapshotWithEvent(const platform::Event *sender)
{
    tell([&](AppDelegate &d) { d.takeASnapshotWithEvent(sender); });
}

void AppShell::takeADazadUdizWithEvent(const platform::Event *sender)
{
    tell([&](AppDelegate &d) { d.takeADazadUdizWithEvent(sender); });
}

void AppShell::applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    tell([&](AppDelegate &d) { d.applySnapshot(snapshot); });
}

bool AppShell::wantsToSaveAndLoad() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.wantsToSaveAndLoad(); });
}

bool AppShell::snapshotNotification() const
{
    return ask<bool>(false, [](AppDelegate &d) { return d.snapshotNotification(); });
}

qint64 AppShell::snapshotExportFormat() const
{
    return ask<qint64>(qint64(0), [](AppDelegate &d) { return d.snapshotExportFormat(); });
}

qint64 AppShell::snapshotMultiExportFormat() const
{
    return ask<qint64>(qint64(0), [](AppDelegate &d) { return d.snapshotMultiExportFormat(); });
}

// ---- SettingsShell

void AppShell::terminate()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->terminate();
    else
        SettingsShell::terminate();
}

void AppShell::updateAllSettings()
{
    tell([](AppDelegate &d) { d.updateAllSettings(); });
}

void AppShell::updateAllowDrawBaseLayer()
{
    tell([](AppDelegate &d) { d.updateAllowDrawBaseLayer(); });
}

void AppShell::updateDrawCroppedChunks()
{
    tell([](AppDelegate &d) { d.updateDrawCroppedChunks(); });
}

void AppShell::updateDrawBaseLayerInAllControllers()
{
    tell([](AppDelegate &d) { d.updateDrawBaseLayerInAllControllers(); });
}

float AppShell::soundVolume(qint64 selector) const
{
    return MRKOPlaySound::sharedSounds().volumeWithPrefVolume(selector);
}

void AppShell::setSoundVolume(float volume, qint64 selector)
{
    MRKOPlaySound::sharedSounds().setVolumeWithPrefVolume(volume, selector);
}

// ---- SettingsShell: settings the shell applies

MRKODraw *AppShell::drawViewWithDarkOverlay() const
{
    return ask<MRKODraw *>(nullptr, [](AppDelegate &d) { return d.drawViewWithDarkOverlay(); });
}

bool AppShell::appliesSettings() const
{
    return AppDelegate::shared();
}

void AppShell::runSettingFollowUp(SettingFollowUp followUp)
{
    SettingFollowUps::run(followUp);
}

void AppShell::applyPreferenceUpdate(PreferenceUpdate update)
{
    SettingFollowUps::apply(update);
}

void AppShell::setAppLevel(int level)
{
    MRKOAppLevel::appLevel().setLevel(level);
}

std::unique_ptr<QWidget> AppShell::makeAboutPane() const
{
    return std::make_unique<MRKOAboutViewController>();
}

std::unique_ptr<QWidget> AppShell::makeFeedbackPane() const
{
    return std::make_unique<MRKOFeedbackViewController>();
}

void AppShell::updateProxyDocIfNeeded()
{
    tell([](AppDelegate &d) { d.updateProxyDocIfNeeded(); });
}

void AppShell::updateEventTapMonitor()
{
    tell([](AppDelegate &d) {
        if (d.wantsEventTapMonitor())
            d.setUpEventTapMonitor();
        else
            d.suspendEventTapMonitorIfNeeded();
    });
}

void AppShell::updateGreenForCurrentPhase()
{
    MRKOGreenStatusImageView::updateGreenForCurrentPhase();
}

void AppShell::updateLevelForAllWindowsIfNeeded()
{
    MRKOAppLevel::appLevel().updateLevelForAllWindowsIfNeeded();
}

// ---- FoundationShell: windows above the overlay

void AppShell::keepAbove(QWidget &window, int offset)
{
    MRKOAppLevel::keepAbove(window, offset);
}

} // namespace inkora
