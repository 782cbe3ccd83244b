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

// No snapshot panel exists yet.
bool snapshotPanelIsShown()
{
    return false;
}

bool snapshotPanelIsShownAndHasSelection()
{
    return false;
}

void snapshotPanelMoveLeft() {}

void snapshotPanelMoveRight() {}

bool snapshotManagerWantsToShowQuickLook()
{
    return false;
}

void snapshotManagerToggleQuickLook() {}

bool hideSnapshotPanelAnimated()
{
    return false;
}

bool isMouseOverSnapshotsPanel()
{
    return false;
}

// No text editor exists yet.
void becomeTextViewAsFirstResponder() {}

void showColorBallIfHiddenForDrawView(MRKODraw &)
{
    // The colour ball at the pointer comes with the pointer decorations.
}

} // namespace inkora
