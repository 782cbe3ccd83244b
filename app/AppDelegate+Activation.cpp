/*
 * Shows and hides the drawing overlay, which has one window controller and its canvas per display.
 * On activation the delegate records the program in front, registers shortcuts and monitors, and
 * then either re-shows the kept windows or builds one per overlay screen. On close these are
 * unregistered, and the controllers are either destroyed or only hidden, depending on the active
 * canvas's dissolve mode. Ghost mode makes every window ignore the mouse and follows application
 * activation to switch shortcuts on and off. The per-display switches are stored in user defaults
 * under keys that carry the controller's position. Queries treat the first controller as the
 * active one.
 */
#include "app/AppDelegate.h"
#include "app/MRKOAppLevel.h"
#include "app/MRKOFrontmostApp.h"
#include "app/MRKOPrevApp.h"
#include "app/MRKOXPCController.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKODrawContentViewController.h"
#include "canvas/MRKOScreensController.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SettingValues.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "platform/Screens.h"
#include "platform/UndoManager.h"
#include "remote/MRKOPositionController.h"
#include "settings/MRKOGhostModePopover.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/MRKOTools.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Builds the per-display key: index 1 gives "screenDisabled_1". makeScreenDrawableShow reads it,
// and setScreenDisabledAtIndex and validateDisabledScreens write or remove it.
QString screenDisabledKey(qint64 index)
{
    return QStringLiteral("screenDisabled_%1").arg(index);
}

constexpr quint64 kLeftMouseMask = 70; // left down, up and dragged

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Showing and hiding

void AppDelegate::runInkora(const platform::Event *sender)
{
    // Works as a toggle. When the overlay is shown, it closes; otherwise it opens with the tool
    // bar visible. runInkoraWithoutToolbar differs only by passing true.
    if (isActiveAndShown())
        closeAllDrawableScreens();
    else
        activateInkoraNoToolbar(false);
    // A shortcut flashes the status item at once.
    if (sender)
        highlightStatusBarButton();
}

void AppDelegate::runInkoraWithoutToolbar(const platform::Event *sender)
{
    if (isActiveAndShown())
        closeAllDrawableScreens();
    else
        activateInkoraNoToolbar(true);
    // A shortcut flashes the status item at once.
    if (sender)
        highlightStatusBarButton();
}

void AppDelegate::activateInkora()
{
    // Reopens in the tool bar state of the last activation, since m_currentNoToolbar is set in
    // activateInkoraNoToolbar.
    activateInkoraNoToolbar(m_currentNoToolbar);
}

void AppDelegate::activateInkoraWithToolbarIfNeeded()
{
    // Three cases. When hidden, the overlay opens with the tool bar. When shown without a tool
    // bar, the tool bar is toggled on. When shown with the tool bar, nothing happens.
    if (!isActiveAndShown())
        activateInkoraNoToolbar(false);
    else if (m_currentNoToolbar)
        showHideToolbar(nullptr);
}

