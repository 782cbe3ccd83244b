/*
 * Checks how a cursor ball layer sizes and centres its two discs, shows and hides its colour ball
 * and halo, fades the halo in, and limits repaints. It works inside an 800×600 parent layer that
 * stands for a canvas. Each test builds the ball with makeBall, which loads, sizes, attaches and
 * colours it in that order. The tests then drive it through the live settings for halo size and
 * opacity and through the fixture's advance clock. Frames are read in the parent's points through
 * colourBallFrame, so the expected rectangles do not depend on the ball's own coordinate space.
 */
#include "objects/MRKOBallLayer.h"

#include "foundation/LiveSettings.h"
#include "tests/support/InkoraFixture.h"

namespace {

// Opaque red; the colour ball copy is later expected to carry it as Qt::red.
const inkora::SrgbColor kRed(1, 0, 0, 1);

class MRKOBallLayerTest : public InkoraFixture
{
protected:
    /// A ball as a canvas makes it, in a parent layer standing for the canvas (points, y up).
    std::shared_ptr<MRKOBallLayer> makeBall(double brushSize)
    {
        // Each call makes a fresh parent, so the display observer in the last test is attached to
        // a parent holding just this ball.
        m_parent = platform::Layer::create();
        m_parent->setFrame(QRectF(0, 0, 800, 600));
        auto ball = MRKOBallLayer::create();
        // The ball is loaded before it is sized and attached, and coloured only once it has a
        // parent.
        ball->loadLayer();
        ball->setBallSize(brushSize);
        m_parent->addSublayer(ball);
        ball->setColor(kRed);
        return ball;
    }
    /// The colour ball's frame in the parent's points.
    QRectF colourBallFrame(const MRKOBallLayer &ball) const
    {
        // Converting through the ball maps the colour ball's frame out of the ball's own
        // coordinates and into the parent's points.
        return ball.convertRectToLayer(ball.colorBallLayer()->frame(), m_parent.get());
    }

private:
    platform::LayerPtr m_parent;
};

} // namespace

TEST_F(MRKOBallLayerTest, BothDiscsStayCentredOnThePointerWhateverTheirSizes)
{
    inkora::liveSettings().cursorHaloSize = 30;
    auto ball = makeBall(10);
    ball->setBallPosition(QPointF(200, 150));
    // The halo is 30 across and centred on (200, 150), so its origin is (200 − 15, 150 − 15) =
    // (185, 135), and its corner radius is half the diameter.
    EXPECT_EQ(ball->frame(), QRectF(185, 135, 30, 30)) << "the halo's diameter is the setting";
    EXPECT_EQ(ball->cornerRadius(), 15);
    // The 10-point colour ball is centred the same way: (200 − 5, 150 − 5) = (195, 145).
    EXPECT_EQ(colourBallFrame(*ball), QRectF(195, 145, 10, 10));

    ball->setBallSize(40); // larger than the halo, and before the next move
    // Resizing alone re-centres the colour ball on the last position: (200 − 20, 150 − 20) = (180,
    // 130), with radius 20. This holds even though the ball is now wider than the 30-point halo.
    EXPECT_EQ(colourBallFrame(*ball), QRectF(180, 130, 40, 40));
    EXPECT_EQ(ball->colorBallLayer()->cornerRadius(), 20);
    ball->setBallPosition(QPointF(300, 300));
    EXPECT_EQ(colourBallFrame(*ball).center(), QPointF(300, 300));
}

