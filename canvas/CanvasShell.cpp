#include "canvas/CanvasShell.h"

#include "canvas/MRKOScreensController.h"
#include "foundation/ShellSlot.h"

namespace inkora {

namespace {

ShellSlot<CanvasShell> &slot()
{
    static ShellSlot<CanvasShell> s_slot;
    return s_slot;
}

} // namespace

QList<platform::ScreenInfo> CanvasShell::overlayScreens() const
{
    return MRKOScreensController::screens();
}

CanvasShell &canvasShell()
{
    return slot().get();
}

void setCanvasShell(CanvasShell *shell)
{
    slot().set(shell);
}

} // namespace inkora
