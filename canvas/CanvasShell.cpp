/*
 * Supplies the shell's default list of overlay displays and instantiates its slot template here.
 */
#include "canvas/CanvasShell.h"

#include "canvas/MRKOScreensController.h"

namespace inkora {

template class ShellSlot<CanvasShell>;

QList<platform::ScreenInfo> CanvasShell::overlayScreens() const
{
    return MRKOScreensController::screens();
}

} // namespace inkora
