/*
 * Shows and hides a drawing overlay made of one window, controller and canvas per display, and
 * switches ghost mode (windows ignore the mouse), the whiteboard and per-display disabling on it.
 * Showing either re-shows the controllers a previous hiding kept or builds a fresh one per display
 * with makeScreenDrawableShow, records which other window had the keyboard and starts the keyboard
 * helpers. Hiding either drops every controller or only orders the windows out, depending on the
 * active canvas's dissolve mode, and then hands the keyboard back on a later main-loop turn. All
 * window state lives in the owned Overlay, which is installed as the shared overlay while this
 * object lives. Many steps go through the delegate reference so its overrides run. Per-display
 * choices are stored in user defaults under keys built from the controller index, so controller
 * order has to follow overlayScreens order.
 */
#include "app/OverlayActivation.h"

#include "app/AppDelegate.h"
#include "app/ClickThroughKeyboard.h"
#include "app/KeyboardKeeper.h"
#include "app/MRKOAppLevel.h"
#include "app/MRKOFrontmostApp.h"
#include "app/MRKOPrevApp.h"
#include "app/MRKOXPCController.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasTracking.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKODrawContentViewController.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "canvas/PointerBall.h"
#include "canvas/Whiteboard.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SettingValues.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "platform/WindowSystem.h"
#include "remote/MRKOPositionController.h"
#include "remote/MRKOUDPController.h"
#include "settings/MRKOGhostModePopover.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/MRKOTools.h"
#include "tools/ToolColorPopover.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>

#include <utility>

namespace {

// The key follows the controller index, not a display identity: index 1 gives "screenDisabled_1",
// and that flag belongs to whichever display is built second.
QString screenDisabledKey(qint64 index)
{
    return QStringLiteral("screenDisabled_%1").arg(index);
}

// Passed to the event queue right after showing, so pending left-button events are dropped.
constexpr quint64 kLeftMouseMask = 70; // left down, up and dragged
// Compared with the frontmost window's application id to tell our own windows apart from another
// program's.
constexpr auto kMainId = "com.Inkora.Inkora";

} // namespace

