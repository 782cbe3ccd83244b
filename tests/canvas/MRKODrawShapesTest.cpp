/*
 * Drives the shape tools of an MRKODraw canvas with queued pointer and modifier events. It checks
 * both the cached picture and the pill model that each drawn step leaves in the stroke state.
 * ShapeCanvas hooks the canvas's per-step callback to collect those models. Tests that also need
 * pictures or tool changes wrap that hook, so ShapeCanvas has to be built first. The drag helper
 * queues the moves and the release before pressing, so the press consumes them in order. Further
 * tests cover the spring-and-fade preview layer, the fan of arrow styles, and the timed sample
 * animation that ends as a finished drawing.
 */
#include "canvas/CanvasShapes.h"
#include "canvas/MRKOAnimation.h"
#include "canvas/MRKODraw.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "objects/MRKORectanglePill.h"
#include "platform/Event.h"
#include "platform/Keys.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

#include <QMatrix4x4>

#include <cmath>
#include <memory>

using platform::EventType;

namespace {

/// Keeps the model of the last drawn pointer step, as the release finds it.
class ShapeCanvas
{
public:
    // Overwrites any earlier onDrawnDrag and captures this, so the object has to outlive the drag
    // it watches. A test that wraps the hook afterwards copies this callback as its inner step.
    explicit ShapeCanvas(RecordingCanvas &canvas) : m_canvas(canvas)
    {
        canvas.onDrawnDrag = [this](int) {
            // workingPill is read after each drawn step. pill therefore ends as the last step's
            // model, and pills holds one entry per step, e.g. three entries for three moves.
            pill = m_canvas.stroke().workingPill;
            pills.push_back(pill);
        };
    }
    // Null until the first drawn step.
    std::shared_ptr<MRKOPill> pill;
    std::vector<std::shared_ptr<MRKOPill>> pills;

private:
    RecordingCanvas &m_canvas;
};

// Gives null when the pill is null or of another kind. Line models also cast here, as the Shift
// test shows, while rectangles and ellipses go through asRectangle.
std::shared_ptr<MRKOArrowPill> asArrow(const std::shared_ptr<MRKOPill> &pill)
{
    return std::dynamic_pointer_cast<MRKOArrowPill>(pill);
}

std::shared_ptr<MRKORectanglePill> asRectangle(const std::shared_ptr<MRKOPill> &pill)
{
    return std::dynamic_pointer_cast<MRKORectanglePill>(pill);
}

} // namespace

class MRKODrawShapesTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Step counts below, such as three pills for three moves, are asserted with mouse rate
        // limiting off.
        inkora::liveSettings().limitMouseFPS = false;
        // Pixel checks below compare against this red.
        MRKOToolColor::toolColor().setColor(red());
    }

    /// Presses at `from`, drags to each point in turn with the flags, releases at the last one. Super goes down just
    /// after the press: held at the press it would take the scissors.
    static void drag(MRKODraw &canvas, QPointF from, std::initializer_list<QPointF> points, quint64 flags = 0)
    {
        // Only the Control flag is held back from the press. With flags = Control, atPress is 0
        // and a FlagsChanged event is queued ahead of the moves; with flags = Shift, atPress
        // equals flags and no key event is queued.
        const quint64 atPress = flags & ~quint64(platform::kControlFlag);
        if (atPress != flags)
            post(keyEvent(EventType::FlagsChanged, platform::kKeyControl, flags));
        // last follows the final move so the release lands where the pointer stopped; with an
        // empty list it stays at the press point.
        QPointF last = from;
        for (QPointF p : points) {
            post(pointerEvent(EventType::LeftMouseDragged, p, flags));
            last = p;
        }
        post(pointerEvent(EventType::LeftMouseUp, last, flags));
        // Called after all posting, so the queued key, move and release events are already waiting
        // when the press handles them.
        press(canvas, from, atPress);
    }
};

