/*
 * Builds canvas test fixtures. RecordingCanvas overrides count drawn drags, finalizes and blinks,
 * and snapshot the stroke cache before handing on to MRKODraw. CanvasFixture makes canvases as
 * children of views it owns, scripts pointer events onto the shared event queue, and reads cache
 * pixels. A press plays whatever was posted before it, so tests post the drags and the release
 * first and then call press. TearDown drops the views, which deletes their child canvases, and
 * then resets process-wide shortcut and multiple-move state.
 */
#include "tests/canvas/CanvasFixture.h"

#include "app/AppDelegate.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MultipleMove.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "platform/BitmapContext.h"
#include "platform/EventQueue.h"
#include "platform/UndoManager.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "tools/MRKOColorType.h"

#include <QCursor>

#include <cmath>

void RecordingCanvas::mouseDraggedDuringDraw(const platform::Event &)
{
    ++drawnDrags;
    // The count is raised first, so the callback sees this drag's own number, starting at 1.
    if (onDrawnDrag)
        onDrawnDrag(drawnDrags);
}

void RecordingCanvas::finalizeDrawWithLayerOrNil(const platform::LayerPtr &layer)
{
    ++finalizeCalls;
    finalizedLayer = layer;
    finalizedRect = stroke().currentRect;
    // The snapshot is taken before the base finalize runs, so it shows the cache as it was handed
    // on. A null context leaves the earlier image in place.
    if (const platform::BitmapContext *cache = stroke().currentCacheContext())
        cacheAtFinalize = cache->makeImage();
    if (onFinalize)
        onFinalize();
    MRKODraw::finalizeDrawWithLayerOrNil(layer);
}

void RecordingCanvas::drawTextToCache()
{
    // The base draws first, so each stored image already holds the new text box.
    MRKODraw::drawTextToCache();
    if (const platform::BitmapContext *cache = stroke().currentCacheContext())
        drawnTextBoxes.push_back(cache->makeImage());
}

void RecordingCanvas::blinkForEvent(const platform::Event &)
{
    ++blinks;
    hueAtBlink = hue();
}

void CanvasFixture::TearDown()
{
    // The views own their canvases as Qt children, so every canvas is gone before the shared
    // monitor and multiple move are reset.
    m_views.clear();
    // The monitor outlives the test, and the targets of the shortcuts a test bound do not.
    KQShortCutMonitor &monitor = KQShortCutMonitor::defaultMonitor();
    monitor.unbindAll();
    monitor.forceRemoveAllShortcuts();
    monitor.setTypingShortCuts({});
    inkora::multipleMove().reset(); // one for every canvas of the process
    InkoraFixture::TearDown();
}

RecordingCanvas &CanvasFixture::makeCanvas(QSizeF size, double scale)
{
    auto view = std::make_unique<QWidget>();
    view->resize(size.toSize());
    // The view deletes the canvas, so the returned reference stays valid until TearDown clears
    // m_views.
    auto *canvas = new RecordingCanvas(QRectF(QPointF(0, 0), size), scale, view.get()); // child of the view
    m_views.push_back(std::move(view));
    return *canvas;
}

RecordingCanvas &CanvasFixture::makeFreezeCanvas()
{
    RecordingCanvas &canvas = makeCanvas();
    canvas.setDissolveMode(MRKODissolveModeFreeze);
    return canvas;
}

RecordingCanvas &CanvasFixture::makeShapeCanvas(quint64 toolType)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(400, 400));
    canvas.setColorType(MRKOColorTypeCustom);
    canvas.setThickness(2);
    canvas.setToolType(toolType);
    return canvas;
}

RecordingCanvas &CanvasFixture::makeBrushCanvas(double scale)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(400, 400), scale);
    canvas.setColorType(MRKOColorTypeCustom);
    canvas.setThickness(3);
    canvas.setToolType(MRKOToolTypeBrush);
    return canvas;
}

platform::Event CanvasFixture::pointerEvent(platform::EventType type, QPointF point, quint64 flags)
{
    platform::Event e;
    e.type = type;
    e.locationInWindow = point;
    e.modifierFlags = flags;
    // A drag carries click count 0 and other events carry 1. Pressure is 0 only on a release.
    e.clickCount = type == platform::EventType::LeftMouseDragged ? 0 : 1;
    e.pressure = type == platform::EventType::LeftMouseUp ? 0 : 1;
    return e;
}

platform::Event CanvasFixture::keyEvent(platform::EventType type, quint16 keyCode, quint64 flags)
{
    platform::Event e;
    e.type = type;
    e.keyCode = keyCode;
    e.modifierFlags = flags;
    return e;
}

void CanvasFixture::post(const platform::Event &event)
{
    platform::EventQueue::shared().postEvent(event);
}

