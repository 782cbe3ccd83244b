/*
 * Checks that PointerBall creates its ball layer on the canvas's view layer. It also checks that
 * an eraser quick action swaps the ball for an eraser ring: the ring is added on the same layer
 * and centred on the ball position, and the ball is hidden by zero opacity. When the action is
 * cleared, the ring is taken off its layer and the ball's opacity returns to 1.
 */
#include "canvas/PointerBall.h"

#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKOEraserRingLayer.h"
#include "foundation/LiveSettings.h"
#include "objects/MRKOBallLayer.h"
#include "tests/canvas/CanvasFixture.h"

namespace {

class PointerBallTest : public CanvasFixture
{
};

} // namespace

TEST_F(PointerBallTest, TheBallIsMadeOnTheCanvasAndTheEraserRingTakesItsPlaceWithTheEraser)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::PointerBall ball(canvas, canvas.stroke(), canvas.layerTrees());
    EXPECT_TRUE(ball.ballIsHidden()) << "no ball yet";
    ball.makeBallLayer();
    ASSERT_NE(ball.ballLayer(), nullptr);
    EXPECT_EQ(ball.ballLayer()->superlayer(), &canvas.viewLayer());

    inkora::liveSettings().eraserSize = 80;
    canvas.setQuickAuxAction(MRKOAuxActionEraser);
    ball.updateColorBall();
    ASSERT_NE(ball.eraserRingLayer(), nullptr);
    EXPECT_EQ(ball.eraserRingLayer()->superlayer(), &canvas.viewLayer());
    EXPECT_EQ(ball.ballLayer()->opacity(), 0.0);
    ball.setBallPosition(QPointF(200, 150));
    EXPECT_EQ(ball.eraserRingLayer()->frame().center(), QPointF(200, 150));

    // Kept in its own shared pointer, so the detached ring can still be checked after the ball
    // lets it go.
    const auto ring = ball.eraserRingLayer();
    canvas.setQuickAuxAction(0);
    ball.updateColorBall();
    EXPECT_EQ(ball.eraserRingLayer(), nullptr);
    EXPECT_EQ(ring->superlayer(), nullptr);
    EXPECT_EQ(ball.ballLayer()->opacity(), 1.0);
}
