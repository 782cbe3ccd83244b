/*
 * Benchmarks selection, moving and erasing on a 2880 x 1800 point canvas at scale 2, built on
 * Google Benchmark. Each benchmark builds a Scene, a shown view whose canvas holds red squares at
 * seeded random spots. It then either calls a canvas handler directly, or posts the drag, release
 * or key events to the shared event queue and makes a single press call that runs through them.
 * Cursor moves, event posting and cleanup sit between PauseTiming and ResumeTiming, so only the
 * handlers are timed. The inverted rate counters turn the time of an iteration into the time of
 * one step.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasSelection.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "platform/EventQueue.h"
#include "platform/Keys.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QRandomGenerator>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QSizeF kDisplay(2880, 1800); // points
constexpr double kScale = 2;

platform::Event event(platform::EventType type, QPointF point, quint64 flags = 0)
{
    platform::Event e;
    e.type = type;
    e.locationInWindow = point;
    e.modifierFlags = flags;
    // Only a press gets a click count of 1; every other type gets 0.
    e.clickCount = type == platform::EventType::LeftMouseDown ? 1 : 0;
    e.pressure = 1;
    return e;
}

/// A shown display-sized canvas in freeze mode with `count` opaque 60-point squares spread over it.
struct Scene
{
    QWidget view;
    std::unique_ptr<MRKODraw> canvas;

    explicit Scene(int count, qint64 mode = MRKODissolveModeFreeze)
    {
        view.resize(kDisplay.toSize());
        canvas = std::make_unique<MRKODraw>(QRectF(QPointF(0, 0), kDisplay), kScale, &view);
        canvas->setDissolveMode(mode);
        QImage square(int(60 * kScale), int(60 * kScale), QImage::Format_RGBA8888_Premultiplied);
        square.fill(Qt::red);
        const auto image = std::make_shared<const QImage>(square);
        // A fixed seed puts the squares at the same spots on every run. Bounding by size minus 60
        // keeps each 60-point square whole on the display: x falls in 0 to 2819.
        QRandomGenerator random(7);
        for (int i = 0; i < count; ++i) {
            auto layer = platform::Layer::create();
            layer->setFrame(QRectF(random.bounded(int(kDisplay.width() - 60)),
                                   random.bounded(int(kDisplay.height() - 60)), 60, 60));
            layer->setContentsScale(kScale);
            layer->setContents(image);
            canvas->finalizeDrawWithLayerOrNil(layer);
        }
        AppDelegate::undoManager().removeAllActions();
        view.show();
        flushPainting();
    }
    ~Scene()
    {
        // The canvas is a child of the view: it goes first.
        canvas.reset();
    }
    void pointAt(QPointF point) const
    {
        // The canvas counts y upward, so y is flipped before mapping: (100, 300) becomes (100,
        // 1500) in widget terms.
        QCursor::setPos(canvas->mapToGlobal(QPointF(point.x(), kDisplay.height() - point.y())).toPoint());
    }
    void flushPainting()
    {
        // Delivers the pending repaints now, so painting falls inside the timed region.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
};

// Returns the process's peak resident size in MB, or 0 when the status file can't be read or has
// no VmHWM line.
double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// One hover per pointer motion over 500 drawings, with the hand (Ctrl) held: the hit test, the highlight and the
// action cursor.
void hoverWith500Drawings(benchmark::State &state)
{
    Scene scene(500);
    QRandomGenerator random(3);
    for (auto _ : state) {
        state.PauseTiming();
        // The point is drawn with the clock paused, so only the hover handling is timed.
        const QPointF point(random.bounded(int(kDisplay.width())), random.bounded(int(kDisplay.height())));
        scene.pointAt(point);
        const platform::Event moved = event(platform::EventType::MouseMoved, point, platform::kCommandFlag);
        state.ResumeTiming();
        scene.canvas->selection().selectWithEvent(moved);
    }
}
BENCHMARK(hoverWith500Drawings)->Unit(benchmark::kMicrosecond);

// One step of a rubber band over 500 drawings, without painting: a band of 400 steps across the display, divided.
void rubberBandStepWith500Drawings(benchmark::State &state)
{
    constexpr int kSteps = 400;
    Scene scene(500);
    const QPointF from(10, 10), to(kDisplay.width() - 10, kDisplay.height() - 10);
    platform::EventQueue &queue = platform::EventQueue::shared();
    for (auto _ : state) {
        state.PauseTiming();
        // Step i lies at from + (to - from) * i / 400, so the band moves 7.15 by 4.45 points per
        // step; step 1 is at (17.15, 14.45).
        for (int i = 1; i <= kSteps; ++i)
            queue.postEvent(event(platform::EventType::LeftMouseDragged, from + (to - from) * (double(i) / kSteps)));
        // Posted after all the drags, so it is the last event the selecting call reads.
        platform::Event escape = event(platform::EventType::KeyDown, to);
        escape.keyCode = platform::kKeyEscape;
        queue.postEvent(escape);
        state.ResumeTiming();
        scene.canvas->selection().selectingWithEvent(event(platform::EventType::LeftMouseDown, from), from, 2);
        state.PauseTiming();
        // Delivers whatever the band left posted, before the next iteration and outside the
        // timing.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // Throughput is then counted in band steps, not iterations.
    state.SetItemsProcessed(state.iterations() * kSteps);
    // Divides the time of an iteration by 400: 40 ms per band gives 0.1 ms per step.
    state.counters["step_us"] =
        benchmark::Counter(double(kSteps), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(rubberBandStepWith500Drawings)->Unit(benchmark::kMillisecond);

// One step of a multiple move of 500 drawings, the canvas's painting of the changed area included.
void multipleMoveStepWith500Drawings(benchmark::State &state)
{
    Scene scene(500);
    scene.pointAt(QPointF(1000, 1000));
    // Every one of the 500 squares is selected, so each step moves them all.
    scene.canvas->selection().selectAllLayers();
    double x = 1000;
    double dx = 3;
    for (auto _ : state) {
        // x bounces in 3-point steps between 600 and 1400: from 1000 it reaches 1402 after 134
        // steps and turns back.
        x += dx;
        if (x > 1400 || x < 600)
            dx = -dx;
        scene.canvas->mover().moveMultipleLayersWithEvent(event(platform::EventType::MouseMoved, QPointF(x, 1000)));
        scene.flushPainting();
    }
    // Ends the move the loop left open, before the Scene is destroyed.
    inkora::CanvasMove::cancelMultipleMoveIfNeeded();
}
BENCHMARK(multipleMoveStepWith500Drawings)->Unit(benchmark::kMillisecond);

// One drag of an eraser stroke at scale 2 for an eraser of 80 and of 400 points (a stroke of 200 drags along the
// display, divided; fade mode, so the release touches nothing).
void eraserPerEvent(benchmark::State &state)
{
    constexpr int kDrags = 200;
    inkora::liveSettings().limitMouseFPS = false;
    // The argument gives the eraser size: 80 or 400 points.
    inkora::liveSettings().eraserSize = state.range(0);
    Scene scene(0, MRKODissolveModeFade);
    const QPointF from(500, 900), to(2300, 900);
    scene.pointAt(from);
    // Control and Option are the flags the pointer benchmark uses for its eraser variant; this
    // motion happens once, before the first stroke.
    scene.canvas->mouseMoved(
        event(platform::EventType::MouseMoved, from, platform::kControlFlag | platform::kOptionFlag));
    platform::EventQueue &queue = platform::EventQueue::shared();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i <= kDrags; ++i)
            queue.postEvent(event(platform::EventType::LeftMouseDragged, from + (to - from) * (double(i) / kDrags)));
        queue.postEvent(event(platform::EventType::LeftMouseUp, to));
        state.ResumeTiming();
        // Only this press is timed, and it consumes the queued drags and the release.
        scene.canvas->mouseDown(event(platform::EventType::LeftMouseDown, from));
    }
    state.counters["drag_us"] =
        benchmark::Counter(double(kDrags), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(eraserPerEvent)->Arg(80)->Arg(400)->ArgName("points")->Unit(benchmark::kMillisecond);

// The release of an erasing stroke across the whole display over 100 drawings: all are flattened into one.
void eraseReleaseOver100Drawings(benchmark::State &state)
{
    inkora::liveSettings().limitMouseFPS = false;
    inkora::liveSettings().eraserSize = 80;
    const QPointF from(50, 50), to(kDisplay.width() - 50, kDisplay.height() - 50);
    platform::EventQueue &queue = platform::EventQueue::shared();
    std::unique_ptr<Scene> scene;
    for (auto _ : state) {
        state.PauseTiming();
        // The release flattens the drawings, so each stroke needs a new scene. The old one is
        // destroyed first, then its undo actions are cleared, then 100 squares are placed again.
        scene.reset();
        AppDelegate::undoManager().removeAllActions();
        scene = std::make_unique<Scene>(100);
        scene->pointAt(from);
        scene->canvas->mouseMoved(
            event(platform::EventType::MouseMoved, from, platform::kControlFlag | platform::kOptionFlag));
        // The stroke passes the middle (1440, 900) and ends near the far corner (2830, 1750).
        queue.postEvent(event(platform::EventType::LeftMouseDragged, (from + to) / 2));
        queue.postEvent(event(platform::EventType::LeftMouseDragged, to));
        queue.postEvent(event(platform::EventType::LeftMouseUp, to));
        state.ResumeTiming();
        scene->canvas->mouseDown(event(platform::EventType::LeftMouseDown, from));
    }
    // VmHWM is a high-water mark for the whole process, so it also includes any benchmark that ran
    // earlier.
    state.counters["peak_MB"] = peakResidentMB();
}
// Each iteration rebuilds a 100-drawing scene, so the count is held to 5.
BENCHMARK(eraseReleaseOver100Drawings)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