TEST_F(MRKODrawShapesTest, ArrowDragKeepsOnlyTheLatestPictureAndItsModel)
{
    RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeArrow);
    ShapeCanvas shapes(canvas);
    QImage firstPicture;
    // Wraps the ShapeCanvas hook so it still records the model. n is 1 on the first drawn step,
    // which here is the horizontal move to (300, 100).
    canvas.onDrawnDrag = [&, inner = canvas.onDrawnDrag](int n) {
        inner(n);
        if (n == 1)
            firstPicture = cacheImage(canvas);
    };

    drag(canvas, QPointF(100, 100), {QPointF(300, 100), QPointF(200, 200), QPointF(100, 300)});

    ASSERT_FALSE(firstPicture.isNull());
    EXPECT_EQ(cachePixel(canvas, firstPicture, QPointF(250, 100)), red()) << "the first picture: horizontal";
    const QImage &last = canvas.cacheAtFinalize;
    // (250, 100) lay on the first, horizontal arrow, and (150, 150) on the second, diagonal one
    // from (100, 100) to (200, 200); both must be clear. (100, 200) sits on the final vertical
    // arrow.
    EXPECT_EQ(cachePixel(canvas, last, QPointF(250, 100)).alpha(), 0) << "earlier pictures are cleared";
    EXPECT_EQ(cachePixel(canvas, last, QPointF(150, 150)).alpha(), 0);
    EXPECT_EQ(cachePixel(canvas, last, QPointF(100, 200)), red());

    const auto arrow = asArrow(shapes.pill);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->toolType(), quint64(MRKOToolTypeArrow));
    EXPECT_EQ(arrow->startPoint(), QPointF(100, 100));
    EXPECT_EQ(arrow->endPoint(), QPointF(100, 300));
    EXPECT_EQ(arrow->thickness(), 10.0);
    EXPECT_EQ(arrow->toolThickness(), 2u);
    EXPECT_EQ(arrow->color1(), red());
    // What was drawn is what finishing cuts.
    EXPECT_EQ(canvas.finalizedRect, canvas.stroke().prevRendRect);
    // A 10-point-thick vertical arrow from y 100 to 300 spans x 95 to 105, so the finalized rect
    // has to hold QRectF(95, 100, 10, 200).
    EXPECT_TRUE(canvas.finalizedRect.contains(QRectF(95, 100, 10, 200)));
}

TEST_F(MRKODrawShapesTest, OptionSwapsEachShapeToolForItsPartner)
{
    // Each row gives the selected tool, the modifiers held during the drag, and the tool type the
    // model must carry. Option swaps arrow with line and rectangle with ellipse, in both
    // directions.
    const struct
    {
        quint64 tool;
        quint64 flags;
        quint64 modelType;
    } rows[] = {
        {MRKOToolTypeArrow, 0, MRKOToolTypeArrow},
        {MRKOToolTypeArrow, platform::kOptionFlag, MRKOToolTypeLine},
        {MRKOToolTypeLine, 0, MRKOToolTypeLine},
        {MRKOToolTypeLine, platform::kOptionFlag, MRKOToolTypeArrow},
        {MRKOToolTypeRectangle, 0, MRKOToolTypeRectangle},
        {MRKOToolTypeRectangle, platform::kOptionFlag, MRKOToolTypeEllipse},
        {MRKOToolTypeEllipse, 0, MRKOToolTypeEllipse},
        {MRKOToolTypeEllipse, platform::kOptionFlag, MRKOToolTypeRectangle},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "tool " << row.tool << " flags " << row.flags);
        RecordingCanvas &canvas = makeShapeCanvas(row.tool);
        ShapeCanvas shapes(canvas);
        drag(canvas, QPointF(100, 100), {QPointF(200, 150), QPointF(250, 180)}, row.flags);
        ASSERT_TRUE(shapes.pill);
        EXPECT_EQ(shapes.pill->toolType(), row.modelType);
        EXPECT_FALSE(isTransparent(canvas.cacheAtFinalize));
    }
}

