/*
 * Tests of the five-star rating control: its default size and value, how the release position
 * becomes a value under the whole, half and accurate star modes, which signals changes and refused
 * values send, and how much of each star is painted. Pointer events are posted to the shared queue
 * before `mouseDown`, so that the control's tracking loop reads the drag and the release in order.
 */
#include "app/MRKORatingView.h"

#include "platform/Event.h"
#include "platform/EventQueue.h"
#include "tests/support/InkoraFixture.h"

#include <QImage>

#include <vector>

namespace {

// Every event sits at y = 22, the vertical middle of the 44-point-high control, so only x decides
// the star.
platform::Event pointer(platform::EventType type, double x)
{
    platform::Event event;
    event.type = type;
    event.locationInWindow = QPointF(x, 22);
    event.clickCount = 1;
    return event;
}

/// A press, a drag through `dragX` and the release at `releaseX`, all in the control's own points.
void click(MRKORatingView &view, double releaseX, std::optional<double> dragX = std::nullopt)
{
    // The drag and release must be queued before the press, because `mouseDown` does not return
    // until it has consumed the release.
    platform::EventQueue &queue = platform::EventQueue::shared();
    if (dragX)
        queue.postEvent(pointer(platform::EventType::LeftMouseDragged, *dragX));
    queue.postEvent(pointer(platform::EventType::LeftMouseUp, releaseX));
    view.mouseDown(pointer(platform::EventType::LeftMouseDown, releaseX));
}

} // namespace

class MRKORatingViewTest : public InkoraFixture
{
protected:
    MRKORatingView m_view;
    /// One tracking cell of the default control: 240 / 5 points.
    static constexpr double kCell = 48;
};

TEST_F(MRKORatingViewTest, DefaultControlHasFiveWholeStarsIn240By44)
{
    EXPECT_EQ(m_view.sizeHint(), QSize(240, 44));
    EXPECT_EQ(m_view.size(), QSize(240, 44));
    EXPECT_EQ(m_view.maximumValue(), 5u);
    EXPECT_EQ(m_view.value(), 0.0);
    EXPECT_FALSE(m_view.allowsHalfStars());
}

TEST_F(MRKORatingViewTest, ReleasePositionGivesTheValue)
{
    struct Row
    {
        const char *name;
        bool half;
        bool accurate;
        double cells;
        double expected;
    };
    // Positions are in cells of 48 points. Without half stars, 2.3 cells rounds up to 3, and
    // anything below 0.3 cells gives 0. With half stars, 2.3 cells gives 2.5 and 2.7 cells gives
    // 3. Accurate mode keeps 3.42 as it is.
    const std::vector<Row> rows = {
        {"BelowThreeTenthsIsZero", false, false, 0.29, 0}, {"FromThreeTenthsIsOne", false, false, 0.3, 1},
        {"WholeStarsRoundUp", false, false, 2.3, 3},       {"HalfStarBelowMiddle", true, false, 2.3, 2.5},
        {"HalfStarAboveMiddle", true, false, 2.7, 3},      {"AccurateKeepsThePosition", true, true, 3.42, 3.42},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MRKORatingView view;
        view.setAllowsHalfStars(row.half);
        view.setAccurateHalfStars(row.accurate);
        click(view, row.cells * kCell);
        EXPECT_NEAR(view.value(), row.expected, 1e-9);
    }
}

TEST_F(MRKORatingViewTest, ActionFollowsEveryAcceptedChangeDuringTheDrag)
{
    QList<double> sent;
    QObject::connect(&m_view, &MRKORatingView::actionSent, [&](MRKORatingView *sender) { sent << sender->value(); });
    // The drag at 1.5 cells is accepted as 2, and the release at 3.5 cells as 4. Each accepted
    // value sends one action, in order.
    click(m_view, 3.5 * kCell, 1.5 * kCell);
    EXPECT_EQ(sent, (QList<double>{2, 4}));
    EXPECT_EQ(m_view.iValue(), 4);
}

TEST_F(MRKORatingViewTest, RefusedAndRepeatedValuesSendNoActionButObserversHearEveryAttempt)
{
    int actions = 0;
    int will = 0;
    int did = 0;
    QObject::connect(&m_view, &MRKORatingView::actionSent, [&] { ++actions; });
    QObject::connect(&m_view, &MRKORatingView::valueWillChange, [&] { ++will; });
    QObject::connect(&m_view, &MRKORatingView::valueDidChange, [&] { ++did; });

    // Only this first call changes the value. The repeated 3, the 6 above the maximum, the -1 and
    // the NaN are all refused, yet the will/did observers still fire once for each of the five
    // calls.
    m_view.setValue(3);
    m_view.setValue(3); // the same value
    m_view.setValue(6); // above the maximum
    m_view.setValue(-1);
    m_view.setValue(std::nan(""));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(will, 5);
    EXPECT_EQ(did, 5);
    EXPECT_EQ(m_view.value(), 3.0);
}

TEST_F(MRKORatingViewTest, AccurateValueFillsTheFourthStarFromItsLeftEdge)
{
    m_view.setAllowsHalfStars(true);
    m_view.setAccurateHalfStars(true);
    m_view.setValue(3.42);
    QImage image(m_view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    m_view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // Star frames: cell c = (240 - 4 * 5 - 2) / 5 = 43.6, side 43.6, x = c * i + s * i + 1.
    const double c = 43.6;
    // The fourth star's left edge is 3 × 43.6 + 15 + 1 = 146.8.
    const double x4 = 3 * c + 3 * 5 + 1;
    const int midY = 22 + 4; // inside the star's body, below the centre line of the upper arms
    const auto opaque = [&](double x) { return qAlpha(image.pixel(int(x), midY)) > 200; };
    // 35 % into the star lies inside the 42 % fill; 60 % lies beyond it.
    EXPECT_TRUE(opaque(x4 + c * 0.35)) << "the filled 42 % on the left";
    EXPECT_FALSE(opaque(x4 + c * 0.6)) << "the rest is only outlined";
    EXPECT_TRUE(opaque(3 * c + 2 * 5 + 1 - c * 0.5)) << "the third star is whole";
}

TEST_F(MRKORatingViewTest, WithoutHalfStarsAFractionFillsTheStarThatHoldsIt)
{
    m_view.setValue(2.3);
    QImage image(m_view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    m_view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const double c = 43.6;
    // The third star's centre is 87.2 + 10 + 1 + 21.8 = 120. The fourth's is 168.6. At 2.3, the
    // third is opaque and the fourth has zero alpha.
    const double centre3 = 2 * c + 2 * 5 + 1 + c / 2;
    const double centre4 = 3 * c + 3 * 5 + 1 + c / 2;
    EXPECT_GT(qAlpha(image.pixel(int(centre3), 26)), 200);
    EXPECT_EQ(qAlpha(image.pixel(int(centre4), 26)), 0);
}

TEST_F(MRKORatingViewTest, NoStarsDrawNothingAndEveryClickGivesZero)
{
    // With a maximum of zero there are no cells, so a click at x = 100 still gives 0. Sampling
    // every fourth column on the middle row finds no painted pixel.
    m_view.setMaximumValue(0);
    click(m_view, 100);
    EXPECT_EQ(m_view.value(), 0.0);
    QImage image(m_view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    m_view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int x = 0; x < image.width(); x += 4)
        ASSERT_EQ(qAlpha(image.pixel(x, 22)), 0) << x;
}