namespace inkora {

// m_overlay is declared before the helpers, so it exists when the keeper's lambda is built;
// installing it at once gives every folder the shared overlay before anything else runs.
OverlayActivation::OverlayActivation(AppDelegate &app) : m_app(app), m_overlay(std::make_unique<Overlay>())
{
    setOverlay(m_overlay.get());
    // Ghost mode leaves the keyboard where the user clicks.
    m_keyboardKeeper = std::make_unique<KeyboardKeeper>([this] { return !m_overlay->isPinnedOnTop(); });
    // A click that goes through the overlay gives the program clicked the keyboard, in ghost mode or with Menu held.
    m_clickThroughKeyboard = std::make_unique<ClickThroughKeyboard>();
}

// Controllers go first, while the overlay still exists. The shared pointer is reset only if it
// still points at this overlay, so an overlay installed later is left in place.
OverlayActivation::~OverlayActivation()
{
    m_overlay->clearWindowControllers();
    if (&inkora::overlay() == m_overlay.get())
        setOverlay(nullptr);
}

bool OverlayActivation::isPinnedOnTop() const
{
    return m_overlay->isPinnedOnTop();
}

bool OverlayActivation::isWhiteboardOn() const
{
    return m_overlay->isWhiteboardOn();
}

void OverlayActivation::clearWindowControllers()
{
    m_overlay->clearWindowControllers();
}

// ---------------------------------------------------------------------------------------------------------------
// Showing and hiding

void OverlayActivation::runInkora(const platform::Event *sender)
{
    // A toggle driven only by isActiveAndShown. It calls through the delegate, so the delegate's
    // overrides of hiding and showing run; showing here keeps the tool bar.
    if (m_app.isActiveAndShown())
        m_app.closeAllDrawableScreens();
    else
        m_app.activateInkoraNoToolbar(false);
    // A shortcut flashes the status item at once.
    if (sender)
        m_app.highlightStatusBarButton();
}

// Same toggle as runInkora, but showing passes true, so the overlay comes up without the tool bar.
void OverlayActivation::runInkoraWithoutToolbar(const platform::Event *sender)
{
    if (m_app.isActiveAndShown())
        m_app.closeAllDrawableScreens();
    else
        m_app.activateInkoraNoToolbar(true);
    // A shortcut flashes the status item at once.
    if (sender)
        m_app.highlightStatusBarButton();
}

void OverlayActivation::activateInkora()
{
    // Reuses the tool-bar choice the last showing stored. It is a no-op while shown, because
    // activateInkoraNoToolbar returns early then.
    m_app.activateInkoraNoToolbar(m_app.m_currentNoToolbar);
}

void OverlayActivation::activateInkoraWithToolbarIfNeeded()
{
    // Three cases: hidden shows with the tool bar; shown without it toggles the tool bar on
    // through showHideToolbar; shown with it does nothing.
    if (!m_app.isActiveAndShown())
        m_app.activateInkoraNoToolbar(false);
    else if (m_app.m_currentNoToolbar)
        m_app.showHideToolbar(nullptr);
}

void OverlayActivation::activateInkoraNoToolbar(bool noToolbar)
{
    // The early return keeps a second call from recording the keyboard owner again or registering
    // shortcuts and monitors twice in one showing.
    if (m_app.isActiveAndShown()) {
        qCInfo(lcApp) << "activateInkoraNoToolbar: Already Shown. return;";
        return;
    }
    // The program in front now is the one the keys and slides go to: the window manager's word of it may still wait
    // in the queue, to be read only once ours is in front.
    MRKOPrevApp::sharedPrevApp().updatePrevApp();
    // The window that has the keyboard now gets it back once the overlay hides; none when it is ours.
    platform::WindowSystem &windows = *platform::services().windowSystem;
    const platform::FrontmostWindow front = windows.frontmostWindow();
    // Zero means "nothing to give back": when our own window is in front, hiding later returns the
    // keyboard to no one.
    m_keyboardOwner = front.applicationId == QLatin1String(kMainId) ? 0 : front.window;
    m_app.m_currentNoToolbar = noToolbar;
    // The preference is read at every showing, so controllers built during this showing get the
    // current value.
    m_app.m_currentActivateTools = MRKOUtils::userDefaults().boolForKey(QStringLiteral("activateToolsKey"));
    setIsShownToYES();
    // Never cleared again. Display changes while hidden use it to know whether kept freeze-mode
    // windows can exist.
    m_wasShown = true;
    m_app.removeUnhideAppNotifications();
    m_app.removeBecomeActiveAppNotifications();
    m_app.registerApplicationShortCuts();
    m_app.setUpFlagMonitors();
    m_app.setUpEventTapMonitor();
    // Kept controllers are reshown with their tool-bar state brought in line with this showing.
    // With none, a controller is built per display in overlayScreens order, so controller i
    // matches display i and its stored keys.
    if (!m_overlay->windowControllers().empty()) {
        for (MRKODraw *canvas : m_app.drawViews())
            canvas->colorBallNeedUpdate();
        MRKOWindowController *active = activeWindowController();
        if (active->toolsHidden() != m_app.m_currentNoToolbar)
            active->setToolsHidden(m_app.m_currentNoToolbar);
        for (const auto &controller : m_overlay->windowControllers()) {
            if (!controller->window()->isVisible())
                controller->showWindow();
        }
    } else {
        // Each display's window is built and shown, then white backs are laid on the new canvases
        // if the whiteboard is on.
        for (const platform::ScreenInfo &screen : m_app.overlayScreens())
            makeScreenDrawableShow(screen, true);
        if (m_overlay->isWhiteboardOn())
            startWhiteboard();
        m_app.updateProxyDocIfNeeded();
    }
    // m_lastActiveScreen is an index into the controllers, so the display used last becomes active
    // again.
    m_app.makeScreenActiveAtIndex(m_app.m_lastActiveScreen);
    m_keyboardKeeper->start();
    m_clickThroughKeyboard->start();
    if (m_app.needToShowNotification()) {
        // The tool is read when the indicator is asked for.
        QPointer<AppDelegate> self(&m_app);
        platform::DispatchQueue::main().after(0.1, [self] {
            if (!self)
                return;
            if (const MRKODraw *canvas = self->activeDrawView())
                MRKOXPCController::sharedXPCController()->showToolForToolType(canvas->toolType());
        });
    }
    // Delayed by 0.2 s, so the front-program change caused by showing has been reported before it
    // is read.
    platform::DispatchQueue::main().after(0.2, [] { MRKOFrontmostApp::updateFrontmostApp(); });
    if (MRKODraw *canvas = activeDrawView())
        m_app.setColorType(quint64(canvas->colorType()));
    m_app.sendOverlayStateToRemoteIfConnected(true);
    // In ghost mode the shown windows are switched to ignore the mouse and the activation observer
    // starts; otherwise only the status item is updated.
    if (m_overlay->isPinnedOnTop())
        startPinOnTop();
    else
        m_app.updateStatusBarPhase();
    MRKOUtils::statusBarIndicationToolTip();
    // Only a manager that exists can hold drawings to put back; the stores stay closed until shots are taken.
    if (MRKOSnapshotManager::isMade())
        MRKOSnapshotManager::sharedSnapshotManager().loadBackedUpSnapshotsToCanvasIfNeeded();
    // The click that showed the overlay draws nothing.
    platform::EventQueue::shared().discardEventsMatchingMask(kLeftMouseMask);
}

void OverlayActivation::activateWithGhostMode()
{
    // Ghost mode shows neither the tool panel nor the helper's indicator.
    const bool keepWO = m_app.m_settings->keepTouchBarWOToolbar;
    const bool keepW = m_app.m_settings->keepTouchBarWToolbar;
    const quint64 notifications = m_app.m_settings->notifications;
    // The three settings are saved above and restored at the end, so the temporary values hold
    // only for this one showing and pinning.
    m_app.m_settings->keepTouchBarWOToolbar = false;
    m_app.m_settings->keepTouchBarWToolbar = false;
    m_app.m_settings->notifications = 2;
    // While the popover is disabled, makeScreenDrawableShow builds windows that already ignore the
    // mouse, and setPinOnTop's showIfNeeded runs under the disabled state.
    MRKOGhostModePopover::disableGhostModePopover();
    m_app.activateInkoraNoToolbar(true);
    // Pinning after showing makes every window ignore the mouse and starts the activation
    // observer.
    setPinOnTop(true);
    MRKOGhostModePopover::enableGhostModePopover();
    m_app.m_settings->keepTouchBarWOToolbar = keepWO;
    m_app.m_settings->keepTouchBarWToolbar = keepW;
    m_app.m_settings->notifications = notifications;
}

void OverlayActivation::closeAllDrawableScreens()
{
    // These helpers run only while shown, mirroring the start calls at the end of showing.
    m_keyboardKeeper->stop();
    m_clickThroughKeyboard->stop();
    inkora::CanvasMove::cancelMultipleMoveIfNeeded();
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
    MRKOSnapshotManager::hidePanelIfNeeded();
    MRKOUtils::closeToolTips();
    // The colour wheel and the ghost-mode note go with the overlay too; the wheel would keep the keyboard.
    ToolColorPopover::closePopoverIfShown();
    MRKOGhostModePopover::closeIfShown();
    // A stroke in progress ends by a synthetic release before anything is torn down, the phone's as its draw end
    // would end it.
    MRKOPositionController::sharedController().drawEndIfNeeded();
    m_app.stopDrawingIfNeeded();
    m_app.removeAllDarkOverlaysIfNeeded();
    m_app.removeAuxActionIfNeeded();
    m_app.unregisterApplicationShortCuts();
    m_app.removeFlagMonitorsIfNeeded();
    m_app.suspendEventTapMonitorIfNeeded();
    // The clear is passed a null event.
    if (m_app.m_settings->clearScreenWhenHides)
        m_app.clearCanvasWithEvent(nullptr);
    // Picks the teardown. With no active canvas or dissolve mode 0, every controller is dropped.
    // Otherwise the windows are kept, unless some window's screen origins differ; then the screens
    // controller rebuilds them. Failing both, settings are saved and the windows only order out,
    // and the next showing reuses them.
    const MRKODraw *active = activeDrawView();
    if (!active || active->dissolveMode() == 0) {
        forceRemoveAllWindowControllers();
    } else if (shouldRemoveAllWindowsToPerformScreenChanges()) {
        qCInfo(lcApp).noquote() << QStringLiteral("\nScreen frame origins are not equal in some windows.%1\nForce "
                                                  "Remove All Windows To Perform Screen Changes.")
                                       .arg(QString(18, QLatin1Char(' ')));
        MRKOScreensController::performChangesInFreezeModeNeedActivate(false);
    } else {
        for (const auto &controller : m_overlay->windowControllers()) {
            if (MRKODraw *canvas = controller->drawView())
                canvas->saveSettingsIfNeeded();
        }
        // The kept tool bar comes back without its side panel.
        if (MRKOTools *toolBar = m_app.activeToolBar(); toolBar && toolBar->menuIsOpen())
            toolBar->closeMenu();
        hideApplication();
        // Unhide notifications are registered only on the path that keeps windows; showing removes
        // them again.
        m_app.setUnhideAppNotifications();
    }
    // Here rather than with the windows: a display change while shown drops and rebuilds them too.
    if (m_app.m_settings->resetBadgeCountWhenAppHides)
        MRKOTextBadgeController::textBadgeController().resetCounter();
    m_app.setBecomeActiveAppNotifications();
    // Cleared before the keyboard hand-off is queued, so the deferred check sees the overlay as
    // hidden.
    setIsShownToNO();
    // Our window that had the keyboard went with the overlay, and not every window manager hands it on: the window
    // that had it before gets it back, unless the overlay showed again at once (new displays).
    m_keyboardAfterHiding = m_keyboardOwner;
    // A QPointer: if that modal widget is destroyed, it reads null and no later modal matches it.
    m_modalAsHidden = QApplication::activeModalWidget();
    // std::exchange reads and zeroes in one step, so a second hiding without a showing between has
    // nothing to hand back. The check runs on a later main-loop turn. A display change that hides
    // and reshows in one call finds the overlay shown again, so the keyboard stays with it.
    if (const quint64 owner = std::exchange(m_keyboardOwner, 0)) {
        QPointer<AppDelegate> self(&m_app);
        platform::DispatchQueue::main().async([self, owner] {
            if (self && !self->isActiveAndShown())
                platform::services().windowSystem->returnKeyboard(owner);
        });
    }
    platform::DispatchQueue::main().after(0.2, [] { MRKOFrontmostApp::updateFrontmostApp(); });
    m_app.sendOverlayStateToRemoteIfConnected(false);
    m_app.updateStatusBarPhase();
}

void OverlayActivation::returnKeyboardAfterHiding()
{
    // Uses the value kept by the last hiding, which is not cleared, so it can run many times while
    // hidden; once shown again it does nothing.
    if (!m_app.isActiveAndShown() && m_keyboardAfterHiding)
        platform::services().windowSystem->returnKeyboard(m_keyboardAfterHiding);
}

bool OverlayActivation::wasUpAsTheOverlayHid(const QWidget *modal) const
{
    // A null modal never matches, even when nothing was up at hiding.
    return modal && m_modalAsHidden == modal;
}

void OverlayActivation::forceRemoveAllWindowControllers()
{
    // Each canvas cleans up its monitors, with an empty completion, and saves its settings before
    // the controllers are destroyed. The shared undo history is then emptied along with them.
    for (const auto &controller : m_overlay->windowControllers()) {
        if (MRKODraw *canvas = controller->drawView()) {
            canvas->cleanUpMonitorsAndQuit([] {});
            canvas->saveSettingsIfNeeded();
        }
    }
    m_overlay->clearWindowControllers();
    hideApplication();
    AppDelegate::undoManager().removeAllActions();
}

void OverlayActivation::setIsShownToYES()
{
    m_overlay->setActiveAndShown(true);
}

void OverlayActivation::setIsShownToNO()
{
    m_overlay->setActiveAndShown(false);
}

void OverlayActivation::makeScreenDrawableShow(const platform::ScreenInfo &screen, bool show)
{
    // The rect starts at the origin with the display's size; the display itself is passed
    // separately to the window.
    const QRectF rect(QPointF(0, 0), screen.frame.size());
    auto window = std::make_unique<MRKOWindow>(rect, screen);
    window->setLevel(MRKOAppLevel::appLevel().level());
    // Set only while activateWithGhostMode has the popover disabled, so windows built for ghost
    // mode ignore the mouse from the start.
    if (MRKOGhostModePopover::ghostModePopoverDisabled())
        window->setIgnoresMouseEvents(true);
    MRKOWindow *windowPointer = window.get();
    auto controller = std::make_unique<MRKOWindowController>(std::move(window));
    controller->setScreenNumber(screen.number);
    controller->setActivateTools(m_app.m_currentActivateTools);
    controller->setToolsHidden(m_app.m_currentNoToolbar);
    // The count before adding, so the i-th display built gets index i. That index keys its
    // disabled flag and is compared with m_lastActiveScreen.
    const qint64 index = qint64(m_overlay->windowControllers().size());
    // A non-positive scale falls back to 1.0, so a reported 0 becomes 1.0 while 2.0 is kept.
    const double scale = screen.backingScale > 0 ? screen.backingScale : 1.0;
    auto *canvas = new MRKODraw(rect, scale, windowPointer); // child of the window
    MRKOPositionController &remote = MRKOPositionController::sharedController();
    // With remote tracking on, only the canvas at the last active index gets its ball moved to the
    // remote's point.
    if (remote.trackingIsOn() && index == m_app.m_lastActiveScreen)
        canvas->setBallPosition(remote.pointForView(canvas));
    canvas->setIndex(index);
    canvas->whiteboard().updateWhiteboardSettings();
    MRKODrawContentViewController::install(*windowPointer, *canvas);
    windowPointer->setDrawView(canvas);
    controller->setDrawView(canvas);
    canvas->colorBallNeedUpdate();
    // Stored flags apply only with two or more displays, so a lone display is never built
    // disabled.
    if (m_app.overlayScreens().size() >= 2)
        controller->setScreenDisabled(MRKOUtils::userDefaults().boolForKey(screenDisabledKey(index)));
    // With show false the controller is still added, but its window stays hidden.
    if (show)
        controller->showWindow();
    m_overlay->addWindowController(std::move(controller));
}

void OverlayActivation::hideApplication()
{
    // Windows only order out; the controllers and canvases stay in the overlay.
    for (const auto &controller : m_overlay->windowControllers())
        controller->window()->orderOut();
}

QList<platform::ScreenInfo> OverlayActivation::overlayScreens() const
{
    // The order here is the building order, so its indexes match controller indexes.
    return MRKOScreensController::screens();
}

// ---------------------------------------------------------------------------------------------------------------
// Ghost mode and whiteboard

void OverlayActivation::setPinOnTop(bool pinOnTop)
{
    // The flag is set first because the keyboard keeper's lambda and the activation observer read
    // it.
    m_overlay->setPinnedOnTop(pinOnTop);
    if (pinOnTop) {
        startPinOnTop();
        MRKOGhostModePopover::showIfNeeded();
    } else {
        endPinOnTop();
    }
}

void OverlayActivation::togglePinOnTop()
{
    setPinOnTop(!m_overlay->isPinnedOnTop());
}

void OverlayActivation::startPinOnTop()
{
    // Shortcuts are dropped unless our program is effectively in front; the observer below
    // registers and unregisters them as activation changes.
    if (!MRKOFrontmostApp::isSelfAppEffective())
        m_app.unregisterApplicationShortCuts();
    for (const auto &controller : m_overlay->windowControllers()) {
        if (MRKODraw *canvas = controller->drawView()) {
            canvas->hideBall();
            if (!m_app.wantsCursorHaloToShowInGhostMode())
                canvas->pointerBall().hideBigBall();
        }
        MRKOWindow *window = controller->window();
        // Only windows not yet ignoring the mouse are changed, so a repeated start does not make
        // the white back semi-transparent again.
        if (!window->ignoresMouseEvents()) {
            window->setIgnoresMouseEvents(true);
            if (m_overlay->isWhiteboardOn() && controller->drawView())
                controller->drawView()->whiteboard().whiteBackSemiTransparent();
        }
    }
    // Created once. The lambda's connection context is this QObject, so resetting it in
    // endPinOnTop disconnects the lambda and its captured this.
    if (!m_ghostModeObserver) {
        m_ghostModeObserver = std::make_unique<QObject>();
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, m_ghostModeObserver.get(),
                         [this](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 inkraApplicationDidBecomeActive();
                             else
                                 inkraApplicationDidResignActive();
                         });
    }
    m_app.updateStatusBarPhase();
}

