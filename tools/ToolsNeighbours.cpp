#include "tools/ToolsNeighbours.h"

#include "app/MRKOQuickTour.h"
#include "tools/MRKOToolColor.h"

namespace inkora {

bool quickTourIsShown()
{
    const MRKOQuickTour *tour = MRKOQuickTour::existingQuickTour();
    return tour && tour->isTourShown();
}

bool quickTourHasPrevStep()
{
    const MRKOQuickTour *tour = MRKOQuickTour::existingQuickTour();
    return tour && tour->isTourShownAndHasPrev();
}

void quickTourPrev()
{
    MRKOQuickTour::sharedQuickTour().prev();
}

void quickTourNext()
{
    MRKOQuickTour::sharedQuickTour().next();
}

void quickTourSkip()
{
    MRKOQuickTour::sharedQuickTour().skip();
}

// The selected drawing's order does not change yet.
bool moveStaticSelectionLayerDown(MRKODraw &)
{
    return false;
}

bool moveStaticSelectionLayerUp(MRKODraw &)
{
    return false;
}

// No text editor exists yet.
void becomeTextViewAsFirstResponder() {}

void applyTextColor(MRKODraw &, const SrgbColor &) {}

SrgbColor currentTextColor(const MRKODraw &)
{
    return MRKOToolColor::toolColor().color();
}

// The selected drawing keeps its colour until the selected-object controls exist.
void applySelectedLayerColor(MRKODraw &, const SrgbColor &) {}

void showColorBallIfHiddenForDrawView(MRKODraw &)
{
    // The colour ball at the pointer comes with the pointer decorations.
}

} // namespace inkora
