#include "platform/Layer.h"

#include "platform/Animation.h"
#include "platform/ShapeLayer.h"
#include "platform/Transaction.h"
#include "tests/platform/LayerTestSupport.h"
#include "tests/support/InkoraFixture.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using platform::Layer;
using platform::LayerPtr;

namespace {

class LayerTest : public InkoraFixture
{
};

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);
const QColor kWhite(255, 255, 255);

TEST_F(LayerTest, FrameFollowsPositionAnchorAndTransform)
{
    auto layer = Layer::create();
    layer->setFrame({10, 20, 40, 30});
    EXPECT_EQ(layer->bounds(), QRectF(0, 0, 40, 30));
    EXPECT_EQ(layer->position(), QPointF(30, 35));

    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), QRectF(30, 35, 40, 30));

    QMatrix4x4 scale;
    scale.scale(2, 2);
    layer->setTransform(scale);
    EXPECT_EQ(layer->frame(), QRectF(30, 35, 80, 60)); // scaled about the anchor, the bottom-left corner
}

TEST_F(LayerTest, RendersSublayersWithYUpAndBottomLeftFrames)
{
    auto root = makeLayer({0, 0, 100, 100}, kWhite);
    root->addSublayer(makeLayer({10, 10, 20, 20}, kRed));

    const QImage image = renderToImage(*root, {100, 100});

    EXPECT_EQ(pixelAt(image, 15, 15), kRed);
    EXPECT_EQ(pixelAt(image, 15, 85), kWhite); // the same x near the top stays white
    EXPECT_EQ(pixelAt(image, 35, 15), kWhite);
}

TEST_F(LayerTest, SiblingsDrawByZPositionThenOrder)
{
    auto root = makeLayer({0, 0, 50, 50});
    auto first = makeLayer({0, 0, 30, 30}, kRed);
    auto second = makeLayer({10, 10, 30, 30}, kBlue);
    auto third = makeLayer({20, 20, 30, 30}, kGreen);
    root->setSublayers({first, second, third});

    QImage image = renderToImage(*root, {50, 50});
    EXPECT_EQ(pixelAt(image, 25, 25), kGreen);
    EXPECT_EQ(pixelAt(image, 15, 15), kBlue);

    first->setZPosition(1);
    third->setZPosition(-1);
    image = renderToImage(*root, {50, 50});
    EXPECT_EQ(pixelAt(image, 15, 15), kRed);
    EXPECT_EQ(pixelAt(image, 25, 25), kRed);
    EXPECT_EQ(pixelAt(image, 35, 35), kBlue); // second is above third now
}

TEST_F(LayerTest, OpacityMasksToBoundsCornerRadiusAndBorder)
{
    auto root = makeLayer({0, 0, 100, 100});
    auto clip = makeLayer({20, 20, 60, 60}, kWhite);
    clip->setMasksToBounds(true);
    clip->setCornerRadius(10);
    clip->setBorderColor(kBlue);
    clip->setBorderWidth(4);
    auto overflow = makeLayer({-20, -20, 40, 40}, kRed); // sticks out of the clip's bottom-left corner
    overflow->setOpacity(0.5);
    clip->addSublayer(overflow);
    root->addSublayer(clip);

    const QImage image = renderToImage(*root, {100, 100});

    EXPECT_EQ(pixelAt(image, 10, 10).alpha(), 0); // outside the clip
    EXPECT_EQ(pixelAt(image, 21, 21).alpha(), 0); // cut off by the rounded corner
    EXPECT_EQ(pixelAt(image, 50, 21), kBlue);     // border drawn above the sublayers
    EXPECT_EQ(pixelAt(image, 50, 50), kWhite);
    const QColor half = pixelAt(image, 30, 30); // half red over white
    EXPECT_EQ(half.red(), 255);
    EXPECT_NEAR(half.green(), 128, 2);
}

TEST_F(LayerTest, MaskAlphaLimitsTheLayerAndShadowFallsBelow)
{
    auto root = makeLayer({0, 0, 100, 100});
    auto masked = makeLayer({10, 50, 40, 40}, kRed);
    auto mask = makeLayer({0, 0, 20, 40}, QColor(0, 0, 0)); // the left half
    masked->setMask(mask);
    root->addSublayer(masked);
    auto shadowed = makeLayer({60, 50, 20, 20}, kRed);
    shadowed->setShadowOpacity(1);
    shadowed->setShadowRadius(0);
    shadowed->setShadowOffset({5, -5});
    root->addSublayer(shadowed);

    const QImage image = renderToImage(*root, {100, 100});

    EXPECT_EQ(pixelAt(image, 20, 70), kRed);
    EXPECT_EQ(pixelAt(image, 40, 70).alpha(), 0);
    EXPECT_EQ(pixelAt(image, 70, 60), kRed);
    EXPECT_EQ(pixelAt(image, 82, 47), QColor(0, 0, 0)); // shadow 5 pt right of and below the layer
    EXPECT_EQ(pixelAt(image, 62, 47).alpha(), 0);
}