TEST_F(MRKODrawShapesTest, ReleasingOptionMidDragBringsTheArrowBackFromThePressPoint)
{
    RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeArrow);
    ShapeCanvas shapes(canvas);
    // Posted by hand because the modifier changes between moves, which the drag helper cannot
    // express, as it applies one set of flags to every move. The press at (100, 100) then consumes
    // these events.
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(200, 120), platform::kOptionFlag));
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(250, 140), platform::kOptionFlag));
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(300, 160)));
    post(pointerEvent(EventType::LeftMouseUp, QPointF(300, 160)));
    press(canvas, QPointF(100, 100));

    // One model per move. pills[1] is drawn with Option held and is a line. pills[2], with Option
    // gone, is an arrow again, running from the press point rather than from where the line ended.
    ASSERT_EQ(shapes.pills.size(), 3u);
    EXPECT_EQ(shapes.pills[1]->toolType(), quint64(MRKOToolTypeLine));
    const auto arrow = asArrow(shapes.pills[2]);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->toolType(), quint64(MRKOToolTypeArrow));
    EXPECT_EQ(arrow->startPoint(), QPointF(100, 100));
    EXPECT_EQ(arrow->endPoint(), QPointF(300, 160));
}

TEST_F(MRKODrawShapesTest, ShiftStraightensArrowsAndLines)
{
    // The press is at (100, 100). The larger of |dx| and |dy| picks the axis, and a tie goes
    // horizontal: (200, 200) has 100 and 100 and becomes (200, 100), while (150, 251) has 50
    // against 151 and becomes (100, 251).
    const struct
    {
        const char *name;
        quint64 tool;
        QPointF end;
        QPointF straightened;
    } rows[] = {
        {"fortyFiveDegreesIsHorizontal", MRKOToolTypeArrow, QPointF(200, 200), QPointF(200, 100)},
        {"shallowIsHorizontal", MRKOToolTypeLine, QPointF(40, 130), QPointF(40, 100)},
        {"steepIsVertical", MRKOToolTypeArrow, QPointF(150, 251), QPointF(100, 251)},
        {"downwardsIsVertical", MRKOToolTypeLine, QPointF(90, 20), QPointF(100, 20)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas &canvas = makeShapeCanvas(row.tool);
        ShapeCanvas shapes(canvas);
        drag(canvas, QPointF(100, 100), {row.end}, platform::kShiftFlag);
        // Line models are MRKOArrowPill too, so one cast serves both tools.
        const auto arrow = asArrow(shapes.pill);
        ASSERT_TRUE(arrow);
        EXPECT_EQ(arrow->startPoint(), QPointF(100, 100));
        EXPECT_EQ(arrow->endPoint(), row.straightened);
    }
}

TEST_F(MRKODrawShapesTest, RectangleAndEllipseModelsFollowTheDrag)
{
    // The press is at (200, 200), y up, and the box grows outward to whole points. In downRight, x
    // 200 to 260.4 gives width 61, and y 150.6 to 200 gives y 150 with height 50. Shift makes a
    // square of the larger side on the press corner, so upLeft's 50 by 80 becomes 80 by 80 from x
    // 120. A zero-height drag still gives height 2. startDirection names the press corner within
    // the box.
    const struct
    {
        const char *name;
        quint64 tool;
        QPointF end;
        quint64 flags;
        QRectF rect;
        quint64 direction;
    } rows[] = {
        {"downRight", MRKOToolTypeRectangle, QPointF(260.4, 150.6), 0, QRectF(200, 150, 61, 50),
         MRKOStartDirectionLeft | MRKOStartDirectionTop},
        {"upLeft", MRKOToolTypeRectangle, QPointF(150, 280), 0, QRectF(150, 200, 50, 80),
         MRKOStartDirectionRight | MRKOStartDirectionBottom},
        {"shiftUpLeftIsSquareFromThePress", MRKOToolTypeRectangle, QPointF(150, 280), platform::kShiftFlag,
         QRectF(120, 200, 80, 80), MRKOStartDirectionRight | MRKOStartDirectionBottom},
        {"shiftDownRightIsSquare", MRKOToolTypeEllipse, QPointF(230, 100), platform::kShiftFlag,
         QRectF(200, 100, 100, 100), MRKOStartDirectionLeft | MRKOStartDirectionTop},
        {"flatEllipseIsTwoPointsHigh", MRKOToolTypeEllipse, QPointF(300, 200), 0, QRectF(200, 200, 100, 2),
         MRKOStartDirectionLeft | MRKOStartDirectionBottom},
        {"controlFills", MRKOToolTypeRectangle, QPointF(300, 300), platform::kControlFlag, QRectF(200, 200, 100, 100),
         MRKOStartDirectionLeft | MRKOStartDirectionBottom},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas &canvas = makeShapeCanvas(row.tool);
        ShapeCanvas shapes(canvas);
        drag(canvas, QPointF(200, 200), {row.end}, row.flags);
        const auto rectangle = asRectangle(shapes.pill);
        ASSERT_TRUE(rectangle);
        EXPECT_EQ(rectangle->toolType(), row.tool);
        EXPECT_EQ(rectangle->rect(), row.rect);
        EXPECT_EQ(rectangle->startDirection(), row.direction);
        // Only the Control row expects a filled shape. Control reaches the canvas through the
        // FlagsChanged event that the drag helper queues ahead of the moves.
        EXPECT_EQ(rectangle->filled(), row.flags == platform::kControlFlag);
        EXPECT_FALSE(isTransparent(canvas.cacheAtFinalize));
    }
}

TEST_F(MRKODrawShapesTest, RectangleCornersAreRoundUnlessSharpRectangleIsOn)
{
    for (const bool sharp : {false, true}) {
        SCOPED_TRACE(sharp);
        inkora::liveSettings().sharpRectangle = sharp;
        RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeRectangle);
        ShapeCanvas shapes(canvas);
        drag(canvas, QPointF(100, 100), {QPointF(300, 250)});
        const auto rectangle = asRectangle(shapes.pill);
        ASSERT_TRUE(rectangle);
        EXPECT_EQ(rectangle->sharpCorners(), sharp);
        // The press point (100, 100) is the corner, and the 10-point outline reaches 5 points
        // outward. So (98, 98), 2 points out on both axes, is covered only by a square corner,
        // while (200, 100) lies mid-way along the edge y = 100.
        const QImage &cache = canvas.cacheAtFinalize;
        // The outer corner of a 10-point outline: painted only when the corners are sharp.
        EXPECT_EQ(cachePixel(canvas, cache, QPointF(98, 98)).alpha() != 0, sharp);
        EXPECT_EQ(cachePixel(canvas, cache, QPointF(200, 100)), red()) << "the straight edges either way";
    }
}

