/*
 * Tests layer compositing and the geometry of screen captures. `solidLayer` builds a layer filled
 * with one colour, setting border colour and z position so tests can see which of them a composite
 * keeps. `pixelAt` reads a composite at a canvas point. Tests cover `compositeOfLayers` with and
 * without a mask, its failure paths, `cutRectInLayer`, `renderedLayerForScale` against a direct
 * paint of the same tree, union and bitmap helpers, and conversion of capture rectangles to global
 * points and device pixels through the fake screen grabber.
 */
#include "foundation/LayerCompositing.h"

#include "foundation/MRKOUtils.h"
#include "platform/ShapeLayer.h"
#include "platform/fake/FakeScreenGrabber.h"
#include "tests/support/InkoraFixture.h"

#include <QPainter>

using platform::Layer;
using platform::LayerPtr;

namespace {

// The pixel size truncates frame × scale, so scale 0 yields an empty image; tests use that to make
// bitmap creation fail.
LayerPtr solidLayer(const QRectF &frame, QColor color, double scale = 1.0)
{
    QImage image(int(frame.width() * scale), int(frame.height() * scale), QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    LayerPtr layer = Layer::create();
    layer->setFrame(frame);
    layer->setContentsScale(scale);
    layer->setContents(std::make_shared<const QImage>(image));
    layer->setBorderColor(color);
    layer->setZPosition(-1);
    return layer;
}

// The colour of the composite's pixel at a point of the canvas (points, y up).
QColor pixelAt(const Layer &layer, QPointF point)
{
    const QImage image = layer.contents()->toImage();
    const double s = layer.contentsScale();
    const QRectF f = layer.frame();
    // Canvas y grows upward while image rows grow downward. For example, frame (100,100,20,10) at
    // scale 2 gives a 40×20 image, and point (103,105) reads column 6, row 20 − 5·2 = 10.
    return image.pixelColor(int((point.x() - f.x()) * s), int(image.height() - (point.y() - f.y()) * s));
}

} // namespace

class LayerCompositingTest : public InkoraFixture
{
protected:
    // Parent of the inputs, so tests can see whether compositing moved them out.
    LayerPtr container = Layer::create();
};

// A single unmasked layer is returned as it is, with a log line, and stays in its parent.
TEST_F(LayerCompositingTest, SingleLayerWithoutMaskComesBackItself)
{
    const LayerPtr layer = solidLayer({0, 0, 10, 10}, Qt::red);
    container->addSublayer(layer);
    EXPECT_EQ(inkora::compositeOfLayers({layer}, nullptr), layer);
    EXPECT_TRUE(log().contains(QStringLiteral("compositeOfLayers: Layer already is composite")));
    EXPECT_EQ(layer->superlayer(), container.get());
}

// The union of red and blue is (0.5,0.5) to (30,15.25). The origin floors to (0,0), and the size
// ceils on its own: 29.5 becomes 30 and 14.75 becomes 15. At scale 2 that is 60×30 pixels. The
// border colour is the last input's.
TEST_F(LayerCompositingTest, CompositeMergesTheLayersIntoTheRoundedUnion)
{
    const LayerPtr red = solidLayer({0.5, 0.5, 10, 10}, Qt::red, 2);
    const LayerPtr blue = solidLayer({20, 5.25, 10, 10}, Qt::blue, 2);
    container->addSublayer(red);
    container->addSublayer(blue);

    const LayerPtr composite = inkora::compositeOfLayers({red, blue}, nullptr);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->frame(), QRectF(0, 0, 30, 15)); // origin floored, size ceiled on its own
    EXPECT_EQ(composite->contentsScale(), 2.0);
    EXPECT_EQ(composite->contents()->size(), QSize(60, 30));
    EXPECT_EQ(composite->zPosition(), -1.0);
    EXPECT_EQ(composite->borderColor(), QColor(Qt::blue));
    EXPECT_TRUE(composite->sublayers().empty());
    EXPECT_NE(composite->name(), QStringLiteral("Empty"));
    EXPECT_EQ(red->superlayer(), nullptr); // the inputs moved into the composite and were let go
    EXPECT_EQ(pixelAt(*composite, {5, 5}), QColor(Qt::red));
    EXPECT_EQ(pixelAt(*composite, {25, 10}), QColor(Qt::blue));
    EXPECT_EQ(pixelAt(*composite, {15, 2}).alpha(), 0);
}

