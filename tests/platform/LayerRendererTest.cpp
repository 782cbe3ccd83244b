#include "platform/LayerRenderer.h"

#include "platform/Animation.h"
#include "platform/Layer.h"
#include "tests/platform/LayerTestSupport.h"
#include "tests/support/InkoraFixture.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <string>
#include <vector>

using platform::Layer;
using platform::LayerPtr;

namespace {

class LayerRendererTest : public InkoraFixture
{
};

constexpr QSize kSize(200, 200);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255, 200);
const QColor kGreen(0, 160, 0);

// The presentation drawn over a cleared picture, whole or only where `dirty` (points, y up) asks.
QImage paint(const Layer &root, double scale, const std::optional<QRectF> &dirty)
{
    QImage image(kSize * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(0, image.height());
    painter.scale(scale, -scale);
    root.renderPresentationInContext(painter, dirty);
    return image;
}

// The pixels of a whole repaint inside the area, transparent ones outside it.
QImage cutOut(const QImage &whole, const QRect &area)
{
    QImage cut(whole.size(), whole.format());
    cut.fill(Qt::transparent);
    QPainter painter(&cut);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(area.topLeft(), whole.copy(area));
    return cut;
}

// The first pixel where two pictures differ, for the failure message.
std::string firstDifference(const QImage &one, const QImage &other)
{
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (one.pixel(x, y) != other.pixel(x, y))
                return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(one.pixel(x, y)) +
                       " instead of " + std::to_string(other.pixel(x, y));
    return "none";
}

LayerPtr container(const QRectF &frame)
{
    return makeLayer(frame); // draws nothing of its own
}

// A repaint of an area draws there exactly what a repaint of everything draws, and nothing elsewhere: whatever the
// walk skips (layers beside the area, a container's gathering of its sublayers' area) or draws another way (a
// rectangle's clip) must not show. Trees with layers at the area's edges, flipped, transformed, with shadows and
// borders reaching past their bounds, clipped square and round, and siblings out of zPosition order.
TEST_F(LayerRendererTest, ARepaintOfAnAreaDrawsThereWhatARepaintOfEverythingDraws)
{
    const std::vector<std::pair<const char *, std::function<LayerPtr()>>> trees{
        {"drawings in a container, some just beside the areas",
         [] {
             auto root = container({0, 0, 200, 200});
             auto drawings = container({0, 0, 200, 200});
             drawings->addSublayer(makeLayer({49.5, 20, 10, 10}, kRed));
             drawings->addSublayer(makeLayer({39.75, 60, 10.2, 30}, kBlue));
             drawings->addSublayer(makeLayer({100, 99.5, 30, 0.75}, kGreen));
             drawings->addSublayer(makeLayer({150, 150, 40, 40}, kRed));
             auto nested = container({30, 30, 100, 100});
             nested->addSublayer(makeLayer({10, 10, 20.5, 20.5}, kGreen));
             drawings->addSublayer(nested);
             root->addSublayer(drawings);
             return root;
         }},
        {"a geometry-flipped layer's sublayers",
         [] {
             auto root = container({0, 0, 200, 200});
             auto flipped = container({0, 10, 200, 180});
             flipped->setGeometryFlipped(true);
             flipped->addSublayer(makeLayer({20, 10, 30, 30}, kRed));
             flipped->addSublayer(makeLayer({120, 140, 25, 20}, kBlue));
             auto sub = makeLayer({60, 70, 40, 40}, kGreen);
             sub->setGeometryFlipped(true);
             sub->addSublayer(makeLayer({5, 2, 10, 10}, kRed));
             flipped->addSublayer(sub);
             root->addSublayer(flipped);
             return root;
         }},
        {"a flipped layer composed apart at half opacity",
         [] {
             auto root = container({0, 0, 200, 200});
             auto flipped = container({0, 0, 200, 200});
             flipped->setGeometryFlipped(true);
             flipped->setOpacity(0.5);
             flipped->addSublayer(makeLayer({20, 10, 30, 30}, kRed));
             flipped->addSublayer(makeLayer({110, 150, 30, 30}, kBlue));
             root->addSublayer(flipped);
             return root;
         }},
        {"rotated and scaled layers",
         [] {
             auto root = container({0, 0, 200, 200});
             auto turned = container({20, 20, 160, 160});
             turned->setAffineTransform(QTransform().rotate(30));
             turned->addSublayer(makeLayer({10, 10, 40, 20}, kRed));
             turned->addSublayer(makeLayer({100, 120, 30, 30}, kBlue));
             auto tilted = makeLayer({95, 40, 30, 10}, kGreen);
             tilted->setAffineTransform(QTransform().rotate(-50).scale(1.5, 0.7));
             root->addSublayer(turned);
             root->addSublayer(tilted);
             return root;
         }},
        {"a shadow and a border reaching past the bounds",
         [] {
             auto root = container({0, 0, 200, 200});
             auto shaded = makeLayer({30, 110, 40, 30}, kBlue);
             shaded->setShadowOpacity(1);
             shaded->setShadowRadius(4);
             shaded->setShadowOffset({6, -14});
             auto framed = makeLayer({105, 60, 40, 30}, kGreen);
             framed->setBorderColor(kRed);
             framed->setBorderWidth(7);
             framed->setCornerRadius(9);
             auto outline = container({140, 130, 40, 40}); // a border alone, no background
             outline->setBorderColor(kBlue);
             outline->setBorderWidth(3);
             root->addSublayer(shaded);
             root->addSublayer(framed);
             root->addSublayer(outline);
             return root;
         }},
        {"clipped to square and round bounds",
         [] {
             auto root = container({0, 0, 200, 200});
             auto square = makeLayer({20.25, 30.5, 60.3, 40.7}, QColor(0, 0, 0, 60));
             square->setMasksToBounds(true);
             square->addSublayer(makeLayer({-10, -10, 50, 80}, kRed));
             auto round = container({100.5, 90, 70, 50});
             round->setMasksToBounds(true);
             round->setCornerRadius(15);
             round->addSublayer(makeLayer({-20, 10, 120, 20}, kBlue));
             auto turned = container({40, 120, 50, 50});
             turned->setMasksToBounds(true);
             turned->setAffineTransform(QTransform().rotate(20));
             turned->addSublayer(makeLayer({-20, -20, 60, 60}, kGreen));
             root->addSublayer(square);
             root->addSublayer(round);
             root->addSublayer(turned);
             return root;
         }},
        {"clipped to bounds around the areas, also within a shadow's picture",
         [] {
             auto root = container({0, 0, 200, 200});
             auto screen = container({5.5, 5, 189, 190.25});
             screen->setMasksToBounds(true);
             screen->addSublayer(makeLayer({-20, -20, 100, 240}, kRed)); // past the left, top and bottom edges
             auto apart = container({0, 0, 200, 200});                   // composed apart for its shadow
             apart->setShadowOpacity(1);
             apart->setShadowRadius(1);
             apart->setShadowOffset({40, 0}); // what the inner layer clips off on the left would shade the areas
             auto inner = container({50, 50, 100, 100});
             inner->setMasksToBounds(true);
             inner->addSublayer(makeLayer({-30, 20, 160, 30}, kBlue));
             apart->addSublayer(inner);
             root->addSublayer(screen);
             root->addSublayer(apart);
             return root;
         }},
        {"siblings out of zPosition order, in the model and as shown",
         [] {
             auto root = container({0, 0, 200, 200});
             auto low = makeLayer({40, 40, 60, 60}, kRed);
             auto high = makeLayer({60, 60, 60, 60}, kBlue);
             auto middle = makeLayer({80, 80, 60, 60}, kGreen);
             high->setZPosition(2);
             middle->setZPosition(1);
             root->setSublayers({high, low, middle});
             // At rest in order, shown above the others while its animation runs.
             auto shownHigh = makeLayer({120, 20, 40, 40}, kRed);
             auto shownLow = makeLayer({130, 30, 40, 40}, kBlue);
             platform::BasicAnimation rise(QStringLiteral("zPosition"));
             rise.setFromValue(5.0);
             rise.setToValue(5.0);
             rise.setDuration(10);
             shownHigh->addAnimation(rise, QStringLiteral("rise"));
             root->addSublayer(shownHigh);
             root->addSublayer(shownLow);
             return root;
         }},
    };
    const std::vector<QRect> areas{{40, 40, 60, 60},   {0, 0, 50, 200},  {100, 0, 100, 100}, {60, 110, 30, 30},
                                   {0, 100, 200, 100}, {55, 55, 40, 40}, {5, 100, 20, 20}};
    for (const auto &[name, build] : trees) {
        const LayerPtr root = build();
        for (const double scale : {1.0, 2.0}) {
            const QImage whole = paint(*root, scale, std::nullopt);
            for (const QRect &area : areas) {
                SCOPED_TRACE(std::string(name) + ", scale " + std::to_string(scale) + ", area " +
                             std::to_string(area.x()) + " " + std::to_string(area.y()) + " " +
                             std::to_string(area.width()) + " " + std::to_string(area.height()));
                // The area in the picture's pixels: y down.
                const QRect pixels(int(area.x() * scale), int((kSize.height() - area.bottom() - 1) * scale),
                                   int(area.width() * scale), int(area.height() * scale));
                const QImage part = paint(*root, scale, QRectF(area));
                const QImage expected = cutOut(whole, pixels);
                EXPECT_TRUE(part == expected) << firstDifference(part, expected);
            }
        }
    }
}

// A layer clipped to square bounds draws the pixels a clip to a path of its bounds keeps, at fractional places,
// scaled, turned and inside a clip already there.
TEST_F(LayerRendererTest, ALayerClippedToSquareBoundsKeepsThePixelsOfAPathOfThem)
{
    struct Case
    {
        const char *name;
        QRectF frame;
        QTransform transform;
        double scale;
        std::optional<QRectF> dirty;
    };
    const std::vector<Case> cases{
        {"on whole points", {20, 30, 100, 60}, {}, 1, std::nullopt},
        {"fractional", {20.3, 30.6, 99.45, 60.2}, {}, 1, std::nullopt},
        {"fractional, scaled by the display", {20.3, 30.6, 99.45, 60.2}, {}, 1.5, std::nullopt},
        {"scaled", {20.3, 30.6, 80, 60}, QTransform::fromScale(1.3, 0.6), 1, std::nullopt},
        {"turned", {40.2, 50.7, 90, 60}, QTransform().rotate(25), 1, std::nullopt},
        {"inside a dirty area", {20.3, 30.6, 99.45, 60.2}, {}, 2, QRectF(50, 0, 40.5, 200)},
        {"empty", {20, 30, 0, 60}, {}, 1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto root = container({0, 0, 200, 200});
        auto clip = container(c.frame);
        clip->setMasksToBounds(true);
        clip->setAffineTransform(c.transform);
        auto overflow = makeLayer({-15.5, -20, 200, 200}, QColor(200, 40, 10, 170));
        clip->addSublayer(overflow);
        root->addSublayer(clip);

        QImage expected(kSize * c.scale, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.translate(0, expected.height());
            painter.scale(c.scale, -c.scale);
            if (c.dirty)
                painter.setClipRect(*c.dirty, Qt::IntersectClip);
            painter.setTransform(Layer::transformForState(clip->modelState()), true);
            painter.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath bounds;
            bounds.addRect(clip->bounds());
            painter.setClipPath(bounds, Qt::IntersectClip);
            painter.setTransform(Layer::transformForState(overflow->modelState()), true);
            QPainterPath fill;
            fill.addRect(overflow->bounds());
            painter.fillPath(fill, overflow->backgroundColor());
        }
        const QImage image = paint(*root, c.scale, c.dirty);
        EXPECT_TRUE(image == expected) << firstDifference(image, expected);
    }
}

// A border lies over what the layer clips to its bounds and is not clipped itself: the antialiased outer edge of a
// border on fractional bounds reaches a pixel the clip leaves out.
TEST_F(LayerRendererTest, ABorderOverClippedSublayersIsNotClippedItself)
{
    const auto bordered = [](bool clips) {
        auto root = container({0, 0, 200, 200});
        auto layer = container({20.75, 30.75, 60, 40});
        layer->setBorderColor(kBlue);
        layer->setBorderWidth(4);
        if (clips) {
            layer->setMasksToBounds(true);
            layer->addSublayer(makeLayer({-30, -30, 50, 200}, kGreen)); // beyond the left edge
        }
        root->addSublayer(layer);
        return root;
    };
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage clipped = paint(*bordered(true), scale, std::nullopt);
        const QImage plain = paint(*bordered(false), scale, std::nullopt);
        const int column = int(20.75 * scale); // the border's outer edge covers part of it, the clip none
        int shown = 0;
        for (int y = 0; y < clipped.height(); ++y) {
            EXPECT_EQ(clipped.pixel(column, y), plain.pixel(column, y)) << "row " << y;
            shown += qAlpha(plain.pixel(column, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(shown, 0);
    }
}

// Siblings draw by zPosition, then in their order; the screen goes by the zPosition an animation shows, the model by
// its own.
TEST_F(LayerRendererTest, SiblingsDrawByTheZPositionTheyShow)
{
    struct Case
    {
        const char *name;
        std::vector<double> z;       // of the red, blue and green layer, in this sublayer order
        std::optional<double> shown; // the red layer's zPosition while an animation runs
        QColor onTop;                // where all three overlap, as shown
        QColor onTopInTheModel;
    };
    const std::vector<Case> cases{
        {"one zPosition: the last on top", {0, 0, 0}, std::nullopt, kGreen, kGreen},
        {"in order", {-1, 0, 3}, std::nullopt, kGreen, kGreen},
        {"out of order", {2, 0, 1}, std::nullopt, kRed, kRed},
        {"equal after a higher one", {0, 1, 1}, std::nullopt, kGreen, kGreen},
        {"raised while animated", {0, 0, 0}, 4, kRed, kGreen},
        {"lowered while animated", {5, 0, 0}, -1, kGreen, kRed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto root = container({0, 0, 100, 100});
        auto red = makeLayer({10, 10, 50, 50}, kRed);
        auto blue = makeLayer({20, 20, 50, 50}, QColor(0, 0, 255));
        auto green = makeLayer({30, 30, 50, 50}, kGreen);
        red->setZPosition(c.z[0]);
        blue->setZPosition(c.z[1]);
        green->setZPosition(c.z[2]);
        if (c.shown) {
            platform::BasicAnimation move(QStringLiteral("zPosition"));
            move.setFromValue(*c.shown);
            move.setToValue(*c.shown);
            move.setDuration(10);
            red->addAnimation(move, QStringLiteral("move"));
        }
        root->setSublayers({red, blue, green});

        EXPECT_EQ(pixelAt(paint(*root, 1, QRectF(0, 0, 100, 100)), 45, 45), c.onTop);
        EXPECT_EQ(pixelAt(renderToImage(*root, {100, 100}), 45, 45), c.onTopInTheModel);
    }
}

// What a layer changes of the painter ends with it: a sibling after it, and its superlayer's border, draw as if it
// were not there. Layers moved, turned, scaled, faded, with whole or tiled contents, whole and in a dirty area.
TEST_F(LayerRendererTest, WhatALayerChangesOfThePainterEndsWithIt)
{
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(30, 200, 90, 160));
    const std::vector<std::pair<const char *, std::function<LayerPtr()>>> layers{
        {"faded",
         [] {
             auto l = makeLayer({20.5, 20, 30, 30}, kRed);
             l->setOpacity(0.4);
             return l;
         }},
        {"turned",
         [] {
             auto l = makeLayer({20, 20, 30, 30}, kRed);
             l->setAffineTransform(QTransform().rotate(33));
             return l;
         }},
        {"scaled and faded",
         [] {
             auto l = makeLayer({20, 20, 30, 30}, kRed);
             l->setAffineTransform(QTransform::fromScale(1.7, 0.6));
             l->setOpacity(0.7);
             return l;
         }},
        {"whole contents",
         [&picture] {
             auto l = makeLayer({20.25, 20, 40, 30});
             l->setContents(platform::Contents::fromImage(picture));
             return l;
         }},
        {"tiled contents, faded",
         [&picture] {
             auto l = makeLayer({20, 20, 40, 30});
             l->setContents(platform::Contents::tiledFromImage(picture));
             l->setOpacity(0.5);
             return l;
         }},
    };
    const auto tree = [](const LayerPtr &layer) {
        // The superlayer's border is drawn after its sublayers; the sibling comes after the layer.
        auto root = container({0, 0, 200, 200});
        auto parent = container({10, 10, 150, 150});
        parent->setBorderColor(kBlue);
        parent->setBorderWidth(3);
        if (layer)
            parent->addSublayer(layer);
        parent->addSublayer(makeLayer({90.5, 80, 40, 40}, kGreen));
        root->addSublayer(parent);
        return root;
    };
    const QRect right(100, 0, 100, 200); // where none of the layers draws: the sibling and the border's right side
    for (const auto &[name, make] : layers) {
        for (const auto &dirty : {std::optional<QRectF>(), std::optional<QRectF>(QRectF(0, 20, 200, 150))}) {
            SCOPED_TRACE(std::string(name) + (dirty ? ", in a dirty area" : ", whole"));
            const QImage with = paint(*tree(make()), 1, dirty).copy(right);
            const QImage without = paint(*tree(nullptr), 1, dirty).copy(right);
            EXPECT_TRUE(with == without) << firstDifference(with, without);
        }
    }
}

} // namespace
