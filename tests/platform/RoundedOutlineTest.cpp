#include "platform/RoundedOutline.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::RoundedOutline;

namespace {

// Element for element, to the bit: a path kept for other bounds would not do, however near they are.
bool identical(const QPainterPath &one, const QPainterPath &other)
{
    if (one.elementCount() != other.elementCount() || one.fillRule() != other.fillRule())
        return false;
    for (int i = 0; i < one.elementCount(); ++i) {
        const QPainterPath::Element a = one.elementAt(i), b = other.elementAt(i);
        if (a.type != b.type || a.x != b.x || a.y != b.y)
            return false;
    }
    return true;
}

struct Outline
{
    QRectF bounds;
    double radius;
};

// Asked again and again, round or square, nearly the same as another or after more others than are kept: always
// the outline made for exactly these values.
TEST(RoundedOutlineTest, GivesTheOutlineMadeForExactlyTheValuesAskedFor)
{
    const double nudge = std::nextafter(10.0, 11.0) - 10.0;
    const std::vector<Outline> outlines{
        {{0, 0, 10, 10}, 5},          // a ball
        {{0, 0, 10, 10}, 0},          // square
        {{0, 0, 10, 10}, -2},         // square too
        {{0, 0, 10, 10}, 40},         // the radius held to half the side
        {{0, 0, 10 + nudge, 10}, 5},  // equal to the first for QRectF's fuzzy ==
        {{0.5, -3.25, 30, 7.5}, 2.5}, // fractional
        {{3, 4, 0, 0}, 1},            // empty
        {{1, 1, 20, 20}, 10},         // more than are kept
        {{2, 2, 20, 20}, 10},
        {{3, 3, 20, 20}, 10},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Outline &o : outlines) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << o.bounds.x() << " " << o.bounds.y() << " "
                                            << o.bounds.width() << " " << o.bounds.height() << " radius " << o.radius);
            EXPECT_TRUE(identical(RoundedOutline::of(o.bounds, o.radius), RoundedOutline::make(o.bounds, o.radius)));
        }
    }
    EXPECT_EQ(RoundedOutline::make({0, 0, 10, 10}, 40).boundingRect(), QRectF(0, 0, 10, 10));
    EXPECT_TRUE(identical(RoundedOutline::make({0, 0, 10, 10}, 40), RoundedOutline::make({0, 0, 10, 10}, 5)));
    EXPECT_TRUE(identical(RoundedOutline::make({0, 0, 10, 10}, -2), RoundedOutline::make({0, 0, 10, 10}, 0)));
    EXPECT_FALSE(identical(RoundedOutline::make({0, 0, 10, 10}, 5), RoundedOutline::make({0, 0, 10, 10}, 0)));
}

} // namespace
