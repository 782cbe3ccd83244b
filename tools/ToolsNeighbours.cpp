#include "tools/ToolsNeighbours.h"

namespace inkora {

// No quick tour exists yet.
bool quickTourIsShown()
{
    return false;
}

bool quickTourHasPrevStep()
{
    return false;
}

void quickTourPrev() {}

void quickTourNext() {}

void quickTourSkip() {}

void showColorBallIfHiddenForDrawView(MRKODraw &)
{
    // The colour ball at the pointer comes with the pointer decorations.
}

} // namespace inkora
