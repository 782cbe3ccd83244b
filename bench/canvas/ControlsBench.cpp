#include "app/AppDelegate.h"
#include "canvas/CanvasSnapshots.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/StaticSelection.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/LayerRecolour.h"
#include "objects/MRKOPillHandlesView.h"
#include "objects/MRKORectanglePill.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "platform/EventQueue.h"
#include "platform/UndoManager.h"
#include "snapshots/MRKOSnapshot.h"
#include "tools/MRKOColorType.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

platform::Event event(platform::EventType type, QPointF point)
{
    platform::Event e;
    e.type = type;
    e.locationInWindow = point;
    e.clickCount = type == platform::EventType::LeftMouseDown ? 1 : 0;
    return e;
}

/// A shown freeze-mode canvas of the size (points) and scale on a view of its own.
struct Canvas
{
    QWidget view;
    std::unique_ptr<MRKODraw> canvas;

    Canvas(QSizeF size, double scale)
    {
        view.resize(size.toSize());
        canvas = std::make_unique<MRKODraw>(QRectF(QPointF(0, 0), size), scale, &view);
        canvas->setDissolveMode(MRKODissolveModeFreeze);
        view.show();
    }
    ~Canvas() { canvas.reset(); }
};

// One colour change of a bitmap drawing in rainbow mode: the hue of every pixel turned from the selected image. The
// drawing is thick soft-edged strokes in a rainbow gradient over a clear background; with a third argument of 1 every
// pixel has a colour of its own instead, the worst case.
QImage drawingOfSize(int width, int height, bool everyPixelDiffers)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (everyPixelDiffers) {
        QRandomGenerator random(3);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        return image;
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width, height);
    for (int i = 0; i <= 6; ++i)
        gradient.setColorAt(i / 6.0, QColor::fromHslF(i / 6.0 * 0.9, 1.0, 0.5, 0.9));
    painter.setPen(QPen(QBrush(gradient), std::max(4, width / 40), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i)
        painter.drawLine(QPointF(width * (i % 4) / 4.0, 0),
                         QPointF(width * (1 + i % 4) / 4.0, height * (i + 1) / 12.0));
    return image;
}

void hueRotationPerColourChange(benchmark::State &state)
{
    const QImage initial = drawingOfSize(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    double hue = 0;
    for (auto _ : state) {
        QImage context = initial.copy();
        hue = hue > 0.9 ? 0.05 : hue + 0.05;
        inkora::rotateHue(context, hue, 1.0);
        benchmark::DoNotOptimize(context.constBits());
    }
}
BENCHMARK(hueRotationPerColourChange)
    ->Args({500, 500, 0})
    ->Args({1000, 1000, 0})
    ->Args({2880, 1800, 0})
    ->Args({1000, 1000, 1})
    ->Unit(benchmark::kMillisecond);

// One drag event on the right-middle handle of a selected 1000 x 600 point rectangle at scale 2: the resize, the
// model rendered again and the box and handles placed; a drag of 200 events, divided.
void handleDragPerEvent(benchmark::State &state)
{
    constexpr int kSteps = 200;
    Canvas scene(QSizeF(1440, 900), 2);
    MRKODraw &canvas = *scene.canvas;
    const QRectF rect(200, 100, 1000, 600);
    const platform::LayerPtr layer = platform::Layer::create();
    OpaqueContent::setPill(*layer, std::make_shared<MRKORectanglePill>(MRKOToolTypeRectangle, rect, QColor(Qt::red),
                                                                       QColor(Qt::red), MRKOColorTypeCustom, 0, 10,
                                                                       false, false));
    layer->setContentsScale(2);
    OpaqueContent::updateGraphicLayer(*layer);
    canvas.finalizeDrawWithLayerOrNil(layer);
    canvas.staticSelection().setStaticSelectionLayer(layer);
    MRKOPillHandlesView *handles = canvas.selectedLayerControls()->pillHandlesView();
    const QPointF start = MRKOPill::handlePoint(MRKOPillHandleRightMiddle,
                                                MRKOPill::handlesFrameFromHandlesViewFrame(handles->frameInCanvas()));
    platform::EventQueue &queue = platform::EventQueue::shared();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i <= kSteps; ++i)
            queue.postEvent(
                event(platform::EventType::LeftMouseDragged, start - QPointF(i * 2.0, (i % 2) ? 0.5 : 0.0)));
        queue.postEvent(event(platform::EventType::LeftMouseUp, start));
        state.ResumeTiming();
        canvas.mouseDown(event(platform::EventType::LeftMouseDown, start));
        state.PauseTiming();
        AppDelegate::undoManager().removeAllActions();
        state.ResumeTiming();
    }
    state.counters["event_ms"] = benchmark::Counter(
        double(kSteps) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(handleDragPerEvent)->Unit(benchmark::kMillisecond);

// Loading a stored snapshot of 500 drawings onto a canvas with 500 drawings, then undoing it.
void applyAndUndoSnapshotOf500(benchmark::State &state)
{
    Canvas scene(QSizeF(1440, 900), 2);
    MRKODraw &canvas = *scene.canvas;
    QImage square(120, 120, QImage::Format_RGBA8888_Premultiplied);
    square.fill(Qt::blue);
    const auto image = std::make_shared<const QImage>(square);
    QRandomGenerator random(5);
    std::vector<platform::LayerPtr> stored;
    for (int i = 0; i < 500; ++i) {
        auto layer = platform::Layer::create();
        layer->setFrame(QRectF(random.bounded(1380), random.bounded(840), 60, 60));
        layer->setContentsScale(2);
        layer->setContents(image);
        // The snapshot holds other drawings than the canvas: an equal one would change nothing.
        const platform::LayerPtr other = OpaqueContent::layerCopyWithPill(*layer);
        other->setFrame(layer->frame().translated(3, 3));
        stored.push_back(other);
        canvas.finalizeDrawWithLayerOrNil(layer);
    }
    QImage screen(2880, 1800, QImage::Format_RGBA8888_Premultiplied);
    screen.fill(Qt::white);
    const auto shot = MRKOSnapshot::snapshotWithLayers(stored, screen, canvas.bounds(), canvas.index());
    AppDelegate::undoManager().removeAllActions();
    canvas.snapshots().loadSnapshot(shot);
    if (!AppDelegate::undoManager().canUndo()) {
        state.SkipWithError("the snapshot was not applied");
        return;
    }
    AppDelegate::undoManager().undo();
    for (auto _ : state) {
        canvas.snapshots().loadSnapshot(shot);
        AppDelegate::undoManager().undo();
    }
}
BENCHMARK(applyAndUndoSnapshotOf500)->Unit(benchmark::kMillisecond);

} // namespace
