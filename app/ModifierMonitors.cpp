// The modifier keys everywhere while the overlay shows, and the listen-only tap behind click sounds and highlights.
#include "app/ModifierMonitors.h"

#include "app/AppDelegate.h"
#include "app/MRKOEventTap.h"
#include "app/MRKOFrontmostApp.h"
#include "app/MRKOPlaySound.h"
#include "app/MRKOQuickTour.h"
#include "app/QuitSafeAlerts.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasTracking.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/PointerBall.h"
#include "canvas/Whiteboard.h"
#include "foundation/InkoraLog.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Clock.h"
#include "platform/EventQueue.h"
#include "platform/Keys.h"
#include "platform/LocalEventMonitor.h"
#include "platform/RawInput.h"
#include "platform/Services.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/MRKODrawMan.h"
#include "tools/MRKOSmallToggleButton.h"
#include "tools/MRKOTools.h"

#include <QPointer>

#include <limits>

namespace {

// Example: a Shift press at t = 10.0 starts the flashlight and records 10.0. A release at 10.2 is
// only 0.2 s later, so the flashlight stays; a release at 10.5 removes it.
constexpr double kShiftTapTime = 0.3; // seconds: a shorter Shift press leaves the flashlight on
// `now()` minus this value is +∞, which exceeds any tap time, so the next Shift release always
// removes the flashlight.
constexpr double kDistantPast = -std::numeric_limits<double>::infinity();

// Seconds from the platform clock; every Shift time in this file is read from it.
double now()
{
    return platform::services().clock->now();
}

// True when the two values share any bit.
bool has(quint64 flags, quint64 flag)
{
    return (flags & flag) != 0;
}

} // namespace

