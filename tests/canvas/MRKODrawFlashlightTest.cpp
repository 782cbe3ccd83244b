/*
 * Tests of the canvas flashlight: a dark shade over the canvas with a hole cut around the pointer.
 * Each test builds a canvas through CanvasFixture and turns the flashlight on with
 * flashlightCanvas(). It then drives the flashlight directly, through live settings and stored
 * defaults, or through scroll, pinch and raw wheel events. It checks the shade's layers, the
 * hole's rectangle, the feather image cache, cursor hiding and repaint areas. The live settings
 * and the feather cache are shared, so several tests reset or record them before they measure.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasLayers.h"
#include "canvas/Flashlight.h"
#include "canvas/GestureMonitors.h"
#include "canvas/MRKOFlashlightSmoothCache.h"
#include "canvas/Overlay.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "platform/Defaults.h"
#include "platform/Keys.h"
#include "platform/ShapeLayer.h"
#include "platform/fake/FakeRawInput.h"
#include "platform/fake/FakeSystemCursor.h"
#include "tests/canvas/CanvasFixture.h"

#include <QCursor>

#include <cmath>
#include <limits>

namespace {

// Passed as the press point wherever no selective drag applies; the selective test passes a real
// point instead.
const QPointF kNoPoint(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());

// Shown over a display that takes the mouse, outside ghost mode.
class ShownDelegate final : public AppDelegate
{
public:
    ShownDelegate() { setActiveAndShown(true); }
};

class MRKODrawFlashlightTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Makes each test start from the same round-flashlight settings; the scroll tests count
        // their radius changes from this state.
        useRoundFlashlight(1);
    }
    void TearDown() override
    {
        // Drops the lazily made delegate before the fixture's own teardown runs.
        m_delegate.reset();
        CanvasFixture::TearDown();
    }

    static inkora::LiveSettings &live() { return inkora::liveSettings(); }

    // Every 800x600 canvas comes back with its flashlight already on; the EXPECT checks that
    // switching on succeeded the first time.
    RecordingCanvas &flashlightCanvas()
    {
        RecordingCanvas &canvas = makeCanvas(QSizeF(800, 600));
        EXPECT_TRUE(canvas.flashlight().makeDarkOverlayWithEvent(nullptr));
        return canvas;
    }

    // Made only on first use, so tests that never ask for a delegate run without one.
    ShownDelegate &delegate()
    {
        if (!m_delegate)
            m_delegate = std::make_unique<ShownDelegate>();
        return *m_delegate;
    }

    static platform::Event scroll(double dy, bool precise, quint64 flags = 0)
    {
        platform::Event e;
        e.type = platform::EventType::ScrollWheel;
        e.modifierFlags = flags;
        e.hasPreciseScrollingDeltas = precise;
        // Both delta fields carry the same value. Whether it counts as a precise (trackpad) delta
        // or a wheel notch depends on the precise flag.
        e.deltaY = e.scrollingDeltaY = dy;
        return e;
    }

    // The event as the canvas's own window would deliver it.
    static platform::Event own(const MRKODraw &canvas, platform::Event e)
    {
        // Handlers compare this number with their own window; the last part of the scroll test
        // shows that an event stamped with another window number is ignored.
        e.windowNumber = qint64(canvas.window()->winId()); // made on first use
        return e;
    }

private:
    std::unique_ptr<ShownDelegate> m_delegate;
};

TEST_F(MRKODrawFlashlightTest, SwitchesOnOnceWithAShadeMaskedByAnEvenOddHole)
{
    RecordingCanvas &canvas = flashlightCanvas();

    ASSERT_TRUE(canvas.flashlight().hasDarkOverlay());
    // A second switch-on reports false and leaves the existing shade in place.
    EXPECT_FALSE(canvas.flashlight().makeDarkOverlayWithEvent(nullptr)) << "already on";
    EXPECT_EQ(canvas.flashlight().darkBack()->superlayer(), canvas.layerTrees().overlayRoot.get());
    EXPECT_EQ(canvas.flashlight().darkBack()->frame(), QRectF(0, 0, 800, 600));
    EXPECT_EQ(canvas.flashlight().darkBack()->backgroundColor(), QColor::fromRgbF(0, 0, 0, 0.5));
    // The shade is masked by the circle layer, and its even-odd fill rule leaves the hole clear.
    EXPECT_EQ(canvas.flashlight().darkBack()->mask(), canvas.flashlight().circleLayer());
    EXPECT_EQ(canvas.flashlight().circleLayer()->fillRule(), platform::ShapeLayer::FillRule::EvenOdd);
    EXPECT_TRUE(canvas.flashlight().darkBack()->animationForKey(QStringLiteral("flashlightFade")));
    EXPECT_FALSE(canvas.shouldDraw());

    // Switching off must also clear the recorded hole rectangle and every overlay sublayer.
    canvas.flashlight().removeDarkOverlay();
    EXPECT_FALSE(canvas.flashlight().hasDarkOverlay());
    EXPECT_EQ(canvas.layerTrees().circleRect, QRectF());
    EXPECT_TRUE(canvas.layerTrees().overlayRoot->sublayers().empty());
}

TEST_F(MRKODrawFlashlightTest, ThicknessStepsKeepTheRadiusWithinFiftyAndFiveHundred)
{
    struct Row
    {
        const char *name;
        double radius;
        bool grow;
        std::vector<double> expected;
    };
    // Each row starts from a stored radius and takes one step per expected value. 480+50 gives
    // 530, clamped to 500. 90-50 gives 40, raised to 50. 200 steps to 250, then 300. The
    // out-of-range 9000 starts from the top bound 500 and shrinks to 450.
    const std::vector<Row> rows = {
        {"GrowsToTheTop", 480, true, {500, 500}},
        {"ShrinksToTheBottom", 90, false, {50, 50}},
        {"StepsByFifty", 200, true, {250, 300}},
        {"AStoredRadiusOutOfRangeStartsFromItsBound", 9000, false, {450}},
    };
    RecordingCanvas &canvas = flashlightCanvas();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        live().flashlightRadius = row.radius;
        for (const double expected : row.expected) {
            EXPECT_TRUE(row.grow ? canvas.flashlight().increaseFlashlightThickness()
                                 : canvas.flashlight().decreaseFlashlightThickness());
            EXPECT_EQ(live().flashlightRadius, expected);
        }
    }
    // The last step of the last row was stored to defaults, so the stored radius is 450.
    EXPECT_EQ(MRKOUtils::userDefaults().doubleForKey(QStringLiteral("FlashLightRadius")), 450);
    canvas.flashlight().removeDarkOverlay();
    EXPECT_FALSE(canvas.flashlight().increaseFlashlightThickness()) << "only while on";
}

TEST_F(MRKODrawFlashlightTest, TheHoleFollowsRadiusAndRatio)
{
    RecordingCanvas &canvas = flashlightCanvas();
    MRKOUtils::setFlashLightRatio(2);
    canvas.flashlight().showCircleAtPoint(QPointF(400, 300), kNoPoint, false);
    // The box is 100 wide and 400 high, both centred on (400,300).
    EXPECT_EQ(canvas.layerTrees().circleRect, QRectF(350, 100, 100, 400));
    EXPECT_EQ(canvas.layerTrees().circlePoint, QPointF(400, 300));

    // A stored ratio that maps below zero counts as 1; a NaN radius as 50.
    MRKOUtils::setFlashLightRatio(-3);
    live().flashlightRadius = std::nan("");
    canvas.flashlight().showCircleAtPoint(QPointF(400, 300), kNoPoint, false);
    // The NaN radius counts as 50 and the ratio as 1, so the box is 100x100 around (400,300).
    EXPECT_EQ(canvas.layerTrees().circleRect, QRectF(350, 250, 100, 100));
    EXPECT_TRUE(std::isnan(live().flashlightRadius)) << "the stored value changes only when the flashlight stores it";
}

TEST_F(MRKODrawFlashlightTest, ASelectiveDragSpansFromThePressPointToThePointer)
{
    RecordingCanvas &canvas = flashlightCanvas();
    canvas.setSelectiveFlashlightFlag(true);
    // Press point (100,100) and pointer (40,160) span x 40..100 and y 100..160, a 60x60 rectangle.
    canvas.flashlight().showCircleAtPoint(QPointF(100, 100), QPointF(40, 160), false);
    EXPECT_EQ(canvas.layerTrees().circleRect, QRectF(40, 100, 60, 60));
    const QPainterPath hole = canvas.flashlight().circleLayer()->path();
    // The mask path is what stays shaded, so a point inside the hole is not contained.
    EXPECT_FALSE(hole.contains(QPointF(70, 130))) << "the hole, a rectangle, is cut out";
    EXPECT_FALSE(hole.contains(QPointF(41, 159))) << "corners too: no oval without the circle selection";
    EXPECT_TRUE(hole.contains(QPointF(300, 300)));
}

TEST_F(MRKODrawFlashlightTest, WithoutFeatherTheHoleIsAHardOval)
{
    // A smoothness of 2, below the 3-point floor, is stored, and the delegate rereads it.
    MRKOUtils::userDefaults().setDouble(2, QStringLiteral("FlashLightEdgesSmoothness"));
    ShownDelegate &shell = delegate();
    shell.updateFlashlightEdgeSmoothness();
    EXPECT_EQ(live().flashlightEdgeSmoothness, 0) << "below 3 points counts as none";

    RecordingCanvas &canvas = flashlightCanvas();
    canvas.flashlight().showCircleAtPoint(QPointF(400, 300), kNoPoint, false);
    EXPECT_FALSE(canvas.flashlight().featherLayer());
    const QPainterPath mask = canvas.flashlight().circleLayer()->path();
    EXPECT_FALSE(mask.contains(QPointF(400, 300)));
    // (305,205) lies in the hole's 300..500 box but outside its oval, so it stays shaded.
    EXPECT_TRUE(mask.contains(QPointF(305, 205))) << "outside the oval, inside its box";
}

TEST_F(MRKODrawFlashlightTest, AFeatherRoundsAWholePointRectangleHole)
{
    live().flashlightEdgeSmoothness = 20;
    RecordingCanvas &canvas = flashlightCanvas();
    canvas.flashlight().showCircleAtPoint(QPointF(400.4, 300.6), kNoPoint, false);

    // With radius 100, 400.4-100 = 300.4 rounds to 300 and 300.6-100 = 200.6 rounds to 201.
    EXPECT_EQ(canvas.layerTrees().circleRect, QRectF(300, 201, 200, 200)) << "edges on the nearest whole point";
    const QPainterPath mask = canvas.flashlight().circleLayer()->path();
    // With a feather the mask cuts a plain rectangle; the feather image supplies the rounding.
    EXPECT_FALSE(mask.contains(QPointF(302, 203))) << "the hole is the rectangle";
    ASSERT_TRUE(canvas.flashlight().featherLayer());
    EXPECT_EQ(canvas.flashlight().featherLayer()->frame(), canvas.layerTrees().circleRect);
    EXPECT_EQ(canvas.layerTrees().overlayRoot->sublayers().back(), canvas.flashlight().featherLayer())
        << "right above the shade";
    EXPECT_TRUE(canvas.flashlight().featherLayer()->animationForKey(QStringLiteral("featherLayerFade")));
}

TEST_F(MRKODrawFlashlightTest, FeatherImagesAreClearInsideAndShadeAtTheEdge)
{
    const QColor shade = QColor::fromRgbF(0, 0, 0, 0.5);
    // Flips y because the images are addressed y-up while QImage rows run top-down.
    const auto alphaAt = [](const QImage &image, QPointF point) { // points of a 1x image, y up
        return qAlpha(image.pixel(int(point.x()), image.height() - 1 - int(point.y())));
    };
    const QImage radial = ImageNamedWithColor::radialImageWithSize(QSizeF(100, 100), 20, shade);
    ASSERT_EQ(radial.size(), QSize(100, 100));
    EXPECT_EQ(alphaAt(radial, {50, 50}), 0);
    EXPECT_EQ(alphaAt(radial, {50 + 29, 50}), 0) << "clear within 30 points of the centre";
    EXPECT_GT(alphaAt(radial, {50 + 40, 50}), 0);
    // A shade alpha of 0.5 becomes 128 out of 255 at the corner.
    EXPECT_EQ(alphaAt(radial, {2, 2}), 128) << "shade beyond 50";

    const QImage linear = ImageNamedWithColor::linearImageWithSize(QSizeF(100, 100), 20, shade);
    // The linear image ramps from shade at its edges to clear 20 points inside, with a small
    // tolerance for rounding.
    EXPECT_NEAR(alphaAt(linear, {0, 50}), 128, 4) << "shade at the edge";
    EXPECT_NEAR(alphaAt(linear, {50, 99}), 128, 4);
    EXPECT_EQ(alphaAt(linear, {21, 50}), 0) << "clear 20 points in";
    EXPECT_EQ(alphaAt(linear, {50, 50}), 0);
    EXPECT_GT(alphaAt(linear, {10, 50}), 0);
}

TEST_F(MRKODrawFlashlightTest, TheFeatherIsRemadeOnlyWhenShapeSmoothnessOrShadeChange)
{
    live().flashlightEdgeSmoothness = 20;
    auto &cache = MRKOFlashlightSmoothCache::sharedCache();
    RecordingCanvas &canvas = flashlightCanvas();
    // The cache is shared across tests, so counts are taken relative to this starting value.
    const int made = cache.madeCount();
    const platform::ImagePtr first = canvas.flashlight().featherLayer()->contents();

    canvas.flashlight().showCircleAtPoint(QPointF(200, 200), kNoPoint, false);
    canvas.flashlight().showCircleAtPoint(QPointF(210, 220), kNoPoint, false);
    // Moving alone reuses the cached image; only a change of smoothness, rect shape or shade
    // colour makes a new one, one each.
    EXPECT_EQ(cache.madeCount(), made) << "moving keeps the image";
    EXPECT_EQ(canvas.flashlight().featherLayer()->contents(), first);

    live().flashlightEdgeSmoothness = 30;
    canvas.flashlight().showCircleAtPoint(QPointF(210, 220), kNoPoint, false);
    EXPECT_EQ(cache.madeCount(), made + 1);
    live().flashlightRectShape = true;
    canvas.flashlight().showCircleAtPoint(QPointF(210, 220), kNoPoint, false);
    EXPECT_EQ(cache.madeCount(), made + 2);
    MRKOUtils::userDefaults().setObject(QStringLiteral("1.000000+0.000000+0.000000+0.700000"),
                                        QStringLiteral("FlashlightBackgroundColor"));
    // The new colour is picked up only after this explicit refresh; the assertion below shows its
    // red channel reaching 255.
    canvas.flashlight().updateFlashlightColorIfNeeded();
    canvas.flashlight().showCircleAtPoint(QPointF(210, 220), kNoPoint, false);
    EXPECT_EQ(cache.madeCount(), made + 3);
    EXPECT_EQ(canvas.flashlight().darkBack()->backgroundColor().red(), 255);
}

TEST_F(MRKODrawFlashlightTest, MovingTheHoleRepaintsOldAndNewHoleOnly)
{
    RecordingCanvas &canvas = flashlightCanvas();
    canvas.flashlight().showCircleAtPoint(QPointF(200, 200), kNoPoint, false);
    QRectF repainted;
    // Collects the union of every rectangle the overlay asks to redraw during the move.
    canvas.layerTrees().overlayRoot->setDisplayObserver([&repainted](const QRectF &rect) { repainted |= rect; });

    canvas.flashlight().showCircleAtPoint(QPointF(500, 400), kNoPoint, false);

    EXPECT_FALSE(repainted.isEmpty());
    // The old hole spans 100..300 by 100..300 and the new one 400..600 by 300..500. Their union,
    // 100..600 by 100..500, grows by 2 on each side to (98,98,504,404).
    EXPECT_TRUE(QRectF(98, 98, 504, 404).contains(repainted)) << "old and new hole with a margin, not the display";
}

TEST_F(MRKODrawFlashlightTest, TheCursorIsShownExactlyWhenTheFlashlightHidIt)
{
    live().flashlightHideCursor = true;
    RecordingCanvas &canvas = flashlightCanvas();
    EXPECT_TRUE(canvas.layerTrees().cursorHidden);
    // Turning the setting off while the flashlight is on must not keep the cursor hidden.
    live().flashlightHideCursor = false; // changed while on
    canvas.flashlight().removeDarkOverlay();
    canvas.flashlight().removeDarkOverlay();
    // A second removal does nothing, so the cursor is hidden once and shown once.
    EXPECT_EQ(fakes().systemCursor->hideCount(), 1);
    EXPECT_EQ(fakes().systemCursor->showCount(), 1);

    RecordingCanvas &other = flashlightCanvas(); // hidden-cursor setting now off
    // This flashlight hid nothing when it switched on, so turning the setting on now must not
    // trigger a show.
    live().flashlightHideCursor = true;
    other.flashlight().removeDarkOverlay();
    EXPECT_EQ(fakes().systemCursor->showCount(), 1) << "nothing was hidden";
    live().flashlightHideCursor = false;
}

TEST_F(MRKODrawFlashlightTest, ScrollAndPinchResizeTheHoleWithinBounds)
{
    RecordingCanvas &canvas = flashlightCanvas();
    canvas.handleGesture(own(canvas, scroll(10, true)));
    // Starting from 100, a precise delta adds half of dy (5) and a wheel notch adds 4.
    EXPECT_EQ(live().flashlightRadius, 105) << "precise dy 10: half of it";
    canvas.handleGesture(own(canvas, scroll(1, false)));
    EXPECT_EQ(live().flashlightRadius, 109) << "a wheel notch";

    live().useMagnifying = false;
    platform::Event pinch;
    pinch.type = platform::EventType::Magnify;
    pinch.magnification = 0.1;
    // With magnifying off, a pinch resizes the hole; a magnification of 0.1 adds 10 here.
    canvas.handleGesture(own(canvas, pinch));
    EXPECT_DOUBLE_EQ(live().flashlightRadius, 119);

    canvas.handleGesture(own(canvas, scroll(5000, true)));
    EXPECT_EQ(live().flashlightRadius, 500);
    pinch.magnification = std::nan("");
    canvas.handleGesture(own(canvas, pinch));
    // A NaN pinch lands on the lower bound 50, and that value is also written to defaults.
    EXPECT_EQ(live().flashlightRadius, 50) << "NaN";
    EXPECT_EQ(MRKOUtils::userDefaults().doubleForKey(QStringLiteral("FlashLightRadius")), 50) << "stored";

    platform::Event other = scroll(10, true);
    other.windowNumber = 4242;
    canvas.handleGesture(other);
    EXPECT_EQ(live().flashlightRadius, 50) << "events of another window are that window's";
}

TEST_F(MRKODrawFlashlightTest, OptionScrollScalesFasterAboveTwo)
{
    RecordingCanvas &canvas = flashlightCanvas();
    // Option-scroll changes the magnify scale instead of the radius; the lambda returns how far
    // one fixed scroll moves it.
    const auto stepAt = [&](double scale) {
        live().magnifyScale = scale;
        canvas.handleGesture(own(canvas, scroll(8, true, platform::kOptionFlag)));
        return live().magnifyScale - scale;
    };
    const double atTwo = stepAt(2);
    const double atFour = stepAt(4);
    EXPECT_GT(atTwo, 0);
    // The step at scale 4 is four times the step at scale 2.
    EXPECT_NEAR(atFour, 4 * atTwo, 1e-12);

    live().magnifyScale = 15.9;
    canvas.handleGesture(own(canvas, scroll(800, true, platform::kOptionFlag)));
    // A large step from 15.9 stops at the upper bound 16.
    EXPECT_EQ(live().magnifyScale, 16);
    live().magnifyScale = std::nan("");
    canvas.handleGesture(own(canvas, scroll(1, true, platform::kOptionFlag)));
    // The NaN scale is replaced by 1 before the small step, so the result lands between 1 and 1.1.
    EXPECT_GE(live().magnifyScale, 1) << "a NaN scale counts as 1";
    EXPECT_LE(live().magnifyScale, 1.1);
    canvas.flashlight().removeDarkOverlay();
}

TEST_F(MRKODrawFlashlightTest, WithTheFlashlightOffTheScrollMovesTheRainbowHue)
{
    (void)delegate();
    RecordingCanvas &canvas = makeCanvas(QSizeF(800, 600));
    // Colour type 0 is used with hueByScroll so that the scroll moves the shared hue.
    canvas.setColorType(0);
    live().hueByScroll = true;
    QCursor::setPos(canvas.mapToGlobal(QPoint(100, 100)));

    MRKODraw::setHue(0.5);
    canvas.handleGesture(own(canvas, scroll(10, true)));
    // A precise dy of 10 lowers the hue by 0.0125.
    EXPECT_DOUBLE_EQ(MRKODraw::hue(), 0.5 - 0.0125);

    MRKODraw::setHue(0.005);
    canvas.handleGesture(own(canvas, scroll(10, true)));
    // 0.005 - 0.0125 = -0.0075, which wraps to 0.9925.
    EXPECT_DOUBLE_EQ(MRKODraw::hue(), 0.005 - 0.0125 + 1) << "wrapped";

    inkora::overlay().setPinnedOnTop(true); // in ghost mode only with the Function key
    // While pinned on top the plain scroll leaves the hue alone; adding the Function flag moves it
    // again.
    canvas.handleGesture(own(canvas, scroll(10, true)));
    EXPECT_DOUBLE_EQ(MRKODraw::hue(), 0.005 - 0.0125 + 1);
    canvas.handleGesture(own(canvas, scroll(10, true, platform::kFunctionFlag)));
    EXPECT_DOUBLE_EQ(MRKODraw::hue(), 0.005 - 0.0125 * 2 + 1);
}

TEST_F(MRKODrawFlashlightTest, WheelNotchesFromElsewhereReachTheCanvasUnderThePointer)
{
    RecordingCanvas &canvas = flashlightCanvas();
    // Monitors must be set up before raw wheel events posted elsewhere can reach the canvas.
    canvas.gestures().setUpGestureMonitorsIfNeeded();
    const QPointF inside = platform::pointFromQt(QPointF(canvas.mapToGlobal(QPoint(10, 10))));
    fakes().rawInput->postScroll(0, 1, inside);
    // One notch inside the canvas adds 4 to the starting radius of 100.
    EXPECT_EQ(live().flashlightRadius, 104);
    fakes().rawInput->postScroll(0, 1, inside + QPointF(5000, 5000));
    EXPECT_EQ(live().flashlightRadius, 104) << "another display's";
    canvas.gestures().removeGestureMonitorsIfNeeded();
    // After the monitors are removed, the same posted notch no longer changes the radius.
    fakes().rawInput->postScroll(0, 1, inside);
    EXPECT_EQ(live().flashlightRadius, 104);
}

} // namespace
