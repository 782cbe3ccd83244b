/*
 * Tests the shared air-pointer controller against a canvas that logs each call made on it, in
 * order, and a fake remote shell installed for each test. Tests set pitch and yaw, then drive the
 * pointer either with direct `timerTick` calls or, after `startUpdates`, by advancing time; ball
 * moves are posted to the main queue, so a canvas sees them only after `drainMainQueue`. Strokes
 * are checked as sequences of down, dragged and up calls. TearDown stops updates and detaches the
 * view before the fixture's own teardown, so the next test starts with no canvas and no ticks.
 */
#include "remote/MRKOPositionController.h"

#include "canvas/MRKODraw.h"
#include "tests/remote/FakeRemoteShell.h"
#include "tests/support/InkoraFixture.h"

#include <QStringList>

namespace {

/// A canvas that records what the air pointer asks of it.
class PointerCanvas final : public MRKODraw
{
public:
    using MRKODraw::MRKODraw;
    void setBallPosition(QPointF point) override
    {
        // Keeps the last point for position checks and logs "ball", so a test can count how many
        // moves reached the canvas.
        ball = point;
        calls << QStringLiteral("ball");
    }
    bool showBall() override
    {
        calls << QStringLiteral("showBall");
        // Reports the ball as shown every time.
        return true;
    }
    void hideBall() override { calls << QStringLiteral("hideBall"); }
    void colorBallNeedUpdate() override { calls << QStringLiteral("colorBallNeedUpdate"); }
    void simulateMouseDown() override { calls << QStringLiteral("down"); }
    void simulateMouseDragged() override { calls << QStringLiteral("dragged"); }
    void simulateMouseUp() override { calls << QStringLiteral("up"); }

    QPointF ball;
    QStringList calls;
};

class MRKOPositionControllerTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // Ownership of the fake passes to `installRemoteShell`; the raw pointer stays so tests can
        // read the calls the shell received.
        auto fake = std::make_unique<FakeRemoteShell>();
        shell = fake.get();
        inkora::installRemoteShell(std::move(fake));
    }
    void TearDown() override
    {
        pointer().stopUpdates();
        pointer().setView(nullptr);
        InkoraFixture::TearDown();
        inkora::installRemoteShell(nullptr);
    }
    static MRKOPositionController &pointer() { return MRKOPositionController::sharedController(); }

    FakeRemoteShell *shell = nullptr;
};

TEST_F(MRKOPositionControllerTest, LevelPhoneConvergesToTheCentre)
{
    PointerCanvas canvas(QRectF(0, 0, 1440, 900));
    pointer().setView(&canvas);
    // Tilted for half a second, then level: after three more seconds the ball must sit within 0.01
    // of the centre (720, 450) of the 1440×900 canvas.
    pointer().setPitchAndYaw(0.3, -0.2);
    pointer().startUpdates();
    advance(0.5);
    pointer().setPitchAndYaw(0, 0);
    advance(3.0);
    EXPECT_NEAR(canvas.ball.x(), 720, 0.01);
    EXPECT_NEAR(canvas.ball.y(), 450, 0.01);
}

TEST_F(MRKOPositionControllerTest, YawIsSmoothedAtSinglePrecisionAndMirrored)
{
    PointerCanvas canvas(QRectF(0, 0, 1440, 900));
    pointer().setView(&canvas);
    pointer().setPitchAndYaw(0, 0.1);
    // Direct ticks, with no timer started; `lastYaw` is compared as a float because the smoothing
    // runs in single precision.
    for (int tick = 0; tick < 17; ++tick)
        pointer().timerTick();
    EXPECT_FLOAT_EQ(float(pointer().lastYaw()), -0.38197067f);
    drainMainQueue();
    // A yaw of +0.1 gives a negative smoothed yaw and an x left of the centre 720; zero pitch
    // keeps y at 450.
    EXPECT_NEAR(canvas.ball.x(), 544.92, 0.01); // a positive yaw moves left
    EXPECT_DOUBLE_EQ(canvas.ball.y(), 450);
    EXPECT_EQ(pointer().pointForView(&canvas), canvas.ball);
}

TEST_F(MRKOPositionControllerTest, AFloodOfTicksKeepsOneBallMoveWaiting)
{
    PointerCanvas canvas(QRectF(0, 0, 1440, 900));
    pointer().setView(&canvas);
    canvas.calls.clear();
    // Fifty ticks, each with a new yaw, leave at most one move waiting, and the drain delivers
    // exactly one "ball" carrying the newest point, so later moves replace a waiting one instead
    // of queueing.
    for (int tick = 0; tick < 50; ++tick) {
        pointer().setPitchAndYaw(0, tick * 0.01);
        pointer().timerTick();
        EXPECT_LE(pointer().pendingBallMoves(), 1);
    }
    drainMainQueue();
    EXPECT_EQ(canvas.calls, QStringList{QStringLiteral("ball")});
    EXPECT_EQ(canvas.ball, pointer().pointForView(&canvas)); // the newest point
}