TEST_F(MRKOBallLayerTest, TheColourBallShowsOnlyWhenAskedAndCopiesAreIndependent)
{
    auto ball = makeBall(10);
    EXPECT_TRUE(ball->colorBallLayerHidden()) << "invisible until shown";
    ball->showColorBall();
    EXPECT_FALSE(ball->colorBallLayerHidden());
    // A hit test at the parent's origin finds no layer.
    EXPECT_EQ(ball->hitTest(QPointF(0, 0)), nullptr);

    ball->setBallPosition(QPointF(50, 60));
    const platform::LayerPtr copy = ball->colorBallCopy();
    // The copy starts with the colour ball's current frame, its red fill and half its 10-point
    // size as corner radius.
    EXPECT_EQ(copy->frame(), ball->colorBallLayer()->frame());
    EXPECT_EQ(copy->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(copy->cornerRadius(), 5);
    ball->setBallSize(30);
    EXPECT_EQ(copy->frame().size(), QSizeF(10, 10)) << "the copy does not follow the ball";
    ball->hideColorBall();
    EXPECT_TRUE(ball->colorBallLayerHidden());
}

TEST_F(MRKOBallLayerTest, TheHaloFadesInOverAFifteenthAndRespectsItsOpacity)
{
    inkora::liveSettings().cursorHaloOpacity = 0.4;
    auto ball = makeBall(10);
    ball->hideBigBall();
    advance(0.2);
    ball->setColor(kRed);
    // The halo is hidden and its hiding is allowed 0.2 s to run, then the colour is set again. The
    // new colour must not bring the halo's alpha back.
    EXPECT_EQ(ball->backgroundColor().alphaF(), 0.0) << "a hidden halo stays hidden when the colour changes";
    EXPECT_EQ(ball->isBigBallShown(), 0.0);

    ball->showBigBall();
    EXPECT_EQ(ball->isBigBallShown(), 1.0);
    EXPECT_EQ(ball->isBigBallOpaque(), 1.0);
    // The model reports the halo as shown and opaque at once, while the presented colour still
    // starts at alpha 0.
    EXPECT_NEAR(ball->presentationValue(QStringLiteral("backgroundColor")).value<QColor>().alphaF(), 0.0, 0.01);
    advance(0.075);
    // After 0.075 s the presented alpha must lie strictly between 0.05 and 0.35, so the fade is
    // still under way. Another 0.1 s later it must sit at the 0.4 setting.
    const double halfway = ball->presentationValue(QStringLiteral("backgroundColor")).value<QColor>().alphaF();
    EXPECT_GT(halfway, 0.05);
    EXPECT_LT(halfway, 0.35);
    advance(0.1);
    EXPECT_NEAR(ball->presentationValue(QStringLiteral("backgroundColor")).value<QColor>().alphaF(), 0.4, 0.01);

    // No opacity: the halo counts as shown but nothing shows.
    inkora::liveSettings().cursorHaloOpacity = 0;
    ball->showBigBall();
    EXPECT_EQ(ball->isBigBallShown(), 1.0);
    // With opacity 0, showing still sets the shown flag, but the opaque flag and the model alpha
    // both stay 0.
    EXPECT_EQ(ball->isBigBallOpaque(), 0.0);
    EXPECT_EQ(ball->backgroundColor().alphaF(), 0.0);
}

TEST_F(MRKOBallLayerTest, WhileTheHaloIsClearAMoveRepaintsOnlyAroundTheColourBall)
{
    inkora::liveSettings().cursorHaloSize = 100;
    inkora::liveSettings().cursorHaloOpacity = 0;
    auto ball = makeBall(10);
    ball->showColorBall();
    ball->setBallPosition({200, 200});
    advance(0.2);
    QRectF dirty;
    // The observer collects the union of every rect the parent is asked to redraw from here on.
    ball->superlayer()->setDisplayObserver([&](const QRectF &r) { dirty |= r; });

    ball->setBallPosition({230, 200});
    // The 10-point colour ball moves from (195, 195, 10, 10) to (225, 195, 10, 10). The union of
    // the two is (195, 195, 40, 10).
    EXPECT_TRUE(dirty.contains(QRectF(195, 195, 40, 10)));
    // The bound leaves a 5-point margin round that union. A clear 100-point halo repainted at
    // either position would overflow it.
    EXPECT_TRUE(QRectF(190, 190, 50, 20).contains(dirty)) << "the clear halo's 100 points are not repainted";

    inkora::liveSettings().cursorHaloOpacity = 0.4;
    ball->showBigBall();
    advance(0.2);
    dirty = {};
    ball->setBallPosition({260, 200});
    // The 100-point halo at (200, 200) sits at (150, 150); after the move to (260, 200) it sits at
    // (210, 150). The two together span (150, 150, 160, 100), which contains the checked (180,
    // 150, 130, 100).
    EXPECT_TRUE(dirty.contains(QRectF(180, 150, 130, 100))) << "a halo that shows is repainted where it was and is";
}