TEST_F(MRKODrawShapesTest, ArcArrowBendsTheWayThePointerTurnedAndKeepsItOnStraightStretches)
{
    inkora::liveSettings().arrowStyle = MRKOArrowStyleCurved;
    const struct
    {
        const char *name;
        QPointF turnTo;
        bool clockwise;
    } rows[] = {{"turnUp", QPointF(300, 200), true}, {"turnDown", QPointF(300, 20), false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeArrow);
        ShapeCanvas shapes(canvas);
        // Then a nudge of 1 point over 200 turns by 0.005 rad, below what changes the side.
        const QPointF nudge = row.turnTo + QPointF(1, 0);
        // Three moves give three models. pills[1], after the turn, fixes the bend side, and
        // pills[2], after the nudge, must keep it.
        drag(canvas, QPointF(100, 100), {QPointF(300, 100), row.turnTo, nudge});
        ASSERT_EQ(shapes.pills.size(), 3u);
        EXPECT_EQ(asArrow(shapes.pills[1])->arcArrowClockwise(), row.clockwise);
        EXPECT_EQ(asArrow(shapes.pills[2])->arcArrowClockwise(), row.clockwise);
        EXPECT_EQ(asArrow(shapes.pills[2])->arrowStyle(), MRKOArrowStyleCurved);
    }
}

TEST_F(MRKODrawShapesTest, ArrowModelCarriesTheArrowSettings)
{
    inkora::LiveSettings &live = inkora::liveSettings();
    live.arrowStyle = MRKOArrowStyleTaperedBar;
    live.invertArrowDrawing = true;
    live.arrowRoundedTip = false;
    live.arrowRoundedEnds = false;
    live.arrowHeadRatio = 0.5;
    live.constantArrowWidth = true;
    live.useConstantArrowHeadSize = true;
    live.constantArrowHeadSize = 42;
    RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeArrow);
    ShapeCanvas shapes(canvas);
    drag(canvas, QPointF(100, 100), {QPointF(300, 200)});

    // Each live setting set above must come through to the model; the integer head size 42 reads
    // back as 42.0.
    const auto arrow = asArrow(shapes.pill);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->arrowStyle(), MRKOArrowStyleTaperedBar);
    EXPECT_TRUE(arrow->invert());
    EXPECT_FALSE(arrow->roundedTip());
    EXPECT_FALSE(arrow->roundedEnds());
    EXPECT_EQ(arrow->headRatio(), 0.5);
    EXPECT_TRUE(arrow->useConstantWidth());
    EXPECT_TRUE(arrow->useConstantHeadSize());
    EXPECT_EQ(arrow->constantHeadSize(), 42.0);
}

