#include "canvas/GatheredRegion.h"

#include <gtest/gtest.h>

#include <vector>

// However many parts come, and in whatever shapes, the region is their union: a stroke's frames handed back when it
// ends must cover every pixel that was put, and no other.
TEST(GatheredRegionTest, TheRegionIsTheUnionOfThePartsHoweverManyCame)
{
    const struct
    {
        const char *what;
        int parts;
    } cases[] = {{"none", 0},
                 {"one", 1},
                 {"a few", 3},
                 {"just under a batch", 31},
                 {"a batch", 32},
                 {"a batch and one", 33},
                 {"many batches, the last one short", 200}};
    for (const auto &c : cases) {
        inkora::GatheredRegion gathered;
        QRegion expected;
        for (int i = 0; i < c.parts; ++i) {
            // A zig-zag of overlapping pieces of two rectangles, and now and then an empty one.
            const int y = (i % 40 < 20 ? i % 20 : 20 - i % 20) * 6;
            const QRegion part = QRegion(i * 5, y, 12, 9) + QRect(i * 5 + 3, y + 7, 4, 15);
            gathered.add(part);
            gathered.add(QRegion());
            expected += part;
        }
        EXPECT_EQ(gathered.isEmpty(), expected.isEmpty()) << c.what;
        EXPECT_EQ(gathered.region(), expected) << c.what;
        EXPECT_EQ(gathered.region(), expected) << c.what << ": asking twice changes nothing";
        EXPECT_EQ(gathered.take(), expected) << c.what;
        EXPECT_TRUE(gathered.isEmpty()) << c.what << ": taken";
        EXPECT_TRUE(gathered.region().isEmpty()) << c.what << ": taken";
    }
}
