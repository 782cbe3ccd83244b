#pragma once

#include "foundation/SrgbColor.h"

#include <QRectF>
#include <QtGlobal>

#include <functional>

class MRKODraw;
class QWidget;

// What a press on a canvas asks of the application shell, the snapshot panel and the quick tour, kept apart so that
// the canvas's own files need not know those classes. Each function names the operation it performs.
namespace inkora {

/// `-[[MRKOSnapshotManager sharedSnapshotManager] addSnapshot:]` with the canvas's snapshot, before a clear.
void addSnapshotOfCanvasBeforeClear(MRKODraw &canvas);

/// `-[MRKOSnapshotManager resetFirstResponderIfNeeded]`.
void resetSnapshotPanelFirstResponderIfNeeded();
/// `+[MRKOSnapshotManager hidePanelIfNeededAnimated]`.
void hideSnapshotPanelIfNeededAnimated();
/// `-[MRKODraw setFlashlight:]` on the quick tour's canvas while the tour is shown, when it differs.
void setQuickTourFlashlight(bool on);
/// `+[MRKOUtils magnifyFlashLightToolTipWithView:]` at the active tool bar's flashlight button.
void showMagnifyFlashlightToolTip();
/// `+[MRKOSnapshotManager ensureKeyWindowIfNeededAfterDelay]`.
void ensureSnapshotPanelKeyWindowIfNeededAfterDelay();

// Defined by the shell (app/ShellNeighbours.cpp), which holds the state they read.

/// Whether the keyboard for typing comes to us as it does to a program in front: the hidden tool bar keeps its
/// keyboard (`-[AppDelegate keepTouchBarWOToolbar]`), or the active window controller shows its tools.
[[nodiscard]] bool typingActivatesProgram();
/// `-[AppDelegate forceBringAppOnFrontWithoutToolbarIfNeeded]`.
void forceBringAppOnFrontWithoutToolbarIfNeeded();
/// `-[[AppDelegate activeToolBar] resetTouchBarIfAvailable]`.
void resetActiveToolBarTouchBarIfAvailable();
/// `-[AppDelegate updateToolbarKeyStatus]`.
void updateToolbarKeyStatus();

} // namespace inkora
