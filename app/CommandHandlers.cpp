/*
 * Routes the delegate's general commands. registerCommandActions fills the delegate's action table
 * with closures that call delegate member functions through pointers, and
 * registerTextCommandActions adds closures that act on the canvas under the pointer. The handlers
 * read and change shared singletons (the undo manager, snapshot manager, badge controller and
 * quick tour) and the delegate's canvases. Most of them end by highlighting the status bar button
 * for the sender. Undo cooperates with the text editor's undo steps: an "Add Layer" step may be
 * undone with registration turned off, after which the holder is cleaned up.
 */
#include "app/CommandHandlers.h"

#include "app/AppDelegate.h"
#include "app/MRKOFrontmostApp.h"
#include "app/MRKOQuickTour.h"
#include "app/MRKOXPCController.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasSnapshots.h"
#include "canvas/CanvasText.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOWindowController.h"
#include "canvas/Overlay.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/SettingValues.h"
#include "objects/MRKOLowerThirdSettings.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Alerts.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/KVPopover.h"
#include "tools/MRKOTools.h"

#include <QPointer>

namespace inkora {

// The registered closures capture this object's pointer, so it must stay alive as long as the
// delegate's action table holds them; the delegate itself must outlive it too.
CommandHandlers::CommandHandlers(AppDelegate &app) : m_app(app) {}

CommandHandlers::~CommandHandlers() = default;

void CommandHandlers::registerCommandActions()
{
    // bind stores a closure that calls the given member on m_app with the event, so the table row
    // "undoWithEvent:" runs AppDelegate::undoWithEvent and not this class's method of that name.
    const auto bind = [this](const char *action, void (AppDelegate::*handler)(const platform::Event *)) {
        m_app.setActionHandler(QLatin1String(action),
                               [this, handler](const platform::Event *event) { (m_app.*handler)(event); });
    };
    bind("runInkora:", &AppDelegate::runInkora);
    bind("openPreferences:", &AppDelegate::openPreferences);
    bind("runInkoraWithoutToolbar:", &AppDelegate::runInkoraWithoutToolbar);
    bind("closeWithEvent:", &AppDelegate::closeWithEvent);
    bind("quitWithEvent:", &AppDelegate::quitWithEvent);
    bind("undoWithEvent:", &AppDelegate::undoWithEvent);
    bind("redoWithEvent:", &AppDelegate::redoWithEvent);
    bind("dissolveModeWithEvent:", &AppDelegate::dissolveModeWithEvent);
    bind("clearCanvasWithEvent:", &AppDelegate::clearCanvasWithEvent);
    bind("clearCanvasExlusionWithEvent:", &AppDelegate::clearCanvasExlusionWithEvent);
    bind("takeASnapshotWithEvent:", &AppDelegate::takeASnapshotWithEvent);
    bind("takeADazadUdizWithEvent:", &AppDelegate::takeADazadUdizWithEvent);
    bind("showSnapshotsWithEvent:", &AppDelegate::showSnapshotsWithEvent);
    bind("openSnapshots:", &AppDelegate::openSnapshots);
    bind("colorWheelWithEvent:", &AppDelegate::colorWheelWithEvent);
    bind("colorPickerWithEvent:", &AppDelegate::colorPickerWithEvent);
    bind("lowerThirdWithEvent:", &AppDelegate::lowerThirdWithEvent);
    registerTextCommandActions();
}

// Text and badges

void CommandHandlers::registerTextCommandActions()
{
    // The canvas is looked up each time the action runs, so it is the one under the pointer at
    // that moment. Without one the action only beeps, and neither perform nor the button highlight
    // happens.
    const auto onCanvas = [this](const char *action, std::function<void(MRKODraw &)> perform) {
        m_app.setActionHandler(QLatin1String(action), [this, perform](const platform::Event *sender) {
            MRKODraw *canvas = m_app.drawViewForMouseLocation();
            if (!canvas) {
                platform::beep();
                return;
            }
            perform(*canvas);
            m_app.highlightStatusBarButtonWithEvent(sender);
        });
    };
    onCanvas("startTextTyping:", [](MRKODraw &canvas) { canvas.text().forceStartTextTyping(); });
    onCanvas("openEmojiAndSymbols:", [](MRKODraw &canvas) { canvas.text().showEmojiAndSymbols(); });
    // Ten rows, badge1WithEvent: to badge10WithEvent:, each with its zero-based index: the row
    // "badge3WithEvent:" captures index 2 and asks the controller for the string of badge index 2.
    for (qint64 index = 0; index < 10; ++index) {
        const QByteArray action = QStringLiteral("badge%1WithEvent:").arg(index + 1).toLatin1();
        // Unlike the other badge rows, these don't highlight the sender's button;
        // textBadgeWithString beeps when no canvas is under the pointer.
        m_app.setActionHandler(QLatin1String(action), [this, index](const platform::Event *) {
            textBadgeWithString(
                MRKOTextBadgeController::textBadgeController().effectiveStringWithTextBadgeIndex(index));
        });
    }
    // Reset touches only the counter and shows no badge, so it works without a canvas under the
    // pointer.
    m_app.setActionHandler(QStringLiteral("resetBadgeWithEvent:"), [this](const platform::Event *sender) {
        MRKOTextBadgeController::textBadgeController().resetCounter();
        m_app.highlightStatusBarButtonWithEvent(sender);
    });
    m_app.setActionHandler(QStringLiteral("minusBadgeWithEvent:"), [this](const platform::Event *sender) {
        // The controller steps its counter before textBadgeWithString looks for a canvas, so the
        // step stays even when that call only beeps.
        textBadgeWithString(MRKOTextBadgeController::textBadgeController().stringByDecrementingCounter());
        m_app.highlightStatusBarButtonWithEvent(sender);
    });
    m_app.setActionHandler(QStringLiteral("plusBadgeWithEvent:"), [this](const platform::Event *sender) {
        textBadgeWithString(MRKOTextBadgeController::textBadgeController().stringByIncrementingCounter());
        m_app.highlightStatusBarButtonWithEvent(sender);
    });
}

void CommandHandlers::textBadgeWithString(const QString &string)
{
    if (MRKODraw *canvas = m_app.drawViewForMouseLocation())
        canvas->text().showTextBadgeWithString(string);
    else
        platform::beep();
}

// Undo

bool CommandHandlers::isUndoManagerUndoingOrRedoing()
{
    // Both flags are read from the one undo manager that the delegate shares.
    return AppDelegate::undoManager().isUndoing() || AppDelegate::undoManager().isRedoing();
}

void CommandHandlers::invokeUndoByDisablingUndoRegistration()
{
    // The qualified name is needed: unqualified, the call would find this static member itself and
    // recurse.
    inkora::invokeUndoByDisablingUndoRegistration();
}

void CommandHandlers::clearUndo()
{
    // The history is emptied first, so the update posted next reports that nothing can be undone
    // or redone.
    AppDelegate::undoManager().removeAllActions();
    AppDelegate::postUpdateUndoRedo();
}

bool CommandHandlers::shouldRegisterUndoForAction(const QString &actionName) const
{
    // Only an "Add Layer" step is judged; every other step is undone with registration left on.
    if (actionName != QLatin1String("Add Layer"))
        return true;
    // The editor's own steps go first: they would otherwise outlive the text they edit.
    if (inkora::CanvasText::isTextEditing())
        inkora::CanvasText::cleanUpTextViewUndoActions();
    // A false result makes undoWithEvent run that undo with registration disabled.
    return inkora::CanvasText::shouldRegisterUndoForAddLayerAction();
}

void CommandHandlers::undoWithEvent(const platform::Event *sender)
{
    // Returning here also skips the undo/redo update posted at the end.
    if (inkora::CanvasMove::cancelMultipleMoveIfNeeded())
        return; // undo during a multiple move only ends it
    auto &manager = AppDelegate::undoManager();
    if (!manager.canUndo()) {
        platform::beep();
    } else {
        // The name is read before undo(), because the undo changes which action is on top.
        if (!shouldRegisterUndoForAction(manager.undoActionName()))
            manager.disableUndoRegistration();
        manager.undo();
        // Registration is re-enabled only after undo() returns, so the steps the undo would
        // register stay suppressed; the holder's cleanup runs only in this disabled case.
        if (!manager.isUndoRegistrationEnabled()) {
            MRKOHolder::sharedHolder().cleanUp();
            manager.enableUndoRegistration();
        }
        m_app.highlightStatusBarButtonWithEvent(sender);
    }
    // This is posted after a beep as well, so every call that gets past the move check refreshes
    // the undo/redo state.
    AppDelegate::postUpdateUndoRedo();
}

void CommandHandlers::redoWithEvent(const platform::Event *sender)
{
    auto &manager = AppDelegate::undoManager();
    // Redo has no "Add Layer" special case and no multiple-move check.
    if (manager.canRedo()) {
        manager.redo();
        m_app.highlightStatusBarButtonWithEvent(sender);
    } else {
        platform::beep();
    }
    AppDelegate::postUpdateUndoRedo();
}

// Status highlight

// Showing, hiding and quitting

bool CommandHandlers::quickTourIsShown()
{
    const MRKOQuickTour *tour = MRKOQuickTour::existingQuickTour();
    // A null result from existingQuickTour counts as not shown.
    return tour && tour->isTourShown();
}

void CommandHandlers::closeWithEvent(const platform::Event *sender)
{
    // The screen loupe goes first; the overlay stays.
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isPicker()) {
        // Only a popover in picker mode is killed. Any other popover lets the close fall through
        // to the tour check and the overlay.
        popover->killPicker();
        return;
    }
    if (quickTourIsShown()) {
        // The tour ends; the overlay stays.
        MRKOQuickTour::sharedQuickTour().skip();
        return;
    }
    // When the delegate isn't active and shown, nothing closes, but the button below is still
    // highlighted.
    if (m_app.isActiveAndShown())
        m_app.closeAllDrawableScreens();
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void CommandHandlers::updateToolbarKeyStatus()
{
    // Does nothing when there is no active window controller.
    if (MRKOWindowController *controller = m_app.activeWindowController())
        controller->renewToolbarKeyStatus();
}

void CommandHandlers::forceBringAppOnFrontWithoutToolbarIfNeeded()
{
    // Nothing is needed when our own program is already frontmost.
    if (MRKOFrontmostApp::isSelfApp())
        return;
    if (MRKOWindowController *controller = m_app.activeWindowController())
        controller->keepTouchBarHideToolbar();
}

void CommandHandlers::quitWithEvent(const platform::Event *)
{
    // After the key event that asked for it has been handled.
    QPointer<AppDelegate> self(&m_app);
    // The QPointer becomes null if the delegate is destroyed before the queued block runs, and
    // then the block does nothing.
    platform::DispatchQueue::main().async([self] {
        if (self)
            self->terminate();
    });
}

// Freeze and fade, clearing

void CommandHandlers::dissolveModeWithEvent(const platform::Event *sender)
{
    // The tool bar's freeze/fade switch flips, stores and passes on the mode.
    if (MRKOTools *toolBar = m_app.activeToolBar())
        toolBar->changeDissolve();
    // The highlight happens even without an active tool bar, when the mode did not change.
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void CommandHandlers::changeDissolveMode(qint64 mode)
{
    // Only the fade value empties the history, before the overlay switches. Unlike clearUndo, no
    // undo/redo update is posted here.
    if (mode == MRKODissolveModeFade)
        AppDelegate::undoManager().removeAllActions();
    m_app.m_overlay->overlay().changeDissolveMode(mode);
    // The mode is passed on as an unsigned value to the notice.
    if (needToShowNotification())
        MRKOXPCController::sharedXPCController()->showDissolveMode(std::uint64_t(mode));
}

bool CommandHandlers::needToShowNotification() const
{
    // Setting 2 never shows the notice, 0 shows it only while the tool bar is hidden, and any
    // other value always shows it. For example, 1 gives true, while 0 with the tool bar visible
    // gives false.
    if (m_app.m_settings->notifications == 2)
        return false;
    if (m_app.m_settings->notifications == 0)
        return m_app.isToolbarHidden(); // only then does the indicator say what changed
    return true;
}

void CommandHandlers::clearCanvasWithEvent(const platform::Event *sender)
{
    // When the snapshot manager asks for a removal, the command removes the selected snapshots and
    // leaves every canvas untouched.
    if (MRKOSnapshotManager::wantsToRemoveSnapshot()) {
        MRKOSnapshotManager::sharedSnapshotManager().removeSelectedSnapshots();
        m_app.highlightStatusBarButtonWithEvent(sender);
        return;
    }
    // The text view and its undo steps go first, so no undo step is left pointing at text that the
    // clear removes.
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
    // false here and true in clearCanvasExlusionWithEvent is the only difference between the two
    // clears, apart from the snapshot check above.
    m_app.clearDrawViews(false);
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void CommandHandlers::clearCanvasExlusionWithEvent(const platform::Event *sender)
{
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
    m_app.clearDrawViews(true);
    m_app.highlightStatusBarButtonWithEvent(sender);
}

// Snapshots

void CommandHandlers::takeASnapshotWithEvent(const platform::Event *sender)
{
    MRKODraw *canvas = m_app.drawViewForMouseLocation();
    // The checks short-circuit, so the canvas is tested for null before it is dereferenced.
    if (!canvas || !canvas->finishing().layerContainerHasLayers() || canvas->screenDisabled()) {
        platform::beep();
        return;
    }
    MRKOSnapshotManager::sharedSnapshotManager().addSnapshot(canvas->snapshots().snapshot());
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void CommandHandlers::takeADazadUdizWithEvent(const platform::Event *sender)
{
    MRKODraw *canvas = m_app.drawViewForMouseLocation();
    if (!canvas) {
        platform::beep();
        return;
    }
    // Unlike in undo, a cancelled move doesn't stop the command; the DazadUdiz is taken
    // afterwards.
    inkora::CanvasMove::cancelMultipleMoveIfNeeded();
    // A null result adds nothing to the roll, but the button is still highlighted.
    if (std::shared_ptr<MRKOSnapshot> shot = canvas->snapshots().dazadUdiz())
        MRKOSnapshotManager::sharedSnapshotManager().addDazadUdiz(shot);
    m_app.highlightStatusBarButtonWithEvent(sender);
}

void CommandHandlers::showSnapshotsWithEvent(const platform::Event *sender)
{
    m_app.highlightStatusBarButtonWithEvent(sender);
    MRKOSnapshotManager::togglePanel();
}

void CommandHandlers::openSnapshots(const platform::Event *)
{
    MRKOSnapshotManager::showPanel();
}

void CommandHandlers::applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    if (!snapshot)
        return;
    // The first canvas whose index matches the snapshot's screen index loads it, and the search
    // stops there.
    for (MRKODraw *canvas : m_app.drawViews()) {
        if (canvas->index() == snapshot->screenIndex()) {
            canvas->snapshots().loadSnapshot(snapshot);
            return;
        }
    }
    // With no matching canvas and no active one, the snapshot is dropped silently.
    MRKODraw *active = m_app.activeDrawView();
    if (!active)
        return;
    // Taken on a display that is gone: the active canvas takes it as its own, since a canvas loads only shots of
    // its display.
    std::shared_ptr<MRKOSnapshot> moved = MRKOSnapshot::snapshotWithLayers(snapshot->layers(), snapshot->screenBitmap(),
                                                                           snapshot->bounds(), active->index());
    // The copy takes the name, the whiteboard settings and the shadow; the original snapshot's own
    // screen index is left unchanged.
    moved->setName(snapshot->name());
    moved->setWhiteboard(snapshot->whiteboard());
    moved->setWhiteboardColorType(snapshot->whiteboardColorType());
    moved->setWhiteboardLayout(snapshot->whiteboardLayout());
    moved->setWhiteboardCustomColor(snapshot->whiteboardCustomColor());
    moved->setOverallShadow(snapshot->overallShadow());
    active->snapshots().loadSnapshot(moved);
}

// Lower third

void CommandHandlers::lowerThirdWithEvent(const platform::Event *)
{
    // While the settings window shows, only its preview replays and no canvas shows a lower third.
    if (MRKOLowerThirdSettings::isShown()) {
        MRKOLowerThirdSettings::sharedController().playAnimation();
        return;
    }
    for (MRKOWindowController *controller : m_app.windowControllersArray()) {
        // Controllers without a draw view are skipped.
        if (MRKODraw *canvas = controller->drawView())
            canvas->showLowerThird();
    }
}

} // namespace inkora
