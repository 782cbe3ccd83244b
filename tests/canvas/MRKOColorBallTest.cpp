/*
 * Tests the colour ball window. orderFront shows a 20-by-20 window centred on the pointer at
 * window level 102. The circle drawn by its view takes the colour and ball size that were set, and
 * a size wider than the window is cut at the window's edges.
 */
#include "canvas/MRKOColorBall.h"

#include "platform/Screens.h"
#include "platform/WindowStack.h"
#include "tests/support/InkoraFixture.h"

#include <QCursor>
#include <QImage>

class MRKOColorBallTest : public InkoraFixture
{
};

TEST_F(MRKOColorBallTest, OrderFrontCentresTheTwentyPointWindowOnThePointerAtLevel102)
{
    std::unique_ptr<MRKOColorBall> ball = MRKOColorBall::colorBall();
    QCursor::setPos(400, 300);
    ball->orderFront();
    EXPECT_EQ(ball->size(), QSize(20, 20));
    // The window spans 390 to 409, and QRect's integer centre of that span is 399.
    EXPECT_EQ(ball->geometry().center() + QPoint(1, 1), QPoint(400, 300)); // Qt's centre of 20 pixels is 9.5
    EXPECT_EQ(platform::WindowStack::shared().level(*ball), 102);
    EXPECT_TRUE(ball->isVisible());
}

TEST_F(MRKOColorBallTest, CircleFollowsTheSizeOnlyAtTheNextRedrawAndIsCutAtTheEdge)
{
    std::unique_ptr<MRKOColorBall> ball = MRKOColorBall::colorBall();
    const auto render = [&] {
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Renders only the ball view, with its children, into a fresh transparent 20-by-20 image,
        // so each case reads pixels of a new drawing.
        ball->findChild<MRKOColorBallView *>()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    ball->setColor(inkora::SrgbColor(1, 0, 0, 1));
    // With no ball size set yet, even the centre pixel stays fully transparent.
    EXPECT_EQ(qAlpha(render().pixel(10, 10)), 0) << "no size: nothing visible";

    ball->setBallSize(30);
    const QImage big = render();
    EXPECT_EQ(qRed(big.pixel(10, 10)), 255);
    EXPECT_EQ(qAlpha(big.pixel(0, 10)), 255) << "a circle of 30 fills the edge of the 20-point window";
    ball->setBallSize(6);
    const QImage small = render();
    EXPECT_EQ(qAlpha(small.pixel(10, 10)), 255);
    // A ball of 6 around the centre (10, 10) does not reach x = 2, eight pixels away.
    EXPECT_EQ(qAlpha(small.pixel(2, 10)), 0);
}
