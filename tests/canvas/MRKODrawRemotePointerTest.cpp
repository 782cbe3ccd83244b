#include "canvas/CanvasUndo.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLowpassFilter.h"
#include "canvas/PointerBall.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/MRKOBallLayer.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

namespace {

class MRKODrawRemotePointerTest : public CanvasFixture
{
protected:
    void TearDown() override
    {
        m_view.reset();
        CanvasFixture::TearDown();
    }
    RecordingCanvas &makeRemoteCanvas()
    {
        m_view = std::make_unique<QWidget>();
        m_view->resize(400, 400);
        return *new RecordingCanvas(QRectF(0, 0, 400, 400), 1.0, m_view.get()); // child of the view
    }

private:
    std::unique_ptr<QWidget> m_view;
};

} // namespace

TEST_F(MRKODrawRemotePointerTest, APressAndReleaseInPlaceMakeADotOrAHighlight)
{
    RecordingCanvas &canvas = makeRemoteCanvas();
    canvas.setDissolveMode(1);
    canvas.setColorType(MRKOColorTypeCustom);
    MRKOToolColor::toolColor().setColor(inkora::SrgbColor(1, 0, 0, 1));
    canvas.pointerBall().simulateUpdateColorBall();
    canvas.setBallPosition(QPointF(200.3, 100.6));

    inkora::liveSettings().splashMethod = 2;
    canvas.simulateMouseDown();
    canvas.simulateMouseUp();
    ASSERT_EQ(canvas.finalizeCalls, 1);
    const platform::LayerPtr dot = canvas.finalizedLayer;
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->name(), QStringLiteral("Dot"));
    EXPECT_EQ(dot->frame(), QRectF(195, 96, 10, 10)) << "the 10-point ball, origin rounded";
    EXPECT_EQ(canvas.undo().layers(), std::vector<platform::LayerPtr>({dot})) << "it stays in freeze mode";
    const QImage pixels = dot->contents()->toImage();
    EXPECT_EQ(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2), QColor(Qt::red));
    EXPECT_FALSE(canvas.drawingInProgress());

    canvas.setToolType(MRKOToolTypeBrush);
    inkora::liveSettings().splashMethod = 0;
    canvas.simulateMouseDown();
    canvas.simulateMouseUp();
    EXPECT_EQ(canvas.blinks, 1);
    EXPECT_EQ(canvas.finalizeCalls, 1);
}

TEST_F(MRKODrawRemotePointerTest, RemoteStrokesUseFullPressureAndMeasureSpeedFromThePress)
{
    inkora::liveSettings().penPressure = true;
    RecordingCanvas &canvas = makeRemoteCanvas();
    canvas.setColorType(MRKOColorTypeRainbow);
    MRKODraw::setHue(0.5);
    MRKOLowpassFilter::sharedFilter().setPressure(0.2);
    canvas.setBallPosition(QPointF(100, 100));
    canvas.simulateMouseDown();
    advance(0.05);
    canvas.setBallPosition(QPointF(150, 100)); // 50 points in 0.05 s: half the full speed
    canvas.simulateMouseDragged();
    EXPECT_EQ(MRKOLowpassFilter::sharedFilter().pressure(), 1.0);
    EXPECT_NEAR(MRKODraw::hue(), 0.5 + 0.0025 * 0.5, 1e-12);

    // No distance in no time leaves the hue; a distance in no time counts as full speed.
    canvas.simulateMouseDragged();
    EXPECT_NEAR(MRKODraw::hue(), 0.5 + 0.0025 * 0.5, 1e-12);
    canvas.setBallPosition(QPointF(160, 100));
    canvas.simulateMouseDragged();
    EXPECT_NEAR(MRKODraw::hue(), 0.5 + 0.0025 * 1.5, 1e-12);
    for (int x = 170; x <= 250; x += 10) {
        canvas.setBallPosition(QPointF(x, 100 + x % 20));
        canvas.simulateMouseDragged();
    }
    canvas.simulateMouseUp();
    EXPECT_EQ(canvas.finalizeCalls, 1);
    EXPECT_GE(canvas.finalizedRect.right(), 200.0) << "the stroke was drawn along the ball's path";
}

// The phone's stroke and the presenter's mouse stroke on one canvas, the phone pressing before the mouse or while the
// mouse draws: the mouse's press ends an open phone stroke as its release would, a phone press while the mouse draws
// is refused, no drawing takes points of the other, and the phone's later motion draws nothing.
class PhoneAndMouseStrokesTest : public CanvasFixture, public testing::WithParamInterface<bool>
{
};

TEST_P(PhoneAndMouseStrokesTest, ShareNoPoints)
{
    const bool phonePressesWhileTheMouseDraws = GetParam();
    RecordingCanvas &canvas = makeBrushCanvas();
    std::vector<QRectF> finished;
    canvas.onFinalize = [&] { finished.push_back(canvas.stroke().currentRect); };
    const auto phoneStroke = [&] {
        canvas.setBallPosition(QPointF(100, 100));
        canvas.simulateMouseDown();
        for (int x = 110; x <= 200; x += 10) {
            advance(0.01);
            canvas.setBallPosition(QPointF(x, 100));
            canvas.simulateMouseDragged();
        }
    };
    if (!phonePressesWhileTheMouseDraws)
        phoneStroke();
    ASSERT_TRUE(pressDraggingRight(canvas, QPointF(100, 300), 15, 3, [&] {
        if (phonePressesWhileTheMouseDraws)
            phoneStroke();
    }));
    ASSERT_EQ(finished.size(), phonePressesWhileTheMouseDraws ? 1u : 2u);
    if (!phonePressesWhileTheMouseDraws)
        EXPECT_LT(finished.front().bottom(), 150.0) << "the phone's stroke, finished at the mouse's press";
    EXPECT_GT(finished.back().top(), 250.0) << "the mouse's stroke, without the phone's points";
    EXPECT_LT(finished.back().left(), 110.0);
    EXPECT_GT(finished.back().right(), 240.0);

    // The phone goes on moving and lets go: there is no stroke of its own to draw on.
    const QImage before = cacheImage(canvas);
    for (int x = 260; x <= 300; x += 10) {
        advance(0.01);
        canvas.setBallPosition(QPointF(x, 100));
        canvas.simulateMouseDragged();
    }
    EXPECT_EQ(cacheImage(canvas), before);
    canvas.simulateMouseUp();
    EXPECT_EQ(finished.size(), phonePressesWhileTheMouseDraws ? 1u : 2u);
    EXPECT_FALSE(canvas.drawingInProgress());
}

INSTANTIATE_TEST_SUITE_P(All, PhoneAndMouseStrokesTest, testing::Bool(), [](const auto &info) {
    return std::string(info.param ? "PhonePressesWhileTheMouseDraws" : "MousePressesWhileThePhoneDraws");
});
