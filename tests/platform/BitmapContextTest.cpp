/*
 * Exercises BitmapContext, a pixel buffer drawn through a QPainter behind a stack of saved
 * graphics states. The tests cover the stored bytes (premultiplied, alpha last, y up), blend modes
 * and alpha, saving and restoring, clips, gradients and shadows. They also cover handing images
 * out, one-byte formats, the damage record of cells that may hold ink, and giving cleared pages
 * back. Each test makes a fresh context with make, draws, and reads bytes with bytesAt in y-up
 * coordinates. The last test replays each step on a plain QPainter and compares whole images.
 */
#include "platform/BitmapContext.h"

#include "platform/Layer.h"
#include "tests/platform/LayerTestSupport.h"
#include "tests/support/InkoraFixture.h"

#include <QPainterPathStroker>

#include <array>
#include <functional>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using platform::BitmapContext;

namespace {

class BitmapContextTest : public InkoraFixture
{
protected:
    // Bytes R, G, B, A of the pixel at (x, y), y up.
    static std::array<int, 4> bytesAt(const BitmapContext &context, int x, int y)
    {
        // Rows are stored top first, so y is flipped: in a 4-row context y = 0 reads memory row 3,
        // and each pixel is 4 bytes from the row start.
        const uchar *p = context.data() + (context.height() - 1 - y) * context.bytesPerRow() + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    static std::unique_ptr<BitmapContext> make(int w, int h, BitmapContext::Format f = BitmapContext::Format::RGBA)
    {
        auto context = BitmapContext::create(w, h, f);
        // Impossible sizes give null, as CreationFailsForImpossibleSizes shows, so the check
        // reports a failed creation here.
        EXPECT_NE(context, nullptr);
        return context;
    }
};

using Bytes = std::array<int, 4>;

TEST_F(BitmapContextTest, StoresPremultipliedRgbaWithAlphaLastAndYUp)
{
    auto context = make(4, 4);
    context->setFillColor(QColor(255, 0, 0, 128));
    context->fillRect({0, 0, 1, 1});
    // Red at alpha 128 is stored premultiplied: 255 × 128 / 255 = 128 in the red byte.
    EXPECT_EQ(bytesAt(*context, 0, 0), (Bytes{128, 0, 0, 128}));
    EXPECT_EQ(bytesAt(*context, 0, 3), (Bytes{0, 0, 0, 0}));
    // Four pixels of 4 bytes with no padding between rows.
    EXPECT_EQ(context->bytesPerRow(), 16);
}

// One case of the blend table: the mode and context alpha used for the second fill, and the bytes
// expected where it overlaps the opaque blue.
struct BlendRow
{
    const char *name;
    BitmapContext::BlendMode mode;
    double alpha;
    Bytes expected;
};

TEST_F(BitmapContextTest, BlendModesOverAnOpaqueBackground)
{
    // Worked numbers. Normal puts premultiplied (128, 0, 0, 128) over blue, which keeps 255 × (1 −
    // 128/255) ≈ 127 of the blue, and alpha becomes 255. DestinationOut keeps the same fraction of
    // the destination, giving (0, 0, 127, 127). Copy with alpha 0.5 halves the source to (64, 0,
    // 0, 64).
    const std::vector<BlendRow> rows = {
        {"normal", BitmapContext::BlendMode::Normal, 1.0, {128, 0, 127, 255}},
        {"copy", BitmapContext::BlendMode::Copy, 1.0, {128, 0, 0, 128}},
        {"copyWithAlphaBakesItIn", BitmapContext::BlendMode::Copy, 0.5, {64, 0, 0, 64}},
        {"destinationOut", BitmapContext::BlendMode::DestinationOut, 1.0, {0, 0, 127, 127}},
        {"clear", BitmapContext::BlendMode::Clear, 1.0, {0, 0, 0, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto context = make(2, 2);
        context->setFillColor(QColor(0, 0, 255));
        context->fillRect({0, 0, 2, 2});
        context->setBlendMode(row.mode);
        context->setAlpha(row.alpha);
        context->setFillColor(QColor(255, 0, 0, 128));
        context->fillRect({0, 0, 1, 2});
        const Bytes got = bytesAt(*context, 0, 0);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[size_t(c)], row.expected[size_t(c)], 1) << "channel " << c;
        // x = 1 lies outside the one-pixel-wide second fill.
        EXPECT_EQ(bytesAt(*context, 1, 0), (Bytes{0, 0, 255, 255})); // outside the shape untouched
    }
}

// A white pixel copied back with Copy at alpha 0.5 ends at 255 × 0.5 ≈ 127 in all four bytes,
// alpha included.
TEST_F(BitmapContextTest, CopyingAnImageBackWithAlphaScalesEveryChannel)
{
    auto context = make(2, 1);
    context->setFillColor(QColor(255, 255, 255));
    context->fillRect({0, 0, 1, 1});
    // The snapshot is cropped to the single white pixel that is drawn back over itself.
    const QImage cut = context->makeImage().copy(0, 0, 1, 1);
    context->saveGState();
    context->setBlendMode(BitmapContext::BlendMode::Copy);
    context->setAlpha(0.5);
    context->drawImage({0, 0, 1, 1}, cut);
    context->restoreGState();
    const Bytes got = bytesAt(*context, 0, 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(got[size_t(c)], 127, 1);
}

// Scale 2, then translate 1, maps the user clip (0, 0, 2, 2) to device (0 + 1) × 2 = 2 through (2
// + 1) × 2 = 6.
TEST_F(BitmapContextTest, SaveAndRestoreTransformAndClip)
{
    auto context = make(20, 20);
    context->saveGState();
    context->scaleCTM(2, 2);
    context->translateCTM(1, 1);
    context->clipToRect({0, 0, 2, 2});
    // The clip's bounding box is reported in the current user space, not in pixels.
    EXPECT_EQ(context->clipBoundingBox(), QRectF(0, 0, 2, 2));
    context->setFillColor(QColor(255, 0, 0));
    context->fillRect({0, 0, 100, 100}); // clipped to pixels (2, 2)-(6, 6)
    context->restoreGState();
    // (3, 3) lies inside the clipped square, (7, 3) lies right of it and (1, 1) lies below and
    // left of it.
    EXPECT_EQ(bytesAt(*context, 3, 3), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(bytesAt(*context, 7, 3), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(bytesAt(*context, 1, 1), (Bytes{0, 0, 0, 0}));

    context->setFillColor(QColor(0, 0, 255)); // fill colour is part of the restored state too
    context->fillRect({10, 10, 1, 1});
    EXPECT_EQ(bytesAt(*context, 10, 10), (Bytes{0, 0, 255, 255}));
    EXPECT_EQ(context->ctm(), QTransform());
}

// Four nested saves each change different parts of the state. Each restore must pop exactly one
// level, whichever parts the levels above changed.
TEST_F(BitmapContextTest, EachRestoreBringsBackThePainterOfItsOwnLevelWhicheverLevelsChangedIt)
{
    auto context = make(20, 20);
    context->saveGState(); // colours only
    context->setFillColor(QColor(255, 0, 0));
    context->saveGState(); // place and clip
    context->translateCTM(10, 0);
    context->clipToRect({0, 0, 5, 5});
    context->saveGState(); // colours only
    context->setFillColor(QColor(0, 255, 0));
    context->saveGState(); // blend and alpha
    context->setBlendMode(BitmapContext::BlendMode::Copy);
    context->setAlpha(0.5);
    // Pops only the blend and alpha level, so the fill below keeps the translation, the clip and
    // green.
    context->restoreGState();
    context->fillRect({0, 0, 20, 20});
    // The translation by 10 and the 5-point clip confine the fill to pixels 10–14 across and rows
    // 0–4.
    EXPECT_EQ(bytesAt(*context, 12, 2), (Bytes{0, 255, 0, 255})) << "moved and clipped, opaque and blended normally";
    EXPECT_EQ(bytesAt(*context, 2, 2), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(bytesAt(*context, 12, 7), (Bytes{0, 0, 0, 0}));

    // These two restores pop the green level and the place-and-clip level, leaving the red level.
    context->restoreGState();
    context->restoreGState();
    EXPECT_EQ(context->ctm(), QTransform());
    EXPECT_EQ(context->clipBoundingBox(), QRectF(0, 0, 20, 20));
    context->fillRect({0, 0, 3, 3});
    EXPECT_EQ(bytesAt(*context, 1, 1), (Bytes{255, 0, 0, 255}));

    // What is done to the painter itself is undone as well.
    context->saveGState();
    // This changes the painter directly rather than through the context's setters, yet it is still
    // undone by the restore.
    context->painter().setCompositionMode(QPainter::CompositionMode_Clear);
    context->restoreGState();
    // Pops the red level too, so the fill at (5, 5) comes out opaque black rather than red or
    // cleared.
    context->restoreGState();
    context->fillRect({5, 5, 1, 1});
    EXPECT_EQ(bytesAt(*context, 5, 5), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(bytesAt(*context, 1, 1), (Bytes{255, 0, 0, 255}));
}

TEST_F(BitmapContextTest, TheRecordSaysInkMayBeExactlyInTheCellsDrawingReached)
{
    auto context = make(100, 70);
    // Damage is recorded in cells 16 pixels square, so mayHaveInk answers per cell rather than per
    // pixel.
    context->recordDamage(16);
    context->setFillColor(QColor(0, 0, 0));
    context->fillRect({40, 40, 5, 5}); // pixels 40-44 across, rows 25-29: with its margin, the cell at 32, 16
    context->fillRect({70, 1, 2, 2});  // the cell at 64, 64, cut short by the bitmap's bottom
    struct Row
    {
        QRect pixels;
        bool inked;
    };
    // The expected cells are (32, 16)–(48, 32) from the first fill and (64, 64)–(80, 70) from the
    // second. A query touching either is true. (48, 16, …) starts just right of the first cell,
    // and (0, 32, 64, 38) lies below the first cell and left of the second. An empty rectangle is
    // false.
    const std::vector<Row> rows = {
        {QRect(32, 16, 1, 1), true},
        {QRect(47, 31, 1, 1), true},
        {QRect(31, 15, 2, 2), true},
        {QRect(0, 0, 100, 70), true},
        {QRect(48, 16, 10, 16), false},
        {QRect(0, 0, 32, 70), false},
        {QRect(0, 32, 64, 38), false},
        {QRect(0, 0, 100, 16), false},
        {QRect(-50, -50, 40, 40), false},
        {QRect(90, 60, 50, 50), false},
        {QRect(), false},
        {QRect(40, 20, 60, 60), true},
        {QRect(60, 60, 60, 60), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.pixels.x() << "," << row.pixels.y() << " " << row.pixels.width() << "x"
                                        << row.pixels.height());
        EXPECT_EQ(context->mayHaveInk(row.pixels), row.inked);
        // The damaged runs are cut to the query and united, and must agree with damagedBounds and
        // with mayHaveInk.
        QRect runs;
        for (const QRect &run : context->damagedRuns(row.pixels))
            runs |= run & row.pixels;
        EXPECT_EQ(context->damagedBounds(row.pixels), runs);
        EXPECT_EQ(runs.isEmpty(), !row.inked);
    }
}

TEST_F(BitmapContextTest, ClipsToPathAndToAGreyMask)
{
    auto context = make(20, 10);
    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.scanLine(0)[0] = 255;
    mask.scanLine(0)[1] = 0;
    // The 2×1 mask is stretched over all 20×10: its white left pixel keeps x 0–9 and its black
    // right pixel masks out x 10–19.
    context->clipToMask({0, 0, 20, 10}, mask);
    QPainterPath top;
    // In y-up coordinates this rectangle is the upper half, rows y 5–9.
    top.addRect(0, 5, 20, 5);
    context->clipToPath(top);
    context->setFillColor(QColor(0, 255, 0));
    context->fillRect({0, 0, 20, 10});
    EXPECT_EQ(bytesAt(*context, 2, 8), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(bytesAt(*context, 17, 8)[3], 0); // masked out: black half of the mask
    EXPECT_EQ(bytesAt(*context, 2, 2)[3], 0);  // clipped out by the path
}

TEST_F(BitmapContextTest, GradientsExtendOnlyWhereAsked)
{
    const QGradientStops stops = {{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 0, 255)}};
    auto both = make(100, 10);
    // The gradient runs from x 40 to 60. DrawsBeyondBothEnds paints red left of 40 and blue right
    // of 60, and x 50 is about half red, 128.
    both->drawLinearGradient(stops, {40, 0}, {60, 0}, BitmapContext::DrawsBeyondBothEnds);
    EXPECT_EQ(bytesAt(*both, 5, 5), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(bytesAt(*both, 95, 5), (Bytes{0, 0, 255, 255}));
    EXPECT_NEAR(bytesAt(*both, 50, 5)[0], 128, 8);

    auto none = make(100, 10);
    // With no flags, only the band from 40 to 60 is painted and both sides stay transparent.
    none->drawLinearGradient(stops, {40, 0}, {60, 0}, 0);
    EXPECT_EQ(bytesAt(*none, 5, 5)[3], 0);
    EXPECT_EQ(bytesAt(*none, 95, 5)[3], 0);
    EXPECT_EQ(bytesAt(*none, 50, 5)[3], 255);

    auto radial = make(40, 40);
    // The start radius is 0, so before the start is just the centre. Beyond radius 10, (2, 2) lies
    // about 25 pixels out and stays transparent.
    radial->drawRadialGradient(stops, {20, 20}, 0, {20, 20}, 10, BitmapContext::DrawsBeforeStart);
    EXPECT_GT(bytesAt(*radial, 20, 20)[0], 230); // the start colour at the centre
    EXPECT_EQ(bytesAt(*radial, 20, 20)[3], 255);
    EXPECT_EQ(bytesAt(*radial, 2, 2)[3], 0);
    radial->drawRadialGradient(stops, {20, 20}, 0, {20, 20}, 10, BitmapContext::DrawsBeyondBothEnds);
    EXPECT_EQ(bytesAt(*radial, 2, 2), (Bytes{0, 0, 255, 255}));
}

// Clipping to a path and drawing a gradient must match filling that path with the same gradient.
// This is checked at scale 1 and at scale 2 along a diagonal. It is also checked with start equal
// to end, where the gradient has no length.
TEST_F(BitmapContextTest, AGradientFilledPathPaintsWhatTheGradientThroughThePathAsAClipPaints)
{
    const QGradientStops stops = {{0.0, QColor(255, 40, 0)}, {0.5, QColor(20, 200, 90, 200)}, {1.0, QColor(0, 0, 255)}};
    QPainterPath letters;
    letters.addText(QPointF(6, 40), QFont(QStringLiteral("DejaVu Sans"), 36), QStringLiteral("Ag&8"));
    const QRectF box(4, 3, 80, 44);
    const struct
    {
        double scale;
        QPointF start, end;
    } rows[] = {{1, {6, 10}, {90, 10}}, {2, {10, 50}, {80, 5}}, {2, {50, 20}, {50, 20}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.scale);
        // Each bitmap covers the 100×50 user area at the row's scale, so 200×100 at scale 2.
        const int w = int(100 * row.scale), h = int(50 * row.scale);
        auto clipped = make(w, h);
        auto filled = make(w, h);
        for (BitmapContext *context : {clipped.get(), filled.get()}) {
            context->scaleCTM(row.scale, row.scale);
            context->setFillColor(QColor(30, 30, 30, 128));
            context->fillRect({0, 0, 100, 50});
            context->clipToRect(box);
        }
        clipped->clipToPath(letters);
        clipped->drawLinearGradient(stops, row.start, row.end, BitmapContext::DrawsBeyondBothEnds);
        filled->fillPathWithLinearGradient(letters, stops, row.start, row.end);

        // The two rasterise the letters' edges alike but for a rare partly covered pixel.
        int inked = 0, differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int apart = 0;
                for (int c = 0; c < 4; ++c)
                    apart = std::max(apart, std::abs(bytesAt(*clipped, x, y)[c] - bytesAt(*filled, x, y)[c]));
                EXPECT_LE(apart, 48) << x << "," << y;
                differing += apart > 0;
                inked += bytesAt(*filled, x, y) != bytesAt(*filled, 0, 0);
            }
        EXPECT_LE(differing, inked / 200);
        // At least 1000 pixels per unit of scale are inked, so the comparison is not passed by
        // blank images.
        EXPECT_GT(inked, 1000 * row.scale);
    }
}

TEST_F(BitmapContextTest, ShadowFallsAtItsPixelOffset)
{
    auto context = make(40, 40);
    context->scaleCTM(2, 2); // the offset stays in pixels
    // The shadow offset is in pixels despite the scale of 2. The red square covers pixels 10–19
    // across and rows 20–29. Its shadow is moved 4 right and 4 down, to 14–23 across and 16–25 up,
    // so (22, 17) is shadow alone.
    context->setShadow({4, -4}, 0, QColor(0, 0, 0));
    context->setFillColor(QColor(255, 0, 0));
    context->fillRect({5, 10, 5, 5}); // pixels (10, 20)-(20, 30)
    EXPECT_EQ(bytesAt(*context, 12, 22), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(bytesAt(*context, 22, 17), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(bytesAt(*context, 8, 32)[3], 0);
}

TEST_F(BitmapContextTest, SnapshotIsACopyAndImageSharesTheBytes)
{
    auto context = make(2, 2);
    // makeImage takes a copy before the fill and stays transparent, while image() shares the
    // context's bytes and sees the fill.
    const QImage snapshot = context->makeImage();
    const QImage own = context->image();
    context->setFillColor(QColor(255, 255, 255));
    context->fillRect({0, 0, 2, 2});
    EXPECT_EQ(snapshot.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(context->image().constBits(), context->data());
    EXPECT_EQ(context->image().pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(snapshot.format(), QImage::Format_RGBA8888_Premultiplied);
}

TEST_F(BitmapContextTest, TakenImageIsTheContextsOwnPixels)
{
    auto context = make(3, 2);
    context->setFillColor(QColor(0, 0, 255));
    context->fillRect({0, 0, 1, 2});
    const uchar *pixels = context->data();
    // takeImage hands the context's own buffer over. Afterwards the context holds nothing and its
    // width reads 0.
    const QImage taken = context->takeImage();
    EXPECT_EQ(taken.constBits(), pixels); // handed over, not copied
    EXPECT_EQ(taken.size(), QSize(3, 2));
    EXPECT_EQ(taken.pixelColor(0, 1), QColor(0, 0, 255));
    EXPECT_EQ(taken.pixelColor(2, 0).alpha(), 0);
    EXPECT_EQ(context->width(), 0);
}

TEST_F(BitmapContextTest, AScreenContextDrawsWhatAnRgbaOneDrawsAndHandsOutTheSameBytes)
{
    // The test image's values stay in range: alpha runs from 60 to 230, red up to 216, green up to
    // 200 and blue down to 80.
    QImage picture(7, 5, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 36, y * 50, 200 - x * 20, 60 + x * 25 + y * 5));
    struct Row
    {
        const char *name;
        std::function<void(BitmapContext &)> draw;
    };
    const QGradientStops stops = {{0.0, QColor(255, 0, 0, 90)}, {1.0, QColor(0, 80, 255)}};
    const std::vector<Row> rows = {
        {"antialiasedPathWithAlpha",
         [](BitmapContext &c) {
             QPainterPath path;
             path.addEllipse(QRectF(3.3, 4.1, 20.7, 13.2));
             c.setFillColor(QColor(200, 30, 90, 170));
             c.fillPath(path);
             c.setStrokeColor(QColor(10, 220, 40, 200));
             c.setLineWidth(2.6);
             c.strokePath(path);
         }},
        {"gradientUnderAFadedCopy",
         [&stops](BitmapContext &c) {
             c.drawLinearGradient(stops, {2, 0}, {28, 0}, BitmapContext::DrawsBeyondBothEnds);
             c.setBlendMode(BitmapContext::BlendMode::Copy);
             c.setAlpha(0.6);
             c.setFillColor(QColor(40, 40, 240, 100));
             c.fillRect({5.5, 5.5, 9, 7});
         }},
        {"scaledImageErasedThroughAShadow",
         [&picture](BitmapContext &c) {
             c.scaleCTM(2, 2);
             c.drawImage({1.25, 1.5, 9, 6}, picture);
             c.setShadow({1, -1}, 2, QColor(0, 0, 0, 120));
             c.setBlendMode(BitmapContext::BlendMode::DestinationOut);
             c.fillEllipseInRect({3, 2, 5, 4});
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto rgba = make(32, 24);
        auto screen = make(32, 24, BitmapContext::Format::ScreenRGBA);
        row.draw(*rgba);
        row.draw(*screen);
        const QImage made = screen->makeImage();
        EXPECT_EQ(made.format(), QImage::Format_RGBA8888_Premultiplied);
        // The screen format stores its bytes in its own order. makeImage and takeImage must still
        // give exactly the RGBA context's premultiplied image for each drawing.
        EXPECT_EQ(made, rgba->makeImage());
        EXPECT_EQ(screen->takeImage(), rgba->takeImage());
    }
}

TEST_F(BitmapContextTest, CreationFailsForImpossibleSizes)
{
    EXPECT_EQ(BitmapContext::create(0, 10), nullptr);
    EXPECT_EQ(BitmapContext::create(10, -1), nullptr);
    // 40000×10 is only 1.6 MB, yet it is refused, so a single side over the limit fails on its
    // own.
    EXPECT_EQ(BitmapContext::create(40000, 10), nullptr);
    EXPECT_EQ(BitmapContext::create(30000, 30000), nullptr); // 3.6 GB
}

TEST_F(BitmapContextTest, AlphaAndGreyContextsHoldOneBytePerPixel)
{
    auto alpha = make(4, 4, BitmapContext::Format::Alpha);
    alpha->setFillColor(QColor(0, 0, 0, 128));
    alpha->fillRect({0, 0, 1, 1});
    // User (0, 0) is the bottom row, stored last: memory row 3 at one byte per pixel.
    EXPECT_EQ(alpha->data()[3 * alpha->bytesPerRow()], 128);
    EXPECT_EQ(alpha->image().format(), QImage::Format_Alpha8);

    auto grey = make(4, 4, BitmapContext::Format::Gray);
    grey->setFillColor(QColor(255, 255, 255));
    // User y = 3 is the top row, so it lands at data()[0].
    grey->fillRect({0, 3, 1, 1});
    EXPECT_EQ(grey->data()[0], 255);
    EXPECT_EQ(grey->image().format(), QImage::Format_Grayscale8);
}

TEST_F(BitmapContextTest, RendersALayerTreeAndErasesWithItsShape)
{
    auto context = make(20, 20);
    // At scale 2 the 10-point layer covers pixels 0–19. Below, the 5-point eraser clears pixels
    // 0–9 across, while x 15 keeps its red.
    context->scaleCTM(2, 2);
    auto drawing = makeLayer({0, 0, 10, 10}, QColor(255, 0, 0));
    context->draw([&](QPainter &p) { drawing->renderInContext(p); });
    EXPECT_EQ(bytesAt(*context, 10, 10), (Bytes{255, 0, 0, 255}));

    auto eraser = makeLayer({0, 0, 5, 10}, QColor(0, 0, 0, 255));
    context->setBlendMode(BitmapContext::BlendMode::DestinationOut);
    context->draw([&](QPainter &p) { eraser->renderInContext(p); });
    EXPECT_EQ(bytesAt(*context, 5, 10)[3], 0);
    EXPECT_EQ(bytesAt(*context, 15, 10), (Bytes{255, 0, 0, 255}));
}

TEST_F(BitmapContextTest, DashedStrokeLeavesGaps)
{
    auto context = make(40, 4);
    context->setStrokeColor(QColor(0, 0, 0));
    context->setLineWidth(2);
    // Phase 0 with 10 on and 10 off inks x 0–9 and 20–29 and leaves x 10–19 empty. The 2-wide line
    // centred at y 2 covers pixel row 2.
    context->setLineDash(0, {10, 10});
    QPainterPath line;
    line.moveTo(0, 2);
    line.lineTo(40, 2);
    context->strokePath(line);
    EXPECT_EQ(bytesAt(*context, 5, 2)[3], 255);
    EXPECT_EQ(bytesAt(*context, 15, 2)[3], 0);
    EXPECT_EQ(bytesAt(*context, 25, 2)[3], 255);
}

// Pages of the context's pixels the process holds in memory now.
size_t residentPages(const BitmapContext &context)
{
    // The start is rounded down to its page and the end is one past the last byte, giving one
    // mincore entry per page touched. A set low bit marks a page as resident.
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(context.data()) & ~(page - 1);
    const auto end = reinterpret_cast<uintptr_t>(context.data()) + uintptr_t(context.image().sizeInBytes());
    std::vector<unsigned char> resident((end - start + page - 1) / page);
    EXPECT_EQ(mincore(reinterpret_cast<void *>(start), end - start, resident.data()), 0);
    return size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

TEST_F(BitmapContextTest, GivesItsMemoryBackOnlyOnceClearingLeftNoInk)
{
    // Display-sized, as a stroke cache is: its pixels are pages of their own.
    auto context = make(2000, 1200, BitmapContext::Format::ScreenRGBA);
    context->recordDamage(64);
    context->setFillColor(QColor(0, 0, 255));
    context->fillRect({100, 100, 1500, 900});
    // This corner fill, at (1900, 1100)–(1950, 1150), lies outside the first clear, so release
    // must refuse.
    context->fillRect({1900, 1100, 50, 50});
    const size_t drawn = residentPages(*context);
    EXPECT_GT(drawn, 1000u);

    // Ink is left in the corner: nothing may go.
    context->clearRect({0, 0, 1800, 1050});
    EXPECT_FALSE(context->releaseClearedMemory());
    EXPECT_EQ(bytesAt(*context, 1920, 1120), (Bytes{255, 0, 0, 255})); // blue in the screen's byte order

    // This clears the corner too, leaving no recorded ink, so the pages can go.
    context->clearRect({1850, 1050, 150, 150});
    ASSERT_TRUE(context->releaseClearedMemory());
    EXPECT_LE(residentPages(*context), 2u); // the partial pages at both ends stay
    // Released pages read back as zero, in the middle and in the corner alike.
    EXPECT_EQ(bytesAt(*context, 1000, 500), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(bytesAt(*context, 1920, 1120), (Bytes{0, 0, 0, 0}));

    // Drawing again works on fresh pages.
    context->fillRect({10, 10, 20, 20});
    EXPECT_EQ(bytesAt(*context, 20, 20), (Bytes{255, 0, 0, 255}));
}

} // namespace

TEST_F(BitmapContextTest, TallShapesLandInTheBitmapAndItsRecordAsOnePaintOfEachWould)
{
    constexpr int kWidth = 90, kHeight = 150;
    auto context = make(kWidth, kHeight, BitmapContext::Format::ScreenRGBA);
    context->recordDamage(16);
    context->scaleCTM(2, 2);
    // Scaling then translating maps a user point p to 2 × (p − (3, 5)): the tall segment's start
    // (10.3, 12.7) lands at device (14.6, 15.4).
    context->translateCTM(-3, -5);
    QImage expected(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter reference(&expected);
    reference.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The context's transform maps to y-up device pixels. The extra flip, y → kHeight − y, turns
    // that into QImage's top-first rows, so both images line up pixel for pixel.
    reference.setTransform(context->ctm() * QTransform(1, 0, 0, -1, 0, kHeight));

    // Makes a filled outline of a slightly bowed cubic of the given width with round caps and
    // joins. The shapes are outlines to fill, not strokes.
    auto outline = [](QPointF from, QPointF to, double width) {
        QPainterPath curve(from);
        curve.cubicTo(from + (to - from) * 0.3 + QPointF(2.5, 0), from + (to - from) * 0.7, to);
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        return stroker.createStroke(curve);
    };
    const QPainterPath tall = outline({10.3, 12.7}, {30.6, 71.2}, 10);
    const QPainterPath across = outline({5.2, 40.4}, {44.7, 52.9}, 14.5);
    const QPainterPath low = outline({20.1, 6.6}, {25.3, 9.4}, 4); // a few rows only
    QPainterPath line;
    line.moveTo(8.5, 20.5);
    line.lineTo(40.5, 66.5);
    struct Step
    {
        const char *name;
        std::function<void(BitmapContext &)> draw;
        std::function<void(QPainter &)> same;
    };
    const std::vector<Step> steps = {
        {"a tall segment",
         [&](BitmapContext &c) {
             c.setFillColor(QColor(230, 20, 20));
             c.fillPath(tall);
         },
         [&](QPainter &p) { p.fillPath(tall, QColor(230, 20, 20)); }},
        {"erased across",
         [&](BitmapContext &c) {
             c.saveGState();
             c.setBlendMode(BitmapContext::BlendMode::DestinationOut);
             c.setFillColor(QColor(0, 0, 0, 200));
             c.fillPath(across);
             c.restoreGState();
         },
         [&](QPainter &p) {
             p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
             p.fillPath(across, QColor(0, 0, 0, 200));
             p.setCompositionMode(QPainter::CompositionMode_SourceOver);
         }},
        {"faded, after the erasing",
         [&](BitmapContext &c) {
             c.saveGState();
             c.setAlpha(0.5);
             c.setFillColor(QColor(0, 90, 200));
             c.fillPath(across);
             c.fillPath(low);
             c.restoreGState();
         },
         [&](QPainter &p) {
             p.setOpacity(0.5);
             p.fillPath(across, QColor(0, 90, 200));
             p.fillPath(low, QColor(0, 90, 200));
             p.setOpacity(1);
         }},
        {"through a clip",
         [&](BitmapContext &c) {
             c.saveGState();
             c.clipToRect({12, 30, 20, 25});
             c.setFillColor(QColor(10, 160, 10, 220));
             c.fillPath(tall);
             c.restoreGState();
         },
         [&](QPainter &p) {
             p.save();
             p.setClipRect(QRectF(12, 30, 20, 25));
             p.fillPath(tall, QColor(10, 160, 10, 220));
             p.restore();
         }},
        {"a stroked line",
         [&](BitmapContext &c) {
             c.setStrokeColor(QColor(200, 0, 200, 160));
             c.setLineWidth(3.5);
             c.setLineCap(Qt::RoundCap);
             c.strokePath(line);
         },
         [&](QPainter &p) { p.strokePath(line, QPen(QColor(200, 0, 200, 160), 3.5, Qt::SolidLine, Qt::RoundCap)); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.draw(*context);
        step.same(reference);
        // Comparing after every step lets SCOPED_TRACE name the first step whose result differs
        // from one plain paint.
        EXPECT_EQ(context->image(), expected);
    }
    // Everything drawn lies in the recorded cells.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (qAlpha(expected.pixel(x, y)) != 0)
                ASSERT_TRUE(context->mayHaveInk(QRect(x, y, 1, 1))) << x << "," << y;
        }
    }

    // Its memory given back, the bitmap takes the same shapes again.
    context->clearRect(context->clipBoundingBox());
    ASSERT_TRUE(context->releaseClearedMemory());
    expected.fill(Qt::transparent);
    steps.front().draw(*context);
    steps.front().same(reference);
    EXPECT_EQ(context->image(), expected);
    // Ends the reference painter before its image is converted for the final comparison.
    reference.end();
    // takeImage hands over the context's own bytes, compared with the reference converted to the
    // same premultiplied RGBA format.
    EXPECT_EQ(context->takeImage(), expected.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
}
