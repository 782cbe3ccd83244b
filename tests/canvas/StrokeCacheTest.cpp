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
        const double cell = platform::Contents::kTileSide / scale; // points
        const QRectF rect = cache->rect();
        context.setFillColor(QColor(200, 20, 20, 230));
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
        const platform::ImagePtr cut = cache->contentsOfRect(row.rect, row.scale);
        ASSERT_NE(cut, nullptr);
        const QImage whole = cache->copyOfRect(row.rect, row.scale);
        ASSERT_FALSE(platform::Contents::isAllZero(whole));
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
    auto fade = [](double alpha) {
        return [alpha](QImage &tile) {
            QPainter painter(&tile);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.fillRect(tile.rect(), QColor::fromRgbF(0, 0, 0, float(alpha)));
        };
    };

    QImage faded = cache->copyOfRect(rect, 1);
    fade(0.4)(faded);
    EXPECT_EQ(pixelsOf(cache->contentsOfRect(rect, 1, fade(0.4))), faded);
    EXPECT_TRUE(cache->contentsOfRect(rect, 1, fade(0))->tiles().empty());
}

} // namespace