namespace inkora {

ModifierMonitors::ModifierMonitors(AppDelegate &app) : m_app(app) {}

ModifierMonitors::~ModifierMonitors() = default;

// ---------------------------------------------------------------------------------------------------------------
// Monitors

void ModifierMonitors::setUpFlagMonitors()
{
    // Removing first keeps a second call from leaving two monitors or two Menu-key reservations.
    removeFlagMonitorsIfNeeded();
    // A save panel that closes after the overlay hid would otherwise keep Menu from every program, and so would one
    // that the quit closed: the quit's writes keep the main thread from reading Menu's presses.
    if (!m_app.isActiveAndShown() || QuitSafeAlerts::isQuitting())
        return;
    // The handler does nothing once the delegate is gone.
    QPointer<AppDelegate> self(&m_app);
    const auto handler = [self](const platform::Event &event) {
        if (self)
            self->handleFlagsChanged(event);
    };
    // The raw stream sees every keyboard whichever window has it, ours included; our own windows' keys are watched
    // only where there is no raw stream, so that each change is handled once.
    m_flagsChangedGlobalMonitor =
        platform::services().rawInput->addMonitor(platform::eventMask(platform::EventType::FlagsChanged), handler);
    // The Menu key is reserved only together with the raw-input monitor, and both are released
    // together.
    if (m_flagsChangedGlobalMonitor)
        m_functionKey = platform::services().rawInput->reserveFunctionKey();
    // The tool bar kept from the last showing still shows the modifiers held as it hid (those of the shortcut that
    // hid it): it shows those held now, which listening has just read from the keyboard.
    if (m_flagsChangedGlobalMonitor)
        showAuxButtonsForFlags(platform::services().rawInput->heldModifierFlags(), m_app.drawViewForMouseLocation());
    // The local monitor is the fallback. The callback checks the type again, so only modifier
    // changes reach the handler.
    if (!m_flagsChangedGlobalMonitor) {
        m_flagsChangedLocalMonitor = std::make_unique<platform::LocalEventMonitor>(
            platform::eventMask(platform::EventType::FlagsChanged), [handler](const platform::Event &event) {
                if (event.type == platform::EventType::FlagsChanged)
                    handler(event);
                return false;
            });
    }
}

void ModifierMonitors::removeFlagMonitorsIfNeeded()
{
    // Releases the Menu key before the monitor that came with it.
    m_functionKey.reset();
    m_flagsChangedGlobalMonitor.reset();
    m_flagsChangedLocalMonitor.reset();
}

bool ModifierMonitors::hasFlagMonitors() const
{
    return m_flagsChangedGlobalMonitor || m_flagsChangedLocalMonitor;
}

// ---------------------------------------------------------------------------------------------------------------
// Modifier changes

void ModifierMonitors::handleFlagsChangedWithCurrentEvent()
{
    // With no current event, nothing happens.
    if (const platform::Event *current = platform::EventQueue::shared().currentEvent())
        handleFlagsChanged(*current);
}

void ModifierMonitors::showAuxButtonsForFlags(quint64 flags, MRKODraw *canvas)
{
    MRKOTools *toolBar = m_app.activeToolBar();
    if (!toolBar)
        return;
    const bool shift = has(flags, platform::kShiftFlag);
    const bool control = has(flags, platform::kControlFlag);
    const bool command = has(flags, platform::kCommandFlag);
    // 1 is on and 0 is off. Ctrl without Super selects the scissors; Super without Shift selects
    // the hand. Example: Ctrl+Super selects the hand, while Ctrl+Super+Shift falls through to the
    // canvas's own action.
    int hand = 0;
    int scissors = 0;
    if (control && !command) {
        scissors = 1;
    } else if (command && !shift) {
        hand = 1;
    } else {
        // Without a canvas both buttons turn off.
        const quint64 action = canvas ? canvas->auxAction() : MRKOAuxActionNone;
        hand = action == MRKOAuxActionMove ? 1 : 0;
        scissors = action == MRKOAuxActionScissors ? 1 : 0;
        if (canvas && command && shift) {
            canvas->hideBall();
            canvas->pointerBall().hideBigBall();
        }
    }
    if (MRKOSmallToggleButton *button = toolBar->handButton())
        button->setState(hand);
    if (MRKOSmallToggleButton *button = toolBar->scissorsButton())
        button->setState(scissors);
}

void ModifierMonitors::handleFlagsChanged(const platform::Event &event)
{
    // With the overlay pinned on top, which is ghost mode, the keys take their other meanings.
    if (m_app.isPinnedOnTop()) {
        handlePinnedFlagsChanged(event);
        return;
    }
    MRKODraw *canvas = m_app.drawViewForMouseLocation();
    const quint64 flags = event.modifierFlags;
    const bool shift = has(flags, platform::kShiftFlag);
    const bool command = has(flags, platform::kCommandFlag);
    const bool control = has(flags, platform::kControlFlag);
    const bool fn = has(flags, platform::kFunctionFlag);
    m_fnPressed = fn;
    MRKODrawMan *demo = MRKOQuickTour::shownDrawMan();
    if (canvas)
        canvas->selection().selectWithEvent(event);
    if (demo)
        demo->selection().selectWithEvent(event);
    showAuxButtonsForFlags(flags, canvas);
    // The pointer balls show again only when no Ctrl, Super or Shift is held and the canvas wants
    // drawing, and never while an aux action has a selection.
    if (canvas && !command && !shift && !control && !(canvas->auxAction() != 0 && canvas->hasSelection()) &&
        canvas->shouldDraw()) {
        canvas->colorBallNeedUpdate();
        if (canvas->tracking().isMouseIn()) {
            canvas->showBall();
            canvas->pointerBall().showBigBall();
        }
        if (demo) {
            demo->showBall();
            demo->pointerBall().showBigBall();
        }
    }
    // Here the Function key makes every overlay window let clicks through, and releasing it takes
    // the mouse back.
    if (!m_app.isWhiteboardOn() || m_app.quickGhostModeWithWhiteBoard()) {
        if (fn) {
            if (canvas) {
                canvas->hideBall();
                canvas->pointerBall().hideBigBall();
            }
            disableMouseEventsIfNeeded();
        } else {
            enableMouseEventsIfNeeded();
            MRKOFrontmostApp::updateFrontmostApp();
        }
    } else {
        // Displays with a whiteboard keep the mouse.
        if (fn && canvas && !canvas->whiteboard().hasWhiteBack()) {
            canvas->hideBall();
            canvas->pointerBall().hideBigBall();
        }
        // Only windows without a whiteboard follow the Function key.
        for (MRKOWindowController *controller : m_app.windowControllersWithoutWhiteboards())
            controller->window()->setIgnoresMouseEvents(fn);
        if (!fn)
            MRKOFrontmostApp::updateFrontmostApp();
    }
    // These checks read `m_cmdPressed` and `m_shftPressed` from the previous event, so those
    // fields are updated only afterwards.
    validateShiftWithEvent(event);
    validateDrawingInProgressWithEvent(event);
    m_cmdPressed = command;
    m_shftPressed = shift;
    // Runs last, so the status icon sees the updated key state.
    m_app.updateStatusBarPhase();
}

void ModifierMonitors::handlePinnedFlagsChanged(const platform::Event &event)
{
    MRKODraw *canvas = m_app.drawViewForMouseLocation();
    const quint64 flags = event.modifierFlags;
    const bool fn = has(flags, platform::kFunctionFlag);
    m_fnPressed = fn;
    // In ghost mode the meaning is inverted: holding Function makes the overlay take the mouse.
    if (fn) {
        // The overlay borrows the mouse while the key is held.
        if (canvas)
            canvas->colorBallNeedUpdate();
        enableMouseEventsIfNeeded();
        if (canvas && canvas->tracking().isMouseIn() && canvas->shouldDraw()) {
            canvas->showBall();
            canvas->pointerBall().showBigBall();
        }
        if (canvas)
            canvas->selection().selectWithEvent(event);
        if (MRKODrawMan *demo = MRKOQuickTour::shownDrawMan())
            demo->selection().selectWithEvent(event);
        showAuxButtonsForFlags(flags, canvas);
        validateShiftWithEvent(event);
        validateDrawingInProgressWithEvent(event);
        if (MRKOUtils::cachedFnShortcutsInGhostMode())
            m_app.registerFnContainigShortCuts();
    } else {
        if (canvas) {
            canvas->hideBall();
            if (!m_app.wantsCursorHaloToShowInGhostMode())
                canvas->pointerBall().hideBigBall();
        }
        disableMouseEventsIfNeeded();
        MRKOFrontmostApp::updateFrontmostApp();
        // With click highlights off in ghost mode, flashlights do not outlast the release.
        if (!m_app.m_settings->highlightClicksGhostMode)
            m_app.removeAllDarkOverlaysIfNeeded();
        // The Function-key shortcuts are registered while the key is held and unregistered on
        // release.
        if (MRKOUtils::cachedFnShortcutsInGhostMode())
            m_app.unregisterFnContainigShortCuts();
    }
    // As in `handleFlagsChanged`, these fields are updated after the checks above have read them.
    m_cmdPressed = has(flags, platform::kCommandFlag);
    m_shftPressed = has(flags, platform::kShiftFlag);
    m_app.updateStatusBarPhase();
}

void ModifierMonitors::validateShiftWithEvent(const platform::Event &event)
{
    // Clearing the flag here means a Shift press during a drawing skips the flashlight once, and
    // the next change is checked normally.
    if (!m_app.m_settings->flashlightByShift || m_app.m_shiftWasPressdDuringDraw || m_app.isFirstResponderTextInput() ||
        MRKOSnapshotManager::mouseOverSnapshotsPanel()) {
        m_app.m_shiftWasPressdDuringDraw = false;
        return;
    }
    MRKODraw *canvas = m_app.drawViewForMouseLocation();
    const quint64 flags = event.modifierFlags;
    // Shift counts only without Super, both in this event and in the previous one.
    if (has(flags, platform::kShiftFlag) && !has(flags, platform::kCommandFlag) && !m_cmdPressed) {
        // Only the display under the pointer keeps a flashlight.
        for (MRKODraw *other : m_app.drawViews()) {
            if (other != canvas && other->flashlight().hasDarkOverlay())
                other->flashlight().removeDarkOverlay();
        }
        // A press within 0.3 s of the last start sets the distant past, so the next release
        // removes the flashlight unless a new one is made just below.
        if (now() - m_shftPressingTime < kShiftTapTime)
            m_shftPressingTime = kDistantPast;
        if (canvas && canvas->flashlight().makeDarkOverlayWithEvent(&event)) {
            m_shftPressingTime = now();
            if (MRKOTools *toolBar = m_app.activeToolBar())
                toolBar->showLight(true);
        }
        return;
    }
    // A change while Shift was held removes the flashlights if Shift was held for more than 0.3 s
    // or Super joined in.
    if (m_shftPressed && (now() - m_shftPressingTime > kShiftTapTime || has(flags, platform::kCommandFlag)))
        m_app.removeAllDarkOverlaysIfNeeded();
}

void ModifierMonitors::validateDrawingInProgressWithEvent(const platform::Event &event)
{
    // Forwards the change only while a stroke is in progress.
    if (!m_app.m_drawingInProgress)
        return;
    if (MRKODraw *canvas = m_app.drawViewWithDrawingInProgress())
        canvas->mouseMovementFlagChangedWithEvent(event);
}

// ---------------------------------------------------------------------------------------------------------------
// Click-through

void ModifierMonitors::enableMouseEventsIfNeeded()
{
    // A disabled display's window keeps ignoring the mouse.
    for (MRKOWindowController *controller : m_app.windowControllersArray()) {
        // Windows that already take the mouse are skipped, so their whiteboards are left as they
        // are.
        if (!controller->window()->ignoresMouseEvents())
            continue;
        controller->window()->setIgnoresMouseEvents(false);
        if (m_app.isWhiteboardOn() && controller->drawView())
            controller->drawView()->whiteboard().whiteBackFullOpaque();
    }
}

void ModifierMonitors::disableMouseEventsIfNeeded()
{
    for (MRKOWindowController *controller : m_app.windowControllersArray()) {
        if (controller->window()->ignoresMouseEvents())
            continue;
        controller->window()->setIgnoresMouseEvents(true);
        if (m_app.isWhiteboardOn() && controller->drawView())
            controller->drawView()->whiteboard().whiteBackSemiTransparent();
    }
}

void ModifierMonitors::stopDrawingIfNeeded()
{
    MRKODraw *canvas = m_app.drawViewWithDrawingInProgress();
    if (!canvas)
        return;
    // Canvases have no names; the display's index tells them apart.
    qCInfo(lcApp).noquote() << QStringLiteral("Need to stop unfinished drawing in %1(%2)")
                                   .arg(QLatin1String(canvas->metaObject()->className()))
                                   .arg(canvas->index());
    canvas->stopDrawingByPostingMouseUp();
}

// ---------------------------------------------------------------------------------------------------------------
// The event tap

bool ModifierMonitors::eventTapActive() const
{
    // False when no tap has been made.
    return m_eventTap && m_eventTap->isActive();
}

void ModifierMonitors::setUpEventTapMonitor()
{
    // Without both the wish and trust, no tap is made or resumed.
    if (!m_app.wantsEventTapMonitor() || !MRKOUtils::isTrusted())
        return;
    // Made once; later calls only resume it.
    if (!m_eventTap) {
        QPointer<AppDelegate> self(&m_app);
        // The callback does nothing once the delegate is gone.
        m_eventTap = std::make_unique<MRKOEventTap>([this, self](const platform::Event &event) {
            if (self)
                eventTapReceived(event);
        });
    }
    if (!m_eventTap->isActive())
        m_eventTap->resume();
}

void ModifierMonitors::suspendEventTapMonitorIfNeeded()
{
    // Click sounds go on while the overlay is hidden.
    if (m_eventTap && m_eventTap->isActive() && !m_app.m_settings->playMouseClickSounds &&
        !m_app.m_settings->playKeyboardSounds)
        m_eventTap->suspend();
}

void ModifierMonitors::eventTapReceived(const platform::Event &event)
{
    // Sounds and highlights are independent, so one event can trigger both.
    if (m_app.m_settings->playMouseClickSounds || m_app.m_settings->playKeyboardSounds)
        handleGlobalSoundEvent(event);
    // Highlights apply only while the overlay shows but lets clicks through to the programs below.
    if (m_app.isActiveAndShown() && m_app.m_settings->highlightClicksGhostMode && !m_app.canReceiveMouseActions())
        handleGlobalMouseEvent(event);
}

void ModifierMonitors::handleGlobalSoundEvent(const platform::Event &event)
{
    switch (event.type) {
    case platform::EventType::KeyUp:
    case platform::EventType::FlagsChanged:
        if (m_app.m_settings->playKeyboardSounds)
            MRKOPlaySound::sharedSounds().playKeyboard();
        break;
    case platform::EventType::LeftMouseDown:
        if (m_app.m_settings->playMouseClickSounds)
            MRKOPlaySound::sharedSounds().playMouse();
        break;
    default:
        break; // a key going down is heard when it comes up
    }
}

void ModifierMonitors::handleGlobalMouseEvent(const platform::Event &event)
{
    MRKODraw *canvas = m_app.drawViewForMouseLocation();
    if (!canvas)
        return;
    switch (event.type) {
    case platform::EventType::MouseMoved:
    case platform::EventType::LeftMouseDragged:
    case platform::EventType::RightMouseDragged:
        // The flashlight and the halo follow the pointer over other programs.
        if (canvas->flashlight().hasDarkOverlay() || canvas->pointerBall().bigBallIsOpaque())
            canvas->mouseMoved(event);
        break;
    case platform::EventType::LeftMouseDown:
        // Each left click over another program makes the canvas blink.
        canvas->blinkForEvent(event);
        break;
    default:
        break;
    }
}

} // namespace inkora