// Unmasked pixels end at x = 12.5, and trimming to whole points keeps width 13: 26×20 pixels at
// scale 2.
TEST_F(LayerCompositingTest, MaskCutsAndTheRestIsTrimmedToWholePoints)
{
    const LayerPtr a = solidLayer({0, 0, 20, 10}, Qt::red, 2);
    const LayerPtr b = solidLayer({20, 0, 20, 10}, Qt::green, 2);
    // The mask erases everything right of x = 12.5; the trim keeps whole points.
    const LayerPtr mask = solidLayer({12.5, -5, 40, 20}, Qt::black, 2);
    const LayerPtr composite = inkora::compositeOfLayers({a, b}, mask);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->frame(), QRectF(0, 0, 13, 10));
    EXPECT_EQ(composite->contents()->size(), QSize(26, 20));
    EXPECT_EQ(pixelAt(*composite, {1, 1}), QColor(Qt::red));
    EXPECT_TRUE(composite->sublayers().empty());
}

// When nothing survives the mask, the frame stays the untrimmed union: (0.5,0) to (15,15) becomes
// (0,0,15,15).
TEST_F(LayerCompositingTest, MaskOverEveryPixelLeavesALayerNamedEmpty)
{
    const LayerPtr a = solidLayer({0.5, 0, 10, 10}, Qt::red);
    const LayerPtr b = solidLayer({5, 5, 10, 10}, Qt::blue);
    const LayerPtr mask = solidLayer({-10, -10, 50, 50}, Qt::black);
    const LayerPtr composite = inkora::compositeOfLayers({a, b}, mask);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->name(), QStringLiteral("Empty"));
    EXPECT_EQ(composite->frame(), QRectF(0, 0, 15, 15));
    const QImage image = composite->contents()->toImage();
    bool clear = true;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            clear = clear && image.pixelColor(x, y).alpha() == 0;
    EXPECT_TRUE(clear);
}

// The `MRKOUtils` entry point forwards its optional mask. A masked single layer skips the
// return-itself shortcut, and without a mask the union is not trimmed.
TEST_F(LayerCompositingTest, TheUtilitiesPassTheMaskThrough)
{
    const LayerPtr a = solidLayer({0, 0, 20, 10}, Qt::red, 2);
    const LayerPtr b = solidLayer({20, 0, 20, 10}, Qt::green, 2);
    const LayerPtr cut = MRKOUtils::compositeOfLayers({a, b}, solidLayer({12.5, -5, 40, 20}, Qt::black, 2));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->frame(), QRectF(0, 0, 13, 10));

    const LayerPtr c = solidLayer({0, 0, 10, 10}, Qt::red);
    const LayerPtr gone = MRKOUtils::compositeOfLayers({c}, solidLayer({-5, -5, 20, 20}, Qt::black));
    ASSERT_TRUE(gone);
    EXPECT_NE(gone, c) << "a single layer with a mask is still composited";
    EXPECT_EQ(gone->name(), QStringLiteral("Empty"));

    const LayerPtr d = solidLayer({0, 0, 10, 10}, Qt::red);
    const LayerPtr e = solidLayer({10, 0, 10, 10}, Qt::blue);
    const LayerPtr plain = MRKOUtils::compositeOfLayers({d, e});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->frame(), QRectF(0, 0, 20, 10)) << "without a mask nothing is trimmed";
}

// On failure, neither input is removed from the container, and their order is kept.
TEST_F(LayerCompositingTest, FailedBitmapLeavesTheLayersWhereTheyWere)
{
    const LayerPtr a = solidLayer({0, 0, 10, 10}, Qt::red, 0); // no pixels per point: no bitmap can be made
    const LayerPtr b = solidLayer({5, 5, 10, 10}, Qt::blue);
    container->addSublayer(a);
    container->addSublayer(b);
    log().expectWarning(QStringLiteral("compositeOfLayers: CGContextRef Create Failed"));
    EXPECT_EQ(inkora::compositeOfLayers({a, b}, solidLayer({0, 0, 1, 1}, Qt::black)), nullptr);
    EXPECT_EQ(a->superlayer(), container.get());
    EXPECT_EQ(b->superlayer(), container.get());
    EXPECT_EQ(container->sublayers(), (std::vector<LayerPtr>{a, b}));

    log().expectWarning(QStringLiteral("compositeOfLayers: no layers"));
    EXPECT_EQ(inkora::compositeOfLayers({}, nullptr), nullptr);
}

