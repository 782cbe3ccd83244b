/*
 * Tests the flashlight shade on a recording canvas. Turning it on hangs a dark layer the size of
 * the canvas on the overlay root, masked by an even-odd circle layer. The circle is placed around
 * a point with the flashlight radius, and turning the shade off removes it again. The radius can
 * be stepped only while the shade is on, and each step is also written to the user defaults.
 */
#include "canvas/Flashlight.h"

#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/ShapeLayer.h"
#include "tests/canvas/CanvasFixture.h"

#include <limits>

namespace {

class FlashlightTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Runs before every test, so each starts from the same flashlight shape.
        useRoundFlashlight(1);
    }
};

} // namespace

TEST_F(FlashlightTest, TheShadeGoesOverTheCanvasWithAnEvenOddHoleAndGoesAgain)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(800, 600));
    inkora::Flashlight flashlight(canvas, canvas.stroke(), canvas.layerTrees());
    // The first call turns the shade on and returns true; a second call while it is on returns
    // false and adds nothing.
    ASSERT_TRUE(flashlight.makeDarkOverlayWithEvent(nullptr));
    EXPECT_FALSE(flashlight.makeDarkOverlayWithEvent(nullptr)) << "already on";

    ASSERT_TRUE(flashlight.hasDarkOverlay());
    EXPECT_EQ(flashlight.darkBack()->superlayer(), canvas.overlayRoot().get());
    EXPECT_EQ(flashlight.darkBack()->frame(), QRectF(0, 0, 800, 600));
    // The circle layer is the dark layer's mask, and its even-odd fill rule is what cuts the hole
    // in the shade.
    EXPECT_EQ(flashlight.darkBack()->mask(), flashlight.circleLayer());
    EXPECT_EQ(flashlight.circleLayer()->fillRule(), platform::ShapeLayer::FillRule::EvenOdd);

    // The second point is the largest double in both coordinates; the circle rect checked below
    // depends only on the first point.
    flashlight.showCircleAtPoint(
        QPointF(300, 200), QPointF(std::numeric_limits<double>::max(), std::numeric_limits<double>::max()), false);
    // The rect is the point less the radius on each axis, sized twice the radius: (300 − 100, 200
    // − 100, 200, 200).
    EXPECT_EQ(canvas.circleRect(), QRectF(200, 100, 200, 200)) << "the hole of radius 100 around the point";

    flashlight.removeDarkOverlay();
    EXPECT_FALSE(flashlight.hasDarkOverlay());
    // Removing the shade leaves the overlay root with no sublayers at all.
    EXPECT_TRUE(canvas.overlayRoot()->sublayers().empty());
}

TEST_F(FlashlightTest, TheRadiusStepsByFiftyWithinItsBoundsOnlyWhileOn)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(800, 600));
    inkora::Flashlight flashlight(canvas, canvas.stroke(), canvas.layerTrees());
    EXPECT_FALSE(flashlight.increaseFlashlightThickness()) << "off";
    ASSERT_TRUE(flashlight.makeDarkOverlayWithEvent(nullptr));
    inkora::liveSettings().flashlightRadius = 470;
    // 470 + 50 would be 520, so the step stops at the upper bound 500; below, 80 − 50 = 30 is
    // raised to the lower bound 50.
    EXPECT_TRUE(flashlight.increaseFlashlightThickness());
    EXPECT_EQ(inkora::liveSettings().flashlightRadius, 500);
    inkora::liveSettings().flashlightRadius = 80;
    EXPECT_TRUE(flashlight.decreaseFlashlightThickness());
    EXPECT_EQ(inkora::liveSettings().flashlightRadius, 50);
    // The new radius is also stored under the "FlashLightRadius" user default.
    EXPECT_EQ(MRKOUtils::userDefaults().doubleForKey(QStringLiteral("FlashLightRadius")), 50) << "stored";
}
