#include "tools/ToolsNeighbours.h"

#include "app/MRKOQuickTour.h"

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

void showColorBallIfHiddenForDrawView(MRKODraw &)
{
    // The colour ball at the pointer comes with the pointer decorations.
}

} // namespace inkora
