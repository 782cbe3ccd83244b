/*
 * Exercises the radial tool menu and its swatch variant, both built over the 200 by 200 rect at
 * (200, 100) of the canvas. The fixture's open gives the menu a pointer provider that reads
 * m_pointer, records the down point at the canvas point (300, 200), which is (100, 100) in the
 * menu, and installs a callback that counts reports. moveTo shifts the pointer from that centre
 * and calls mouseMoved, which picks an item by direction; mouseUpped then commits the choice and
 * reports it. Offsets with positive y are named up, so the menu's y axis runs upward.
 */
#include "tools/MRKOCircleMenu.h"

#include "foundation/MRKOToolType.h"
#include "platform/ShapeLayer.h"
#include "tests/tools/ToolsFixture.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

QList<QImage> icons(int count)
{
    // Plain black 32 by 32 images, one per item; only their count matters here.
    QList<QImage> images;
    for (int i = 0; i < count; ++i) {
        QImage image(32, 32, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::black);
        images.append(image);
    }
    return images;
}

} // namespace

class MRKOCircleMenuTest : public ToolsFixture
{
protected:
    /// A menu around (300, 200) of the canvas, with the pointer where the test puts it.
    template <typename Menu> std::unique_ptr<Menu> open(int count, double length = 75)
    {
        auto menu = std::make_unique<Menu>(QRectF(200, 100, 200, 200));
        // The provider reads m_pointer each time it is called, so moveTo changes what the menu
        // sees without a real event.
        menu->setMouseLocationProvider([this] { return m_pointer; });
        m_pointer = QPointF(300, 200);
        menu->setMenuImages(icons(count), length, 2.0, &m_target, [this](MRKOCircleMenuProtocol &) { ++m_reports; });
        menu->updateDownPoint();
        return menu;
    }
    void moveTo(MRKOCircleMenuProtocol &menu, QPointF offset)
    {
        m_pointer = QPointF(300, 200) + offset;
        // The position comes from the provider, so a default-constructed event is enough.
        menu.mouseMoved(platform::Event());
    }

    QObject m_target;
    QPointF m_pointer;
    int m_reports = 0;
};

TEST_F(MRKOCircleMenuTest, ToolMenuChoosesByDirection)
{
    const struct
    {
        const char *name;
        QPointF offset;
        quint64 toolType;
    } rows[] = {
        {"up", {0, 100}, MRKOToolTypeQuickArrow},
        {"right", {100, 0}, MRKOToolTypeLine},
        {"left", {-100, 0}, MRKOToolTypeText},
        {"far up, outside the ring", {3, 900}, MRKOToolTypeQuickArrow},
        {"down, a little right", {10, -100}, MRKOToolTypeRectangle},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto menu = open<MRKOCircleMenu>(7);
        EXPECT_EQ(menu->downPoint(), QPointF(100, 100));
        moveTo(*menu, row.offset);
        menu->mouseUpped();
        EXPECT_EQ(menu->toolType(), row.toolType);
        // After mouse-up the guide line and the highlighted item are both cleared.
        EXPECT_EQ(menu->lineLayer(), nullptr);
        EXPECT_EQ(menu->currentSelection(), nullptr);
    }
    // Each of the five rows opens a new menu and reports once.
    EXPECT_EQ(m_reports, 5);
}

TEST_F(MRKOCircleMenuTest, DeadZoneChoosesNothing)
{
    auto menu = open<MRKOCircleMenu>(7);
    moveTo(*menu, {0, 100});
    EXPECT_NE(menu->currentSelection(), nullptr);
    // 100 points out selects an item and 44 selects none, so releasing there gives kNotFound and
    // no report.
    moveTo(*menu, {0, 44});
    EXPECT_EQ(menu->currentSelection(), nullptr);
    menu->mouseUpped();
    EXPECT_EQ(menu->toolType(), MRKOCircleMenuProtocol::kNotFound);
    EXPECT_EQ(menu->rawSelection(), MRKOCircleMenuProtocol::kNotFound);
    EXPECT_EQ(m_reports, 0);
}

