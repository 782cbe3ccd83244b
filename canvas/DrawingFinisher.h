#pragma once

#include "platform/Layer.h"

#include <vector>

class MRKODraw;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// Between the end of a press and the drawings that stay, fade or go: finishing a stroke into a drawing, repeating
/// it, fading, switching between freeze and fade, and clearing the canvas.
class DrawingFinisher final
{
public:
    DrawingFinisher(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    DrawingFinisher(const DrawingFinisher &) = delete;
    DrawingFinisher &operator=(const DrawingFinisher &) = delete;

    /// Both put the layer into the container at zPosition -1 without implicit animation unless `allowAnim`.
    void addSublayerToContainerAllowAnim(const platform::LayerPtr &layer, bool allowAnim);
    void addSublayerToContainerAtIndex(const platform::LayerPtr &layer, size_t index);
    /// Turns the finished stroke into a drawing (with nil, it is cut from the cache): it gets the model, joins the
    /// container and stays with an "Add Layer" step (freeze mode, text) or fades out; the cache is emptied.
    void finalizeDrawWithLayerOrNil(const platform::LayerPtr &layer);
    /// Repeat last drawing: in freeze mode undo or redo it, in fade mode show and fade it again.
    void repeatLayer(const platform::LayerPtr &layer);
    /// Fades the layer out over the fade time; with `fullCleanUp` it also leaves the list when the fade ends.
    void fadeOutLayerFullCleanUp(const platform::LayerPtr &layer, bool fullCleanUp);
    void removeFadedLayerIfComplete(const platform::LayerPtr &layer);
    /// Fades a flattened image of the layers just below the container.
    void animateLayersFade(const std::vector<platform::LayerPtr> &layers);
    /// 0 fade, 1 freeze. Switching to fade flattens the drawings into one composite that fades out.
    void setDissolveMode(qint64 mode);
    void makeCompositeAnimated(bool animated);
    /// The layers flattened into one layer named "Composite"; null, with the layers left alone, when no bitmap
    /// can be made.
    [[nodiscard]] platform::LayerPtr compositeLayer(const std::vector<platform::LayerPtr> &layers);
    [[nodiscard]] bool layerContainerHasLayers() const;
    /// A clear removes the static selection or the multiple move's drawings instead, when there is one.
    [[nodiscard]] bool shouldCancelClearAction();
    void clearCanvas();
    void clearCanvasAuxillary();
    void clearLayerContainerIfNeeded();
    void removeAllLayersFromLayerContainer();
    void forceClearCanvasAndCleanUpUndo();

private:
    MRKODraw &m_canvas;     // not owned; owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