void AppDelegate::activateInkoraNoToolbar(bool noToolbar)
{
    // This guard keeps shortcuts and monitors from being registered twice, and keeps windows from
    // being rebuilt over existing ones.
    if (isActiveAndShown()) {
        qCInfo(lcApp) << "activateInkoraNoToolbar: Already Shown. return;";
        return;
    }
    // The program in front now is the one the keys and slides go to: the window manager's word of it may still wait
    // in the queue, to be read only once ours is in front.
    MRKOPrevApp::sharedPrevApp().updatePrevApp();
    m_currentNoToolbar = noToolbar;
    // Read on every activation, so a changed preference reaches the controllers built by
    // makeScreenDrawableShow below.
    m_currentActivateTools = MRKOUtils::userDefaults().boolForKey(QStringLiteral("activateToolsKey"));
    setIsShownToYES();
    m_wasShown = true;
    // Close registers these notifications to watch for the app being unhidden or activated. They
    // are dropped here so they don't act while the overlay is shown.
    removeUnhideAppNotifications();
    removeBecomeActiveAppNotifications();
    registerApplicationShortCuts();
    setUpFlagMonitors();
    setUpEventTapMonitor();
    // Controllers that survive a close, because it only hid them, are shown again. Only the active
    // controller's tool bar is brought in line with the requested state.
    if (!m_windowControllers.empty()) {
        for (MRKODraw *canvas : drawViews())
            canvas->colorBallNeedUpdate();
        MRKOWindowController *active = activeWindowController();
        if (active->toolsHidden() != m_currentNoToolbar)
            active->setToolsHidden(m_currentNoToolbar);
        for (const auto &controller : m_windowControllers) {
            if (!controller->window()->isVisible())
                controller->showWindow();
        }
    } else {
        // Runs on first activation or after forceRemoveAllWindowControllers emptied the list.
        // startWhiteboard runs after every canvas exists, because it walks drawViews().
        for (const platform::ScreenInfo &screen : overlayScreens())
            makeScreenDrawableShow(screen, true);
        if (m_isWhiteboard)
            startWhiteboard();
        updateProxyDocIfNeeded();
    }
    makeScreenActiveAtIndex(m_lastActiveScreen);
    // The tool indicator is scheduled 0.1 s later and looks up the active canvas's tool when it
    // fires. The QPointer turns the block into a no-op if the delegate is gone by then.
    if (needToShowNotification()) {
        // The tool is read when the indicator is asked for.
        QPointer<AppDelegate> self(this);
        platform::DispatchQueue::main().after(0.1, [self] {
            if (!self)
                return;
            if (const MRKODraw *canvas = self->activeDrawView())
                MRKOXPCController::sharedXPCController()->showToolForToolType(canvas->toolType());
        });
    }
    // Delayed 0.2 s, in line with the note above, so the window manager has had time to report
    // this program as frontmost.
    platform::DispatchQueue::main().after(0.2, [] { MRKOFrontmostApp::updateFrontmostApp(); });
    if (MRKODraw *canvas = activeDrawView())
        setColorType(quint64(canvas->colorType()));
    sendOverlayStateToRemoteIfConnected(true);
    // startPinOnTop ends with updateStatusBarPhase, so only the other branch needs the call here.
    if (m_isPinOnTop)
        startPinOnTop();
    else
        updateStatusBarPhase();
    MRKOUtils::statusBarIndicationToolTip();
    // Only a manager that exists can hold drawings to put back; the stores stay closed until shots are taken.
    if (MRKOSnapshotManager::isMade())
        MRKOSnapshotManager::sharedSnapshotManager().loadBackedUpSnapshotsToCanvasIfNeeded();
    // The click that showed the overlay draws nothing.
    platform::EventQueue::shared().discardEventsMatchingMask(kLeftMouseMask);
}

void AppDelegate::activateWithGhostMode()
{
    // Ghost mode shows neither the tool panel nor the helper's indicator.
    const bool keepWO = m_keepTouchBarWOToolbar;
    // Saves the three settings, overrides them for this one activation and restores them at the
    // end. With m_notifications set to 2, needToShowNotification returns false, so activation
    // schedules no tool indicator. That check runs synchronously, so restoring the value
    // afterwards does not bring the indicator back.
    const bool keepW = m_keepTouchBarWToolbar;
    const quint64 notifications = m_notifications;
    m_keepTouchBarWOToolbar = false;
    m_keepTouchBarWToolbar = false;
    m_notifications = 2;
    MRKOGhostModePopover::disableGhostModePopover();
    // Activation runs without a tool bar, and pin-on-top follows it so that it acts on windows
    // that now exist.
    activateInkoraNoToolbar(true);
    setPinOnTop(true);
    MRKOGhostModePopover::enableGhostModePopover();
    m_keepTouchBarWOToolbar = keepWO;
    m_keepTouchBarWToolbar = keepW;
    m_notifications = notifications;
}

