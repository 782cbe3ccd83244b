/*
 * Free functions that pass canvas requests on to the snapshot manager: adding a canvas's shot
 * before a clear, and the panel's focus, hiding, key window and display changes. The
 * first-responder and display-change calls act only when isMade() holds. Hiding and the key window
 * go through static calls.
 */
#include "canvas/CanvasSnapshotPanel.h"

#include "canvas/CanvasSnapshots.h"
#include "canvas/MRKODraw.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"

namespace inkora {

void addSnapshotOfCanvasBeforeClear(MRKODraw &canvas)
{
    // The shot is taken by the canvas's own CanvasSnapshots::snapshot, so it carries the screen
    // image and the whiteboard state as they are just before the clear.
    MRKOSnapshotManager::sharedSnapshotManager().addSnapshot(canvas.snapshots().snapshot());
}

void resetSnapshotPanelFirstResponderIfNeeded()
{
    // Nothing happens while the manager has not been made.
    if (MRKOSnapshotManager::isMade())
        MRKOSnapshotManager::sharedSnapshotManager().resetFirstResponderIfNeeded();
}

void hideSnapshotPanelIfNeededAnimated()
{
    MRKOSnapshotManager::hidePanelIfNeededAnimated();
}

void ensureSnapshotPanelKeyWindowIfNeededAfterDelay()
{
    MRKOSnapshotManager::ensureKeyWindowIfNeededAfterDelay();
}

void snapshotPanelDidChangeScreenParameters()
{
    // Nothing happens while the manager has not been made.
    if (MRKOSnapshotManager::isMade())
        MRKOSnapshotManager::sharedSnapshotManager().applicationDidChangeScreenParameters();
}

} // namespace inkora
