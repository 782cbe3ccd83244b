#pragma once

#include <QRect>
#include <QRectF>

class MRKODraw;
class QPaintEvent;
class QRegion;
class QPainter;
class QTransform;

namespace inkora {

struct StrokeState;
struct CanvasLayers;

/// Paints the canvas's repainted areas: the layer trees below its drawings, the drawings, its own layer (the stroke
/// cache and what lies on it) and the trees above, composed so that what the canvas shows lies over the drawings.
class CanvasPainter final
{
public:
    CanvasPainter(MRKODraw &canvas, StrokeState &stroke, CanvasLayers &layers);
    CanvasPainter(const CanvasPainter &) = delete;
    CanvasPainter &operator=(const CanvasPainter &) = delete;

    void paintEvent(const QPaintEvent &event);
    /// Paints the region (view pixels, y down) of a frame that goes around the backing store into a picture that
    /// `toPicture` maps the view onto; what lay in the picture there is replaced, and nothing outside the region.
    void paintFrame(QPainter &painter, const QRegion &region, const QTransform &toPicture);
    /// Whether what the canvas repaints comes cleared from the backing store, so that painting need not clear it.
    [[nodiscard]] bool backingStoreComesCleared() const;

    /// The areas a repaint of the region paints one after the other, covering it.
    [[nodiscard]] static QRegion areasToPaint(const QRegion &region);

private:
    /// What each paint of the canvas's areas tells first.
    void willPaint();
    /// Paints an area (view pixels, y down) onto a cleared destination that `toDevice` maps the view onto.
    void paintArea(QPainter &painter, const QRect &area, const QTransform &toDevice);
    /// The part of an area (view points) where the canvas's own layer shows something: a stroke in progress, the
    /// cropped picture or its sublayers. Empty where it leaves the area clear.
    [[nodiscard]] QRectF viewShownIn(const QRectF &dirty) const;

    MRKODraw &m_canvas;     // not owned; owns this
    StrokeState &m_stroke;  // not owned; the canvas's
    CanvasLayers &m_layers; // not owned; the canvas's
};

} // namespace inkora