void AppDelegate::closeAllDrawableScreens()
{
    MRKODraw::cancelMultipleMoveIfNeeded();
    MRKODraw::removeTextViewAndUndoActionsIfNeeded();
    MRKOSnapshotManager::hidePanelIfNeeded();
    MRKOUtils::closeToolTips();
    // A stroke in progress ends by a synthetic release before anything is torn down.
    stopDrawingIfNeeded();
    removeAllDarkOverlaysIfNeeded();
    removeAuxActionIfNeeded();
    unregisterApplicationShortCuts();
    removeFlagMonitorsIfNeeded();
    suspendEventTapMonitorIfNeeded();
    // Clearing runs through the same path as the clear command, so a pending snapshot removal
    // takes its place there.
    if (m_clearScreenWhenHides)
        clearCanvasWithEvent(nullptr);
    const MRKODraw *active = activeDrawView();
    // There are three paths. With no canvas or dissolve mode 0, every controller is destroyed and
    // the next activation rebuilds them. With differing screen origins, the screens controller
    // carries out the change. Otherwise the windows are only hidden, with settings saved, and an
    // unhide watch is set up.
    if (!active || active->dissolveMode() == 0) {
        forceRemoveAllWindowControllers();
    } else if (shouldRemoveAllWindowsToPerformScreenChanges()) {
        qCInfo(lcApp).noquote() << QStringLiteral("\nScreen frame origins are not equal in some windows.%1\nForce "
                                                  "Remove All Windows To Perform Screen Changes.")
                                       .arg(QString(18, QLatin1Char(' ')));
        MRKOScreensController::performChangesInFreezeModeNeedActivate(false);
    } else {
        for (const auto &controller : m_windowControllers) {
            if (MRKODraw *canvas = controller->drawView())
                canvas->saveSettingsIfNeeded();
        }
        // The kept tool bar comes back without its side panel.
        if (MRKOTools *toolBar = activeToolBar(); toolBar && toolBar->menuIsOpen())
            toolBar->closeMenu();
        hideApplication();
        setUnhideAppNotifications();
    }
    // Registered on every close path and removed again in activateInkoraNoToolbar.
    setBecomeActiveAppNotifications();
    setIsShownToNO();
    platform::DispatchQueue::main().after(0.2, [] { MRKOFrontmostApp::updateFrontmostApp(); });
    sendOverlayStateToRemoteIfConnected(false);
    updateStatusBarPhase();
}

// Each canvas is told to clean up its monitors with an empty completion and saves its settings
// before its controller is destroyed. After clear() the list is empty, so hideApplication orders
// out nothing and only resets the badge counter when that option is on. The undo history is then
// emptied as well.
void AppDelegate::forceRemoveAllWindowControllers()
{
    for (const auto &controller : m_windowControllers) {
        if (MRKODraw *canvas = controller->drawView()) {
            canvas->cleanUpMonitorsAndQuit([] {});
            canvas->saveSettingsIfNeeded();
        }
    }
    m_windowControllers.clear();
    hideApplication();
    undoManager().removeAllActions();
}

void AppDelegate::setIsShownToYES()
{
    setActiveAndShown(true);
}

void AppDelegate::setIsShownToNO()
{
    setActiveAndShown(false);
}

