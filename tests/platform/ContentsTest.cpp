/*
 * Checks that Contents::tiledFromImage stores a premultiplied picture as tiles, dropping those
 * whose bytes are all zero, and that the tiles give back the exact picture, its pixels and a small
 * size in bytes. It then paints the tiled form and the untiled Contents::fromImage form through
 * LayerRenderer::drawContentsUpright under many composition modes, opacities, scales and clips,
 * and requires identical screens. The last test draws the same steps into two BitmapContexts, one
 * of them keeping a damage record, and checks that the pixels agree and that the record's runs
 * hold every inked pixel.
 */
#include "platform/Contents.h"

#include "platform/BitmapContext.h"
#include "platform/LayerRenderer.h"
#include "tests/support/InkoraFixture.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

using platform::BitmapContext;
using platform::Contents;

namespace {

class ContentsTest : public InkoraFixture
{
protected:
    /// A premultiplied picture with ink in a few scattered spots, a ring and a stripe along the right edge.
    static QImage sparsePicture(QSize size)
    {
        QImage image(size, QImage::Format_RGBA8888_Premultiplied);
        // Zero bytes everywhere first, so tiles away from the shapes are all zero and can be
        // dropped.
        image.fill(0);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Antialiasing with a 7-wide translucent pen gives edge pixels of partial alpha, which the
        // tiles must keep exactly.
        painter.setPen(QPen(QColor(200, 30, 90, 180), 7));
        painter.drawEllipse(QRectF(size.width() * 0.1, size.height() * 0.2, size.width() * 0.3, size.height() * 0.3));
        // The 3-pixel stripe puts ink at the right end of every row, so the rightmost tiles are
        // always kept.
        painter.fillRect(QRectF(size.width() - 3, 0, 3, size.height()), QColor(10, 250, 40, 255));
        // Fractional edges give partly covered pixels near the bottom left.
        painter.fillRect(QRectF(5.5, size.height() - 9.25, 17, 6), QColor(0, 0, 255, 90));
        return image;
    }

    // A random premultiplied background, the same for the same seed. Each colour channel is drawn
    // from 0 to its alpha, which keeps the premultiplied rule that no channel exceeds alpha: alpha
    // 0, for example, forces every channel to 0.
    static QImage noise(QSize size, quint32 seed)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator random(seed);
        for (int y = 0; y < size.height(); ++y) {
            // ARGB32_Premultiplied holds one 32-bit QRgb per pixel, so a scan line can be written
            // as QRgb values.
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                const int a = random.bounded(256);
                line[x] = qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a);
            }
        }
        return image;
    }
};

TEST_F(ContentsTest, TilesKeepOnlyInkAndGiveBackTheSameBytes)
{
    // Sizes run from one pixel to several hundred, with unequal sides, so a picture fits in one
    // tile or spans many.
    for (const QSize size : {QSize(1, 1), QSize(64, 64), QSize(130, 70), QSize(700, 500)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage picture = sparsePicture(size);
        const platform::ImagePtr tiled = Contents::tiledFromImage(picture);
        ASSERT_TRUE(tiled);
        EXPECT_TRUE(tiled->isTiled());
        EXPECT_EQ(tiled->size(), size);
        const QImage back = tiled->toImage();
        // The tiles must keep the picture's own pixel format, or the byte comparison below would
        // fail even for equal colours.
        ASSERT_EQ(back.format(), picture.format());
        EXPECT_EQ(back, picture);
        for (const Contents::Tile &tile : tiled->tiles())
            EXPECT_FALSE(Contents::isAllZero(tile.image)) << "an empty tile is not kept";
        // Corners and a point on row 3 are read through the tiles. For the one-pixel picture, min
        // turns row 3 into row 0.
        for (const QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1),
                               QPoint(size.width() / 2, std::min(3, size.height() - 1))}) {
            EXPECT_EQ(tiled->pixel(p.x(), p.y()), picture.pixel(p)) << p.x() << "," << p.y();
            EXPECT_EQ(tiled->alphaAt(p.x(), p.y()), qAlpha(picture.pixel(p)));
        }
    }
    const platform::ImagePtr sparse = Contents::tiledFromImage(sparsePicture(QSize(2000, 1500)));
    // With ink only along a ring, a stripe and one small rectangle, the 2000 by 1500 picture must
    // take under an eighth of its 4-byte-per-pixel bitmap: 12,000,000 / 8 = 1,500,000 bytes.
    EXPECT_LT(sparse->sizeInBytes(), 2000 * 1500 * 4 / 8) << "a mostly empty box costs a fraction of its bitmap";
    QImage full(300, 200, QImage::Format_RGBA8888_Premultiplied);
    full.fill(QColor(1, 2, 3, 255));
    // Every pixel is nonzero, so no tile is dropped: 300 by 200 spans five tile columns and four
    // tile rows, 20 tiles.
    EXPECT_EQ(Contents::tiledFromImage(full)->tiles().size(), 5u * 4u) << "a filled picture keeps every tile";
    EXPECT_EQ(Contents::tiledFromImage(full)->toImage(), full);
}