// Masked, shadowed and faded layers are drawn through a picture of their own. On a display of scale 2, where the
// pixel ratio lies beneath the painter's world transform, that picture is made at the display's pixels, as when the
// world transform itself scales: not made at half size and enlarged.
TEST_F(LayerTest, OffscreenPicturesAreMadeAtTheDisplaysPixels)
{
    auto root = makeLayer({0, 0, 60, 40});
    auto masked = makeLayer({4.3, 3.7, 20, 15}, kRed);
    auto mask = makeLayer({0, 0, 20, 15}, QColor(0, 0, 0));
    mask->setCornerRadius(6.5);
    masked->setMask(mask);
    root->addSublayer(masked);
    auto shadowed = makeLayer({31.2, 18.6, 18, 12}, kBlue);
    shadowed->setCornerRadius(4.3);
    shadowed->setShadowOpacity(0.8);
    shadowed->setShadowRadius(3);
    shadowed->setShadowOffset({2, -2});
    root->addSublayer(shadowed);
    auto group = makeLayer({8, 24, 16, 12});
    group->setOpacity(0.5);
    auto inGroup = makeLayer({1.5, 1.5, 9.3, 7.1}, kGreen);
    inGroup->setCornerRadius(3);
    group->addSublayer(inGroup);
    root->addSublayer(group);

    const QImage twiceTheSize = renderToImage(*root, {60, 40}, 2);
    QImage display(QSize(120, 80), QImage::Format_RGBA8888_Premultiplied);
    display.setDevicePixelRatio(2);
    display.fill(Qt::transparent);
    {
        QPainter painter(&display);
        painter.translate(0, 40);
        painter.scale(1, -1);
        root->renderInContext(painter);
    }

    EXPECT_LE(worstDifference(display, twiceTheSize), 1);
}

// A filled shape as the mask: the shade with a hole of the flashlight, and a picture seen through a round glass
// above it.
TEST_F(LayerTest, AShapeMaskShowsTheLayerThroughItsPathWithASmoothEdge)
{
    platform::TransactionScope still(true); // no implicit animations: the screen shows the model
    const auto hole = [](const QRectF &bounds, const QRectF &circle) {
        QPainterPath path;
        path.addRect(bounds);
        path.addEllipse(circle);
        return path;
    };
    auto root = makeLayer({0, 0, 100, 100});
    auto shade = makeLayer({0, 0, 100, 100}, QColor(0, 0, 0, 128));
    auto shadeMask = platform::ShapeLayer::create();
    shadeMask->setFrame(shade->bounds());
    shadeMask->setFillRule(platform::ShapeLayer::FillRule::EvenOdd);
    shadeMask->setPath(hole(shade->bounds(), {20.5, 20, 40, 40}));
    shade->setMask(shadeMask);

    // The glass: a circle of radius 18 about (70, 70) over a blue picture from y 55 to 85, as wide as the glass.
    auto glass = makeLayer({50, 50, 40, 40});
    QImage blue(40, 30, QImage::Format_ARGB32_Premultiplied);
    blue.fill(kBlue);
    auto picture = makeLayer({0, 5, 40, 30});
    picture->setContents(std::make_shared<const QImage>(blue));
    glass->addSublayer(picture);
    auto circle = platform::ShapeLayer::create();
    circle->setFrame({0, 0, 40, 40});
    QPainterPath round;
    round.addEllipse(QRectF(2, 2, 36, 36));
    circle->setPath(round);
    glass->setMask(circle);
    root->setSublayers({shade, glass});

    const auto isShade = [](QColor c) { return (c.rgb() & 0xffffff) == 0 && std::abs(c.alpha() - 128) <= 1; };
    QImage image = renderToImage(*root, {100, 100});
    EXPECT_EQ(pixelAt(image, 40, 40).alpha(), 0) << "in the hole";
    EXPECT_TRUE(isShade(pixelAt(image, 5, 95))) << "the shade";
    EXPECT_TRUE(isShade(pixelAt(image, 19, 40))) << "beside the hole";
    const QColor edge = pixelAt(image, 20.5, 40);
    EXPECT_GT(edge.alpha(), 20) << "the hole's edge is smooth";
    EXPECT_LT(edge.alpha(), 110);
    EXPECT_EQ(pixelAt(image, 70, 70), kBlue) << "the picture through the glass";
    EXPECT_TRUE(isShade(pixelAt(image, 70, 53.5))) << "inside the circle, beside the picture: nothing repeats";
    EXPECT_TRUE(isShade(pixelAt(image, 88.5, 56))) << "on the picture, outside the circle";
    const QColor glassEdge = pixelAt(image, 82.7, 82.7);
    EXPECT_GT(glassEdge.blue(), 150) << "the glass's edge is smooth";
    EXPECT_LT(glassEdge.blue(), 245);

    // Half the mask's alpha shows half the layer; a hidden mask shows none of it; a stroked one still masks.
    circle->setFillColor(QColor(0, 0, 0, 128));
    shadeMask->setHidden(true);
    image = renderToImage(*root, {100, 100});
    EXPECT_NEAR(pixelAt(image, 70, 70).alpha(), 128, 2);
    EXPECT_EQ(pixelAt(image, 5, 95).alpha(), 0);
    circle->setFillColor(QColor(0, 0, 0));
    shadeMask->setHidden(false);
    shadeMask->setStrokeColor(QColor(0, 0, 0));
    shadeMask->setLineWidth(4);
    image = renderToImage(*root, {100, 100});
    EXPECT_EQ(pixelAt(image, 40, 40).alpha(), 0);
    EXPECT_TRUE(isShade(pixelAt(image, 40, 21))) << "the stroke lets the shade into the hole's rim";

    // Only a dirty area is drawn, with the same pixels there.
    QImage part(100, 100, QImage::Format_RGBA8888_Premultiplied);
    part.fill(Qt::transparent);
    {
        QPainter painter(&part);
        painter.translate(0, 100);
        painter.scale(1, -1);
        root->renderPresentationInContext(painter, QRectF(60, 0, 40, 100));
    }
    for (const QPointF p : {QPointF(70, 70), QPointF(82.7, 82.7), QPointF(95, 5), QPointF(61, 40)})
        EXPECT_EQ(pixelAt(part, p.x(), p.y()), pixelAt(image, p.x(), p.y())) << p.x() << ", " << p.y();
    EXPECT_EQ(pixelAt(part, 5, 95).alpha(), 0) << "outside the dirty area";
}