TEST_F(MRKOPositionControllerTest, StrokesFollowDrawStartAndEnd)
{
    PointerCanvas canvas(QRectF(0, 0, 1440, 900));
    pointer().setView(&canvas);
    // Before `startUpdates`, a draw start begins no stroke.
    pointer().drawStart();
    EXPECT_FALSE(pointer().isDrawing()) << "no stroke while the pointer is not tracking";

    pointer().startUpdates();
    canvas.calls.clear();
    pointer().drawStart();
    advance(0.01);
    pointer().drawStart(); // a second press finishes the first stroke
    // The tick within 0.01 seconds adds "ball" and "dragged" to the open stroke; the second press
    // ends it with "up" and opens a new one with "down".
    EXPECT_EQ(canvas.calls, (QStringList{"down", "ball", "dragged", "up", "down"}));

    canvas.calls.clear();
    // Undo ends the open stroke on the canvas before the shell receives `undoWithEvent`.
    pointer().undo(); // the wrapped commands end the stroke first
    EXPECT_EQ(canvas.calls, QStringList{"up"});
    EXPECT_EQ(shell->calls, QStringList{"undoWithEvent"});

    pointer().drawStart();
    canvas.calls.clear();
    // Stopping ends the open stroke with "up" and turns tracking off; the later `advance` checks
    // that no tick adds calls.
    pointer().stopUpdates();
    EXPECT_EQ(canvas.calls, QStringList{"up"});
    EXPECT_FALSE(pointer().trackingIsOn());
    advance(0.1);
    EXPECT_EQ(canvas.calls, QStringList{"up"}) << "no ticks after stopping";
}

// The phone's draw end may never come: its Wi-Fi drops, or it leaves the program. Its stroke ends as a draw end
// would once it has been silent for three seconds, or when the pointer goes to another canvas.
TEST_F(MRKOPositionControllerTest, AStrokeEndsWhenThePhoneFallsSilentOrThePointerLeavesTheCanvas)
{
    PointerCanvas canvas(QRectF(0, 0, 1440, 900));
    pointer().setView(&canvas);
    pointer().startUpdates();
    pointer().drawStart();
    // Hearing from the phone every 0.1 seconds for five seconds keeps the stroke open; then 2.9
    // seconds of silence still ends nothing, and 3.1 ends it with exactly one "up".
    for (int sample = 0; sample < 50; ++sample) { // five seconds of a phone that talks now and then
        advance(0.1);
        pointer().heardFromPhone();
    }
    EXPECT_FALSE(canvas.calls.contains(QStringLiteral("up")));
    advance(2.9);
    EXPECT_FALSE(canvas.calls.contains(QStringLiteral("up")));
    canvas.calls.clear();
    advance(0.2);
    EXPECT_EQ(canvas.calls.count(QStringLiteral("up")), 1);
    EXPECT_FALSE(pointer().isDrawing());
    advance(0.5);
    EXPECT_FALSE(canvas.calls.contains(QStringLiteral("dragged"))) << "no drawing without a press";

    PointerCanvas other(QRectF(0, 0, 1440, 900));
    pointer().drawStart();
    canvas.calls.clear();
    // Moving to another canvas ends the stroke on the old one with "up", then hides the ball
    // there.
    pointer().setView(&other);
    EXPECT_EQ(canvas.calls, (QStringList{"up", "hideBall"}));
    EXPECT_FALSE(pointer().isDrawing());
}

TEST_F(MRKOPositionControllerTest, ChangingTheCanvasWhileTrackingMovesTheBall)
{
    PointerCanvas first(QRectF(0, 0, 800, 600));
    PointerCanvas second(QRectF(0, 0, 800, 600));
    pointer().setView(&first);
    pointer().startUpdates();
    first.calls.clear();
    // While tracking, the old canvas only hides its ball, and the new one updates the ball's
    // colour before showing it.
    pointer().setView(&second);
    EXPECT_EQ(first.calls, QStringList{"hideBall"});
    EXPECT_EQ(second.calls, (QStringList{"colorBallNeedUpdate", "showBall"}));
    EXPECT_EQ(pointer().pointForView(nullptr), QPointF(0, 0));
}

} // namespace