void OverlayActivation::endPinOnTop()
{
    // The popover, mouse handling and observer are undone before the shown check, so ghost mode
    // ends fully even while hidden.
    MRKOGhostModePopover::closeIfShown();
    m_app.enableMouseEventsIfNeeded();
    m_ghostModeObserver.reset();
    // While hidden, shortcuts and the pointer ball wait for the next showing, which registers them
    // itself.
    if (!m_app.isActiveAndShown())
        return;
    m_app.registerApplicationShortCuts();
    (void)MRKOFrontmostApp::makeFrontmostIfNeeded();
    m_app.updateStatusBarPhase();
    // The balls come back only on the canvas under the pointer, and only when its tracking says
    // the mouse is inside.
    if (MRKODraw *canvas = drawViewForMouseLocation()) {
        canvas->colorBallNeedUpdate();
        if (canvas->tracking().isMouseIn()) {
            canvas->showBall();
            canvas->pointerBall().showBigBall();
        }
    }
}

void OverlayActivation::inkraApplicationDidBecomeActive()
{
    // Activation changes toggle shortcuts only in ghost mode; otherwise showing and hiding manage
    // them.
    if (m_overlay->isPinnedOnTop())
        m_app.registerApplicationShortCuts();
}

void OverlayActivation::inkraApplicationDidResignActive()
{
    if (!m_overlay->isPinnedOnTop())
        return;
    m_app.unregisterApplicationShortCuts();
    m_app.removeAllDarkOverlaysIfNeeded();
}

