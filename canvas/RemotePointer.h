#pragma once

#include "platform/Event.h"
#include "platform/Layer.h"

class MRKODraw;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// Strokes of the phone's air pointer: the pointer loop's stroke, pressed, moved and released at the colour ball by
/// the position controller instead of by pointer events. One phone stroke is open at a time in the process, and never
/// while the mouse draws on its canvas: the two would share the canvas's stroke points.
class RemotePointer final
{
public:
    RemotePointer(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    ~RemotePointer();
    RemotePointer(const RemotePointer &) = delete;
    RemotePointer &operator=(const RemotePointer &) = delete;

    /// Press, movement and release at the colour ball, with no pointer events. A press ends a stroke still open on
    /// another canvas, and is refused while the mouse draws on this one; movement and release without an open stroke
    /// do nothing.
    void simulateMouseDown();
    void simulateMouseDragged();
    void simulateMouseUp();
    [[nodiscard]] bool strokeIsOpen() const;
    /// Ends the open phone stroke, on whichever canvas, as its release would but posting no release: the mouse press
    /// that ends it starts a stroke of its own.
    static void endOpenStroke();
    /// A dot drawing at the pointer, made at once.
    void drawADot();
    /// A bitmap layer named "Dot" of the colour ball where it is.
    platform::LayerPtr dotRasterizedLayer();

private:
    [[nodiscard]] platform::Event releaseEvent() const;
    void finishStroke(const platform::Event &up);

    MRKODraw &m_canvas;     // not owned; owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
