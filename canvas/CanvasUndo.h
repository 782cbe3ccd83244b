#pragma once

#include "platform/Layer.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class MRKODraw;
class MRKOPill;

namespace inkora {

struct CanvasLayers;

/// The canvas's drawing list and its undoable changes: adding, removing and reordering drawings (kept by the layer
/// order), content and model changes, and the redo flag that repeat-last-drawing reads.
class CanvasUndo final
{
public:
    CanvasUndo(MRKODraw &canvas, CanvasLayers &layers);
    CanvasUndo(const CanvasUndo &) = delete;
    CanvasUndo &operator=(const CanvasUndo &) = delete;

    void makeLayerOrder();
    void registerCanvasUndo(const QString &name, std::function<void()> action);
    /// The drawings that stay, bottom first; they mirror the container's sublayers.
    [[nodiscard]] const std::vector<platform::LayerPtr> &layers() const;
    void undoAddLayerToIndex(const platform::LayerPtr &layer, size_t index);
    void undoRemoveLayer(const platform::LayerPtr &layer);
    void undoAddLayers(const std::vector<platform::LayerPtr> &layers);
    void undoRemoveLayers(const std::vector<platform::LayerPtr> &layers);
    void removeLayerFromCanvas(const platform::LayerPtr &layer);
    bool undoLayerUp(const platform::LayerPtr &layer);
    bool undoLayerDown(const platform::LayerPtr &layer);
    bool undoMoveLayerFromIndexToIndex(const platform::LayerPtr &layer, size_t from, size_t to);
    bool bringLayerFront(const platform::LayerPtr &layer);
    bool bringLayerBack(const platform::LayerPtr &layer);
    [[nodiscard]] bool layerCanMoveUp(const platform::Layer *layer) const;
    [[nodiscard]] bool layerCanMoveDown(const platform::Layer *layer) const;
    /// Whether the last undo-manager pass that changed this canvas was a redo.
    [[nodiscard]] bool redoFlag() const;
    void updateRedoFlag();
    /// The target swaps its contents, frame and border colour for the capsule's; the reverse is registered.
    void undoLayerContentWithCapsuleLayer(const platform::LayerPtr &target, const platform::LayerPtr &capsule);
    /// The layer takes the model and is rendered from it; the reverse is registered.
    void undoGraphicPillForLayer(const std::shared_ptr<MRKOPill> &pill, const platform::LayerPtr &layer);

private:
    MRKODraw &m_canvas;     // not owned; owns this
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
