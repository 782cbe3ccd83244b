/*
 * Checks fillBands, which covers a painter path's fill with axis-aligned rectangles grown on each
 * side by the margin passed as its second argument. For each shape tried, every filled grid point
 * must lie in a band, every band must stay within the path's box grown by the margin, and there
 * must be at most 32 bands. Further tests show that a rectangle gives one band, an empty path
 * gives none, and empty space is left out: the corners of a circle's box, and the gap between
 * stacked circles.
 */
#include "platform/FillBands.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>

using platform::fillBands;

namespace {

bool covered(const std::vector<QRectF> &bands, QPointF p)
{
    return std::any_of(bands.begin(), bands.end(), [p](const QRectF &band) { return band.contains(p); });
}

double area(const std::vector<QRectF> &bands)
{
    double sum = 0;
    for (const QRectF &band : bands)
        sum += band.width() * band.height();
    return sum;
}

QPainterPath ellipse(QPointF centre, double rx, double ry)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

// Every point of the fill, on a grid over the box, lies in a band.
void expectFillCovered(const QPainterPath &path, const std::vector<QRectF> &bands, const char *what)
{
    const QRectF box = path.boundingRect();
    // This gives about 98 samples across the longer side; for the circle 1000 wide the step is
    // about 10.3.
    const double step = std::max(box.width(), box.height()) / 97;
    int missed = 0;
    for (double y = box.top(); y <= box.bottom(); y += step)
        for (double x = box.left(); x <= box.right(); x += step)
            missed += path.contains(QPointF(x, y)) && !covered(bands, QPointF(x, y)) ? 1 : 0;
    EXPECT_EQ(missed, 0) << what;
}

TEST(FillBandsTest, BandsHoldTheFillOfRoundAndOddShapes)
{
    QPainterPath shade; // a flashlight's shade: a rectangle with a round hole
    shade.addRect(0, 0, 800, 600);
    shade.addEllipse(QPointF(300, 300), 100, 100);
    // Odd-even filling makes the circle a hole in the rectangle rather than part of its fill.
    shade.setFillRule(Qt::OddEvenFill);
    QPainterPath star;
    star.moveTo(100, 0);
    star.lineTo(130, 90);
    star.lineTo(200, 100);
    star.lineTo(130, 120);
    star.lineTo(100, 200);
    star.lineTo(70, 120);
    star.lineTo(0, 100);
    star.lineTo(70, 90);
    star.closeSubpath();
    const struct
    {
        QPainterPath path;
        const char *what;
    } cases[] = {
        {ellipse({1000, 1000}, 500, 500), "a large circle"},
        {ellipse({10, 10}, 3, 3), "a small circle"},
        {ellipse({0, 0}, 40, 3000), "a tall ellipse"},
        {ellipse({-200, 50}, 120, 60), "a wide ellipse off the origin"},
        {shade, "a shade with a hole"},
        {star, "a star"},
    };
    for (const auto &c : cases) {
        const std::vector<QRectF> bands = fillBands(c.path, 2);
        ASSERT_FALSE(bands.empty()) << c.what;
        EXPECT_LE(bands.size(), 32u) << c.what;
        expectFillCovered(c.path, bands, c.what);
        // Every band must fit in the path's box grown by the margin of 2 on each side.
        const QRectF box = c.path.boundingRect().adjusted(-2, -2, 2, 2);
        for (const QRectF &band : bands)
            EXPECT_TRUE(box.contains(band)) << c.what;
    }
}

TEST(FillBandsTest, ALargeCircleLeavesTheCornersOfItsBox)
{
    const QPainterPath circle = ellipse({1000, 1000}, 500, 500);

    const std::vector<QRectF> bands = fillBands(circle, 2);

    // (520, 520) lies about 679 from the centre (480 times the square root of 2), far outside the
    // radius of 500, so bands that follow the circle must miss it.
    for (const QPointF corner : {QPointF(520, 520), QPointF(1480, 520), QPointF(520, 1480), QPointF(1480, 1480)})
        EXPECT_FALSE(covered(bands, corner)) << corner.x() << ", " << corner.y();
    // Within a few percent of the circle's own area (79% of the box), bands overlapping by their margins included.
    EXPECT_LT(area(bands), 0.86 * 1004.0 * 1004.0);
}

TEST(FillBandsTest, ARectangleIsOneBandAndNothingIsNone)
{
    QPainterPath rect;
    rect.addRect(10, 20, 300, 400);
    const std::vector<QRectF> one = fillBands(rect, 2);
    ASSERT_EQ(one.size(), 1u);
    // A margin of 2 grows each side: 10 − 2 = 8, 20 − 2 = 18, 300 + 4 = 304, 400 + 4 = 404.
    EXPECT_EQ(one.front(), QRectF(8, 18, 304, 404));

    QPainterPath line; // no height: the line itself, grown
    line.moveTo(0, 5);
    line.lineTo(50, 5);
    // A line with no height still gets a band: y 5 grown by 1 gives 4 to 6, and x 0 to 50 gives −1
    // to 51.
    EXPECT_EQ(fillBands(line, 1), std::vector<QRectF>{QRectF(-1, 4, 52, 2)});

    EXPECT_TRUE(fillBands(QPainterPath(), 2).empty());
}

TEST(FillBandsTest, RowsBetweenTwoShapesAboveEachOtherAreLeftOut)
{
    QPainterPath two = ellipse({100, 100}, 50, 50);
    two.addPath(ellipse({100, 900}, 50, 50));

    const std::vector<QRectF> bands = fillBands(two, 2);

    expectFillCovered(two, bands, "both");
    // (100, 500) lies midway between the circles, 350 from each one's edge, so no band may reach
    // it.
    EXPECT_FALSE(covered(bands, QPointF(100, 500)));
}

} // namespace
