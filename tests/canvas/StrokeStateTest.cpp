/*
 * Tests StrokeState's own bookkeeping without a canvas. It checks when the current rectangle
 * counts as having a size. It checks that the cache made for the bounds is released together with
 * the cropped chunk. It checks how prepareCroppedChunk clips the requested rectangle to the bounds
 * and copies the cached ink into a chunk with y counted upwards.
 */
#include "canvas/StrokeState.h"

#include "canvas/StrokeCache.h"
#include "platform/BitmapContext.h"
#include "tests/support/InkoraFixture.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <limits>
#include <vector>

namespace {

class StrokeStateTest : public InkoraFixture
{
};

TEST_F(StrokeStateTest, TheCurrentRectHasASizeWhenEitherSideIsNotZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char *name;
        QRectF rect;
        bool hasSize;
    };
    const std::vector<Row> rows = {
        {"nothing touched", QRectF(), false},
        {"an empty rect away from the origin", QRectF(40, 30, 0, 0), false},
        {"a vertical line", QRectF(10, 10, 0, 25), true},
        {"a horizontal line", QRectF(10, 10, 25, 0), true},
        {"a width that is not a number", QRectF(0, 0, nan, 0), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        inkora::StrokeState stroke;
        stroke.currentRect = row.rect;
        EXPECT_EQ(stroke.isCurrentRectHasSize(), row.hasSize);
    }
}

TEST_F(StrokeStateTest, TheCacheCoversTheBoundsWithItsMarginAndGoesWithItsChunk)
{
    inkora::StrokeState stroke;
    EXPECT_EQ(stroke.currentCacheContext(), nullptr);

    ASSERT_TRUE(stroke.makeCache(QRectF(0, 0, 300, 200), 2));
    ASSERT_NE(stroke.currentCacheContext(), nullptr);
    // The context covers cacheRectForBounds of the bounds, which can be larger than the bounds
    // themselves, and not the bounds as given.
    EXPECT_EQ(stroke.contextRect, inkora::StrokeCache::cacheRectForBounds(QRectF(0, 0, 300, 200)));
    stroke.currentCacheContext()->setFillColor(QColor(255, 0, 0));
    stroke.currentCacheContext()->fillRect(QRectF(10, 10, 20, 20));
    stroke.prepareCroppedChunk(QRectF(0, 0, 50, 50), QRectF(0, 0, 300, 200), 2);
    ASSERT_NE(stroke.croppedChunk, nullptr);

    // A single release clears the context, the chunk and the chunk's rectangle together, leaving
    // nothing stale for the next stroke.
    stroke.releaseContextAndCacheImageIfNeeded();

    EXPECT_EQ(stroke.currentCacheContext(), nullptr);
    EXPECT_EQ(stroke.croppedChunk, nullptr);
    EXPECT_TRUE(stroke.croppedChunkRect.isNull());
}

TEST_F(StrokeStateTest, ACroppedChunkIsClippedToTheBoundsAndHoldsTheCachedInkWhateverItsSize)
{
    struct Row
    {
        const char *name;
        QRectF asked;
        QRectF kept;
    };
    const QRectF bounds(0, 0, 600, 400);
    const std::vector<Row> rows = {
        {"a small chunk, copied", QRectF(-20, -20, 80, 60), QRectF(0, 0, 60, 40)},
        {"the whole stroke, cut where it drew", QRectF(-50, -50, 700, 500), bounds},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        inkora::StrokeState stroke;
        ASSERT_TRUE(stroke.makeCache(bounds, 1));
        stroke.currentCacheContext()->setFillColor(QColor(0, 0, 255));
        stroke.currentCacheContext()->fillRect(QRectF(10, 10, 20, 20));

        stroke.prepareCroppedChunk(row.asked, bounds, 1);

        EXPECT_EQ(stroke.croppedChunkRect, row.kept);
        ASSERT_NE(stroke.croppedChunk, nullptr);
        const QImage pixels = stroke.croppedChunk->toImage();
        EXPECT_EQ(pixels.size(), row.kept.size().toSize());
        // y grows upwards in view points: the ink sits 10 points above the bottom edge.
        const int inkRow = int(row.kept.height()) - 20;
        EXPECT_EQ(QColor(pixels.pixel(20, inkRow)).blue(), 255);
        EXPECT_EQ(qAlpha(pixels.pixel(40, inkRow)), 0);
    }
}

TEST_F(StrokeStateTest, NoChunkOutsideTheBoundsOrWithoutACache)
{
    inkora::StrokeState stroke;
    // Without a cache no chunk is made, but the requested rectangle is still stored as it was
    // given.
    stroke.prepareCroppedChunk(QRectF(0, 0, 50, 50), QRectF(0, 0, 300, 200), 1);
    EXPECT_EQ(stroke.croppedChunk, nullptr);
    EXPECT_EQ(stroke.croppedChunkRect, QRectF(0, 0, 50, 50));

    ASSERT_TRUE(stroke.makeCache(QRectF(0, 0, 300, 200), 1));
    // A request wholly outside the bounds clips to an empty rectangle and makes no chunk, even
    // though a cache exists.
    stroke.prepareCroppedChunk(QRectF(400, 300, 50, 50), QRectF(0, 0, 300, 200), 1);
    EXPECT_EQ(stroke.croppedChunk, nullptr);
    EXPECT_TRUE(stroke.croppedChunkRect.isEmpty());
}

} // namespace
