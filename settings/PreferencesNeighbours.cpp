/*
 * Forwards the cursor-halo refresh to the canvas; the shadow setter does nothing.
 */
#include "settings/PreferencesNeighbours.h"

#include "canvas/MRKODraw.h"

namespace inkora {

void updateCursorHalo(MRKODraw &canvas)
{
    canvas.updateBigBallIfNeeded();
}

void setCanvasOverallShadow(MRKODraw &, bool) {}

} // namespace inkora
