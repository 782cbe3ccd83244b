#include "tools/ToolsNeighbours.h"

#include "app/AppDelegate.h"
#include "app/MRKOQuickTour.h"
#include "canvas/MRKODraw.h"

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

MRKOTools *activeToolBar()
{
    const AppDelegate *delegate = AppDelegate::shared();
    return delegate ? delegate->activeToolBar() : nullptr;
}

void showColorBallIfHiddenForDrawView(MRKODraw &canvas)
{
    // A colour chosen by key shows on the ball at once, also where the ball had been hidden.
    if (canvas.ballIsHidden() && canvas.isMouseIn() && canvas.shouldDraw()) {
        canvas.showBall();
        canvas.showBigBall();
    }
}

} // namespace inkora
