#include "platform/CoarseRects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using platform::coarseRects;

namespace {

// A round hole where it was and where it is, in rows as a repaint region holds them.
QRegion twoDiscs(QPoint a, QPoint b, int radius, int rowHeight)
{
    QRegion region;
    for (const QPoint centre : {a, b}) {
        for (int y = -radius; y < radius; y += rowHeight) {
            const int dy = std::min(std::abs(y), std::abs(y + rowHeight));
            const int half = int(std::ceil(std::sqrt(double(radius * radius - dy * dy))));
            region += QRect(centre.x() - half, centre.y() + y, 2 * half, rowHeight);
        }
    }
    return region;
}

qint64 areaOf(const QRect &r)
{
    return qint64(r.width()) * r.height();
}

// The rectangles hold the region, and no pixel of it lies in two of them (it would be painted twice).
void expectHeldOnce(const QRegion &region, const std::vector<QRect> &rects, const char *what)
{
    QRegion held;
    for (const QRect &r : rects) {
        EXPECT_TRUE((held & r).isEmpty()) << what;
        held += r;
    }
    EXPECT_TRUE((region - held).isEmpty()) << what;
}

TEST(CoarseRectsTest, RowsJoinWhileTheirBoxHoldsLittleElse)
{
    const QRegion moved = twoDiscs({500, 500}, {506, 500}, 400, 32);
    const QRegion farApart = QRegion(0, 0, 20, 20) + QRegion(1000, 0, 20, 20) + QRegion(0, 800, 20, 20);
    const QRegion plain(10, 10, 300, 200);
    const struct
    {
        QRegion region;
        size_t most;
        const char *what;
    } cases[] = {
        {moved, 1, "a moved hole's bands make one box"},
        {farApart, 3, "small areas far apart stay apart"},
        {plain, 1, "one rectangle stays itself"},
        {QRegion(), 0, "nothing gives nothing"},
    };
    for (const auto &c : cases) {
        const std::vector<QRect> rects = coarseRects(c.region);
        EXPECT_EQ(rects.size(), c.most) << c.what;
        expectHeldOnce(c.region, rects, c.what);
        qint64 boxes = 0, area = 0;
        for (const QRect &r : rects)
            boxes += areaOf(r);
        for (const QRect &r : c.region)
            area += areaOf(r);
        EXPECT_LE(double(boxes), 1.5 * double(area)) << c.what;
    }
    EXPECT_EQ(coarseRects(plain), std::vector<QRect>{QRect(10, 10, 300, 200)});
}

TEST(CoarseRectsTest, AThinLinkBetweenTwoAreasKeepsThemApart)
{
    // Two squares one above the other, joined by a thin bar: one box would hold mostly nothing.
    const QRegion region = QRegion(0, 0, 400, 400) + QRegion(190, 400, 20, 600) + QRegion(0, 1000, 400, 400);
    const std::vector<QRect> rects = coarseRects(region);
    EXPECT_GE(rects.size(), 2u);
    expectHeldOnce(region, rects, "linked squares");

    // Two holes side by side in the same rows: each row's parts stay apart rather than the gap between them joining.
    const QRegion sideBySide = twoDiscs({200, 500}, {1600, 500}, 150, 32);
    const std::vector<QRect> apart = coarseRects(sideBySide);
    expectHeldOnce(sideBySide, apart, "side by side");
    for (const QRect &r : apart)
        EXPECT_FALSE(r.contains(QPoint(900, 500)));
}

} // namespace
