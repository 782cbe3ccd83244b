#pragma once

#include "foundation/SrgbColor.h"

#include <QRectF>

class MRKODraw;

// What the tool bar's key routing and the numbered command actions ask of the quick tour, the snapshot panel, the
// text editor and the pointer decorations before those exist. Each function
// names the operation it stands for; the owners replace them.
namespace inkora {

/// `+[AppDelegate quickTourIsShown]`; `-[MRKOQuickTour hasPrevStep]`, `prev`, `next`, `skip`.
[[nodiscard]] bool quickTourIsShown();
[[nodiscard]] bool quickTourHasPrevStep();
void quickTourPrev();
void quickTourNext();
void quickTourSkip();

/// `+[MRKOSnapshotManager isPanelShown]`, `isShownAndHasSelection`, `moveLeft`, `moveRight`, `wantsToShowQuickLook`,
/// `toggleQuickLook`, `+[MRKOSnapshotManager hidePanelAnimated:]`.
[[nodiscard]] bool snapshotPanelIsShown();
[[nodiscard]] bool snapshotPanelIsShownAndHasSelection();
void snapshotPanelMoveLeft();
void snapshotPanelMoveRight();
[[nodiscard]] bool snapshotManagerWantsToShowQuickLook();
void snapshotManagerToggleQuickLook();
[[nodiscard]] bool hideSnapshotPanelAnimated();
/// `-[AppDelegate isMouseOverSnapshotsPanel]`.
[[nodiscard]] bool isMouseOverSnapshotsPanel();

/// `+[MRKODraw becomeTextViewAsFirstResponder]`.
void becomeTextViewAsFirstResponder();

/// `-[AppDelegate showColorBallIfHiddenForDrawView:]`.
void showColorBallIfHiddenForDrawView(MRKODraw &canvas);

} // namespace inkora
