#pragma once

#include "platform/Event.h"
#include "platform/Layer.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <cstddef>
#include <vector>

class MRKODraw;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// Moving drawings on one canvas: dragging a drawing to a new place or off as a copy, also onto another display,
/// and the multiple move that carries gathered drawings with the pointer until a click drops them, glues them into
/// one, or is cancelled. Held by the canvas, whose methods of the same names forward here.
class CanvasMove final
{
public:
    CanvasMove(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
        : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
    {}
    CanvasMove(const CanvasMove &) = delete;
    CanvasMove &operator=(const CanvasMove &) = delete;

    /// MRKOLayerOrder::kNotFound when absent.
    [[nodiscard]] size_t indexOfLayer(const platform::Layer *layer) const;
    /// The one way drawings move: the model follows the origin, the box of a static selection the frame.
    void setFrameToLayer(const QRectF &frame, const platform::LayerPtr &layer);
    void undoMoveLayerToOrigin(const platform::LayerPtr &layer, QPointF origin);
    void undoMultipleMoveLayersToOrigins(const std::vector<platform::LayerPtr> &layers,
                                         const std::vector<QPointF> &origins);

    // One drawing
    /// Runs the drag of a press on the drawing to its release; a held press gathers drawings instead, a double
    /// click opens a text.
    void handleMoveLayerWithEventCopy(const platform::LayerPtr &layer, const platform::Event &event, bool copy);
    void handleMoveCopyLayerWithEvent(const platform::LayerPtr &layer, const platform::Event &event);
    /// The end of a drag whose drawing was let go over another display.
    void dropOnOtherDisplay(const platform::LayerPtr &layer, const QRectF &startFrame, bool copy, quint64 copyStep,
                            const platform::LayerPtr &visitor, const QPointer<MRKODraw> &visiting);
    /// Adds a dragged drawing or copy, keeping its own colour.
    void addMovedDrawing(const platform::LayerPtr &layer);

    // The multiple move, one for the whole program
    /// One step of the multiple move on the canvas under the pointer.
    void moveMultipleLayersWithEvent(const platform::Event &event);
    /// Drops the multiple move where it is.
    void finalizeMultipleMove();
    /// Puts everything back and ends the multiple move; false when there was none.
    static bool cancelMultipleMoveIfNeeded();
    static void resetMultipleMoveExtras();
    [[nodiscard]] static bool canGlueLayers();
    static bool createGlueLayer();
    bool glueLayersOutOfMultipleMove();

private:
    MRKODraw &m_canvas;     // owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
