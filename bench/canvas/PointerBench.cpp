#include "app/AppDelegate.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "platform/Clock.h"
#include "platform/EventQueue.h"
#include "platform/Keys.h"
#include "platform/Services.h"
#include "platform/UndoManager.h"
#include "remote/MRKOPositionController.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

// The pointer's companions on a display of 3840 x 2160 pixels at scale 2: the ball and ring under every motion,
// the frames of a click mark and a step of the phone's stroke, painting included.

namespace {

const QSizeF kDisplay(1920, 1080); // points
constexpr double kScale = 2;

platform::Event moved(QPointF point, quint64 flags = 0)
{
    platform::Event e;
    e.type = platform::EventType::MouseMoved;
    e.locationInWindow = point;
    e.modifierFlags = flags;
    return e;
}

/// A shown canvas in freeze mode with `count` 60-point squares spread over it.
struct Scene
{
    QWidget view;
    std::unique_ptr<MRKODraw> canvas;

    explicit Scene(int count)
    {
        view.resize(kDisplay.toSize());
        canvas = std::make_unique<MRKODraw>(QRectF(QPointF(0, 0), kDisplay), kScale, &view);
        canvas->setDissolveMode(MRKODissolveModeFreeze);
        QImage square(int(60 * kScale), int(60 * kScale), QImage::Format_RGBA8888_Premultiplied);
        square.fill(Qt::red);
        const auto image = std::make_shared<const QImage>(square);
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
        flush();
    }
    ~Scene() { canvas.reset(); } // a child of the view: it goes first
    void pointAt(QPointF point) const
    {
        QCursor::setPos(canvas->mapToGlobal(QPointF(point.x(), kDisplay.height() - point.y())).toPoint());
    }
    static void flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
};

// One pointer motion over 50 drawings: ball, hover selection and painting; the eraser variant carries a ring of
// 400 points instead of the ball.
void mouseMovedWith50Drawings(benchmark::State &state)
{
    const bool eraser = state.range(0) != 0;
    inkora::liveSettings().eraserSize = 400;
    Scene scene(50);
    const quint64 flags = eraser ? platform::kControlFlag | platform::kOptionFlag : 0;
    double x = 400;
    double dx = 7;
    for (auto _ : state) {
        x += dx;
        if (x > 1500 || x < 400)
            dx = -dx;
        const QPointF point(x, 540);
        state.PauseTiming();
        scene.pointAt(point);
        state.ResumeTiming();
        scene.canvas->mouseMoved(moved(point, flags));
        scene.flush();
    }
}
BENCHMARK(mouseMovedWith50Drawings)->Arg(0)->Arg(1)->ArgName("ring")->Unit(benchmark::kMicrosecond);

// One painted frame of the ray burst (0) or the ring (1): thirty repaints of its square while it runs.
void clickMarkFrame(benchmark::State &state)
{
    Scene scene(50);
    scene.pointAt(QPointF(960, 540));
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(0) == 0)
            scene.canvas->blinkForPoint(QPointF(960, 540));
        else
            scene.canvas->blinkForPointCircle(QPointF(960, 540));
        state.ResumeTiming();
        for (int i = 0; i < 30; ++i) {
            scene.canvas->update(QRect(858, 438, 205, 205));
            scene.flush();
            ++frames;
        }
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["frame_us"] =
        benchmark::Counter(double(frames) / double(state.iterations()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(clickMarkFrame)->Arg(0)->Arg(1)->ArgName("ring")->Unit(benchmark::kMillisecond);

// One step of the phone's stroke: the ball moves, the brush renders and the canvas paints.
void remoteDragStep(benchmark::State &state)
{
    Scene scene(0);
    scene.canvas->setBallPosition(QPointF(300, 500));
    scene.canvas->simulateMouseDown();
    double x = 300;
    double dx = 5;
    for (auto _ : state) {
        x += dx;
        if (x > 1600 || x < 300)
            dx = -dx;
        scene.canvas->setBallPosition(QPointF(x, 500 + (int(x) % 40)));
        scene.canvas->simulateMouseDragged();
        scene.flush();
    }
    scene.canvas->simulateMouseUp();
}
BENCHMARK(remoteDragStep)->Unit(benchmark::kMicrosecond);

// A drag of the pen or the text tool by the mouse (its pointer loop) or by the phone, 100 samples of a box that grows
// and shrinks in both directions, painting included; the text tool fits and draws its box at every sample. Reported
// per sample. Arguments: tool (0 pen, 1 text), source (0 mouse, 1 phone).
void dragSample(benchmark::State &state)
{
    constexpr int kSamples = 100;
    const bool text = state.range(0) != 0;
    const bool phone = state.range(1) != 0;
    Scene scene(0);
    scene.canvas->setToolType(text ? MRKOToolTypeText : MRKOToolTypeBrush);
    const QPointF press(300, 300);
    const auto at = [&](int i) {
        return press + QPointF(250 + 200 * std::sin(i * 0.05), 60 + 40 * std::cos(i * 0.07));
    };
    for (auto _ : state) {
        if (phone) {
            scene.canvas->setBallPosition(press);
            scene.canvas->simulateMouseDown();
            for (int i = 1; i <= kSamples; ++i) {
                scene.canvas->setBallPosition(at(i));
                scene.canvas->simulateMouseDragged();
                scene.flush();
            }
            scene.canvas->simulateMouseUp();
        } else {
            platform::EventQueue &queue = platform::EventQueue::shared();
            for (int i = 1; i <= kSamples; ++i) {
                platform::Event drag;
                drag.type = platform::EventType::LeftMouseDragged;
                drag.locationInWindow = at(i); // the canvas fills its window
                drag.pressure = 1;
                queue.postEvent(drag);
            }
            platform::Event up;
            up.type = platform::EventType::LeftMouseUp;
            up.locationInWindow = at(kSamples);
            queue.postEvent(up);
            platform::Event down;
            down.type = platform::EventType::LeftMouseDown;
            down.locationInWindow = press;
            down.clickCount = 1;
            scene.canvas->mouseDown(down);
            scene.flush();
        }
        state.PauseTiming();
        AppDelegate::undoManager().removeAllActions();
        scene.canvas->finishing().clearCanvas();
        state.ResumeTiming();
    }
    state.counters["per_sample"] =
        benchmark::Counter(kSamples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(dragSample)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"text", "phone"})->Unit(benchmark::kMillisecond);

double processCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallClock()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A pen stroke by the mouse whose 300 samples arrive one every 3 ms, as a mouse sends them, so that the pointer loop
// waits in the event loop between them; with a phone paired (pointer tracking on, the phone silent) the position
// controller's tracking timer runs all the while. Reports the share of a core the process spends over the stroke.
// Argument: phone (0 none, 1 tracking).
void pacedMouseStroke(benchmark::State &state)
{
    constexpr int kSamples = 300;
    constexpr int kSampleMs = 3;
    const bool phone = state.range(0) != 0;
    Scene scene(0);
    scene.canvas->setToolType(MRKOToolTypeBrush);
    if (phone)
        MRKOPositionController::sharedController().startUpdates();
    const QPointF press(300, 300);
    const auto at = [&](int i) {
        return press + QPointF(250 + 200 * std::sin(i * 0.05), 60 + 40 * std::cos(i * 0.07));
    };
    platform::EventQueue &queue = platform::EventQueue::shared();
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        int sent = 0;
        QTimer pointer;
        pointer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pointer, &QTimer::timeout, [&] {
            platform::Event e;
            e.type = ++sent <= kSamples ? platform::EventType::LeftMouseDragged : platform::EventType::LeftMouseUp;
            e.locationInWindow = at(std::min(sent, kSamples)); // the canvas fills its window
            e.pressure = 1;
            queue.postEvent(e);
            if (sent > kSamples)
                pointer.stop();
        });
        platform::Event down;
        down.type = platform::EventType::LeftMouseDown;
        down.locationInWindow = press;
        down.clickCount = 1;
        pointer.start(kSampleMs);
        const double cpuBefore = processCpu();
        const double wallBefore = wallClock();
        scene.canvas->mouseDown(down);
        scene.flush();
        cpu += processCpu() - cpuBefore;
        wall += wallClock() - wallBefore;
        state.PauseTiming();
        AppDelegate::undoManager().removeAllActions();
        scene.canvas->finishing().clearCanvas();
        QCoreApplication::processEvents(); // the timers the stroke held back fire between strokes
        state.ResumeTiming();
    }
    if (phone)
        MRKOPositionController::sharedController().stopUpdates();
    state.counters["core_pct"] = 100 * cpu / wall;
    state.counters["cpu_ms_per_stroke"] = 1000 * cpu / double(state.iterations());
}
BENCHMARK(pacedMouseStroke)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("phone")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