// A shape mask lets through what its path covers, at its fill's alpha, whatever way the renderer takes: the same
// shape inside a plain layer is rendered as a picture of the mask, and both must show the same pixels, over a
// translucent background. What the layer shows: one picture on whole pixels (the shape filled, the picture laid
// "source in"), the same enlarged exactly twice, by a zoom off whole pixels, or to its nearest pixels (apart from
// QPainter), or enlarged by a zoom and at half opacity (composed apart), a colour alone (a shade with a hole) or two
// pictures (composed apart).
TEST_F(LayerTest, AShapeMaskShowsWhatAPictureOfTheSameMaskShows)
{
    platform::TransactionScope still(true);
    QPainterPath round;
    round.addEllipse(QRectF(3.3, 2.6, 30.4, 27.1));
    QPainterPath ring = round; // a hole in a square
    ring.addRect(QRectF(0, 0, 40, 36));
    ring.setFillRule(Qt::OddEvenFill);
    QPainterPath twoRounds = round; // overlapping outlines: their union under the winding rule
    twoRounds.addEllipse(QRectF(15.5, 10.2, 22, 22));
    QPainterPath wide; // beyond the layer: cut at its bounds
    wide.addRect(QRectF(-5, -5, 50, 46));
    wide.addEllipse(QRectF(8.2, 6.1, 20.3, 19.7));
    wide.setFillRule(Qt::OddEvenFill);
    enum class Shows { Picture, TwicePicture, OddPicture, NearestPicture, ZoomedPicture, Colour, TwoPictures };
    using Rule = platform::ShapeLayer::FillRule;
    const struct
    {
        const char *name;
        QPainterPath path;
        Rule rule;
        int alpha;
        Shows shows;
    } cases[] = {
        {"circle", round, Rule::NonZero, 255, Shows::Picture},
        {"ring", ring, Rule::EvenOdd, 255, Shows::Picture},
        {"two circles", twoRounds, Rule::NonZero, 255, Shows::Picture},
        {"half-alpha circle", round, Rule::NonZero, 128, Shows::Picture},
        {"circle, picture enlarged twice", round, Rule::NonZero, 255, Shows::TwicePicture},
        {"half-alpha ring, picture enlarged twice", ring, Rule::EvenOdd, 128, Shows::TwicePicture},
        {"circle, picture by one and a half off whole pixels", round, Rule::NonZero, 255, Shows::OddPicture},
        {"half-alpha ring, nearest pixels off whole pixels", ring, Rule::EvenOdd, 128, Shows::NearestPicture},
        {"zoomed circle", round, Rule::NonZero, 255, Shows::ZoomedPicture},
        {"shade with a hole", ring, Rule::EvenOdd, 255, Shows::Colour},
        {"half-alpha shade beyond its bounds", wide, Rule::EvenOdd, 128, Shows::Colour},
        {"two pictures in a circle", round, Rule::NonZero, 255, Shows::TwoPictures},
    };
    for (const auto &c : cases) {
        const auto masked = [&c](bool asPicture, QImage::Format format = QImage::Format_RGBA8888_Premultiplied) {
            auto root = makeLayer({0, 0, 60, 50}, QColor(20, 200, 60, 140));
            auto layer = makeLayer({7.5, 5.5, 40, 36}); // on whole pixels
            const QSize pictureSize = c.shows == Shows::TwicePicture     ? QSize(40, 36)
                                      : c.shows == Shows::OddPicture     ? QSize(53, 47)
                                      : c.shows == Shows::NearestPicture ? QSize(7, 5)
                                                                         : QSize(20, 18);
            QImage picture(pictureSize, QImage::Format_RGB32);
            picture.fill(kBlue);
            QPainter(&picture).fillRect(0, 0, picture.width() / 2, picture.height(), kRed);
            QPainter(&picture).fillRect(3, 4, 5, 6, kGreen);
            const auto addPicture = [&](const QRectF &frame) {
                auto content = makeLayer(frame);
                content->setContents(std::make_shared<const QImage>(picture)); // enlarged, smoothly
                layer->addSublayer(content);
                return content;
            };
            switch (c.shows) {
            case Shows::Picture:
            case Shows::TwicePicture:
                addPicture({0, 0, 40, 36});
                break;
            case Shows::OddPicture:
                addPicture({0.25, -0.25, 40, 36});
                break;
            case Shows::NearestPicture:
                addPicture({0.25, 0.75, 39.5, 35})->setMagnificationFilter(platform::Layer::Filter::Nearest);
                break;
            case Shows::ZoomedPicture: {
                QMatrix4x4 zoom;
                zoom.scale(1.3f, 1.3f, 1);
                addPicture({0, 0, 40, 36})->setTransform(zoom);
                layer->setOpacity(0.5);
                break;
            }
            case Shows::Colour:
                layer->setBackgroundColor(QColor(10, 10, 30, 170));
                break;
            case Shows::TwoPictures:
                addPicture({0, 0, 40, 36});
                addPicture({10.5, 6.2, 24, 20})->setOpacity(0.6);
                break;
            }
            auto shape = platform::ShapeLayer::create();
            shape->setFrame({0, 0, 40, 36});
            shape->setFillRule(c.rule);
            shape->setFillColor(QColor(0, 0, 0, c.alpha));
            shape->setPath(c.path);
            if (asPicture) {
                auto holder = makeLayer({0, 0, 40, 36});
                holder->addSublayer(shape);
                layer->setMask(holder);
            } else {
                layer->setMask(shape);
            }
            root->addSublayer(layer);
            return renderToImage(*root, {60, 50}, 2, false, format);
        };
        const QImage fast = masked(false), general = masked(true);
        EXPECT_LE(worstDifference(fast, general), 2) << c.name;
        // On a picture in the screen's own format (a window's backing store) some are drawn straight onto it.
        EXPECT_LE(worstDifference(masked(false, QImage::Format_ARGB32_Premultiplied), general), 2) << c.name;
        // Where the path covers, the layer shows over the background; elsewhere the background alone.
        const QColor background = pixelAt(fast, 2, 2, 2);
        QPainterPath filled = c.path;
        filled.setFillRule(c.rule == Rule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
        const bool covered = filled.contains(QPointF(27 - 7.5, 27 - 5.5));
        EXPECT_EQ(pixelAt(fast, 27, 27, 2) != background, covered) << c.name;
    }
}

// The flashlight's shade, a colour around a hole that reaches past the display's edge, and the magnifier's glass, a
// picture enlarged twice through a circle, are drawn straight onto a picture in the screen's format: only within
// the painter's clip and the dirty area, and the same pixels as composed apart (a picture of another format) under
// every clip, including one that is not a rectangle.
TEST_F(LayerTest, AShadeAndGlassDrawnStraightOntoTheScreensPixelsKeepToTheClip)
{
    platform::TransactionScope still(true);
    auto root = makeLayer({0, 0, 60, 50}, QColor(20, 200, 60, 140));
    auto shade = makeLayer({0, 0, 60, 50}, QColor(10, 10, 40, 170));
    auto hole = platform::ShapeLayer::create();
    hole->setFrame({0, 0, 60, 50});
    hole->setFillRule(platform::ShapeLayer::FillRule::EvenOdd);
    QPainterPath around;
    around.addRect(QRectF(0, 0, 60, 50));
    around.addEllipse(QRectF(25.5, -12, 44, 40.5));
    hole->setPath(around);
    shade->setMask(hole);
    root->addSublayer(shade);
    auto glass = makeLayer({7, 5, 40, 36});
    QImage picture(40, 36, QImage::Format_RGB32);
    picture.fill(kBlue);
    QPainter(&picture).fillRect(0, 0, 20, 36, kRed);
    QPainter(&picture).fillRect(3, 4, 5, 6, kGreen);
    auto content = makeLayer({0, 0, 40, 36});
    content->setContents(std::make_shared<const QImage>(picture));
    glass->addSublayer(content);
    auto circle = platform::ShapeLayer::create();
    circle->setFrame({0, 0, 40, 36});
    QPainterPath round;
    round.addEllipse(QRectF(1.5, 0.5, 37, 35));
    circle->setPath(round);
    glass->setMask(circle);
    root->addSublayer(glass);

    QPainterPath oval;
    oval.addEllipse(QRectF(10, 8, 30, 24));
    const struct
    {
        const char *name;
        std::optional<QRectF> dirty; // points, y up
        std::optional<QRectF> clip;  // points, y up
        QPainterPath clipPath;
    } cases[] = {
        {"whole", std::nullopt, std::nullopt, {}},
        {"dirty area", QRectF(30, 0, 20, 50), std::nullopt, {}},
        {"clip and dirty area", QRectF(0, 20, 60, 30), QRectF(12, 3, 30, 40), {}},
        {"clip on odd pixels", std::nullopt, QRectF(12.5, 3, 30, 40.5), {}},
        {"oval clip", std::nullopt, std::nullopt, oval},
    };
    for (const auto &c : cases) {
        const auto render = [&](QImage::Format format) {
            QImage image(120, 100, format);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.translate(0, 100);
            painter.scale(2, -2);
            if (c.clip)
                painter.setClipRect(*c.clip);
            if (!c.clipPath.isEmpty())
                painter.setClipPath(c.clipPath);
            if (c.dirty)
                root->renderPresentationInContext(painter, *c.dirty);
            else
                root->renderInContext(painter);
            return image;
        };
        const QImage straight = render(QImage::Format_ARGB32_Premultiplied);
        EXPECT_LE(worstDifference(straight, render(QImage::Format_RGBA8888_Premultiplied)), 2) << c.name;
        if (c.dirty || c.clip)
            EXPECT_EQ(pixelAt(straight, 15, 45, 2).alpha(), 0) << c.name << ": outside what is painted";
        if (!c.clipPath.isEmpty())
            EXPECT_EQ(pixelAt(straight, 9, 20, 2).alpha(), 0) << c.name << ": beside the oval";
        if (!c.dirty && !c.clip && c.clipPath.isEmpty())
            EXPECT_NE(pixelAt(straight, 58, 1, 2), pixelAt(straight, 2, 48, 2)) << "the hole is not shaded";
    }
}

TEST_F(LayerTest, ContentsDrawUprightAtTheirScaleWithGravity)
{
    QImage picture(20, 20, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(kBlue);
    QPainter(&picture).fillRect(0, 0, 20, 10, kRed); // top half red
    auto layer = makeLayer({0, 0, 10, 10});
    layer->setContents(std::make_shared<const QImage>(picture));
    layer->setContentsScale(2);

    QImage image = renderToImage(*layer, {10, 10}, 2);
    EXPECT_EQ(pixelAt(image, 5, 8, 2), kRed);
    EXPECT_EQ(pixelAt(image, 5, 2, 2), kBlue);

    layer->setBounds({0, 0, 40, 10});
    layer->setContentsGravity(Layer::ContentsGravity::ResizeAspect);
    image = renderToImage(*layer, {40, 10}, 2);
    EXPECT_EQ(pixelAt(image, 2, 5, 2).alpha(), 0); // pillarboxed: a 10 x 10 picture in the middle
    EXPECT_EQ(pixelAt(image, 20, 8, 2), kRed);
}

TEST_F(LayerTest, APictureStretchedOverTheSameRectangleAgainLooksAsItDidTheFirstTime)
{
    // Repeated draws at one size are scaled once and copied; the screen must not tell. A display at two pixels a
    // point, a half-transparent picture over a background, smooth and crisp enlargement, and a new size after.
    platform::TransactionScope still(true);
    QImage picture(37, 23, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 7, y * 11, (x * y) % 256, 96 + (x + y) % 160));
    const auto render = [](const Layer &root) {
        QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(0, 80);
        painter.scale(1, -1);
        root.renderInContext(painter);
        return image;
    };
    for (const Layer::Filter filter : {Layer::Filter::Linear, Layer::Filter::Nearest}) {
        SCOPED_TRACE(filter == Layer::Filter::Linear ? "smooth" : "crisp");
        auto root = makeLayer({0, 0, 120, 80}, QColor(0, 120, 0));
        auto layer = makeLayer({10, 10, 100, 60});
        layer->setOpacity(0.6);
        layer->setMagnificationFilter(filter);
        layer->setContents(std::make_shared<const QImage>(picture));
        root->addSublayer(layer);

        const QImage first = render(*root);
        EXPECT_EQ(render(*root), first);
        EXPECT_EQ(render(*root), first);
        EXPECT_NE(pixelAt(first, 60, 40, 2), QColor(0, 120, 0)) << "the picture is there";

        layer->setFrame({5, 12, 80, 50});
        const QImage resized = render(*root);
        layer->setContents(std::make_shared<const QImage>(picture.copy())); // drawn afresh
        EXPECT_EQ(render(*root), resized);
        EXPECT_EQ(render(*root), resized);
        EXPECT_EQ(render(*root), resized);
    }
}

TEST_F(LayerTest, ContentsKeepTheirIdentity)
{
    auto picture = std::make_shared<const QImage>(4, 4, QImage::Format_RGBA8888_Premultiplied);
    auto a = Layer::create();
    auto b = Layer::create();
    a->setContents(picture);
    b->setContents(a->contents());
    EXPECT_EQ(a->contents(), b->contents());
    b->setContents(std::make_shared<const QImage>(*picture)); // equal pixels, another image
    EXPECT_NE(a->contents(), b->contents());
}

TEST_F(LayerTest, TreeOperationsMoveLayersBetweenParentsAndKeepThemAlive)
{
    auto a = Layer::create();
    auto b = Layer::create();
    auto x = Layer::create();
    auto y = Layer::create();
    auto z = Layer::create();
    a->setSublayers({x, y});
    a->insertSublayerBelow(z, y.get());
    EXPECT_EQ(a->sublayers(), (std::vector<LayerPtr>{x, z, y}));
    a->insertSublayerAbove(x, y.get());
    EXPECT_EQ(a->sublayers(), (std::vector<LayerPtr>{z, y, x}));
    a->insertSublayer(x, 0);
    EXPECT_EQ(a->sublayers(), (std::vector<LayerPtr>{x, z, y}));

    b->addSublayer(z); // leaves a
    EXPECT_EQ(a->sublayers(), (std::vector<LayerPtr>{x, y}));
    EXPECT_EQ(z->superlayer(), b.get());

    auto w = Layer::create();
    a->replaceSublayer(x.get(), w);
    EXPECT_EQ(a->sublayers(), (std::vector<LayerPtr>{w, y}));
    EXPECT_EQ(x->superlayer(), nullptr);

    std::weak_ptr<Layer> weak = y;
    y->removeFromSuperlayer();
    y.reset();
    EXPECT_TRUE(weak.expired());

    b.reset(); // z outlives its superlayer and forgets it
    EXPECT_EQ(z->superlayer(), nullptr);
}

TEST_F(LayerTest, RefusesCyclesWithALogLine)
{
    log().expectWarning(QStringLiteral("addSublayer: a layer cannot contain itself"));
    auto a = Layer::create();
    auto b = Layer::create();
    a->addSublayer(b);
    b->addSublayer(a);
    a->addSublayer(a);
    EXPECT_EQ(a->superlayer(), nullptr);
    EXPECT_EQ(b->sublayers().size(), 0u);
}

TEST_F(LayerTest, ConvertsPointsAndRectsBetweenLayers)
{
    auto root = makeLayer({0, 0, 200, 200});
    auto left = makeLayer({10, 10, 50, 50});
    auto right = makeLayer({100, 20, 50, 50});
    QMatrix4x4 scale;
    scale.scale(2, 2);
    right->setTransform(scale); // about its centre (125, 45)
    root->setSublayers({left, right});

    EXPECT_EQ(left->convertPointToLayer({0, 0}, root.get()), QPointF(10, 10));
    EXPECT_EQ(right->convertPointToLayer({0, 0}, root.get()), QPointF(75, -5));
    EXPECT_EQ(right->convertPointFromLayer({5, 5}, left.get()), QPointF(-30, 10));
    EXPECT_EQ(left->convertRectToLayer({0, 0, 10, 10}, right.get()), QRectF(-32.5, 7.5, 5, 5));
    EXPECT_EQ(left->convertPointToLayer({1, 2}, nullptr), QPointF(11, 12));

    root->setGeometryFlipped(true); // sublayers now measured from the top
    EXPECT_EQ(left->convertPointToLayer({0, 0}, root.get()), QPointF(10, 190));
    EXPECT_EQ(left->frame(), QRectF(10, 10, 50, 50));
}

class RoundLayer final : public Layer
{
public:
    [[nodiscard]] bool containsPoint(QPointF p) const override
    {
        const QPointF d = p - bounds().center();
        return d.x() * d.x() + d.y() * d.y() <= 100;
    }
};

TEST_F(LayerTest, HitTestFindsTheTopmostVisibleLayer)
{
    auto root = makeLayer({0, 0, 100, 100});
    auto low = makeLayer({0, 0, 50, 50});
    auto high = makeLayer({25, 25, 50, 50});
    auto round = std::make_shared<RoundLayer>();
    round->setFrame({60, 60, 20, 20});
    root->setSublayers({high, low, round});
    high->setZPosition(1);

    EXPECT_EQ(root->hitTest({30, 30}), high.get());
    EXPECT_EQ(root->hitTest({10, 10}), low.get());
    EXPECT_EQ(root->hitTest({61, 61}), high.get()); // outside the circle in the corner of its bounds
    EXPECT_EQ(root->hitTest({150, 150}), nullptr);
    high->setHidden(true);
    EXPECT_EQ(root->hitTest({30, 30}), low.get());
    EXPECT_EQ(root->hitTest({70, 70}), round.get());
}

class RecordingDelegate final : public platform::LayerDelegate
{
public:
    void drawLayerInContext(Layer &, QPainter &painter) override
    {
        ++calls;
        painter.fillRect(QRectF(0, 0, 5, 5), kGreen);
    }
    int calls = 0;
};

TEST_F(LayerTest, DelegateDrawsInLayerSpaceAndIsWeak)
{
    auto layer = makeLayer({0, 0, 10, 10});
    auto delegate = std::make_unique<RecordingDelegate>();
    layer->setDelegate(delegate.get());
    QImage image = renderToImage(*layer, {10, 10});
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_EQ(pixelAt(image, 2, 2), kGreen);
    EXPECT_EQ(pixelAt(image, 2, 8).alpha(), 0);

    delegate.reset();
    EXPECT_EQ(layer->delegate(), nullptr);
    image = renderToImage(*layer, {10, 10});
    EXPECT_EQ(pixelAt(image, 2, 2).alpha(), 0);
}

TEST_F(LayerTest, DisplayObserverHearsChangedAreasOfTheRootSpace)
{
    auto root = makeLayer({0, 0, 100, 100});
    auto child = makeLayer({10, 10, 10, 10}, kRed);
    root->addSublayer(child);
    QRectF dirty;
    root->setDisplayObserver([&](const QRectF &r) { dirty |= r; });

    child->setPosition({55, 55}); // from (15, 15)
    EXPECT_TRUE(dirty.contains(QRectF(10, 10, 10, 10)));
    EXPECT_TRUE(dirty.contains(QRectF(50, 50, 10, 10)));

    dirty = {};
    child->setNeedsDisplayInRect({0, 0, 2, 2});
    EXPECT_EQ(dirty, QRectF(50, 50, 2, 2));
}

// A change of a layer that is not animated repaints what its sublayers cover in the model and in the presentation:
// an animated sublayer where it is shown and where it will rest, and a hidden one (it may be fading out).
TEST_F(LayerTest, AChangeRepaintsWhatItsSublayersCoverShownAndAtRest)
{
    auto root = makeLayer({0, 0, 400, 400});
    auto parent = makeLayer({0, 0, 400, 400});
    auto moving = makeLayer({40, 40, 20, 20}, kRed);
    auto hidden = makeLayer({100, 300, 20, 20}, kBlue);
    hidden->setHidden(true);
    parent->addSublayer(moving);
    parent->addSublayer(hidden);
    root->addSublayer(parent);
    platform::BasicAnimation slide(QStringLiteral("position"));
    slide.setFromValue(QPointF(310, 310));
    slide.setToValue(QPointF(310, 310));
    slide.setDuration(10);
    moving->addAnimation(slide, QStringLiteral("slide"));
    QRegion dirty;
    root->setDisplayObserver([&](const QRectF &r) { dirty += r.toAlignedRect(); });

    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"moved", [&] { parent->setPosition(parent->position() + QPointF(1, 0)); }},
        {"border", [&] { parent->setBorderWidth(2); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        dirty = {};
        {
            platform::TransactionScope transaction(true);
            change();
        }
        EXPECT_TRUE(dirty.contains(QPoint(51, 51))) << "the animated sublayer at rest";
        EXPECT_TRUE(dirty.contains(QPoint(311, 311))) << "the animated sublayer as shown";
        EXPECT_TRUE(dirty.contains(QPoint(111, 311))) << "the hidden sublayer";
        EXPECT_FALSE(dirty.contains(QPoint(380, 20)));
    }
}

// A large clear layer carrying a small dot (a pointer's halo around its ball): moving it repaints the dot's old and
// new place, not the clear bounds; once it shows a colour, its bounds repaint too.
TEST_F(LayerTest, ALayerThatPaintsNothingRepaintsOnlyWhatItsSublayersShow)
{
    auto root = makeLayer({0, 0, 400, 400});
    auto clear = makeLayer({0, 0, 100, 100});
    clear->addSublayer(makeLayer({45, 45, 10, 10}, kRed));
    root->addSublayer(clear);
    QRectF dirty;
    root->setDisplayObserver([&](const QRectF &r) { dirty |= r; });

    clear->setFrame({200, 0, 100, 100});
    EXPECT_EQ(dirty, QRectF(45, 45, 210, 10));
    EXPECT_EQ(clear->visualRectInSuperlayer(), QRectF(245, 45, 10, 10));

    dirty = {};
    clear->setBackgroundColor(QColor(0, 0, 255, 0)); // a colour without alpha shows nothing either
    clear->setFrame({200, 100, 100, 100});
    EXPECT_EQ(dirty, QRectF(245, 45, 10, 110));

    dirty = {};
    clear->setBackgroundColor(kBlue);
    EXPECT_EQ(dirty, QRectF(200, 100, 100, 100)) << "the colour appearing repaints the bounds";
    dirty = {};
    clear->setFrame({200, 200, 100, 100});
    EXPECT_EQ(dirty, QRectF(200, 100, 100, 200));

    // A layer that clips its sublayers, and a kind of layer that draws, keep their bounds.
    auto clips = makeLayer({0, 0, 50, 50});
    clips->setMasksToBounds(true);
    EXPECT_EQ(clips->visualRectInSuperlayer(), QRectF(0, 0, 50, 50));
    auto shape = std::make_shared<platform::ShapeLayer>();
    shape->setFrame({0, 0, 50, 50});
    EXPECT_TRUE(shape->visualRectInSuperlayer().contains(QRectF(0, 0, 50, 50)));
}

// The magnifier's glass: a picture under a round mask, moving with it. Its repaint follows the two circles, not
// the boxes around them; where the mask cannot tell (animated, or a shadow falls outside it) the boxes stay.
TEST_F(LayerTest, AMaskedPictureRepaintsTheBandsOfItsRoundMaskNotItsBox)
{
    auto root = makeLayer({0, 0, 1000, 1000});
    auto owner = makeLayer({0, 0, 1000, 1000});
    auto picture = makeLayer({200, 200, 200, 200}, kRed);
    auto mask = std::make_shared<platform::ShapeLayer>();
    mask->setFrame({200, 200, 200, 200});
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 200, 200));
    mask->setPath(circle);
    owner->addSublayer(picture);
    owner->setMask(mask);
    root->addSublayer(owner);
    QRegion dirty;
    root->setDisplayObserver([&](const QRectF &r) { dirty += r.toAlignedRect(); });
    const auto move = [&](double x) {
        platform::TransactionScope transaction(true);
        picture->setFrame({x, 200, 200, 200});
        mask->setFrame({x, 200, 200, 200});
    };

    move(240); // the circle's centre from (300, 300) to (340, 300)
    for (const QPoint inside : {QPoint(300, 203), QPoint(203, 300), QPoint(437, 300), QPoint(340, 397)})
        EXPECT_TRUE(dirty.contains(inside)) << inside.x() << ", " << inside.y();
    EXPECT_FALSE(dirty.contains(QPoint(206, 206))) << "the old box's corner";
    EXPECT_FALSE(dirty.contains(QPoint(434, 394))) << "the new box's corner";

    dirty = {};
    picture->setBackgroundColor(kBlue); // a new picture in place
    EXPECT_TRUE(dirty.contains(QPoint(340, 300)));
    EXPECT_FALSE(dirty.contains(QPoint(246, 206)));

    // A shadow of the owner falls outside the mask.
    owner->setShadowOpacity(1);
    owner->setShadowColor(QColor(0, 0, 0));
    dirty = {};
    picture->setBackgroundColor(kGreen);
    EXPECT_TRUE(dirty.contains(QPoint(246, 206)));
    owner->setShadowOpacity(0);

    // An animated mask shows where its animation has it, which the model does not tell.
    platform::BasicAnimation fade(QStringLiteral("opacity"));
    fade.setFromValue(0.0);
    fade.setToValue(1.0);
    fade.setDuration(60);
    mask->addAnimation(fade, QStringLiteral("fade"));
    dirty = {};
    picture->setBackgroundColor(kRed);
    EXPECT_TRUE(dirty.contains(QPoint(246, 206)));
}

} // namespace
