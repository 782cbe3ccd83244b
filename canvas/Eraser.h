#pragma once

#include "platform/Event.h"
#include "platform/Layer.h"

class MRKODraw;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// The eraser, which flattens the drawings its stroke meets into one bitmap with the painted area cut out, its size
/// by scroll and pinch, and the scissors, which remove whole drawings.
class Eraser final
{
public:
    Eraser(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    Eraser(const Eraser &) = delete;
    Eraser &operator=(const Eraser &) = delete;

    /// One erasing stroke to its release: every drawing its rectangle meets is flattened, the painted area cut out.
    void eraserWithEvent(const platform::Event &event);
    [[nodiscard]] static bool shouldFilterLayersForEraser();
    /// A scroll or magnify event changes the eraser size (2...400 points).
    void performEraserSizeChangeWithEvent(const platform::Event &event);
    static void saveEraserSize();
    void handleDeleteLayerWithEvent(const platform::LayerPtr &layer, const platform::Event &event);
    void removeSelectedLayerWithEvent(const platform::Event &event);

private:
    MRKODraw &m_canvas;     // not owned; owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