void OverlayActivation::setWhiteboard(bool whiteboard)
{
    // The flag is stored before the backs are laid or removed, so later showings and per-display
    // switches read the new state.
    m_overlay->setWhiteboardOn(whiteboard);
    if (whiteboard)
        startWhiteboard();
    else
        endWhiteboard();
}

void OverlayActivation::startWhiteboard()
{
    for (MRKODraw *canvas : m_app.drawViews())
        canvas->whiteboard().makeWhiteBack();
    // Run after every back is laid, so all whiteboards are checked against their final state.
    m_app.validateAllWhiteboards();
}

void OverlayActivation::endWhiteboard()
{
    for (MRKODraw *canvas : m_app.drawViews())
        canvas->whiteboard().removeWhiteBack();
}

// ---------------------------------------------------------------------------------------------------------------
// Per-display switches

void OverlayActivation::useScreenToDraw(qint64 index)
{
    // An out-of-range index is ignored; otherwise the display's current disabled state is flipped.
    if (index < 0 || index >= qint64(m_overlay->windowControllers().size()))
        return;
    setScreenDisabledAtIndex(!m_overlay->windowControllers()[size_t(index)]->screenDisabled(), index);
}

void OverlayActivation::enableDrawingOnAllScreens()
{
    for (const auto &controller : m_overlay->windowControllers()) {
        // Uses each canvas's own index rather than the loop position; controllers without a canvas
        // are skipped.
        if (const MRKODraw *canvas = controller->drawView())
            setScreenDisabledAtIndex(false, canvas->index());
    }
}