// The frame starts at the origin with the screen's size, so the canvas spans the whole display in
// window coordinates. The index is the list size before push_back, so the canvas index equals the
// controller's position. With two displays already built, the new one gets index 2.
void AppDelegate::makeScreenDrawableShow(const platform::ScreenInfo &screen, bool show)
{
    const QRectF rect(QPointF(0, 0), screen.frame.size());
    auto window = std::make_unique<MRKOWindow>(rect, screen);
    window->setLevel(MRKOAppLevel::appLevel().level());
    if (MRKOGhostModePopover::ghostModePopoverDisabled())
        window->setIgnoresMouseEvents(true);
    MRKOWindow *windowPointer = window.get();
    auto controller = std::make_unique<MRKOWindowController>(std::move(window));
    controller->setScreenNumber(screen.number);
    controller->setActivateTools(m_currentActivateTools);
    controller->setToolsHidden(m_currentNoToolbar);
    const qint64 index = qint64(m_windowControllers.size());
    // A backing scale of zero or less falls back to 1.0.
    const double scale = screen.backingScale > 0 ? screen.backingScale : 1.0;
    // The window owns the canvas as its Qt parent, while the controller owns the window.
    // windowPointer stays usable after the move because the window itself is not moved.
    auto *canvas = new MRKODraw(rect, scale, windowPointer); // child of the window
    MRKOPositionController &remote = MRKOPositionController::sharedController();
    // Remote tracking sets the ball position only on the canvas of the last active screen.
    if (remote.trackingIsOn() && index == m_lastActiveScreen)
        canvas->setBallPosition(remote.pointForView(canvas));
    canvas->setIndex(index);
    canvas->updateWhiteboardSettings();
    MRKODrawContentViewController::install(*windowPointer, *canvas);
    windowPointer->setDrawView(canvas);
    controller->setDrawView(canvas);
    canvas->colorBallNeedUpdate();
    // The stored disabled flag applies only with two or more screens, so a single display always
    // starts enabled.
    if (overlayScreens().size() >= 2)
        controller->setScreenDisabled(MRKOUtils::userDefaults().boolForKey(screenDisabledKey(index)));
    if (show)
        controller->showWindow();
    m_windowControllers.push_back(std::move(controller));
}

void AppDelegate::hideApplication()
{
    // Only orders windows out; controllers and canvases stay alive for the next activation.
    for (const auto &controller : m_windowControllers)
        controller->window()->orderOut();
    if (m_resetBadgeCountWhenAppHides)
        MRKOTextBadgeController::textBadgeController().resetCounter();
}

QList<platform::ScreenInfo> AppDelegate::overlayScreens() const
{
    return MRKOScreensController::screens();
}

// ---------------------------------------------------------------------------------------------------------------
// Ghost mode and whiteboard

void AppDelegate::setPinOnTop(bool pinOnTop)
{
    // The flag is set first because the activation observer installed by startPinOnTop reads it in
    // its callbacks.
    m_isPinOnTop = pinOnTop;
    if (pinOnTop) {
        startPinOnTop();
        MRKOGhostModePopover::showIfNeeded();
    } else {
        endPinOnTop();
    }
}

void AppDelegate::togglePinOnTop()
{
    setPinOnTop(!m_isPinOnTop);
}

void AppDelegate::startPinOnTop()
{
    // When another program is effectively in front, the shortcuts are dropped so its keys reach
    // it.
    if (!MRKOFrontmostApp::isSelfAppEffective())
        unregisterApplicationShortCuts();
    for (const auto &controller : m_windowControllers) {
        if (MRKODraw *canvas = controller->drawView()) {
            canvas->hideBall();
            if (!wantsCursorHaloToShowInGhostMode())
                canvas->hideBigBall();
        }
        MRKOWindow *window = controller->window();
        // Only windows not yet ignoring the mouse are switched, so the whiteboard is made
        // semi-transparent once per switch, not on every call.
        if (!window->ignoresMouseEvents()) {
            window->setIgnoresMouseEvents(true);
            if (m_isWhiteboard && controller->drawView())
                controller->drawView()->whiteBackSemiTransparent();
        }
    }
    // A single observer object serves as the connection's context. Resetting it in endPinOnTop
    // destroys it, which disconnects the lambda.
    if (!m_ghostModeObserver) {
        m_ghostModeObserver = std::make_unique<QObject>();
        connect(qApp, &QGuiApplication::applicationStateChanged, m_ghostModeObserver.get(),
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        inkraApplicationDidBecomeActive();
                    else
                        inkraApplicationDidResignActive();
                });
    }
    updateStatusBarPhase();
}

