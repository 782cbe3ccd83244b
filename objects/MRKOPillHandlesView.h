#pragma once

#include "objects/MRKOPill.h"
#include "platform/Event.h"
#include "platform/Layer.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class MRKODraw;
class MRKOSelectedLayerControls;
namespace inkora {
class StepAnimation;
}

/// The handles of a selected drawing, laid over it on the canvas. It draws them and runs the drag that resizes or
/// reshapes the drawing, live, as one "Change Graphic Object" step. Presses beside the handles belong to the canvas,
/// which hands a press to the view only where `hitTest` answers yes. Frame in canvas points, y up.
class MRKOPillHandlesView final : public QWidget
{
    Q_OBJECT
public:
    /// `frame` in canvas points (y up); the view becomes a child of the canvas.
    MRKOPillHandlesView(const QRectF &frame, MRKODraw *draw, const platform::LayerPtr &layer);
    ~MRKOPillHandlesView() override;

    [[nodiscard]] MRKODraw *parentDraw() const { return m_parentDraw; }
    [[nodiscard]] platform::LayerPtr selectedLayer() const { return m_selectedLayer.lock(); }
    [[nodiscard]] MRKOSelectedLayerControls *controls() const { return m_controls; }
    void setControls(MRKOSelectedLayerControls *controls) { m_controls = controls; }
    [[nodiscard]] std::shared_ptr<MRKOPill> pill() const;

    /// Canvas points, y up.
    [[nodiscard]] QRectF frameInCanvas() const { return m_frame; }
    void setFrameInCanvas(const QRectF &frame);
    /// Whether the point (canvas points) lies on one of the model's handles.
    [[nodiscard]] bool hitTest(QPointF point) const;
    /// The handle drag, from the press to the release.
    void mouseDown(const platform::Event &event);
    /// The panel and the box fade out (in) over 0.3 s.
    void hideControls();
    void showControls();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fadeControls(double toOpacity);

    MRKODraw *m_parentDraw = nullptr; // not owned; the canvas, this view's parent
    std::weak_ptr<platform::Layer> m_selectedLayer;
    QPointer<MRKOSelectedLayerControls> m_controls;
    QRectF m_frame;
    std::unique_ptr<inkora::StepAnimation> m_fade;
};