TEST_F(MRKODrawShapesTest, PreviewSpringsOutOfItsStartThenFadesAndIsRemoved)
{
    // Counts allAnimationsDidEnd calls, so the test can tell when the preview's animations have
    // all finished.
    struct PreviewCanvas : RecordingCanvas
    {
        using RecordingCanvas::RecordingCanvas;
        int ended = 0;
        void allAnimationsDidEnd() override { ++ended; }
    };
    auto view = std::make_unique<QWidget>();
    view->resize(400, 400);
    auto *canvas = new PreviewCanvas(QRectF(0, 0, 400, 400), 1.0, view.get()); // child of the view
    canvas->setColorType(MRKOColorTypeCustom);
    canvas->setToolType(MRKOToolTypeArrow);
    canvas->setArrowShowing(true);

    // Draws the arrow from (100, 100) to (300, 200) into a layer. The checks that follow show the
    // canvas reset afterwards: cache cleared, arrow flag off, brush tool, no working pill.
    canvas->shapes().showFromPoint(QPointF(100, 100), QPointF(300, 200), true);

    const auto &sublayers = canvas->layersContainer()->sublayers();
    ASSERT_EQ(sublayers.size(), 1u);
    const platform::LayerPtr layer = sublayers.front();
    const auto arrow = asArrow(OpaqueContent::pill(*layer));
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->startPoint(), QPointF(100, 100));
    EXPECT_EQ(layer->zPosition(), -1.0);
    EXPECT_EQ(layer->frame(), canvas->stroke().currentRect);
    const QRectF frame = layer->frame();
    EXPECT_NEAR(layer->position().x(), 100, 1e-9) << "anchored at the start point";
    EXPECT_NEAR(layer->position().y(), 100, 1e-9);
    EXPECT_TRUE(isTransparent(cacheImage(*canvas))) << "the picture moved into the layer";
    EXPECT_FALSE(canvas->arrowIsShowing());
    EXPECT_FALSE(canvas->showEllipse());
    EXPECT_EQ(canvas->toolType(), quint64(MRKOToolTypeBrush));
    EXPECT_FALSE(canvas->stroke().workingPill);

    // Times below add up from here: overshoot at 0.4 s, settled at 0.8 s, half opacity at 1.55 s,
    // and at 2.35 s the layer is removed with a single end call.
    drainMainQueue();
    EXPECT_NEAR(layer->presentationTransform()(0, 0), 0.0, 1e-6) << "starts at scale 0";
    advance(0.4);
    EXPECT_GT(layer->presentationTransform()(0, 0), 1.0) << "overshoots halfway";
    advance(0.4);
    EXPECT_NEAR(layer->presentationTransform()(0, 0), 1.0, 0.01) << "settles near 1";
    // The spring acts on the transform, so the frame stays as it was.
    EXPECT_EQ(layer->frame(), frame);
    EXPECT_NEAR(layer->presentationOpacity(), 1.0, 1e-9);
    advance(0.75);
    EXPECT_NEAR(layer->presentationOpacity(), 0.5, 0.05);
    EXPECT_EQ(canvas->ended, 0);
    advance(0.8);
    EXPECT_TRUE(canvas->layersContainer()->sublayers().empty());
    EXPECT_EQ(canvas->ended, 1);
}

