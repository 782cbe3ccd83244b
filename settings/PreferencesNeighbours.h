#pragma once

class MRKODraw;
class QComboBox;

// What the settings call in the text objects and the cursors before those classes exist. Each function names the
// operation it stands for; the owners replace them.
namespace inkora {

/// `-[MRKODraw updateBigBallIfNeeded]`: the canvas refreshes its cursor halo.
void updateCursorHalo(MRKODraw &canvas);
/// `enableOverallShadow` / `disableOverallShadow` of a canvas.
void setCanvasOverallShadow(MRKODraw &canvas, bool enabled);

} // namespace inkora
