#pragma once

#include "platform/Event.h"
#include "platform/Path.h"

#include <memory>

class MRKODraw;
namespace platform {
class ShapeLayer;
} // namespace platform

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// The quick-arrow head over the stroke in progress: a shape layer on the canvas's own layer that follows the
/// stroke's end (with the quick-arrow tool, or the brush with Option), and is burnt into the cache at the end.
class QuickArrowOverlay final
{
public:
    QuickArrowOverlay(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    ~QuickArrowOverlay();
    QuickArrowOverlay(const QuickArrowOverlay &) = delete;
    QuickArrowOverlay &operator=(const QuickArrowOverlay &) = delete;

    [[nodiscard]] bool souldDrawArrowHead() const;
    /// A modifier changed during a press: the brush's head follows, a shape is drawn again.
    void handleFlagChagedWhileMouseDown(const platform::Event &event);
    /// Shows, moves or removes the head after a brush segment.
    void handleFlagChagedForBrush();
    void showArrowOverlay(double width);
    void updateArrowHeadStrokedPath(double width);
    /// Fills the head into the cache where it is shown.
    void drawArrowOverlayInContext();
    void removeArrowOverlayIfNeeded();
    void removeArrowOverlayAndCleanUp();
    /// The end of a press: the head's centre line goes with it.
    void forgetPath() { m_arrowOverlayPath = platform::Path(); }

    [[nodiscard]] const std::shared_ptr<platform::ShapeLayer> &arrowOverlay() const { return m_arrowOverlay; }

private:
    MRKODraw &m_canvas;                // not owned; owns this
    StrokeState &m_stroke;             // not owned; the canvas's
    CanvasLayers &m_layers;            // not owned; the canvas's
    platform::Path m_arrowOverlayPath; // centre line of the head
    std::shared_ptr<platform::ShapeLayer> m_arrowOverlay;
    double m_currentArrowHeadWidth = 0;
};

} // namespace inkora