// The cut rectangle is in the layer's own points: (0,0,10,10) clears the left half, pixels 0 to
// 19, and the image keeps its size.
TEST_F(LayerCompositingTest, CutRectClearsPartOfTheBitmap)
{
    const LayerPtr layer = solidLayer({100, 100, 20, 10}, Qt::red, 2);
    inkora::cutRectInLayer(QRectF(0, 0, 10, 10), *layer);
    EXPECT_EQ(layer->contents()->size(), QSize(40, 20));
    EXPECT_EQ(pixelAt(*layer, {103, 105}).alpha(), 0);
    EXPECT_EQ(pixelAt(*layer, {115, 105}), QColor(Qt::red));

    const LayerPtr broken = solidLayer({0, 0, 20, 10}, Qt::red, 0);
    const platform::ImagePtr before = broken->contents();
    log().expectWarning(QStringLiteral("cutRect:inLayer: CGContextRef Create Failed"));
    inkora::cutRectInLayer(QRectF(0, 0, 10, 10), *broken);
    // On failure the contents pointer is unchanged, not merely equal pixels.
    EXPECT_EQ(broken->contents(), before);
}

// A 10.5×5 frame at scale 2 gives 21×10 pixels, and the frame is unchanged.
TEST_F(LayerCompositingTest, RenderedLayerHasTheScaleAsked)
{
    const LayerPtr layer = solidLayer({3, 4, 10.5, 5}, Qt::green, 1);
    const LayerPtr rendered = inkora::renderedLayerForScale(*layer, 2);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->frame(), layer->frame());
    EXPECT_EQ(rendered->contentsScale(), 2.0);
    EXPECT_EQ(rendered->contents()->size(), QSize(21, 10));
    EXPECT_EQ(rendered->contents()->pixelColor(5, 5), QColor(Qt::green));

    log().expectWarning(QStringLiteral("capturedLayer: CGContextRef Create Failed"));
    EXPECT_EQ(inkora::renderedLayerForScale(*layer, 0), nullptr);
}

// At each scale, every pixel must equal painting the tree directly with a flipped transform. The
// non-transparent probe keeps two blank images from passing.
TEST_F(LayerCompositingTest, RenderedLayerShowsTheTreeAsOnePassDrawsIt)
{
    // Shapes crossing many rows and rows of many spans (drawn beyond their layer's empty bounds, as grid stripes
    // are), a shadow, a mask and a turned sublayer.
    LayerPtr tree = Layer::create();
    tree->setFrame({5, 7, 97.3, 61.7});
    auto ring = platform::ShapeLayer::create();
    ring->setFrame({3, 2, 0, 0});
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, 90, 55));
    path.moveTo(0, 0);
    path.lineTo(90, 55);
    ring->setPath(path);
    ring->setStrokeColor(QColor(200, 30, 60, 180));
    ring->setFillColor(QColor(20, 120, 60, 90));
    ring->setLineWidth(1.3);
    tree->addSublayer(ring);
    LayerPtr card = solidLayer({30, 10, 40, 30}, Qt::blue, 2);
    card->setCornerRadius(6);
    card->setMasksToBounds(true);
    card->setShadowOpacity(0.8);
    card->setShadowRadius(3);
    card->setShadowOffset({2, -3});
    card->setAffineTransform(QTransform().rotate(17));
    tree->addSublayer(card);
    LayerPtr masked = solidLayer({8, 20, 30, 30}, Qt::yellow, 1);
    auto disc = platform::ShapeLayer::create();
    disc->setFrame({0, 0, 30, 30});
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, 30, 30));
    disc->setPath(circle);
    disc->setFillColor(Qt::black);
    masked->setMask(disc);
    tree->addSublayer(masked);

    for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const LayerPtr rendered = inkora::renderedLayerForScale(*tree, scale);
        ASSERT_TRUE(rendered);
        const QImage image = rendered->contents()->toImage();
        QImage expected(image.size(), image.format());
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Maps point y to pixel row height − scale·y, the same up-facing axis `pixelAt` assumes.
        painter.setTransform(QTransform::fromScale(scale, -scale) * QTransform::fromTranslate(0, image.height()));
        painter.translate(-tree->bounds().x(), -tree->bounds().y());
        tree->renderInContext(painter);
        painter.end();
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                differing += image.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_GT(image.pixelColor(int(33 * scale), image.height() - int(35 * scale)).alpha(), 0);
    }
}

