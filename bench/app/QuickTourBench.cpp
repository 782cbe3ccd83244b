#include "app/MRKOQuickTourView.h"
#include "platform/Geometry.h"
#include "platform/ShapeLayer.h"
#include "platform/TextLayer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

const QSize kPixels(3840, 2160);

// The tour's view over a display of 3840 x 2160 pixels at the scale, with what a frame paints: the area the running
// animations cover now and covered at the last frame, plus whatever the layers asked for in between.
struct Veil
{
    explicit Veil(double scale)
        : scale(scale), points(kPixels.width() / scale, kPixels.height() / scale), view(QRectF(QPointF(0, 0), points)),
          screen(kPixels, QImage::Format_ARGB32_Premultiplied)
    {
        screen.setDevicePixelRatio(scale);
        screen.fill(Qt::transparent);
        for (const platform::LayerPtr &layer :
             {platform::LayerPtr(view.circleLayer()), platform::LayerPtr(view.textLayer()),
              platform::LayerPtr(view.descriptionLayer()), view.container()})
            layer->setContentsScale(scale);
        view.rootLayer()->setDisplayObserver([this](const QRectF &area) { asked |= area; });
    }

    // What the tour's first step shows while the veil fades in: the hole moves onto the tool bar at the left edge,
    // title and description appear.
    void showFirstStep()
    {
        const double barHeight = 446;
        view.showCircleAtPoint(30, points.height() - std::ceil(0.125 * points.height()) - barHeight / 2,
                               0.6 * barHeight, true);
        view.showText(QStringLiteral("Toolbar"),
                      QStringLiteral("Let's get started!\nThis is toolbar containing all essential tools.\nDuring this "
                                     "tour you can draw with enabled Freeze Mode\nusing all tools that will randomly "
                                     "switch from one to another."));
    }

    // Paints one frame the way the widget does and answers its time in milliseconds.
    double frame()
    {
        const QRectF animated = view.animatedArea();
        const QRectF dirty = (animated | lastAnimated | asked).adjusted(-1, -1, 1, 1) & QRectF(QPointF(0, 0), points);
        lastAnimated = animated;
        asked = QRectF();
        const QRect widgetDirty = platform::flipY(dirty, points.height()).toAlignedRect();
        const auto start = std::chrono::steady_clock::now();
        {
            QPainter painter(&screen);
            painter.setCompositionMode(QPainter::CompositionMode_Source); // the backing store clears what it repaints
            painter.fillRect(widgetDirty, Qt::transparent);
        }
        view.render(&screen, widgetDirty.topLeft(), QRegion(widgetDirty), {});
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, ms);
        dirtyPoints += dirty.width() * dirty.height();
        ++frames;
        return ms;
    }

    double scale;
    QSizeF points;
    MRKOQuickTourView view;
    QImage screen;
    QRectF asked;
    QRectF lastAnimated;
    double dirtyPoints = 0;
    qint64 frames = 0;
    double slowest = 0; // milliseconds
};

void report(benchmark::State &state, const Veil &veil)
{
    state.counters["dirty_share"] =
        veil.frames ? veil.dirtyPoints / double(veil.frames) / (veil.points.width() * veil.points.height()) : 0;
    state.counters["slowest_ms"] = veil.slowest;
}

// Frames of the 0.5 s fade-in that opens the tour, with the first step's hole move. Argument: scale.
void veilFadeIn(benchmark::State &state)
{
    const double scale = double(state.range(0));
    auto veil = std::make_unique<Veil>(scale);
    veil->showFirstStep();
    double dirtyPoints = 0;
    qint64 frames = 0;
    double slowest = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents(); // the run loop ends finished animations
        if (!veil->view.rootLayer()->hasRunningAnimationsInTree()) {
            dirtyPoints += veil->dirtyPoints;
            frames += veil->frames;
            slowest = std::max(slowest, veil->slowest);
            veil = std::make_unique<Veil>(scale); // a new view fades in again
            veil->showFirstStep();
        }
        state.SetIterationTime(veil->frame() / 1000);
    }
    veil->dirtyPoints += dirtyPoints;
    veil->frames += frames;
    veil->slowest = std::max(veil->slowest, slowest);
    report(state, *veil);
}
BENCHMARK(veilFadeIn)->Arg(1)->Arg(2)->ArgName("scale")->UseManualTime()->Unit(benchmark::kMillisecond);

// Frames of the hole moving between two tool buttons 40 points apart (steps 1 to 4), and to the tool bar's
// circle. Arguments: scale, jump (0: next button, 1: whole tool bar).
void veilHoleMove(benchmark::State &state)
{
    Veil veil(double(state.range(0)));
    veil.view.rootLayer()->sublayers().front()->removeAllAnimations(); // the fade-in is over
    veil.frame();
    const double top = veil.points.height() - 200;
    const QRectF buttons[2] = {QRectF(-6, top - 42, 72, 72), QRectF(-6, top - 82, 72, 72)};
    const QRectF bar(-140, top - 400, 340, 340);
    bool second = false;
    for (auto _ : state) {
        if (veil.view.circleLayer()->path() == veil.view.currentPath()) {
            second = !second;
            const QRectF to = state.range(1) ? (second ? bar : buttons[0]) : buttons[second ? 1 : 0];
            veil.view.showCircleWithRect(to, true);
        }
        // The run loop steps the move about 60 times a second; each step asks for its repaint.
        while (veil.asked.isEmpty() && veil.view.animatedArea().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(veil.frame() / 1000);
    }
    report(state, veil);
}
BENCHMARK(veilHoleMove)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"scale", "jump"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
