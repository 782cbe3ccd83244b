#pragma once

#include "platform/Layer.h"

class MRKODraw;

namespace inkora {

/// Strokes of the phone's air pointer: the pointer loop's stroke, pressed, moved and released at the colour ball by
/// the position controller instead of by pointer events.
class RemotePointer final
{
public:
    explicit RemotePointer(MRKODraw &canvas);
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
    MRKODraw &m_canvas; // not owned; owns this
};

} // namespace inkora
