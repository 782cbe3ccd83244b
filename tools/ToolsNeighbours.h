#pragma once

class MRKODraw;

// What the tool bar's key routing and the numbered command actions ask of the quick tour and the pointer decorations
// before those exist. Each function names the operation it stands for; the owners replace them.
namespace inkora {

/// `+[AppDelegate quickTourIsShown]`; `-[MRKOQuickTour hasPrevStep]`, `prev`, `next`, `skip`.
[[nodiscard]] bool quickTourIsShown();
[[nodiscard]] bool quickTourHasPrevStep();
void quickTourPrev();
void quickTourNext();
void quickTourSkip();

/// `-[AppDelegate showColorBallIfHiddenForDrawView:]`.
void showColorBallIfHiddenForDrawView(MRKODraw &canvas);

} // namespace inkora
