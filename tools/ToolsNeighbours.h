#pragma once

class MRKODraw;
class MRKOTools;

// What the tool bar's key routing and the numbered command actions ask of the quick tour and the colour ball, kept
// here so that the tool bar does not include the shell's headers.
namespace inkora {

/// `+[AppDelegate quickTourIsShown]`; `-[MRKOQuickTour hasPrevStep]`, `prev`, `next`, `skip`.
[[nodiscard]] bool quickTourIsShown();
[[nodiscard]] bool quickTourHasPrevStep();
void quickTourPrev();
void quickTourNext();
void quickTourSkip();

/// `-[AppDelegate activeToolBar]`: the tool bar of the active window controller; null without one.
[[nodiscard]] MRKOTools *activeToolBar();

/// `-[AppDelegate showColorBallIfHiddenForDrawView:]`.
void showColorBallIfHiddenForDrawView(MRKODraw &canvas);

} // namespace inkora
