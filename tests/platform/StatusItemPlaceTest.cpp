#include "platform/StatusItemPlace.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct Row
{
    const char *name;
    QRectF tray;                    // what the tray tells; empty: nothing
    std::optional<QPointF> pressed; // where the user last pressed the item
    QRectF expected;
};

const std::vector<Row> kRows = {
    {"TheTrayTellsIt", QRectF(1250, 776, 24, 24), std::nullopt, QRectF(1250, 776, 24, 24)},
    {"TheTraysWordOverAPress", QRectF(1250, 776, 24, 24), QPointF(600, 300), QRectF(1250, 776, 24, 24)},
    {"AnIconAroundTheLastPress", QRectF(), QPointF(1262, 788), QRectF(1251, 777, 22, 22)},
    {"NothingBeforeAnyPress", QRectF(), std::nullopt, QRectF()},
};

class StatusItemPlaceTest : public testing::TestWithParam<Row>
{
};

// A StatusNotifierItem host (xfce4-panel) tells no place, but the pointer is on the item when the user presses it.
TEST_P(StatusItemPlaceTest, TheTraysFrameElseAnIconWhereTheUserLastPressedTheItem)
{
    const Row &row = GetParam();
    platform::StatusItemPlace place;
    if (row.pressed)
        place.pressed(QPointF(10, 10)); // an earlier press
    if (row.pressed)
        place.pressed(*row.pressed);
    EXPECT_EQ(place.frame(row.tray), row.expected);
}

INSTANTIATE_TEST_SUITE_P(All, StatusItemPlaceTest, testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
