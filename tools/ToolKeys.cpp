/*
 * Decides what a key press does for the tool bar and reports whether it was consumed. keyDown
 * tries these in order: a discarded shortcut, handlers for the arrows, space, Return and Escape,
 * the single-key action table, and finally forwarding the keystroke to the next application. The
 * first of these that takes the key ends the search. Arrow and space handling share
 * routeArrowOrSpace, which steps either the quick tour or the snapshot browser.
 */
#include "tools/ToolKeys.h"

#include "canvas/CanvasMove.h"
#include "canvas/MRKODraw.h"
#include "canvas/Overlay.h"
#include "canvas/StaticSelection.h"
#include "foundation/FoundationShell.h"
#include "foundation/MRKOUtils.h"
#include "platform/Event.h"
#include "platform/Keys.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/MRKOSingleKeyActionController.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tools/MRKOTools.h"
#include "tools/MRKOToolsDelegate.h"
#include "tools/ToolsShell.h"

namespace {

constexpr qint64 kZKeySlot = 25;         // the single-key slot of the Z key
constexpr quint64 kMagnifierAction = 12; // the extra action that toggles the magnifier

/// The snapshot manager's panel state; nothing of it exists before the manager was made.
bool snapshotPanelIsShownAndHasSelection()
{
    // isMade is tested first, so the shared manager is only asked once it exists.
    return MRKOSnapshotManager::isMade() && MRKOSnapshotManager::sharedSnapshotManager().isShownAndHasSelection();
}

} // namespace

namespace inkora {

ToolKeys::ToolKeys(const MRKOTools &tools) : m_tools(tools) {}

bool ToolKeys::routeArrowOrSpace(quint16 keyCode)
{
    // Left steps back only when the tour has a previous step; otherwise it falls through to the
    // snapshot browser.
    if (keyCode == platform::kKeyLeftArrow) {
        if (foundationShell().quickTourIsShown() && toolsShell().quickTourHasPrevStep()) {
            toolsShell().quickTourPrev();
            return true;
        }
        if (snapshotPanelIsShownAndHasSelection()) {
            MRKOSnapshotManager::sharedSnapshotManager().moveLeft();
            return true;
        }
        return false;
    }
    // Right arrow, and the space bar when Quick Look does not want it.
    if (foundationShell().quickTourIsShown()) {
        // Every key code other than left arrow lands here. Unlike left, moving forward does not
        // ask whether a next step exists.
        toolsShell().quickTourNext();
        return true;
    }
    if (snapshotPanelIsShownAndHasSelection()) {
        MRKOSnapshotManager::sharedSnapshotManager().moveRight();
        return true;
    }
    return false;
}

bool ToolKeys::keyDown(const platform::Event &event)
{
    if (KQShortCutMonitor::didProcessedDiscardedShortcutWithEvent(event))
        return true;

    ToolsShell &shell = toolsShell();
    MRKODraw *canvas = inkora::overlay().drawViewForMouseLocation();
    switch (event.keyCode) {
    case platform::kKeyLeftArrow:
    case platform::kKeyRightArrow:
        // A false result breaks out of the switch, so an unhandled arrow still reaches the single
        // keys and forwarding.
        if (routeArrowOrSpace(event.keyCode))
            return true;
        break;
    case platform::kKeySpace:
        // Quick Look gets the space bar before space is treated as a right arrow.
        if (MRKOSnapshotManager::isMade() && MRKOSnapshotManager::sharedSnapshotManager().wantsToShowQuickLook()) {
            MRKOSnapshotManager::sharedSnapshotManager().toggleQuickLook();
            return true;
        }
        if (routeArrowOrSpace(platform::kKeyRightArrow))
            return true;
        break;
    case platform::kKeyDownArrow:
        // Only a move that succeeds consumes the key; otherwise it goes on to the single keys.
        if (canvas && canvas->hasStaticSelectionLayer() && canvas->staticSelection().moveStaticSelectionLayerDown())
            return true;
        break;
    case platform::kKeyUpArrow:
        if (canvas && canvas->hasStaticSelectionLayer() && canvas->staticSelection().moveStaticSelectionLayerUp())
            return true;
        break;
    case platform::kKeyReturn:
        if (canvas && canvas->hasStaticSelectionLayer()) {
            // Return is consumed whenever a static selection layer exists, whether or not anything
            // was removed.
            canvas->staticSelection().removeStaticSelectionIfNeeded();
            return true;
        }
        break;
    case platform::kKeyEscape:
        // Escape undoes one thing per press, in this order: a multiple move, the quick tour, the
        // snapshot panel, the dark overlay, the auxiliary actions. Only when none of these applies
        // does it close the app through the delegate.
        if (inkora::CanvasMove::cancelMultipleMoveIfNeeded())
            return true;
        if (foundationShell().quickTourIsShown()) {
            shell.quickTourSkip();
            return true;
        }
        if (MRKOSnapshotManager::isPanelShown()) {
            MRKOSnapshotManager::hidePanelAnimated(true);
            return true;
        }
        if (shell.darkOverlayIsActive()) {
            shell.toggleDarkOverlay();
            return true;
        }
        if (shell.hasAuxActions()) {
            shell.removeAuxActionIfNeeded();
            return true;
        }
        if (MRKOToolsDelegate *delegate = m_tools.delegate()) {
            delegate->closeApp(nullptr);
            return true;
        }
        break;
    default:
        break;
    }

    // Single keys.
    if (const qint64 slot = MRKOSingleKeyActionController::slotForKeyCode(event.keyCode);
        slot != -1 && shell.hasApplicationDelegate()) {
        // slotForKeyCode gives -1 for a key with no slot; single keys also need an application
        // delegate.
        const quint64 action = MRKOSingleKeyActionController::actionForSlot(quint64(slot));
        // Z as the magnifier waits for a flashlight unless zooming by Z is on.
        const bool skipped =
            slot == kZKeySlot && action == kMagnifierAction && !shell.zoomByZKey() && !shell.darkOverlayIsActive();
        // When the action is skipped or invokeExtraAction returns false, the key goes on to
        // forwarding.
        if (!skipped && shell.invokeExtraAction(action))
            return true;
    }

    // Forwarding needs both the setting and MRKOUtils::isTrusted; without them the key is reported
    // as unused.
    if (shell.unusedKeysForwarding() && MRKOUtils::isTrusted()) {
        // Only the low 16 bits of the key code are passed on.
        MRKOUtils::forwardKeystrokeToNextApp(quint16(event.keyCode & 0xFFFF));
        return true;
    }
    return false;
}

} // namespace inkora
