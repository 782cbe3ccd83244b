/*
 * Checks that a PendingAreas, fed rectangles through add and emptied with take, gives a region
 * that covers every rectangle and never has more pixels than the rectangles summed apart. A table
 * of cases fixes the exact region each sequence must give.
 */
#include "platform/PendingAreas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts a region's pixels by summing the areas of its rectangles, which do not overlap, in 64
// bits so that large areas cannot overflow int.
qint64 pixels(const QRegion &region)
{
    qint64 n = 0;
    for (const QRect &r : region)
        n += qint64(r.width()) * r.height();
    return n;
}

} // namespace

// Whatever joins, every area asked for is repainted, and never with more pixels than the areas apart.
TEST(PendingAreasTest, TheRegionCoversEveryAreaAndJoinsOnlyNeighboursThatCostNoMoreTogether)
{
    // Moved 3 right and 2 down, the ball covers 100..123 by 100..122: one 23 by 22 rectangle of
    // 506 pixels against 800 apart, so joining costs less. Moved 200 and 150, a box over both
    // would far exceed 800 pixels, so the two stay apart.
    const QRect ball(100, 100, 20, 20);
    const struct
    {
        const char *what;
        std::vector<QRect> areas;
        QRegion expected;
    } cases[] = {
        {"nothing", {}, QRegion()},
        {"an empty area", {QRect(5, 5, 0, 10)}, QRegion()},
        {"the ball moved a little: one rectangle over both places",
         {ball, ball.translated(3, 2)},
         QRegion(QRect(100, 100, 23, 22))},
        {"the ball moved far: both places and nothing between",
         {ball, ball.translated(200, 150)},
         QRegion(ball) + ball.translated(200, 150)},
        {"the ball moved far and back near where it was",
         {ball, ball.translated(200, 0), ball.translated(203, 1)},
         QRegion(ball) + QRect(300, 100, 23, 21)},
        {"an area inside the one before", {QRect(0, 0, 50, 50), QRect(10, 10, 5, 5)}, QRegion(0, 0, 50, 50)},
        {"an area around the one before", {QRect(10, 10, 5, 5), QRect(0, 0, 50, 50)}, QRegion(0, 0, 50, 50)},
        {"side by side", {QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)}, QRegion(0, 0, 20, 10)},
        {"a thin cross stays a cross",
         {QRect(0, 45, 100, 10), QRect(45, 0, 10, 100)},
         QRegion(0, 45, 100, 10) + QRect(45, 0, 10, 100)},
        {"diagonal neighbours stay apart",
         {QRect(0, 0, 10, 10), QRect(8, 8, 10, 10)},
         QRegion(0, 0, 10, 10) + QRect(8, 8, 10, 10)},
        {"near an earlier area but not the last",
         {QRect(0, 0, 10, 10), QRect(300, 0, 10, 10), QRect(2, 0, 10, 10)},
         QRegion(0, 0, 12, 10) + QRect(300, 0, 10, 10)},
    };
    // Each case starts from a fresh object and sums the pixels of its areas as given, with
    // overlaps counted twice, for the upper bound checked below.
    for (const auto &c : cases) {
        platform::PendingAreas pending;
        qint64 apart = 0;
        for (const QRect &area : c.areas) {
            pending.add(area);
            apart += qint64(area.width()) * area.height();
        }
        // Asked before take, so a lone empty area is seen to leave nothing pending.
        EXPECT_EQ(pending.isEmpty(), c.expected.isEmpty()) << c.what;
        const QRegion region = pending.take();
        EXPECT_EQ(region, c.expected) << c.what;
        // Each area must lie wholly inside the region: subtracting the region from it leaves
        // nothing.
        for (const QRect &area : c.areas)
            EXPECT_TRUE((QRegion(area) - region).isEmpty()) << c.what;
        EXPECT_LE(pixels(region), apart) << c.what;
        // take also clears, so nothing stays pending and a second take gives an empty region.
        EXPECT_TRUE(pending.isEmpty()) << c.what << ": taken";
        EXPECT_TRUE(pending.take().isEmpty()) << c.what << ": taken";
    }
}