TEST_F(MRKOCircleMenuTest, GuideLineStopsAtTheRingsEdge)
{
    auto menu = open<MRKOCircleMenu>(7);
    moveTo(*menu, {0, 400});
    ASSERT_NE(menu->lineLayer(), nullptr);
    const QRectF line = menu->lineLayer()->path().boundingRect();
    // The pointer is 400 points up, yet the guide line is only 100 long.
    EXPECT_NEAR(line.height(), 100, 1e-3);
    EXPECT_EQ(menu->lineLayer()->lineWidth(), 2.0);
}

TEST_F(MRKOCircleMenuTest, IntervalsAndItemPlaces)
{
    auto menu = open<MRKOCircleMenu>(7, 0);
    // A length of 0 is replaced by 80, and the top item sits 80 above the centre: (100, 100 + 80).
    EXPECT_DOUBLE_EQ(menu->length(), 80);
    const QPointF top = menu->pointForItemAtIndex(1);
    EXPECT_NEAR(top.x(), 100, 1e-9);
    EXPECT_NEAR(top.y(), 180, 1e-9);
    ASSERT_EQ(menu->items().size(), 7u);
    EXPECT_EQ(menu->items()[1]->position(), top);
    // The item scale comes from the 2.0 passed to setMenuImages.
    EXPECT_DOUBLE_EQ(menu->items()[0]->contentsScale(), 2.0);

    // A direction on the boundary of two intervals belongs to neither: the last item.
    const QPointF second = menu->radiansRangeForItemAtIndex(2);
    EXPECT_EQ(menu->indexForBeta(second.x()), 6u);
    EXPECT_EQ(menu->indexForBeta(second.x() + 0.01), 2u);
    EXPECT_EQ(menu->indexForBeta(kPi + 0.01), 6u); // before the first interval: wraps to the last
    // Index 7 is one past the seven items and maps to tool type 0.
    EXPECT_EQ(MRKOCircleMenu::toolTypeForIndex(7), 0u);
}

TEST_F(MRKOCircleMenuTest, TargetWithoutActionIsNotToldButTheResultIsKept)
{
    auto menu = std::make_unique<MRKOCircleMenu>(QRectF(200, 100, 200, 200));
    menu->setMouseLocationProvider([this] { return m_pointer; });
    m_pointer = QPointF(300, 200);
    // No target and an empty callback: mouse-up still stores the selection, right being item 3,
    // Line.
    menu->setMenuImages(icons(7), 75, 1, nullptr, {});
    menu->updateDownPoint();
    moveTo(*menu, {100, 0});
    menu->mouseUpped();
    EXPECT_EQ(menu->rawSelection(), 3u);
    EXPECT_EQ(menu->toolType(), MRKOToolTypeLine);
}

TEST_F(MRKOCircleMenuTest, SwatchMenuReportsTheSwatchIndex)
{
    const struct
    {
        const char *name;
        QPointF offset;
        quint64 index;
    } rows[] = {{"up", {0, 100}, 1},
                {"down", {0, -100}, 6},
                {"right, a little up", {100, 10}, 3},
                {"left, a little down", {-100, -10}, 8},
                {"left, a little up: past the last boundary", {-100, 10}, 9}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto menu = open<MRKOCircleSwatchMenu>(10);
        // Ten swatches share the circle equally, 2π / 10 radians each.
        EXPECT_NEAR(menu->angle(), 2 * kPi / 10, 1e-12);
        moveTo(*menu, row.offset);
        ASSERT_NE(menu->currentSelection(), nullptr);
        // A null image has cacheKey 0, so a non-zero key means the highlighted item shows a real
        // image.
        EXPECT_NE(menu->currentSelection()->contents()->toImage().cacheKey(), 0);
        menu->mouseUpped();
        EXPECT_EQ(menu->rawSelection(), row.index);
        EXPECT_EQ(menu->toolType(), MRKOCircleMenuProtocol::kNotFound);
    }
}
