#pragma once

#include <QPointF>

#include <memory>

class MRKOBallLayer;
class MRKODraw;
class MRKOEraserRingLayer;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// The colour ball under the pointer, its halo and the eraser ring: when they show, how large, in what colour.
class PointerBall final
{
public:
    PointerBall(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    PointerBall(const PointerBall &) = delete;
    PointerBall &operator=(const PointerBall &) = delete;

    void makeBallLayer();
    /// Size, place and colour of the ball; the eraser ring replaces it while the hover action is the eraser.
    void updateColorBall();
    /// The remote's ball while the phone steers the pointer, else the pointer's.
    void colorBallNeedUpdate();
    void updateColorBallPosition();
    void updateColorBallThickness();
    void updateColorBallColor();
    /// Moves the ball and the ring to a point in view points; a point that is not finite moves nothing.
    void setBallPosition(QPointF point);
    [[nodiscard]] bool ballIsHidden() const;
    [[nodiscard]] bool shouldShowColorBall() const;
    bool showBall();
    bool showBallIfNeeded();
    void hideBall();
    bool showBigBallIfNeeded();
    void showBigBall();
    void hideBigBall();
    [[nodiscard]] bool bigBallIsOpaque() const;
    void updateBigBallIfNeeded();
    void makeEraserRingIfNeeded();
    void simulateUpdateColorBall();

    [[nodiscard]] const std::shared_ptr<MRKOBallLayer> &ballLayer() const { return m_ballLayer; }
    [[nodiscard]] const std::shared_ptr<MRKOEraserRingLayer> &eraserRingLayer() const { return m_eraserRingLayer; }

private:
    /// The ball to the canvas's pointer.
    void moveBallToPointer();

    MRKODraw &m_canvas;                                     // not owned; owns this
    StrokeState &m_stroke;                                  // not owned; the canvas's
    CanvasLayers &m_layers;                                 // not owned; the canvas's
    std::shared_ptr<MRKOBallLayer> m_ballLayer;             // on the canvas's own layer
    std::shared_ptr<MRKOEraserRingLayer> m_eraserRingLayer; // while the hover action is the eraser
};

} // namespace inkora
