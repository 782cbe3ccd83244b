#include "bench/support/ProcessCpu.h"
#include "canvas/CanvasSnapshots.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOMagnifyG.h"
#include "canvas/Magnifier.h"
#include "canvas/Whiteboard.h"
#include "foundation/LayerCompositing.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/ScreenGrabber.h"
#include "platform/Services.h"
#include "snapshots/MRKOSnapshot.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QPointF kNoPoint(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());

// Windows below the overlay: a full-screen picture the captures must compose.
class Backdrop final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int x = 0; x < width(); x += 8)
            painter.fillRect(x, 0, 4, height(), QColor(x % 256, 80, 200));
    }
};

struct Scene
{
    Backdrop backdrop;
    QWidget overlay;
    MRKODraw *canvas = nullptr;

    Scene()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        backdrop.setGeometry(screen);
        backdrop.show();
        overlay.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        overlay.setAttribute(Qt::WA_TranslucentBackground);
        overlay.setGeometry(screen);
        // A child of the overlay, at the display's scale (QT_SCALE_FACTOR=2 on a 3840 x 2160 server gives 2).
        canvas = new MRKODraw(QRectF(QPointF(0, 0), screen.size()),
                              QGuiApplication::primaryScreen()->devicePixelRatio(), &overlay);
        overlay.show();
        (void)QTest::qWaitForWindowExposed(&overlay);
        QTest::qWait(300);
    }
};

// Made on first use, destroyed before the application.
std::unique_ptr<Scene> &theScene()
{
    static std::unique_ptr<Scene> s;
    return s;
}

Scene &scene()
{
    if (!theScene())
        theScene() = std::make_unique<Scene>();
    return *theScene();
}

// One frame of the glass: capture, glass update and repaint of the hole. Arguments: radius, scale x 10, method.
// Where the glass captures on a worker, a frame waits for a capture newer than the last, moves the hole (which shows
// it and asks for the next) and repaints; the next capture runs meanwhile, so the figure is the time between the
// frames the user sees. Counters: this program's CPU per frame (both threads), the X server's and the compositor's
// (scripts/bench-magnifier gives their process ids), in milliseconds.
void magnifierFrame(benchmark::State &state)
{
    inkora::LiveSettings &live = inkora::liveSettings();
    live.flashlightRadius = double(state.range(0));
    live.magnifyScale = double(state.range(1)) / 10;
    live.magnifyMethod = state.range(2);
    live.magnifyMode = 0;
    live.useMagnifying = true;
    MRKODraw &canvas = *scene().canvas;
    canvas.flashlight().removeDarkOverlay();
    canvas.flashlight().makeDarkOverlayWithEvent(nullptr);
    canvas.flashlight().showCircleAtPoint(QPointF(700, 450), kNoPoint, false);
    // Past the shade's fade and the opening zoom, and their last repaint of the whole display: under load they
    // may end well after their nominal time.
    QTest::qWait(250);
    for (int i = 0; i < 100 && (canvas.flashlight().darkBack()->hasRunningAnimationsInTree() ||
                                (canvas.magnifier().magnifyGlassLayer() &&
                                 canvas.magnifier().magnifyGlassLayer()->hasRunningAnimations()));
         ++i)
        QTest::qWait(20);
    QTest::qWait(50);
    MRKOMagnifyG *magnifier = canvas.magnifier().magnifyG();
    if (!magnifier) {
        state.SkipWithError("no glass");
        return;
    }
    const bool worker = magnifier->capturesOnWorker();
    double x = 600;
    inkora::bench::CpuMeter cpu;
    for (auto _ : state) {
        x = x > 800 ? 600 : x + 3;
        const quint64 taken = magnifier->workerCaptures();
        while (worker && magnifier->workerCaptures() == taken)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        canvas.flashlight().showCircleAtPoint(QPointF(x, 450), kNoPoint, false);
        QCoreApplication::processEvents(); // the repaint of the areas the change asked for
    }
    const inkora::bench::CpuMeter::Seconds used = cpu.take();
    const double frames = double(state.iterations());
    state.counters["own_ms"] = 1000 * used.own / frames;
    state.counters["xserver_ms"] = 1000 * used.xserver / frames;
    state.counters["compositor_ms"] = 1000 * used.compositor / frames;
    state.SetLabel(worker ? "worker" : "in turn");
    canvas.flashlight().removeDarkOverlay();
}
BENCHMARK(magnifierFrame)
    ->ArgsProduct({{100, 300, 500}, {15, 20, 40, 160}, {0, 1}})
    ->ArgNames({"radius", "scale10", "method"})
    ->Unit(benchmark::kMillisecond);

// The capture alone of a live glass: the region 1/scale the size of a hole of the radius at the display's centre,
// below the overlay. Arguments: radius, scale x 10.
void glassCapture(benchmark::State &state)
{
    MRKODraw &canvas = *scene().canvas;
    const inkora::CaptureDisplay display = canvas.whiteboard().captureDisplay();
    const double side = std::ceil(2.0 * double(state.range(0)) * 10 / double(state.range(1)));
    const QPointF centre = canvas.bounds().center();
    const QRectF global =
        inkora::globalCaptureRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), display);
    const QRect pixels = QRectF(global.x() * display.scale, global.y() * display.scale, global.width() * display.scale,
                                global.height() * display.scale)
                             .toAlignedRect();
    const auto window = quint64(canvas.window()->winId());
    for (auto _ : state) {
        const QImage image = platform::services().screenGrabber->grabBelowWindow(window, false, pixels);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(glassCapture)
    ->ArgsProduct({{100, 500}, {20}})
    ->ArgNames({"radius", "scale10"})
    ->Unit(benchmark::kMillisecond);

// For comparison: a whole-display capture below the overlay, as a still image takes it.
void wholeDisplayCapture(benchmark::State &state)
{
    MRKODraw &canvas = *scene().canvas;
    for (auto _ : state) {
        const QImage image = inkora::fullScreenRepWithWindowID(quint64(canvas.window()->winId()),
                                                               canvas.whiteboard().captureDisplay(), false);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(wholeDisplayCapture)->Unit(benchmark::kMillisecond);

// A flash shot of the whole display, the canvas included, onto the cleared clipboard (at 2880 x 1800 on a display
// of that size).
void flashShotToClipboard(benchmark::State &state)
{
    MRKODraw &canvas = *scene().canvas;
    inkora::liveSettings().takeCopyDazadUdizToClipboard = true;
    for (auto _ : state) {
        if (!canvas.snapshots().dazadUdiz()) {
            state.SkipWithError("no flash shot");
            return;
        }
    }
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    state.SetLabel(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
}
BENCHMARK(flashShotToClipboard)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A real X server with a compositing manager: captures compose the windows below.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theScene().reset();
    return 0;
}