void OverlayActivation::setScreenDisabledAtIndex(bool disabled, qint64 index)
{
    if (index < 0 || index >= qint64(m_overlay->windowControllers().size()))
        return;
    // Disabling stores true and clears the canvas along with its undo; enabling removes the key,
    // so an absent key is the enabled state.
    MRKOWindowController &controller = *m_overlay->windowControllers()[size_t(index)];
    controller.setScreenDisabled(disabled);
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    if (disabled) {
        defaults.setBool(true, screenDisabledKey(index));
        if (MRKODraw *canvas = controller.drawView()) {
            canvas->finishing().forceClearCanvasAndCleanUpUndo();
            if (m_overlay->isWhiteboardOn())
                canvas->whiteboard().removeWhiteBack();
        }
    } else {
        defaults.removeObjectForKey(screenDisabledKey(index));
        if (MRKODraw *canvas = controller.drawView();
            m_overlay->isWhiteboardOn() && canvas && !canvas->whiteboard().whiteboardIsHidden())
            canvas->whiteboard().makeWhiteBack();
    }
}

void OverlayActivation::validateDisabledScreens()
{
    // Returns at the first enabled controller. Only when every one is disabled does it go on and
    // re-enable the active display, so drawing stays possible somewhere.
    for (const auto &controller : m_overlay->windowControllers()) {
        if (!controller->screenDisabled())
            return;
    }
    if (MRKOWindowController *active = activeWindowController()) {
        active->setScreenDisabled(false);
        MRKOUtils::userDefaults().removeObjectForKey(screenDisabledKey(0));
    }
}

