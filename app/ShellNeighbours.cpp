// The shell's side of what lower folders ask of it through their neighbour headers: the operations that need the
// application delegate.
#include "app/AppDelegate.h"
#include "canvas/CanvasNeighbours.h"
#include "canvas/MRKOWindowController.h"
#include "snapshots/SnapshotsNeighbours.h"
#include "tools/MRKOTools.h"

namespace inkora {

void updateToolbarKeyStatus()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->updateToolbarKeyStatus();
}

bool typingActivatesProgram()
{
    const AppDelegate *delegate = AppDelegate::shared();
    if (!delegate)
        return false;
    const MRKOWindowController *active = delegate->activeWindowController();
    return delegate->keepTouchBarWOToolbar() || (active && !active->toolsHidden());
}

void forceBringAppOnFrontWithoutToolbarIfNeeded()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->forceBringAppOnFrontWithoutToolbarIfNeeded();
}

void resetActiveToolBarTouchBarIfAvailable()
{
    const AppDelegate *delegate = AppDelegate::shared();
    if (MRKOTools *toolBar = delegate ? delegate->activeToolBar() : nullptr)
        toolBar->resetTouchBarIfAvailable();
}

} // namespace inkora