void AppDelegate::endPinOnTop()
{
    // Mouse events and the observer are restored even when hidden. The steps below only matter
    // while the overlay is shown.
    enableMouseEventsIfNeeded();
    m_ghostModeObserver.reset();
    if (!isActiveAndShown())
        return;
    registerApplicationShortCuts();
    (void)MRKOFrontmostApp::makeFrontmostIfNeeded();
    updateStatusBarPhase();
    // The balls come back only on the canvas under the pointer, and only when the mouse is inside
    // it.
    if (MRKODraw *canvas = drawViewForMouseLocation()) {
        canvas->colorBallNeedUpdate();
        if (canvas->isMouseIn()) {
            canvas->showBall();
            canvas->showBigBall();
        }
    }
}

void AppDelegate::inkraApplicationDidBecomeActive()
{
    // The observer exists only during ghost mode, and both handlers also check m_isPinOnTop.
    if (m_isPinOnTop)
        registerApplicationShortCuts();
}

void AppDelegate::inkraApplicationDidResignActive()
{
    if (!m_isPinOnTop)
        return;
    unregisterApplicationShortCuts();
    removeAllDarkOverlaysIfNeeded();
}

void AppDelegate::setWhiteboard(bool whiteboard)
{
    m_isWhiteboard = whiteboard;
    if (whiteboard)
        startWhiteboard();
    else
        endWhiteboard();
}

void AppDelegate::startWhiteboard()
{
    for (MRKODraw *canvas : drawViews())
        canvas->makeWhiteBack();
    // Runs after every canvas has its white back.
    validateAllWhiteboards();
}

void AppDelegate::endWhiteboard()
{
    for (MRKODraw *canvas : drawViews())
        canvas->removeWhiteBack();
}

// ---------------------------------------------------------------------------------------------------------------
// Per-display switches

void AppDelegate::useScreenToDraw(qint64 index)
{
    // Out-of-range indices are ignored. Otherwise the display's disabled state is flipped.
    if (index < 0 || index >= qint64(m_windowControllers.size()))
        return;
    setScreenDisabledAtIndex(!m_windowControllers[size_t(index)]->screenDisabled(), index);
}

void AppDelegate::enableDrawingOnAllScreens()
{
    // Uses the canvas's own index, not the loop position; controllers without a canvas are
    // skipped.
    for (const auto &controller : m_windowControllers) {
        if (const MRKODraw *canvas = controller->drawView())
            setScreenDisabledAtIndex(false, canvas->index());
    }
}

void AppDelegate::setScreenDisabledAtIndex(bool disabled, qint64 index)
{
    if (index < 0 || index >= qint64(m_windowControllers.size()))
        return;
    MRKOWindowController &controller = *m_windowControllers[size_t(index)];
    controller.setScreenDisabled(disabled);
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Disabling stores true and wipes the canvas and its undo steps. Enabling removes the key
    // rather than storing false, and brings the white back only if whiteboard mode is on and this
    // display's whiteboard is not hidden.
    if (disabled) {
        defaults.setBool(true, screenDisabledKey(index));
        if (MRKODraw *canvas = controller.drawView()) {
            canvas->forceClearCanvasAndCleanUpUndo();
            if (m_isWhiteboard)
                canvas->removeWhiteBack();
        }
    } else {
        defaults.removeObjectForKey(screenDisabledKey(index));
        if (MRKODraw *canvas = controller.drawView(); m_isWhiteboard && canvas && !canvas->whiteboardIsHidden())
            canvas->makeWhiteBack();
    }
}

void AppDelegate::validateDisabledScreens()
{
    // Returns as soon as one display is enabled. Only when all of them are disabled is the first
    // one re-enabled, so at least one display can draw.
    for (const auto &controller : m_windowControllers) {
        if (!controller->screenDisabled())
            return;
    }
    if (MRKOWindowController *active = activeWindowController()) {
        active->setScreenDisabled(false);
        // Key 0 matches the active controller, which is the front of the list.
        MRKOUtils::userDefaults().removeObjectForKey(screenDisabledKey(0));
    }
}