TEST_F(ContentsTest, TilesDrawTheSamePixelsAsTheWholeImage)
{
    // The same picture is held as tiles and as one whole image, and both must paint alike.
    const QImage picture = sparsePicture(QSize(300, 220));
    const platform::ImagePtr tiled = Contents::tiledFromImage(picture);
    const platform::ImagePtr whole = Contents::fromImage(picture);
    struct Row
    {
        const char *name;
        QPainter::CompositionMode mode;
        double opacity;
        double scale;     // device pixels per point
        QRectF target;    // points, y up
        QRectF clip;      // points; empty: none
        QRect alsoClip{}; // points; with `clip`, a clip region of two rectangles (a frame's overlapping areas)
    };
    // The rows cover modes such as Source, which write the destination even where the source is
    // transparent, so dropped tiles must still paint as transparent pixels. They also cover
    // fractional targets, two device pixels a point, and clips of one or two rectangles.
    const Row rows[] = {
        {"over", QPainter::CompositionMode_SourceOver, 1, 1, QRectF(20, 10, 300, 220), {}},
        {"overFaded", QPainter::CompositionMode_SourceOver, 0.37, 1, QRectF(20, 10, 300, 220), {}},
        {"source", QPainter::CompositionMode_Source, 1, 1, QRectF(20, 10, 300, 220), {}},
        {"sourceFaded", QPainter::CompositionMode_Source, 0.5, 1, QRectF(20, 10, 300, 220), {}},
        {"destinationOut", QPainter::CompositionMode_DestinationOut, 1, 1, QRectF(0, 0, 300, 220), {}},
        {"clipped", QPainter::CompositionMode_SourceOver, 1, 1, QRectF(20, 10, 300, 220), QRectF(50, 40, 70, 90)},
        {"sourceClipped", QPainter::CompositionMode_Source, 1, 1, QRectF(20, 10, 300, 220), QRectF(50, 40, 70, 90)},
        {"twoPixelsAPoint", QPainter::CompositionMode_SourceOver, 1, 2, QRectF(20.5, 10, 150, 110), {}},
        {"twoPixelsAPointClipped", QPainter::CompositionMode_SourceOver, 1, 2, QRectF(20.5, 10, 150, 110),
         QRectF(61, 37, 45, 52)},
        {"fractional", QPainter::CompositionMode_SourceOver, 1, 1, QRectF(20.25, 10.5, 300, 220), {}},
        {"scaled", QPainter::CompositionMode_SourceOver, 1, 1, QRectF(20, 10, 150, 110), {}},
        {"xor", QPainter::CompositionMode_Xor, 1, 1, QRectF(20, 10, 300, 220), {}},
        {"sourceAtop", QPainter::CompositionMode_SourceAtop, 1, 1, QRectF(20, 10, 300, 220), {}},
        {"plusFaded", QPainter::CompositionMode_Plus, 0.6, 1, QRectF(20, 10, 300, 220), {}},
        {"overRegion", QPainter::CompositionMode_SourceOver, 1, 1, QRectF(20, 10, 300, 220), QRectF(50, 40, 70, 90),
         QRect(100, 120, 90, 60)},
        {"overFadedRegion", QPainter::CompositionMode_SourceOver, 0.45, 1, QRectF(20, 10, 300, 220),
         QRectF(30, 165, 40, 30), QRect(61, 20, 13, 190)},
        {"destinationOutRegion", QPainter::CompositionMode_DestinationOut, 1, 1, QRectF(0, 0, 300, 220),
         QRectF(50, 40, 70, 90), QRect(100, 120, 90, 60)},
        {"sourceRegion", QPainter::CompositionMode_Source, 1, 1, QRectF(20, 10, 300, 220), QRectF(50, 40, 70, 90),
         QRect(100, 120, 90, 60)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The same seed each time, so both paints of a row start from the same background, whose
        // partial alphas expose any difference in blending.
        const QImage background = noise(QSize(400, 300), 7);
        auto paint = [&](const Contents &contents) {
            QImage screen = background;
            QPainter painter(&screen);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            // Flips y so that targets given in points with y up land in the image. x is scaled by
            // s, y by -s, and the result is shifted down by the image height: with scale 1, the
            // point y = 0 lands on row 300, the bottom.
            painter.setTransform(QTransform(row.scale, 0, 0, -row.scale, 0, screen.height()));
            // A nonempty alsoClip joins the integer-rounded clip into a region of two rectangles.
            // Otherwise a nonempty clip alone becomes a rect clip, and an empty one leaves
            // painting unclipped.
            if (!row.alsoClip.isEmpty())
                painter.setClipRegion(QRegion(row.clip.toRect()) + row.alsoClip);
            else if (!row.clip.isEmpty())
                painter.setClipRect(row.clip);
            painter.setCompositionMode(row.mode);
            painter.setOpacity(row.opacity);
            platform::LayerRenderer::drawContentsUpright(painter, row.target, contents);
            return screen;
        };
        // Exact equality: tile seams, antialiased edges and dropped tiles must give the very same
        // bytes as the whole image.
        EXPECT_EQ(paint(*tiled), paint(*whole));
    }
}

TEST_F(ContentsTest, TheDamageRecordCoversEveryInkedPixelAndClearsLikeOneFill)
{
    // The same drawing into a context with a record and one without: the pixels agree, and every pixel the
    // record leaves out is transparent.
    auto recorded = BitmapContext::create(500, 400);
    auto plain = BitmapContext::create(500, 400);
    ASSERT_TRUE(recorded && plain);
    // Recording is turned on before anything is drawn, with the tile side as its argument. Only
    // this context keeps a record.
    recorded->recordDamage(Contents::kTileSide);
    // Both contexts take the very same steps, so any difference between their images comes from
    // recording.
    for (BitmapContext *context : {recorded.get(), plain.get()}) {
        // The scale and translation move and grow every shape, so the record must follow the
        // current transform, not the raw path coordinates.
        context->scaleCTM(1.5, 1.5);
        context->translateCTM(10, -5);
        context->setFillColor(QColor(250, 0, 0, 200));
        QPainterPath blob;
        blob.addEllipse(QRectF(30.3, 40.7, 60, 33));
        context->fillPath(blob);
        context->setStrokeColor(QColor(0, 0, 250));
        context->setLineWidth(9);
        // A miter join on a 9-wide stroke reaches past the path's corner points at the sharp turn,
        // outside the path's own bounds.
        context->setLineJoin(Qt::MiterJoin);
        QPainterPath zigzag(QPointF(120, 20));
        zigzag.lineTo(160, 200);
        zigzag.lineTo(170, 30);
        context->strokePath(zigzag);
        context->saveGState();
        // The shadow is offset and blurred, so it paints outside the filled rectangle.
        // restoreGState then turns it off for the later steps.
        context->setShadow(QPointF(12, -9), 6, QColor(0, 0, 0, 160));
        context->fillRect(QRectF(220, 150, 30, 20));
        context->restoreGState();
        // A free-form drawing, with its bounds passed as the second argument.
        context->draw([](QPainter &painter) { painter.fillRect(QRectF(260, 60, 12, 12), Qt::green); },
                      QRectF(260, 60, 12, 12));
        context->clearRect(QRectF(125.4, 60.6, 50.3, 90.2)); // fractional edges stay partly covered
        // This clear takes in the filled rectangle and much of its shadow.
        context->clearRect(QRectF(200, 140, 80, 60));
    }
    EXPECT_EQ(recorded->image(), plain->image());
    // Clearing every recorded run from a copy must leave nothing: an inked pixel outside the runs
    // would survive and fail the all-zero check.
    QImage outside = recorded->image().copy();
    {
        QPainter painter(&outside);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect &run : recorded->damagedRuns(outside.rect()))
            painter.fillRect(run, Qt::transparent);
    }
    EXPECT_TRUE(Contents::isAllZero(outside));
    // mayHaveInk must say yes near the filled ellipse and no for a corner right of every shape
    // drawn.
    EXPECT_TRUE(recorded->mayHaveInk(QRect(30, 40, 10, 10)));
    EXPECT_FALSE(recorded->mayHaveInk(QRect(450, 0, 50, 50)));

    // A clear that reaches past every edge of the context.
    recorded->clearRect(QRectF(-100, -100, 1000, 1000));
    EXPECT_TRUE(recorded->damagedRuns(QRect(0, 0, 500, 400)).empty()) << "a clear of everything empties the record";
    EXPECT_TRUE(Contents::isAllZero(recorded->image()));
}

} // namespace
