#pragma once

#include <QPointF>
#include <QPointer>

#include <memory>

class MRKODraw;
class QWidget;
namespace platform {
class LayerWidget;
class ShapeLayer;
} // namespace platform

namespace inkora {

/// What a pane shows while a setting is being changed: a sample arrow or text on the active canvas, the eraser's
/// ring under the pointer, the flashlight on the canvas under the pointer, and the click highlights in the pane's
/// overlay (points, y up).
class PreferencePreviews final
{
public:
    /// `overlay` lies over the whole of `pane`.
    PreferencePreviews(QWidget &pane, platform::LayerWidget &overlay);
    ~PreferencePreviews();
    PreferencePreviews(const PreferencePreviews &) = delete;
    PreferencePreviews &operator=(const PreferencePreviews &) = delete;

    void previewArrow();
    void previewText();
    /// `type`: what moved the slider (an `inkora::SliderEvent`).
    void previewEraser(int type);
    void previewFlashlight(int type);
    void updatePreviewFlashlight();
    void blinkForPoint(QPointF point);
    void blinkForPointCircle(QPointF point);
    [[nodiscard]] const std::shared_ptr<platform::ShapeLayer> &eraserPreviewLayer() const
    {
        return m_eraserPreviewLayer;
    }

private:
    QWidget &m_pane;                  // not owned; owns this
    platform::LayerWidget &m_overlay; // a child of the pane
    std::shared_ptr<platform::ShapeLayer> m_eraserPreviewLayer;
    QPointer<MRKODraw> m_previewDrawView;
    bool m_hasFlashlight = false; // the canvas had its flashlight before the preview began
};

} // namespace inkora