void AppDelegate::useScreenForWhiteboard(qint64 index)
{
    if (index < 0 || index >= qint64(m_windowControllers.size()))
        return;
    MRKODraw *canvas = m_windowControllers[size_t(index)]->drawView();
    if (!canvas)
        return;
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // Per-display whiteboard-hidden key, for example "wbHidden_1". The flag is stored as true and
    // removed again when the whiteboard is shown.
    const QString key = QStringLiteral("wbHidden_%1").arg(index);
    if (canvas->whiteboardIsHidden()) {
        canvas->enableWhiteboard();
        defaults.removeObjectForKey(key);
        if (m_isWhiteboard)
            canvas->makeWhiteBack();
    } else {
        canvas->disableWhiteboard();
        defaults.setBool(true, key);
        if (m_isWhiteboard)
            canvas->hideWhiteBoardSelected();
    }
    validateAllWhiteboards();
}

void AppDelegate::updateDrawBaseLayerInAllControllers()
{
    for (const auto &controller : m_windowControllers) {
        if (MRKODraw *canvas = controller->drawView())
            canvas->updateDrawBaseLayerOrMakeBackingLayer();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Queries

bool AppDelegate::canReceiveMouseActions() const
{
    const MRKOWindowController *active = activeWindowController();
    // Click-through windows, as in ghost mode, mean no mouse actions even while the overlay is
    // shown.
    return isActiveAndShown() && active && !active->window()->ignoresMouseEvents();
}

QList<MRKOWindowController *> AppDelegate::windowControllersArray() const
{
    QList<MRKOWindowController *> controllers;
    for (const auto &controller : m_windowControllers)
        controllers.append(controller.get());
    return controllers;
}

MRKOWindowController *AppDelegate::activeWindowController() const
{
    // The active controller is always the first one, whatever m_lastActiveScreen says.
    return m_windowControllers.empty() ? nullptr : m_windowControllers.front().get();
}

MRKODraw *AppDelegate::activeDrawView() const
{
    const MRKOWindowController *active = activeWindowController();
    return active ? active->drawView() : nullptr;
}

QList<MRKOWindowController *> AppDelegate::windowControllersWithoutWhiteboards() const
{
    QList<MRKOWindowController *> controllers;
    for (const auto &controller : m_windowControllers) {
        const MRKODraw *canvas = controller->drawView();
        // Skips disabled displays and those whose canvas has a white back; a controller without a
        // canvas is kept.
        if (!controller->screenDisabled() && !(canvas && canvas->hasWhiteBack()))
            controllers.append(controller.get());
    }
    return controllers;
}

MRKOWindowController *AppDelegate::windowControllerForPoint(QPointF point) const
{
    if (m_windowControllers.empty())
        return nullptr;
    MRKOWindowController *found = nullptr;
    for (const auto &controller : m_windowControllers) {
        // When frames share an edge, the later controller wins. With displays at 0–1920 and
        // 1920–3840, QRectF::right() returns x plus width, so x = 1920 falls in both and the
        // second display is returned.
        const QRectF frame = controller->window()->frame();
        // Inclusive of the top and right edges, where the pointer can rest on a display.
        if (point.x() >= frame.left() && point.x() <= frame.right() && point.y() >= frame.top() &&
            point.y() <= frame.bottom())
            found = controller.get();
    }
    // A point on no display falls back to the active controller, so the result is null only when
    // the list is empty.
    return found ? found : activeWindowController();
}

MRKOWindowController *AppDelegate::windowControllerForMouseLocation() const
{
    if (m_windowControllers.empty())
        return nullptr;
    return windowControllerForPoint(mouseLocation());
}

MRKOWindowController *AppDelegate::windowControllerForView(const QWidget *view) const
{
    // An overlay window answers directly. Any other widget resolves through the centre of its
    // screen's frame.
    const QWidget *window = view ? view->window() : nullptr;
    if (const auto *overlay = qobject_cast<const MRKOWindow *>(window); overlay && overlay->windowController())
        return overlay->windowController();
    const QRectF frame = MRKOWindow::frameOfScreen(window ? window->screen() : nullptr);
    return windowControllerForPoint(frame.center());
}

MRKODraw *AppDelegate::drawViewForMouseLocation() const
{
    const MRKOWindowController *controller = windowControllerForMouseLocation();
    return controller ? controller->drawView() : nullptr;
}

bool AppDelegate::hasAuxActions() const
{
    const MRKODraw *canvas = drawViewForMouseLocation();
    return canvas && canvas->auxAction() != 0;
}

MRKODraw *AppDelegate::drawViewWithDrawingInProgress() const
{
    for (const auto &controller : m_windowControllers) {
        MRKODraw *canvas = controller->drawView();
        if (canvas && canvas->drawingInProgress())
            return canvas;
    }
    return nullptr;
}

MRKODraw *AppDelegate::drawViewWithStaticSelection() const
{
    for (const auto &controller : m_windowControllers) {
        MRKODraw *canvas = controller->drawView();
        if (canvas && canvas->hasStaticSelectionLayer())
            return canvas;
    }
    return nullptr;
}

bool AppDelegate::shouldRemoveAllWindowsToPerformScreenChanges() const
{
    // True if any single controller reports unequal screen origins.
    return std::any_of(m_windowControllers.begin(), m_windowControllers.end(),
                       [](const auto &controller) { return !controller->isScreenOriginsEqual(); });
}

QPointF AppDelegate::mouseLocation()
{
    // Converts the Qt cursor position into the platform's coordinate space before it is matched
    // against window frames.
    return platform::pointFromQt(QCursor::pos());
}

// ---------------------------------------------------------------------------------------------------------------
// Action table

std::vector<MRKODraw *> AppDelegate::drawViews() const
{
    // Order follows m_windowControllers; controllers without a canvas are left out.
    std::vector<MRKODraw *> views;
    for (const auto &controller : m_windowControllers) {
        if (MRKODraw *view = controller->drawView())
            views.push_back(view);
    }
    return views;
}

void AppDelegate::clearDrawViews(bool exclusion)
{
    // true selects the exclusion variants of both clear calls on each canvas.
    for (MRKODraw *view : drawViews()) {
        if (exclusion) {
            view->clearCanvasExclusion();
            view->clearCanvasExclusionAuxillary();
        } else {
            view->clearCanvas();
            view->clearCanvasAuxillary();
        }
    }
    if (m_resetBadgeCountWhenClearCanvas)
        MRKOTextBadgeController::textBadgeController().resetCounter();
}

void AppDelegate::registerActivationActions()
{
    setActionHandler(QStringLiteral("runInkora:"), [this](const platform::Event *e) { runInkora(e); });
    setActionHandler(QStringLiteral("runInkoraWithoutToolbar:"),
                     [this](const platform::Event *e) { runInkoraWithoutToolbar(e); });
    setActionHandler(QStringLiteral("togglePinOnTop:"), [this](const platform::Event *) { togglePinOnTop(); });
    // The status button is highlighted even when the tour blocks the toggle.
    setActionHandler(QStringLiteral("pinOnTopWithEvent:"), [this](const platform::Event *sender) {
        highlightStatusBarButtonWithEvent(sender);
        if (!quickTourIsShown()) // no ghost mode while the tour shows
            togglePinOnTop();
    });
    QPointer<AppDelegate> self(this);
    // Quitting is deferred to the main queue, and the QPointer stops a delegate destroyed in
    // between from being called.
    setActionHandler(QStringLiteral("quitWithEvent:"), [self](const platform::Event *) {
        platform::DispatchQueue::main().async([self] {
            if (self)
                self->terminate();
        });
    });
    setActionHandler(QStringLiteral("terminate:"), [this](const platform::Event *) { terminate(); });
}
