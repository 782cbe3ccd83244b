#pragma once

#include "platform/Event.h"
#include "platform/Layer.h"

#include <QPointF>
#include <QRectF>

#include <vector>

class MRKODraw;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// Which drawing lies under the pointer on one canvas, the hover highlight that marks it for the next click, the
/// action the modifier keys choose, and the rubber band and select all that gather drawings into a multiple move.
/// Held by the canvas, whose methods of the same names forward here.
class CanvasSelection final
{
public:
    CanvasSelection(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
        : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
    {}
    CanvasSelection(const CanvasSelection &) = delete;
    CanvasSelection &operator=(const CanvasSelection &) = delete;

    // Hit testing and the hover
    /// The drawing under a point (view points): timers first, then drawings; null when none.
    [[nodiscard]] platform::LayerPtr selectedLayerWithPoint(QPointF point);
    [[nodiscard]] platform::LayerPtr selectedLayerWithPointInLayer(QPointF point, const platform::LayerPtr &container);
    /// The hover: chooses the action from the event's modifier flags and selects for it. Nothing while a multiple
    /// move exists.
    void selectWithEvent(const platform::Event &event);
    void selectObjectForAction(quint64 action);
    void updateSelection();
    void deselectObject();
    void resetSelectionLayer();
    /// Gives the layer the highlight's shadow and answers the shadow opacity to show it with.
    static double prepareLayerForSelection(platform::Layer &layer);
    static void selectLayersAnimated(const std::vector<platform::LayerPtr> &layers, bool animated);
    static void deselectLayersAnimated(const std::vector<platform::LayerPtr> &layers, bool animated);

    // The rubber band and select all
    /// The rubber band from the press to its release: `action` 1 move, 2 scissors, 3 copy.
    void selectingWithEvent(const platform::Event &event, QPointF actualPoint, quint64 action);
    /// Spanned by two points; a square towards point 2 while Shift is held.
    [[nodiscard]] static QRectF rectWithPoint1Point2(QPointF point1, QPointF point2);
    /// The drawings whose frames meet the rectangle, topmost first.
    [[nodiscard]] std::vector<platform::LayerPtr> selectedLayersWithRect(const QRectF &rect) const;
    /// Bottom first, by the drawing list; drawings not in it last.
    [[nodiscard]] std::vector<platform::LayerPtr>
    sortedLayersArrayAscending(const std::vector<platform::LayerPtr> &layers) const;
    static void removeSelectionOverlayAnimated(const platform::LayerPtr &overlay);
    /// Every drawing as a multiple move; a second time cancels it.
    void selectAllLayers();
    void prepareMultipleSelectionWithAction(quint64 action);
    void makeSelectionBoundingBoxForLayers(const std::vector<platform::LayerPtr> &layers);
    void makeSelectionBoundingBoxWithRect(const QRectF &rect);
    [[nodiscard]] static bool hasMultipleMove();

private:
    MRKODraw &m_canvas;     // owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
