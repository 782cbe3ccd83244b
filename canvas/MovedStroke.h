#pragma once

#include "platform/Layer.h"

class MRKODraw;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// Cuts the stroke in progress out of the canvas's stroke cache into a layer: to finish it, or to carry it while
/// the pointer moves it and render it back afterwards. The part of a carried stroke that lands beyond the cache
/// is kept until the stroke is cut again or finished.
class MovedStroke final
{
public:
    MovedStroke(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    MovedStroke(const MovedStroke &) = delete;
    MovedStroke &operator=(const MovedStroke &) = delete;

    /// Null when nothing was drawn. `finishing` burns the drawing opacity into the pixels when drawings are
    /// semitransparent.
    [[nodiscard]] platform::LayerPtr layerCutFromCache(bool finishing = false);
    /// Moves the stroke out of the cache into a layer on the canvas's own layer.
    [[nodiscard]] platform::LayerPtr makeMediumLayer();
    /// Renders such a layer back into the cache.
    void renderMediumLayer(const platform::LayerPtr &layer);

    /// The part of a moved stroke that lies outside the cache; null when none.
    [[nodiscard]] const platform::LayerPtr &moveClipping() const { return m_moveClipping; }
    /// A drawing was finished from a layer of its own: what lay beyond the cache went with it.
    void dropMoveClipping() { m_moveClipping.reset(); }

private:
    MRKODraw &m_canvas;     // not owned; owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
    platform::LayerPtr m_moveClipping;
};

} // namespace inkora