TEST_F(MRKODrawShapesTest, StyleShowFansFiveArrowsAndKeepsTheStyleSetting)
{
    inkora::liveSettings().arrowStyle = MRKOArrowStyleStraightBar;
    RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeArrow);
    // Builds five arrows, one per style index 0 to 4, each starting at its elliptic point.
    canvas.shapes().showArrowStyles();

    const auto &sublayers = canvas.layersContainer()->sublayers();
    ASSERT_EQ(sublayers.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto arrow = asArrow(OpaqueContent::pill(*sublayers[size_t(i)]));
        ASSERT_TRUE(arrow);
        EXPECT_EQ(arrow->arrowStyle(), i);
        EXPECT_NEAR(arrow->startPoint().x(), canvas.shapes().ellipticPointForItemAtIndex(i).x(), 1e-4);
        EXPECT_NEAR(arrow->startPoint().y(), canvas.shapes().ellipticPointForItemAtIndex(i).y(), 1e-4);
    }
    // Showing the fan leaves the chosen style setting unchanged.
    EXPECT_EQ(inkora::liveSettings().arrowStyle, MRKOArrowStyleStraightBar);
    // Index 0 lies left of the centre, index 2 straight above it (y up), on an ellipse of 0.375 x 0.25 height.
    EXPECT_NEAR(canvas.shapes().ellipticPointForItemAtIndex(0).x(), 200 - 150, 1e-9);
    EXPECT_NEAR(canvas.shapes().ellipticPointForItemAtIndex(0).y(), 200, 1e-9);
    // With the centre at (200, 200), the horizontal radius is 150 (0.375 × 400) and the vertical
    // radius 100 (0.25 × 400), giving x 50 for index 0 and y 300 for index 2.
    EXPECT_NEAR(canvas.shapes().ellipticPointForItemAtIndex(2).x(), 200, 1e-9);
    EXPECT_NEAR(canvas.shapes().ellipticPointForItemAtIndex(2).y(), 300, 1e-9);
}

TEST_F(MRKODrawShapesTest, ToolChangeMidDragClearsThePictureAndDrawsTheNewTool)
{
    RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeArrow);
    ShapeCanvas shapes(canvas);
    QImage afterChange;
    // n is 1 after the first arrow step, where the tool switches to rectangle. At n = 2 the
    // picture holds the first rectangle step.
    canvas.onDrawnDrag = [&, inner = canvas.onDrawnDrag](int n) {
        inner(n);
        if (n == 1)
            canvas.setToolType(MRKOToolTypeRectangle);
        if (n == 2)
            afterChange = cacheImage(canvas);
    };
    drag(canvas, QPointF(100, 100), {QPointF(300, 100), QPointF(310, 110)});

    ASSERT_EQ(shapes.pills.size(), 2u);
    EXPECT_TRUE(asArrow(shapes.pills[0]));
    EXPECT_TRUE(asRectangle(shapes.pills[1]));
    ASSERT_FALSE(afterChange.isNull());
    // (200, 100) was on the arrow from (100, 100) to (300, 100).
    EXPECT_EQ(cachePixel(canvas, afterChange, QPointF(200, 100)).alpha(), 0) << "the arrow is gone";
}

TEST_F(MRKODrawShapesTest, AnimatedSampleDrawsAlongACurveAndFinishesAsADrawing)
{
    RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeArrow);
    // The animation writes into the canvas's stroke state and moves only as advance() moves time.
    MRKOAnimation animation(&canvas, QPointF(100, 100), QPointF(300, 300));
    animation.startAnimation();
    advance(0.2);
    const auto halfway = asArrow(canvas.stroke().workingPill);
    ASSERT_TRUE(halfway);
    EXPECT_EQ(halfway->startPoint(), QPointF(100, 100));
    // Halfway in time the eased value is 0.5: x half way, y a quarter.
    EXPECT_NEAR(halfway->endPoint().x(), 200, 4);
    // x is 100 + 0.5 × 200 = 200 and y is 100 + 0.25 × 200 = 150, within 4 points.
    EXPECT_NEAR(halfway->endPoint().y(), 150, 4);
    EXPECT_EQ(canvas.finalizeCalls, 0);

    // By 0.45 s in total the animation has stopped and finished the stroke exactly once, around
    // its end point, and the tool falls back to brush.
    advance(0.25);
    EXPECT_FALSE(animation.isAnimating());
    EXPECT_EQ(canvas.finalizeCalls, 1);
    EXPECT_FALSE(isTransparent(canvas.cacheAtFinalize));
    EXPECT_TRUE(canvas.finalizedRect.contains(QPointF(295, 295)));
    EXPECT_EQ(canvas.toolType(), quint64(MRKOToolTypeBrush));
}
