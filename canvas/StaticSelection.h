#pragma once

#include "platform/Layer.h"

#include <memory>

class MRKODraw;
class MRKOSelectedLayerControls;

namespace inkora {

struct CanvasLayers;

/// The static selection of one canvas: one finished drawing, in freeze mode, framed by a box and handed to the
/// selected-object controls until another press, command or change ends it. Held by the canvas, whose methods of
/// the same names forward here; the selection itself stays on the canvas, where its other helpers read it.
class StaticSelection final
{
public:
    StaticSelection(MRKODraw &canvas, CanvasLayers &layers) : m_canvas(canvas), m_layers(layers) {}
    StaticSelection(const StaticSelection &) = delete;
    StaticSelection &operator=(const StaticSelection &) = delete;

    /// The drawing under the pointer becomes the static selection (freeze mode only); false when nothing changed.
    bool tryToMakeStaticSelection();
    void setStaticSelectionLayer(const platform::LayerPtr &layer);
    void removeStaticSelectionIfNeeded();
    void setStaticSelectionBoundingBox(const platform::LayerPtr &box);
    void setSelectedLayerControls(std::unique_ptr<MRKOSelectedLayerControls> controls);
    void updateStaticSelectionUIIfNeeded();
    void openColorPopoverForStaticSelection();
    void prepareColorPopoverForStaticSelection();
    /// A pending change of the selected drawing's pixels becomes one "Change Layer" step.
    void makeSelectedLayerContentUndoIfNeeded();
    /// The static selection, or else the text being edited on this canvas; null when neither is.
    [[nodiscard]] platform::LayerPtr staticSelectionOrEditedTextLayer() const;
    /// One step up or down the z-order for the static selection, or else the text being edited on this canvas;
    /// with Alt held, to the front or the back. False when the order did not change.
    bool moveStaticSelectionLayerUp();
    bool moveStaticSelectionLayerDown();
    bool moveStaticSelectionLayerFront();
    bool moveStaticSelectionLayerBack();

private:
    MRKODraw &m_canvas;     // owns this
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
