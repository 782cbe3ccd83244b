/*
 * Maps named actions to delegate methods and implements most of those commands: undo and redo,
 * closing and quitting, freeze and fade, clearing, snapshots, text badges and the lower third.
 * Most canvas commands act on the canvas under the pointer, beep when there is none, and highlight
 * the status button with the triggering event. Undo goes through shouldRegisterUndoForAction and
 * the holder cleanup, so layer additions can be undone without registration. A null event is
 * passed on to the highlight helper unchanged.
 */
#include "app/AppDelegate.h"
#include "app/MRKOFrontmostApp.h"
#include "app/MRKOQuickTour.h"
#include "app/MRKOXPCController.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOWindowController.h"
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

void AppDelegate::registerCommandActions()
{
    // Wraps a member pointer in a handler that captures both this and the pointer.
    const auto bind = [this](const char *action, void (AppDelegate::*handler)(const platform::Event *)) {
        setActionHandler(QLatin1String(action),
                         [this, handler](const platform::Event *event) { (this->*handler)(event); });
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

void AppDelegate::registerTextCommandActions()
{
    // The canvas is looked up under the pointer each time the action runs, not when it is
    // registered. Without a canvas the handler beeps and skips the highlight.
    const auto onCanvas = [this](const char *action, std::function<void(MRKODraw &)> perform) {
        setActionHandler(QLatin1String(action), [this, perform](const platform::Event *sender) {
            MRKODraw *canvas = drawViewForMouseLocation();
            if (!canvas) {
                platform::beep();
                return;
            }
            perform(*canvas);
            highlightStatusBarButtonWithEvent(sender);
        });
    };
    onCanvas("startTextTyping:", [](MRKODraw &canvas) { canvas.forceStartTextTyping(); });
    onCanvas("openEmojiAndSymbols:", [](MRKODraw &canvas) { canvas.showEmojiAndSymbols(); });
    // Registers badge1 to badge10 with indices 0 to 9; for example, "badge3WithEvent:" uses index
    // 2.
    for (qint64 index = 0; index < 10; ++index) {
        const QByteArray action = QStringLiteral("badge%1WithEvent:").arg(index + 1).toLatin1();
        setActionHandler(QLatin1String(action), [this, index](const platform::Event *) {
            textBadgeWithString(
                MRKOTextBadgeController::textBadgeController().effectiveStringWithTextBadgeIndex(index));
        });
    }
    setActionHandler(QStringLiteral("resetBadgeWithEvent:"), [this](const platform::Event *sender) {
        MRKOTextBadgeController::textBadgeController().resetCounter();
        highlightStatusBarButtonWithEvent(sender);
    });
    setActionHandler(QStringLiteral("minusBadgeWithEvent:"), [this](const platform::Event *sender) {
        textBadgeWithString(MRKOTextBadgeController::textBadgeController().stringByDecrementingCounter());
        highlightStatusBarButtonWithEvent(sender);
    });
    setActionHandler(QStringLiteral("plusBadgeWithEvent:"), [this](const platform::Event *sender) {
        textBadgeWithString(MRKOTextBadgeController::textBadgeController().stringByIncrementingCounter());
        highlightStatusBarButtonWithEvent(sender);
    });
}

void AppDelegate::textBadgeWithString(const QString &string)
{
    if (MRKODraw *canvas = drawViewForMouseLocation())
        canvas->showTextBadgeWithString(string);
    else
        platform::beep();
}

// Undo

bool AppDelegate::isUndoManagerUndoingOrRedoing()
{
    return undoManager().isUndoing() || undoManager().isRedoing();
}

void AppDelegate::invokeUndoByDisablingUndoRegistration()
{
    inkora::invokeUndoByDisablingUndoRegistration();
}

void AppDelegate::clearUndo()
{
    undoManager().removeAllActions();
    postUpdateUndoRedo();
}

bool AppDelegate::shouldRegisterUndoForAction(const QString &actionName) const
{
    // Only "Add Layer" is filtered; every other action is always registered.
    if (actionName != QLatin1String("Add Layer"))
        return true;
    // The editor's own steps go first: they would otherwise outlive the text they edit.
    if (MRKODraw::isTextEditing())
        MRKODraw::cleanUpTextViewUndoActions();
    return MRKODraw::shouldRegisterUndoForAddLayerAction();
}

void AppDelegate::undoWithEvent(const platform::Event *sender)
{
    if (MRKODraw::cancelMultipleMoveIfNeeded())
        return; // undo during a multiple move only ends it
    auto &manager = undoManager();
    if (!manager.canUndo()) {
        platform::beep();
    } else {
        // Registration is turned off for this single undo only. The holder is cleaned up before
        // registration is turned back on, so the next undo registers normally.
        if (!shouldRegisterUndoForAction(manager.undoActionName()))
            manager.disableUndoRegistration();
        manager.undo();
        if (!manager.isUndoRegistrationEnabled()) {
            MRKOHolder::sharedHolder().cleanUp();
            manager.enableUndoRegistration();
        }
        highlightStatusBarButtonWithEvent(sender);
    }
    // The undo state is refreshed on every path except a cancelled multiple move.
    postUpdateUndoRedo();
}

void AppDelegate::redoWithEvent(const platform::Event *sender)
{
    auto &manager = undoManager();
    if (manager.canRedo()) {
        manager.redo();
        highlightStatusBarButtonWithEvent(sender);
    } else {
        platform::beep();
    }
    postUpdateUndoRedo();
}

// Status highlight

// Showing, hiding and quitting

bool AppDelegate::quickTourIsShown()
{
    const MRKOQuickTour *tour = MRKOQuickTour::existingQuickTour();
    return tour && tour->isTourShown();
}

void AppDelegate::closeWithEvent(const platform::Event *sender)
{
    // The screen loupe goes first; the overlay stays.
    if (KVPopover *popover = KVPopover::existingPopover(); popover && popover->isPicker()) {
        popover->killPicker();
        return;
    }
    if (quickTourIsShown()) {
        // The tour ends; the overlay stays.
        MRKOQuickTour::sharedQuickTour().skip();
        return;
    }
    if (isActiveAndShown())
        closeAllDrawableScreens();
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::updateToolbarKeyStatus()
{
    if (MRKOWindowController *controller = activeWindowController())
        controller->renewToolbarKeyStatus();
}

void AppDelegate::forceBringAppOnFrontWithoutToolbarIfNeeded()
{
    if (MRKOFrontmostApp::isSelfApp())
        return;
    if (MRKOWindowController *controller = activeWindowController())
        controller->keepTouchBarHideToolbar();
}

void AppDelegate::quitWithEvent(const platform::Event *)
{
    // After the key event that asked for it has been handled.
    QPointer<AppDelegate> self(this);
    platform::DispatchQueue::main().async([self] {
        if (self)
            self->terminate();
    });
}

// Freeze and fade, clearing

void AppDelegate::dissolveModeWithEvent(const platform::Event *sender)
{
    // The tool bar's freeze/fade switch flips, stores and passes on the mode.
    if (MRKOTools *toolBar = activeToolBar())
        toolBar->changeDissolve();
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::changeDissolveMode(qint64 mode)
{
    // Fade mode drops all undo history before every canvas receives the mode.
    if (mode == MRKODissolveModeFade)
        undoManager().removeAllActions();
    for (MRKODraw *draw : drawViews())
        draw->setDissolveMode(mode);
    if (needToShowNotification())
        MRKOXPCController::sharedXPCController()->showDissolveMode(std::uint64_t(mode));
}

bool AppDelegate::needToShowNotification() const
{
    // m_notifications of 2 means never, 0 means only while the tool bar is hidden, and any other
    // value means always.
    if (m_notifications == 2)
        return false;
    if (m_notifications == 0)
        return isToolbarHidden(); // only then does the indicator say what changed
    return true;
}

void AppDelegate::clearCanvasWithEvent(const platform::Event *sender)
{
    // While a snapshot is marked for removal, the clear command removes the selected snapshots
    // instead of clearing the canvas.
    if (MRKOSnapshotManager::wantsToRemoveSnapshot()) {
        MRKOSnapshotManager::sharedSnapshotManager().removeSelectedSnapshots();
        highlightStatusBarButtonWithEvent(sender);
        return;
    }
    MRKODraw::removeTextViewAndUndoActionsIfNeeded();
    clearDrawViews(false);
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::clearCanvasExlusionWithEvent(const platform::Event *sender)
{
    MRKODraw::removeTextViewAndUndoActionsIfNeeded();
    clearDrawViews(true);
    highlightStatusBarButtonWithEvent(sender);
}

// Snapshots

void AppDelegate::takeASnapshotWithEvent(const platform::Event *sender)
{
    MRKODraw *canvas = drawViewForMouseLocation();
    // Beeps when there is no canvas, the canvas has no layers, or its display is disabled.
    if (!canvas || !canvas->layerContainerHasLayers() || canvas->screenDisabled()) {
        platform::beep();
        return;
    }
    MRKOSnapshotManager::sharedSnapshotManager().addSnapshot(canvas->snapshot());
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::takeADazadUdizWithEvent(const platform::Event *sender)
{
    MRKODraw *canvas = drawViewForMouseLocation();
    if (!canvas) {
        platform::beep();
        return;
    }
    MRKODraw::cancelMultipleMoveIfNeeded();
    // A null shot is not added, but the button is still highlighted.
    if (std::shared_ptr<MRKOSnapshot> shot = canvas->dazadUdiz())
        MRKOSnapshotManager::sharedSnapshotManager().addDazadUdiz(shot);
    highlightStatusBarButtonWithEvent(sender);
}

void AppDelegate::showSnapshotsWithEvent(const platform::Event *sender)
{
    // The highlight comes before the panel toggles.
    highlightStatusBarButtonWithEvent(sender);
    MRKOSnapshotManager::togglePanel();
}

void AppDelegate::openSnapshots(const platform::Event *)
{
    MRKOSnapshotManager::showPanel();
}

void AppDelegate::applySnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    if (!snapshot)
        return;
    // The first canvas whose index matches the snapshot's screen takes it.
    for (MRKODraw *canvas : drawViews()) {
        if (canvas->index() == snapshot->screenIndex()) {
            canvas->loadSnapshot(snapshot);
            return;
        }
    }
    MRKODraw *active = activeDrawView();
    if (!active)
        return;
    // Taken on a display that is gone: the active canvas takes it as its own, since a canvas loads only shots of
    // its display.
    std::shared_ptr<MRKOSnapshot> moved = MRKOSnapshot::snapshotWithLayers(snapshot->layers(), snapshot->screenBitmap(),
                                                                           snapshot->bounds(), active->index());
    // Copies the name and whiteboard and shadow settings to the re-indexed copy, which would
    // otherwise lack them.
    moved->setName(snapshot->name());
    moved->setWhiteboard(snapshot->whiteboard());
    moved->setWhiteboardColorType(snapshot->whiteboardColorType());
    moved->setWhiteboardLayout(snapshot->whiteboardLayout());
    moved->setWhiteboardCustomColor(snapshot->whiteboardCustomColor());
    moved->setOverallShadow(snapshot->overallShadow());
    active->loadSnapshot(moved);
}

// Lower third

void AppDelegate::lowerThirdWithEvent(const platform::Event *)
{
    // While the lower third is shown, the command replays its animation instead of adding another.
    if (MRKOLowerThirdSettings::isShown()) {
        MRKOLowerThirdSettings::sharedController().playAnimation();
        return;
    }
    for (MRKOWindowController *controller : windowControllersArray()) {
        if (MRKODraw *canvas = controller->drawView())
            canvas->showLowerThird();
    }
}
