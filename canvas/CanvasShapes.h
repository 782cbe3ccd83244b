#pragma once

#include "platform/Layer.h"

#include <QPointF>

#include <memory>

class MRKOArrowPill;
class MRKODraw;
class MRKOPill;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// The shape tools of one canvas (arrow, line, rectangle, ellipse), drawn into the stroke cache as the drag goes, and
/// the animated sample shapes that show a tool next to its button. Held by the canvas, whose methods of the same
/// names forward here; works on the canvas's stroke state.
class CanvasShapes final
{
public:
    CanvasShapes(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers)
        : m_canvas(canvas), m_stroke(stroke), m_layers(layers)
    {}
    CanvasShapes(const CanvasShapes &) = delete;
    CanvasShapes &operator=(const CanvasShapes &) = delete;

    /// The shape of the drag from the press point to the newest pointer position, replacing the last picture.
    void drawArrowToCache();
    void drawLineToCache();
    void drawRoundedRectangleToCache();
    void drawCircleToChache();
    /// `type` 1 arrow, 5 line; `style` an MRKOArrowStyle.
    void drawArrowToCacheWithStyle(quint64 style, quint64 type);
    /// `type` 2 rectangle, 6 ellipse.
    void drawRectangleToCacheWithType(quint64 type);
    void populateArrowPillExtras(MRKOArrowPill &pill) const;
    /// Makes `pill` the working model and draws it into the cache over the previous picture.
    void drawWorkingPillToCache(const std::shared_ptr<MRKOPill> &pill);

    // Animated previews
    /// Sample shapes next to the tool panel's button of the current tool.
    void showArrow();
    void showRectangle();
    void showArrowStyles();
    /// A sample shape from A to B (view points) that springs out of A; with `wantToClear` it fades away after.
    void showFromPoint(QPointF a, QPointF b, bool wantToClear);
    /// One step of a drag from A to B with the current tool.
    void showArrowFromPoint(QPointF a, QPointF b);
    [[nodiscard]] QPointF ellipticPointForItemAtIndex(int index) const;
    [[nodiscard]] QPointF ellipticSecPointForItemAtIndex(int index) const;
    /// A damped spring of the layer's scale from 0 to 1 over 0.8 s.
    static void applyScaleAnimationToLayer(platform::Layer &layer);
    /// The previews are over: the canvas is back to the brush.
    void afterShow();

private:
    MRKODraw &m_canvas;     // owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