void CanvasFixture::postDrags(QPointF from, QPointF to, int steps, quint64 flags)
{
    // Counting from 1 skips `from` and ends exactly on `to`: for example, from (0,0) to (20,0) in
    // 2 steps posts (10,0) and then (20,0). With steps of 0 nothing is posted.
    for (int i = 1; i <= steps; ++i)
        post(pointerEvent(platform::EventType::LeftMouseDragged, from + (to - from) * (double(i) / steps), flags));
}

void CanvasFixture::press(MRKODraw &canvas, QPointF point, quint64 flags, int clickCount)
{
    platform::Event e = pointerEvent(platform::EventType::LeftMouseDown, point, flags);
    // This overrides pointerEvent's count of 1 so a test can press as a double click.
    e.clickCount = clickCount;
    canvas.mouseDown(e);
}

bool CanvasFixture::pressDraggingRight(RecordingCanvas &canvas, QPointF from, int steps, int at,
                                       const std::function<void()> &during)
{
    bool ran = false;
    // The callback captures `ran` and `during` by reference, so it is only valid while this
    // function runs.
    canvas.onDrawnDrag = [&](int n) {
        if (n != at)
            return;
        during();
        ran = true;
    };
    // For example, from (10,10) with 3 steps the drag ends at (40,10).
    const QPointF to = from + QPointF(10.0 * steps, 0);
    postDrags(from, to, steps);
    post(pointerEvent(platform::EventType::LeftMouseUp, to));
    // The drags and the release are already queued, so they play inside this press.
    press(canvas, from);
    // Cleared so that no later drag calls a callback whose captures are gone.
    canvas.onDrawnDrag = nullptr;
    return ran;
}

QColor CanvasFixture::cachePixel(const MRKODraw &canvas, const QImage &cache, QPointF point)
{
    const QRectF rect = canvas.stroke().contextRect;
    // Cache pixels per point: for example, an 800-pixel-wide cache over a 400-point rect gives 2.
    const double scale = cache.width() / rect.width();
    const int x = int(std::floor((point.x() - rect.x()) * scale));
    // View y grows upward and image rows run downward. For example, y 0 in an 800-row cache reads
    // row 799.
    const int row = cache.height() - 1 - int(std::floor((point.y() - rect.y()) * scale));
    // Reads four bytes per pixel, in the order the cache stores them.
    const uchar *p = cache.constScanLine(row) + x * 4;
    return QColor(p[0], p[1], p[2], p[3]);
}

QImage CanvasFixture::cacheImage(const MRKODraw &canvas)
{
    const platform::BitmapContext *cache = canvas.stroke().currentCacheContext();
    return cache ? cache->makeImage() : QImage();
}

bool CanvasFixture::isTransparent(const QImage &image)
{
    // Only the alpha byte, at offset 3 of each 4-byte pixel, is read. An image with no rows counts
    // as transparent.
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x * 4 + 3] != 0)
                return false;
    }
    return true;
}

platform::LayerPtr CanvasFixture::finishSquare(MRKODraw &canvas, QPointF at, const QColor &color)
{
    platform::LayerPtr layer = platform::Layer::create();
    // The square is 20 by 20 pixels and sets no contents scale, unlike addDrawing.
    QImage image(20, 20, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    layer->setFrame(QRectF(at, QSizeF(20, 20)));
    layer->setContents(std::make_shared<const QImage>(image));
    canvas.finalizeDrawWithLayerOrNil(layer);
    return layer;
}

platform::LayerPtr CanvasFixture::addDrawing(MRKODraw &canvas, const QRectF &frame, const QColor &color)
{
    const double scale = canvas.displayScale();
    // The pixel size is points times the display scale, truncated. For example, a 40-point frame
    // at scale 2 gives 80 pixels.
    QImage image(int(frame.width() * scale), int(frame.height() * scale), QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    platform::LayerPtr layer = platform::Layer::create();
    layer->setFrame(frame);
    layer->setContentsScale(scale);
    layer->setContents(std::make_shared<const QImage>(image));
    canvas.finalizeDrawWithLayerOrNil(layer);
    return layer;
}

void CanvasFixture::pointAt(const MRKODraw &canvas, QPointF point)
{
    // Canvas y grows upward while widget y grows downward. For example, point (60,60) on a
    // 400-high canvas becomes widget (60,340).
    QCursor::setPos(canvas.mapToGlobal(QPointF(point.x(), canvas.height() - point.y())).toPoint());
}

void CanvasFixture::hover(MRKODraw &canvas, QPointF point, quint64 flags)
{
    pointAt(canvas, point);
    canvas.mouseMoved(pointerEvent(platform::EventType::MouseMoved, point, flags));
}

void CanvasFixture::useRoundFlashlight(double magnifyScale)
{
    inkora::LiveSettings &live = inkora::liveSettings();
    // Ratio 1 with a radius of 100 and an edge smoothness of 0 gives a hard-edged circle.
    MRKOUtils::setFlashLightRatio(1);
    live.flashlightRadius = 100;
    live.flashlightEdgeSmoothness = 0;
    live.flashlightRectShape = false;
    live.useMagnifying = true;
    live.magnifyScale = magnifyScale;
}
