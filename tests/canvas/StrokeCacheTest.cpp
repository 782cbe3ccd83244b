/*
 * Checks the stroke cache's tiled cuts against a plain copy of the same rectangle, and checks
 * drawImageUpright against an ordinary drawImage. cacheWithDots builds a cache with scattered ink
 * dots. contentsOfRect cuts a rectangle into tiles, and copyOfRect copies the same rectangle as
 * one flat image. Each test compares the two as premultiplied ARGB, so any ink lost with a dropped
 * tile, any tile kept with no ink, or any adjustment applied out of order shows up as an
 * inequality.
 */
#include "canvas/StrokeCache.h"

#include "platform/Contents.h"
#include "tests/support/InkoraFixture.h"

#include <QPainter>

#include <vector>

namespace {

// A cut's pixels in the cache's own format (a picture hands them out as RGBA bytes).
QImage pixelsOf(const platform::ImagePtr &cut)
{
    return cut->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

class StrokeCacheTest : public InkoraFixture
{
protected:
    // A cache over a 300 x 200 point view at `scale`, with dots of ink placed against the corners of the record's
    // cells, so that a cut whose tiles do not line up with the cells meets many tiles with no ink.
    static std::unique_ptr<inkora::StrokeCache> cacheWithDots(double scale)
    {
        auto cache = inkora::StrokeCache::create(QRectF(0, 0, 300, 200), scale);
        EXPECT_NE(cache, nullptr);
        platform::BitmapContext &context = cache->context();
        // kTileSide is in pixels, so dividing by the scale gives a cell in points; at scale 2 a
        // cell spans half as many points as at scale 1.
        const double cell = platform::Contents::kTileSide / scale; // points
        const QRectF rect = cache->rect();
        context.setFillColor(QColor(200, 20, 20, 230));
        // Dot centres start 1.5 cells in and step 2.5 cells across and 1.7 cells down, so x falls
        // at 1.5, 4.0, 6.5, 9.0 cells and every other column sits on a cell boundary; each dot is
        // 2.6 points wide and the loops stop a cell short of the right and bottom edges.
        for (double x = rect.left() + cell * 1.5; x < rect.right() - cell; x += cell * 2.5)
            for (double y = rect.top() + cell * 1.5; y < rect.bottom() - cell; y += cell * 1.7)
                context.fillEllipseInRect(QRectF(x - 1.3, y - 1.3, 2.6, 2.6));
        return cache;
    }
};

TEST_F(StrokeCacheTest, ACutKeepsEveryInkedPixelInTilesThatAllHoldInk)
{
    struct Row
    {
        const char *name;
        double scale;
        // The cut's area in view points; the cache's scale is the row's scale, so the same
        // rectangle covers twice the pixels at scale 2.
        QRectF rect; // view points
    };
    const std::vector<Row> rows = {
        {"the whole view", 1, QRectF(0, 0, 300, 200)},
        {"tiles off the cells", 1, QRectF(17.5, 9.25, 251, 170)},
        {"at twice the pixels", 2, QRectF(-33, 21.5, 290, 150)},
        {"reaching past the cache", 1, QRectF(-140, -130, 580, 460)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto cache = cacheWithDots(row.scale);
        // contentsOfRect gives a picture made of tiles, while copyOfRect gives one flat image of
        // the same rectangle at the same scale.
        const platform::ImagePtr cut = cache->contentsOfRect(row.rect, row.scale);
        ASSERT_NE(cut, nullptr);
        const QImage whole = cache->copyOfRect(row.rect, row.scale);
        // The rectangle must hold some ink; otherwise an empty cut would equal an empty copy and
        // prove nothing.
        ASSERT_FALSE(platform::Contents::isAllZero(whole));
        // Equality shows that dropping tiles lost no inked pixel and that the kept tiles sit where
        // the flat copy has them.
        EXPECT_EQ(pixelsOf(cut), whole);
        for (const platform::Contents::Tile &tile : cut->tiles())
            EXPECT_FALSE(platform::Contents::isAllZero(tile.image))
                << "tile at " << tile.origin.x() << "," << tile.origin.y();
    }
}

TEST_F(StrokeCacheTest, ACutsTilesAreAdjustedBeforeThoseLeftEmptyAreDropped)
{
    auto cache = cacheWithDots(1);
    const QRectF rect(17.5, 9.25, 251, 170);
    // Each adjuster scales every pixel of a tile, colour and alpha alike, by alpha through
    // DestinationIn.
    auto fade = [](double alpha) {
        return [alpha](QImage &tile) {
            QPainter painter(&tile);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(tile.rect(), QColor::fromRgbF(0, 0, 0, float(alpha)));
        };
    };

    QImage faded = cache->copyOfRect(rect, 1);
    fade(0.4)(faded);
    // Passing the adjuster into the cut must give the same pixels as fading the whole flat copy
    // afterwards.
    EXPECT_EQ(pixelsOf(cache->contentsOfRect(rect, 1, fade(0.4))), faded);
    // At alpha 0 every tile becomes all zero once adjusted, so an empty tile list shows that tiles
    // are dropped after the adjustment and not before.
    EXPECT_TRUE(cache->contentsOfRect(rect, 1, fade(0))->tiles().empty());
}

TEST_F(StrokeCacheTest, AnUprightPictureGivesThePixelsOfOneBlitWhateverTheClipAndSize)
{
    QImage picture(120, 230, QImage::Format_ARGB32_Premultiplied);
    // Colour and alpha vary with x and y, so a pixel that is shifted, flipped or resampled
    // differently changes the comparison.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor((x * 9) % 256, (y * 3) % 256, 60, (x * 5 + y * 7) % 256).toRgb());
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage screen(160, 260, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            screen.setPixel(x, y, qRgba(0, x % 200, y % 200, 255));
    // A frame's region: rectangles side by side and one beneath, in pixels.
    const QRegion frame = QRegion(5, 3, 60, 210) + QRegion(70, 20, 80, 120) + QRegion(20, 222, 130, 30);
    struct Row
    {
        const char *name;
        double scale; // the painter's, points to pixels
        QRectF rect;  // y-up points
        QRectF source;
        QPainter::CompositionMode mode;
        double opacity;
    };
    const std::vector<Row> rows = {
        {"pixel for pixel, replacing", 1, QRectF(10, 15, 120, 230), {}, QPainter::CompositionMode_Source, 1},
        {"pixel for pixel, laid over and faded",
         1,
         QRectF(10, 15, 120, 230),
         {},
         QPainter::CompositionMode_SourceOver,
         0.6},
        {"a part, pixel for pixel", 2, QRectF(5, 10, 40, 100), QRectF(20, 10, 80, 200),
         QPainter::CompositionMode_SourceOver, 1},
        {"scaled up", 2, QRectF(5, 10, 60, 115), QRectF(0, 0, 120, 150), QPainter::CompositionMode_SourceOver, 1},
        {"at half pixels", 1, QRectF(10.5, 15, 120, 230), {}, QPainter::CompositionMode_Source, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Maps y-up points to pixels as y' = 260 − scale·y. For the first row, y 15..245 lands on
        // pixel rows 245..15, so the 120 × 230 picture covers pixels (10, 15, 120, 230) exactly.
        const QTransform yUp(row.scale, 0, 0, -row.scale, 0, screen.height());
        auto setUp = [&](QPainter &p) {
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            p.setClipRegion(frame);
            p.setCompositionMode(row.mode);
            p.setOpacity(row.opacity);
        };
        QImage shown = screen.copy();
        {
            QPainter p(&shown);
            setUp(p);
            p.setWorldTransform(yUp);
            inkora::drawImageUpright(p, row.rect, picture, row.source);
        }
        QImage expected = screen.copy();
        {
            QPainter p(&expected);
            setUp(p);
            // The expected image is drawn without a world transform into the mapped rectangle; an
            // unset source is invalid, so the whole picture is used. drawImageUpright must give
            // the same result, which means it must not appear flipped under the y-up transform.
            p.drawImage(yUp.mapRect(row.rect), picture, row.source.isValid() ? row.source : QRectF(picture.rect()));
        }
        // The picture must actually have changed the screen, or the next equality would pass on
        // two untouched copies.
        ASSERT_NE(shown, screen);
        EXPECT_EQ(shown, expected);
    }
}

} // namespace
