#include "platform/StatusItemPlace.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A screen of 1280 x 800 points (y up) and a window of 260 x 44 beside the item, as the Connect offer is.
const QRectF kScreen(0, 0, 1280, 800);
constexpr QSizeF kWindow(260, 44);
// A tool bar of 60 x 446 whose top lies 40 points under the screen's top, at the right side and at the left.
const QRectF kToolBarRight(1220, 314, 60, 446);
const QRectF kToolBarLeft(0, 314, 60, 446);

struct Row
{
    const char *name;
    QRectF workArea;
    QList<QRectF> toolBars;
    QRectF expected;
};

const std::vector<Row> kRows = {
    {"APanelAlongTheTop", QRectF(0, 0, 1280, 773), {}, QRectF(1020, 773, 260, 27)},
    {"APanelAlongTheBottom", QRectF(0, 27, 1280, 773), {}, QRectF(1020, 0, 260, 27)},
    {"NoPanelTheTopOfTheScreen", kScreen, {}, QRectF(1020, 799, 260, 1)},
    // Trays sit at a side panel's foot: the window stands on a stretch one point high there, beside the panel.
    {"APanelAtTheRightSideItsFoot", QRectF(0, 0, 1240, 800), {}, QRectF(980, 0, 260, 1)},
    {"APanelAtTheLeftSideItsFoot", QRectF(40, 0, 1240, 800), {}, QRectF(40, 0, 260, 1)},
    {"AboveAToolBarAtASidePanelsFoot", QRectF(0, 0, 1240, 800), {QRectF(1180, 0, 60, 446)}, QRectF(980, 445, 260, 1)},
    {"NoRoomAboveToolBarsTheSidePanelsFoot",
     QRectF(0, 0, 1240, 800),
     {QRectF(1180, 0, 60, 780)},
     QRectF(980, 0, 260, 1)},
    {"AToolBarAtTheOtherSide", QRectF(0, 0, 1280, 773), {kToolBarLeft}, QRectF(1020, 773, 260, 27)},
    {"PastAToolBarAtTheTraysEnd", QRectF(0, 0, 1280, 773), {kToolBarRight}, QRectF(960, 773, 260, 27)},
    {"PastTwoToolBars", QRectF(0, 0, 1280, 773), {QRectF(930, 314, 60, 446), kToolBarRight}, QRectF(670, 773, 260, 27)},
    // Above the tool bar's bottom end, 46 points over the bottom panel's edge: the window, 44 high, passes under it.
    {"UnderAToolBarThatEndsAboveIt", QRectF(0, 27, 1280, 773), {QRectF(1220, 73, 60, 446)}, QRectF(1020, 0, 260, 27)},
    {"PastAToolBarOverABottomPanel", QRectF(0, 27, 1280, 773), {QRectF(1220, 60, 60, 446)}, QRectF(960, 0, 260, 27)},
    {"NoRoomClearOfThemTheTraysEnd", QRectF(0, 0, 1280, 773), {QRectF(0, 700, 1280, 60)}, QRectF(1020, 773, 260, 27)},
};

class StatusItemStandInTest : public testing::TestWithParam<Row>
{
};

// A tray that keeps the item's place to itself, such as xfce4-panel's for a StatusNotifierItem: the tip and the
// offer stand by the panel, at its tray's end, where the tool bar does not cover them.
TEST_P(StatusItemStandInTest, AStretchOfThePanelAtTheTraysEndClearOfTheToolBars)
{
    const Row &row = GetParam();
    EXPECT_EQ(platform::StatusItemPlace::standIn(kScreen, row.workArea, row.toolBars, kWindow), row.expected);
}

INSTANTIATE_TEST_SUITE_P(All, StatusItemStandInTest, testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Panels as the window system tells them, on the second of two screens side by side, where they may be shorter than
// the screen's edge.
const QRectF kSecondScreen(1280, 0, 1280, 800);

struct PanelRow
{
    const char *name;
    std::optional<platform::TrayPanel> panel;
    QRectF expected;
};

const std::vector<PanelRow> kPanelRows = {
    {"AlongTheTop", platform::TrayPanel{QRectF(1280, 774, 1280, 26), platform::TrayPanel::Top},
     QRectF(2300, 774, 260, 26)},
    {"ACentredOneAlongTheBottom", platform::TrayPanel{QRectF(1600, 0, 640, 26), platform::TrayPanel::Bottom},
     QRectF(1980, 0, 260, 26)},
    {"AShortOneAtTheRightSide", platform::TrayPanel{QRectF(2534, 200, 26, 400), platform::TrayPanel::Right},
     QRectF(2274, 200, 260, 1)},
    {"AShortOneAtTheLeftSide", platform::TrayPanel{QRectF(1280, 200, 26, 400), platform::TrayPanel::Left},
     QRectF(1306, 200, 260, 1)},
    {"NoneTheTopOfTheScreen", std::nullopt, QRectF(2300, 799, 260, 1)},
};

class StatusItemStandInPanelTest : public testing::TestWithParam<PanelRow>
{
};

TEST_P(StatusItemStandInPanelTest, AStretchAtTheTraysEndOfThePanelOnItsScreen)
{
    const PanelRow &row = GetParam();
    EXPECT_EQ(platform::StatusItemPlace::standIn(kSecondScreen, row.panel, {}, kWindow), row.expected);
}

INSTANTIATE_TEST_SUITE_P(All, StatusItemStandInPanelTest, testing::ValuesIn(kPanelRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
