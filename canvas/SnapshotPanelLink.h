#pragma once

class MRKODraw;

// What a press on a canvas asks of the snapshot panel, kept apart so that the canvas's own files need not know its
// classes; what it asks of the shell is `inkora::CanvasShell`. Each function names the operation it performs.
namespace inkora {

/// `-[[MRKOSnapshotManager sharedSnapshotManager] addSnapshot:]` with the canvas's snapshot, before a clear.
void addSnapshotOfCanvasBeforeClear(MRKODraw &canvas);

/// `-[MRKOSnapshotManager resetFirstResponderIfNeeded]`.
void resetSnapshotPanelFirstResponderIfNeeded();
/// `+[MRKOSnapshotManager hidePanelIfNeededAnimated]`.
void hideSnapshotPanelIfNeededAnimated();
/// `+[MRKOSnapshotManager ensureKeyWindowIfNeededAfterDelay]`.
void ensureSnapshotPanelKeyWindowIfNeededAfterDelay();
/// `-[MRKOSnapshotManager applicationDidChangeScreenParameters:]`, when the manager exists.
void snapshotPanelDidChangeScreenParameters();

} // namespace inkora
