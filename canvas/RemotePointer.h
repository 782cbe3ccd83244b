#pragma once

#include "platform/Layer.h"

class MRKODraw;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// Strokes of the phone's air pointer: the pointer loop's stroke, pressed, moved and released at the colour ball by
/// the position controller instead of by pointer events.
class RemotePointer final
{
public:
    RemotePointer(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    RemotePointer(const RemotePointer &) = delete;
    RemotePointer &operator=(const RemotePointer &) = delete;

    /// Press, movement and release at the colour ball, with no pointer events.
    void simulateMouseDown();
    void simulateMouseDragged();
    void simulateMouseUp();
    /// A dot drawing at the pointer, made at once.
    void drawADot();
    /// A bitmap layer named "Dot" of the colour ball where it is.
    platform::LayerPtr dotRasterizedLayer();

private:
    MRKODraw &m_canvas;     // not owned; owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