// A zero-size frame still extends the union: (1,2,3,4) with a point at (10,10) gives (1,2,9,8).
TEST_F(LayerCompositingTest, UnionOfLayerFrames)
{
    EXPECT_EQ(inkora::unionRectOfLayers({}), QRectF());
    const LayerPtr one = solidLayer({1, 2, 3, 4}, Qt::red);
    EXPECT_EQ(inkora::unionRectOfLayers({one}), QRectF(1, 2, 3, 4));
    LayerPtr point = Layer::create();
    point->setFrame({10, 10, 0, 0});
    EXPECT_EQ(inkora::unionRectOfLayers({one, point}), QRectF(1, 2, 9, 8));
}

// Sizes truncate (4.7×3.2 gives 4×3). An invalid colour fills with grey 51, and a zero width gives
// a null image with a warning.
TEST_F(LayerCompositingTest, BitmapOfASizeIsDarkGreyWithoutAColour)
{
    const QImage grey = inkora::bitmapWithSize({4.7, 3.2}, QColor());
    ASSERT_EQ(grey.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(grey.pixelColor(x, y), QColor(51, 51, 51));
    EXPECT_EQ(inkora::bitmapWithSize({2, 2}, Qt::red).pixelColor(1, 1), QColor(Qt::red));
    log().expectWarning(QStringLiteral("emptyBitmapWithSize: Failed to create context."));
    EXPECT_TRUE(inkora::bitmapWithSize({0, 5}, QColor()).isNull());
}

// Global y equals first.height − (screen.y + rect.y + rect.height). For example, 900 − (900 + 0 +
// 1080) = −1080 for the screen above.
TEST_F(LayerCompositingTest, CaptureRectanglesAreGlobalWithYDown)
{
    const QRectF first(0, 0, 1440, 900);
    struct Row
    {
        const char *name;
        QRectF screen;
        QRectF rect;
        QRectF global;
    };
    const Row rows[] = {
        {"FirstScreen", first, {100, 100, 50, 20}, {100, 780, 50, 20}},
        {"ScreenAboveTheFirst", {0, 900, 1920, 1080}, {0, 0, 1920, 1080}, {0, -1080, 1920, 1080}},
        {"ScreenRightOfTheFirst", {1440, 0, 1280, 1024}, {10, 0, 20, 10}, {1450, 890, 20, 10}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(inkora::globalCaptureRect(row.rect, {row.screen, first, 1, {}}), row.global);
    }
}

// Pixel x is origin.x + rect.x·scale, and pixel y is origin.y + (screen.height − rect.y −
// rect.height)·scale, rounded outwards. For example, at scale 1.5, x 0.5 to 1.5 becomes 0 to 3,
// and y 1498.5 to 1500 becomes 1498 to 1500.
TEST_F(LayerCompositingTest, CapturePixelsScaleFromTheDisplaysOwnCorner)
{
    // Each display's points go to pixels at its own scale from where it lies in pixels, whatever the others' scales:
    // 1600 x 1000 pixels on each side, the right one at scale 2 (800 x 500 points).
    struct Row
    {
        const char *name;
        inkora::CaptureDisplay display;
        QRectF rect;
        QRect pixels;
    };
    const QRectF left(0, 0, 1600, 1000);
    const Row rows[] = {
        {"LeftAtScaleOne", {left, left, 1, {0, 0}}, {100, 100, 50, 20}, {100, 880, 50, 20}},
        {"RightAtScaleTwo", {{1600, 500, 800, 500}, left, 2, {1600, 0}}, {0, 0, 800, 500}, {1600, 0, 1600, 1000}},
        {"PartOfTheRightAtScaleTwo", {{1600, 500, 800, 500}, left, 2, {1600, 0}}, {10, 0, 20, 10}, {1620, 980, 40, 20}},
        {"RightAtScaleOneBesideALeftAtScaleTwo",
         {{800, 0, 1600, 1000}, {0, 500, 800, 500}, 1, {1600, 0}},
         {10, 0, 20, 10},
         {1610, 990, 20, 10}},
        {"HalfPointsRoundOutwards", {left, left, 1.5, {0, 0}}, {0.5, 0, 1, 1}, {0, 1498, 3, 2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(inkora::capturePixels(row.rect, row.display), row.pixels);
    }
}

// A 100×50 display at scale 2 is asked for as a 200×100 pixel area. The fake's colours tell the
// window path from the display path, and a display capture passes no window id.
TEST_F(LayerCompositingTest, CapturesAskTheGrabberInPixels)
{
    platform::FakeScreenGrabber &grabber = *fakes().screenGrabber;
    const inkora::CaptureDisplay display{{0, 0, 100, 50}, {0, 0, 100, 50}, 2, {}};
    const QImage below = inkora::fullScreenRepWithWindowID(42, display, false);
    EXPECT_EQ(below.size(), QSize(200, 100));
    EXPECT_EQ(below.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(below.pixelColor(0, 0), QColor(0, 255, 0));
    ASSERT_EQ(grabber.calls().size(), 1u);
    EXPECT_EQ(grabber.calls()[0].window, 42u);
    EXPECT_FALSE(grabber.calls()[0].includeWindow);
    EXPECT_EQ(grabber.calls()[0].area, QRect(0, 0, 200, 100));

    EXPECT_EQ(inkora::fullScreenRepWithDisplayID(display).pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_FALSE(grabber.calls()[1].window.has_value());

    // With the fake failing, both capture paths return null images.
    grabber.setFails(true);
    log().expectWarning(QStringLiteral("FakeScreenGrabber"));
    EXPECT_TRUE(inkora::fullScreenRepWithWindowID(42, display, true).isNull());
    EXPECT_TRUE(inkora::screenPortionWithRect({1, 1, 5, 5}, 42, display, true, true, {1, 1, 5, 5}).isNull());
}

// The rectangle (10.5,10,19,20) rounds outwards to (10,10,20,20), giving area y (50 − 30)·2 = 40
// and 40×40 pixels. The oval keeps its centre and clears the corner.
TEST_F(LayerCompositingTest, ScreenPortionKeepsTheCutShape)
{
    platform::FakeScreenGrabber &grabber = *fakes().screenGrabber;
    const inkora::CaptureDisplay display{{0, 0, 100, 50}, {0, 0, 100, 50}, 2, {}};
    const QImage oval = inkora::screenPortionWithRect({10.5, 10, 19, 20}, 7, display, true, true, {10, 10, 20, 20});
    ASSERT_EQ(oval.size(), QSize(40, 40)); // (10, 10, 20, 20) after rounding outwards, at scale 2
    EXPECT_EQ(grabber.calls().back().area, QRect(20, 40, 40, 40));
    EXPECT_TRUE(grabber.calls().back().includeWindow);
    EXPECT_EQ(oval.pixelColor(20, 20), QColor(255, 0, 0));
    EXPECT_EQ(oval.pixelColor(1, 1).alpha(), 0);

    // The last rectangle keeps only its quarter, seen as the bottom-left of the image. With the
    // fourth argument false, that cleared corner stays red.
    const QImage square = inkora::screenPortionWithRect({10, 10, 20, 20}, 7, display, true, false, {10, 10, 10, 10});
    EXPECT_EQ(square.pixelColor(5, 35), QColor(255, 0, 0)); // bottom-left quarter kept
    EXPECT_EQ(square.pixelColor(35, 5).alpha(), 0);
    EXPECT_EQ(inkora::screenPortionWithRect({10, 10, 20, 20}, 7, display, false, false, {}).pixelColor(35, 5),
              QColor(255, 0, 0));
}
