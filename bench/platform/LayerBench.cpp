/*
 * Benchmarks the layer renderer on one fixed tree: a root, a container filling the screen, and 50
 * bitmap layers of seeded random size and place. renderWholeScreen draws the whole tree into a
 * 2880 x 1800 pixel context scaled by 2, with shadows off or on. renderDirtyRect clears and
 * renders only a square at (600, 400) through the presentation path. Both reuse one context across
 * iterations and clear it before each render, so every iteration starts from the same pixels.
 * DoNotOptimize on the context's data keeps the render from being dropped as unused.
 */
#include "platform/BitmapContext.h"
#include "platform/Layer.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr QSizeF kScreen(1440, 900); // points
constexpr double kScale = 2;

// A container of 50 finished drawings: bitmap layers of 80 to 300 points at scale 2, scattered over the screen.
platform::LayerPtr makeTree(bool shadows)
{
    // A fixed seed of 7 makes every run, and both benchmarks, build the same tree.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> position(0, 1);
    std::uniform_real_distribution<double> side(80, 300);
    auto root = platform::Layer::create();
    root->setFrame(QRectF(QPointF(0, 0), kScreen));
    auto container = platform::Layer::create();
    container->setFrame(root->bounds());
    root->addSublayer(container);
    for (int i = 0; i < 50; ++i) {
        const QSizeF size(side(random), side(random));
        // The image is sized in pixels, so a 100 x 200 point layer gets a 200 x 400 image; the pen
        // below is 20 pixels, 10 points, wide.
        QImage picture((size * kScale).toSize(), QImage::Format_RGBA8888_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            // A hue of i / 50 spreads the 50 drawings around the colour wheel.
            p.setPen(QPen(QColor::fromHsvF(float(i) / 50, 1, 1), 10 * kScale));
            p.drawLine(QPointF(0, 0), QPointF(picture.width(), picture.height()));
        }
        auto drawing = platform::Layer::create();
        // Scaling by the screen less the layer's size keeps each layer wholly on screen: a 300
        // point width puts x in 0 to 1140.
        drawing->setFrame(QRectF(QPointF(position(random) * (kScreen.width() - size.width()),
                                         position(random) * (kScreen.height() - size.height())),
                                 size));
        drawing->setContents(std::make_shared<const QImage>(std::move(picture)));
        // Scale 2 maps the image's pixels back onto the frame's points.
        drawing->setContentsScale(kScale);
        drawing->setZPosition(-1);
        // i % 5 == 0 picks drawings 0, 5, …, 45, so 10 of the 50 get shadows.
        if (shadows && i % 5 == 0) {
            drawing->setShadowOpacity(0.5);
            drawing->setShadowRadius(4);
        }
        container->addSublayer(drawing);
    }
    return root;
}

void renderWholeScreen(benchmark::State &state)
{
    const auto root = makeTree(state.range(0) != 0);
    auto context = platform::BitmapContext::create(int(kScreen.width() * kScale), int(kScreen.height() * kScale));
    // Scaling by 2 lets the tree, laid out in points, fill the 2880 x 1800 pixel context.
    context->scaleCTM(kScale, kScale);
    for (auto _ : state) {
        context->clearRect(QRectF(QPointF(0, 0), kScreen));
        root->renderInContext(context->painter());
        benchmark::DoNotOptimize(context->data());
    }
}
// Argument 0 or 1 reaches makeTree through range(0) as shadows off or on.
BENCHMARK(renderWholeScreen)->Arg(0)->Arg(1)->ArgName("shadows")->Unit(benchmark::kMillisecond);

// A presentation render limited to a dirty rectangle, as the screen repaints one pointer step.
void renderDirtyRect(benchmark::State &state)
{
    const auto root = makeTree(false);
    auto context = platform::BitmapContext::create(int(kScreen.width() * kScale), int(kScreen.height() * kScale));
    context->scaleCTM(kScale, kScale);
    // The argument is the square's side in points: 30 covers 60 x 60 pixels.
    const double side = double(state.range(0));
    const QRectF dirty(600, 400, side, side);
    for (auto _ : state) {
        context->clearRect(dirty);
        root->renderPresentationInContext(context->painter(), dirty);
        benchmark::DoNotOptimize(context->data());
    }
}
BENCHMARK(renderDirtyRect)->Arg(30)->Arg(200)->ArgName("points")->Unit(benchmark::kMicrosecond);

} // namespace
