#pragma once

#include "platform/Event.h"
#include "platform/Layer.h"

#include <QPainterPath>
#include <QPointF>

#include <memory>

class MRKODraw;
namespace platform {
class ShapeLayer;
}

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// The flashlight of one canvas: the shade over the screen with a hole around the pointer (or, during a selective
/// drag, a rectangle), its feathered edge, radius and colour.
class Flashlight final
{
public:
    Flashlight(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    Flashlight(const Flashlight &) = delete;
    Flashlight &operator=(const Flashlight &) = delete;

    /// Switches the flashlight on at the pointer; false when it is on already.
    bool makeDarkOverlayWithEvent(const platform::Event *event);
    void removeDarkOverlay();
    void updateFlashlight();
    void updateFlashlightIfNeeded();
    void simulateUpdateFlashlightWithPoint(QPointF point);
    /// Redraws, stores radius and scale, and tells the settings pane.
    void saveAndUpdateFlashlight();
    /// Radius steps of 50 points within 50...500; false while the flashlight is off.
    bool increaseFlashlightThickness();
    bool decreaseFlashlightThickness();
    [[nodiscard]] QPainterPath flashlightBezierPath(bool oval) const;
    void updateFlashlightColorIfNeeded();
    /// The hole around p (view points); with a selective drag, the rectangle from p to q unless q is the
    /// largest double pair.
    void showCircleAtPoint(QPointF p, QPointF q, bool animated);

    [[nodiscard]] bool hasDarkOverlay() const { return m_darkBack != nullptr; }
    [[nodiscard]] const platform::LayerPtr &darkBack() const { return m_darkBack; }
    [[nodiscard]] const std::shared_ptr<platform::ShapeLayer> &circleLayer() const { return m_circleLayer; }
    [[nodiscard]] const platform::LayerPtr &featherLayer() const { return m_featherLayer; }

private:
    MRKODraw &m_canvas;                                  // not owned; owns this
    StrokeState &m_stroke;                               // not owned; the canvas's
    CanvasLayers &m_layers;                              // not owned; the canvas's
    platform::LayerPtr m_darkBack;                       // the shade; none while the flashlight is off
    std::shared_ptr<platform::ShapeLayer> m_circleLayer; // the shade's mask: bounds and hole, even-odd
    platform::LayerPtr m_featherLayer;
    QPainterPath m_currentPath;
};

} // namespace inkora
