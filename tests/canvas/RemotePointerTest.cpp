/*
 * Checks RemotePointer against a red canvas whose ball sits at a given point. A tap in place
 * finishes a layer named Dot, taken as a bitmap of the ball, and a moved press finishes a stroke
 * along the ball's path. The fixture builds each canvas inside a view it owns, and finishCalls on
 * the recording canvas count what was finalised.
 */
#include "canvas/RemotePointer.h"

#include "foundation/LiveSettings.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

namespace {

class RemotePointerTest : public CanvasFixture
{
protected:
    void TearDown() override
    {
        // Deleting the view also deletes the canvas, its child, and this must happen before the
        // base fixture tears down its own state.
        m_view.reset();
        CanvasFixture::TearDown();
    }
    /// A freeze canvas in red with its ball at the point.
    RecordingCanvas &canvasWithBallAt(QPointF point)
    {
        // Each call replaces the view, which deletes any canvas made by an earlier call.
        m_view = std::make_unique<QWidget>();
        m_view->resize(400, 400);
        auto *canvas = new RecordingCanvas(QRectF(0, 0, 400, 400), 1.0, m_view.get()); // child of the view
        canvas->setDissolveMode(1);
        canvas->setColorType(MRKOColorTypeCustom);
        MRKOToolColor::toolColor().setColor(inkora::SrgbColor(1, 0, 0, 1));
        canvas->simulateUpdateColorBall();
        canvas->setBallPosition(point);
        return *canvas;
    }

private:
    std::unique_ptr<QWidget> m_view;
};

} // namespace

TEST_F(RemotePointerTest, TheDotIsABitmapOfTheBallWhereItIs)
{
    RecordingCanvas &canvas = canvasWithBallAt(QPointF(200.3, 100.6));
    inkora::RemotePointer remote(canvas, canvas.stroke(), canvas.layerTrees());
    const platform::LayerPtr dot = remote.dotRasterizedLayer();
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->name(), QStringLiteral("Dot"));
    // The 10-point ball centred at (200.3, 100.6) starts at (195.3, 95.6), and rounding gives
    // (195, 96).
    EXPECT_EQ(dot->frame(), QRectF(195, 96, 10, 10)) << "the 10-point ball, origin rounded";
    EXPECT_EQ(canvas.finalizeCalls, 0) << "made, not finished";
}

TEST_F(RemotePointerTest, APressAndReleaseInPlaceFinishADotAndAMovedOneAStroke)
{
    RecordingCanvas &canvas = canvasWithBallAt(QPointF(100, 100));
    inkora::RemotePointer remote(canvas, canvas.stroke(), canvas.layerTrees());
    inkora::liveSettings().splashMethod = 2;
    remote.simulateMouseDown();
    remote.simulateMouseUp();
    ASSERT_EQ(canvas.finalizeCalls, 1);
    EXPECT_EQ(canvas.finalizedLayer->name(), QStringLiteral("Dot"));
    EXPECT_FALSE(canvas.drawingInProgress());

    remote.simulateMouseDown();
    // Fifteen drags from x 110 to 250, each 0.01 later than the last, leave the ball's path past x
    // = 200.
    for (int x = 110; x <= 250; x += 10) {
        advance(0.01);
        canvas.setBallPosition(QPointF(x, 100));
        remote.simulateMouseDragged();
    }
    remote.simulateMouseUp();
    EXPECT_EQ(canvas.finalizeCalls, 2);
    EXPECT_GE(canvas.finalizedRect.right(), 200.0) << "drawn along the ball's path";
}