void OverlayActivation::useScreenForWhiteboard(qint64 index)
{
    if (index < 0 || index >= qint64(m_overlay->windowControllers().size()))
        return;
    MRKODraw *canvas = m_overlay->windowControllers()[size_t(index)]->drawView();
    if (!canvas)
        return;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Index 2 gives "wbHidden_2". A present key marks that display's whiteboard hidden; enabling
    // removes it.
    const QString key = QStringLiteral("wbHidden_%1").arg(index);
    // Toggles the display. The white back itself changes only while the whiteboard is on.
    if (canvas->whiteboard().whiteboardIsHidden()) {
        canvas->whiteboard().enableWhiteboard();
        defaults.removeObjectForKey(key);
        if (m_overlay->isWhiteboardOn())
            canvas->whiteboard().makeWhiteBack();
    } else {
        canvas->whiteboard().disableWhiteboard();
        defaults.setBool(true, key);
        if (m_overlay->isWhiteboardOn())
            canvas->whiteboard().hideWhiteBoardSelected();
    }
    m_app.validateAllWhiteboards();
}

void OverlayActivation::updateDrawBaseLayerInAllControllers()
{
    for (const auto &controller : m_overlay->windowControllers()) {
        if (MRKODraw *canvas = controller->drawView())
            canvas->updateDrawBaseLayerOrMakeBackingLayer();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Queries

bool OverlayActivation::canReceiveMouseActions() const
{
    // Needs the overlay shown, an active controller, and its window accepting the mouse; ghost
    // mode makes this false.
    const MRKOWindowController *active = activeWindowController();
    return m_app.isActiveAndShown() && active && !active->window()->ignoresMouseEvents();
}

QList<MRKOWindowController *> OverlayActivation::windowControllersArray() const
{
    return m_overlay->windowControllersArray();
}

MRKOWindowController *OverlayActivation::activeWindowController() const
{
    return m_overlay->activeWindowController();
}

MRKODraw *OverlayActivation::activeDrawView() const
{
    return m_overlay->activeDrawView();
}

QList<MRKOWindowController *> OverlayActivation::windowControllersWithoutWhiteboards() const
{
    QList<MRKOWindowController *> controllers;
    for (const auto &controller : m_overlay->windowControllers()) {
        const MRKODraw *canvas = controller->drawView();
        // Skips disabled displays and those whose canvas has a white back; a controller without a
        // canvas counts as having no whiteboard.
        if (!controller->screenDisabled() && !(canvas && canvas->whiteboard().hasWhiteBack()))
            controllers.append(controller.get());
    }
    return controllers;
}

MRKOWindowController *OverlayActivation::windowControllerForPoint(QPointF point) const
{
    return m_overlay->windowControllerForPoint(point);
}

MRKOWindowController *OverlayActivation::windowControllerForMouseLocation() const
{
    return m_overlay->windowControllerForMouseLocation();
}

MRKOWindowController *OverlayActivation::windowControllerForView(const QWidget *view) const
{
    // An overlay window answers with its own controller. Any other top-level window falls back to
    // the controller under the centre of its display; a null view asks for the frame of a null
    // screen.
    const QWidget *window = view ? view->window() : nullptr;
    if (const auto *overlay = qobject_cast<const MRKOWindow *>(window); overlay && overlay->windowController())
        return overlay->windowController();
    const QRectF frame = MRKOWindow::frameOfScreen(window ? window->screen() : nullptr);
    return windowControllerForPoint(frame.center());
}

MRKODraw *OverlayActivation::drawViewForMouseLocation() const
{
    return m_overlay->drawViewForMouseLocation();
}

bool OverlayActivation::hasAuxActions() const
{
    const MRKODraw *canvas = drawViewForMouseLocation();
    // An aux action of 0 means none is on; no canvas under the pointer also gives false.
    return canvas && canvas->auxAction() != 0;
}

MRKODraw *OverlayActivation::drawViewWithDrawingInProgress() const
{
    // Returns the first match in controller order, or null.
    for (const auto &controller : m_overlay->windowControllers()) {
        MRKODraw *canvas = controller->drawView();
        if (canvas && canvas->drawingInProgress())
            return canvas;
    }
    return nullptr;
}

MRKODraw *OverlayActivation::drawViewWithStaticSelection() const
{
    for (const auto &controller : m_overlay->windowControllers()) {
        MRKODraw *canvas = controller->drawView();
        if (canvas && canvas->hasStaticSelectionLayer())
            return canvas;
    }
    return nullptr;
}

bool OverlayActivation::shouldRemoveAllWindowsToPerformScreenChanges() const
{
    // One controller whose screen origins differ is enough to force removing every window.
    return std::any_of(m_overlay->windowControllers().begin(), m_overlay->windowControllers().end(),
                       [](const auto &controller) { return !controller->isScreenOriginsEqual(); });
}

QPointF OverlayActivation::mouseLocation()
{
    return Overlay::mouseLocation();
}

// ---------------------------------------------------------------------------------------------------------------
// Action table

std::vector<MRKODraw *> OverlayActivation::drawViews() const
{
    return m_overlay->drawViews();
}

void OverlayActivation::clearDrawViews(bool exclusion)
{
    // With exclusion set, the text helper's exclusion clears run; otherwise the finishing clears
    // run. The badge reset applies in both cases.
    for (MRKODraw *view : m_app.drawViews()) {
        if (exclusion) {
            view->text().clearCanvasExclusion();
            view->text().clearCanvasExclusionAuxillary();
        } else {
            view->finishing().clearCanvas();
            view->finishing().clearCanvasAuxillary();
        }
    }
    if (m_app.m_settings->resetBadgeCountWhenClearCanvas)
        MRKOTextBadgeController::textBadgeController().resetCounter();
}

void OverlayActivation::registerActivationActions()
{
    // The handlers capture this; the delegate that holds the table also owns this object.
    m_app.setActionHandler(QStringLiteral("runInkora:"), [this](const platform::Event *e) { runInkora(e); });
    m_app.setActionHandler(QStringLiteral("runInkoraWithoutToolbar:"),
                           [this](const platform::Event *e) { runInkoraWithoutToolbar(e); });
    m_app.setActionHandler(QStringLiteral("togglePinOnTop:"), [this](const platform::Event *) { togglePinOnTop(); });
    m_app.setActionHandler(QStringLiteral("pinOnTopWithEvent:"), [this](const platform::Event *sender) {
        m_app.highlightStatusBarButtonWithEvent(sender);
        if (!AppDelegate::quickTourIsShown()) // no ghost mode while the tour shows
            togglePinOnTop();
    });
    QPointer<AppDelegate> self(&m_app);
    // Quitting is deferred to a later main-loop turn, so the handler returns first; the QPointer
    // guards against a destroyed delegate. "terminate:" quits at once instead.
    m_app.setActionHandler(QStringLiteral("quitWithEvent:"), [self](const platform::Event *) {
        platform::DispatchQueue::main().async([self] {
            if (self)
                self->terminate();
        });
    });
    m_app.setActionHandler(QStringLiteral("terminate:"), [this](const platform::Event *) { m_app.terminate(); });
}

// ---------------------------------------------------------------------------------------------------------------
// Display changes

void OverlayActivation::didChangeScreenParameters()
{
    inkora::CanvasMove::cancelMultipleMoveIfNeeded(); // the drawings go back before their canvases are rebuilt
    // Whatever the rebuild does, a connected phone learns the new number of displays.
    const auto tellRemote = qScopeGuard([this] {
        if (m_app.m_remote->isLoaded())
            MRKOUDPController::sharedController().sendScreensCount();
    });
    const MRKODraw *active = m_app.activeDrawView();
    // Freeze mode, dissolve mode 1, is read from the active canvas before anything is rebuilt.
    const bool freeze = active && active->dissolveMode() == 1;
    if (!m_app.isActiveAndShown()) {
        // Hidden in freeze mode the old windows go; hidden in fade mode there are none.
        if (freeze && m_wasShown)
            MRKOScreensController::performChangesInFreezeModeNeedActivate(false);
        return;
    }
    if (freeze) {
        // Shown in freeze mode, the screens controller performs the changes and is asked to
        // activate again.
        MRKOScreensController::performChangesInFreezeModeNeedActivate(true);
        return;
    }
    // Every display gets a fresh window at its new frame and scale.
    m_app.closeAllDrawableScreens();
    m_app.activateInkora();
}

} // namespace inkora
