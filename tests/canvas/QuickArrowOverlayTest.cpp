/*
 * Checks when QuickArrowOverlay draws an arrow head, where the head lives, how it grows with the
 * stroke width, that drawing it marks the canvas cache, and how it follows a brush stroke while
 * Option is held and goes away when Option is released. The Option key is simulated by replacing
 * the event queue's current event, which the overlay's checks read. Each test builds its canvas
 * from the fixture and gives the overlay the canvas's stroke state and layer trees.
 */
#include "canvas/QuickArrowOverlay.h"

#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "platform/EventQueue.h"
#include "platform/ShapeLayer.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

using platform::EventType;

namespace {

class QuickArrowOverlayTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Turned off so that the mouse frame limit plays no part in these tests.
        inkora::liveSettings().limitMouseFPS = false;
        inkora::liveSettings().quickArrowHeadStyle = 1; // straight sides
        // Red is the colour that the cache pixel test expects under the head.
        MRKOToolColor::toolColor().setColor(red());
    }

    static void holdOption(bool held)
    {
        // Replaces the current event with a drag that carries the Option flag or no flag at all,
        // so the next check sees that key state.
        platform::EventQueue::shared().setCurrentEvent(
            pointerEvent(EventType::LeftMouseDragged, QPointF(), held ? quint64(platform::kOptionFlag) : 0));
    }
};

} // namespace

TEST_F(QuickArrowOverlayTest, TheHeadBelongsToTheQuickArrowAndToTheBrushWithOption)
{
    // A head is drawn for the quick arrow without Option and for the brush with Option; the line
    // tool gets none even with Option held.
    const struct
    {
        MRKOToolType tool;
        bool option;
        bool head;
    } rows[] = {{MRKOToolTypeQuickArrow, false, true},
                {MRKOToolTypeQuickArrow, true, false},
                {MRKOToolTypeBrush, false, false},
                {MRKOToolTypeBrush, true, true},
                {MRKOToolTypeLine, true, false}};
    RecordingCanvas &canvas = makeCanvas();
    inkora::QuickArrowOverlay overlay(canvas, canvas.stroke(), canvas.layerTrees());
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.tool << " option " << row.option);
        canvas.setToolType(row.tool);
        holdOption(row.option);

        EXPECT_EQ(overlay.souldDrawArrowHead(), row.head);
    }
}

TEST_F(QuickArrowOverlayTest, AShownHeadSitsOnTheCanvasLayerGrowsWithTheWidthAndIsBurntIntoTheCache)
{
    RecordingCanvas &canvas = makeCanvas();
    canvas.setColorType(MRKOColorTypeCustom);
    canvas.setThickness(3);
    canvas.makeColorsAccordingType();
    inkora::QuickArrowOverlay overlay(canvas, canvas.stroke(), canvas.layerTrees());
    // Before showArrowOverlay nothing exists to draw, so the cache stays fully transparent.
    overlay.drawArrowOverlayInContext(); // nothing shown: nothing drawn
    ASSERT_TRUE(isTransparent(cacheImage(canvas)));

    overlay.showArrowOverlay(5);
    const std::shared_ptr<platform::ShapeLayer> head = overlay.arrowOverlay();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->superlayer(), &canvas.viewLayer());
    const QRectF thin = head->path().boundingRect();
    overlay.updateArrowHeadStrokedPath(15);
    // The thin bounds are shrunk by one point on each side before the containment check, which
    // leaves room for rounding at the edges.
    EXPECT_TRUE(head->path().boundingRect().contains(thin.adjusted(1, 1, -1, -1)));
    EXPECT_GT(head->path().boundingRect().width(), thin.width());

    // The head points right from its tip, so the point (198, 200), two points to the left of the
    // tip, lies inside it.
    head->setAffineTransform(QTransform::fromTranslate(200, 200)); // the tip at (200, 200), pointing right
    overlay.drawArrowOverlayInContext();
    EXPECT_EQ(cachePixel(canvas, cacheImage(canvas), QPointF(198, 200)), red());
    // Drawing also widens the stroke's currentRect over the head, so that area is counted as
    // changed.
    EXPECT_TRUE(canvas.stroke().currentRect.contains(QPointF(198, 200)));

    overlay.removeArrowOverlayIfNeeded();
    EXPECT_FALSE(overlay.arrowOverlay());
    EXPECT_EQ(head->superlayer(), nullptr);
}

TEST_F(QuickArrowOverlayTest, AfterASegmentTheHeadFollowsTheStrokeEndAndGoesWhenOptionIsLetGo)
{
    RecordingCanvas &canvas = makeBrushCanvas();
    inkora::QuickArrowOverlay overlay(canvas, canvas.stroke(), canvas.layerTrees());
    overlay.handleFlagChagedForBrush();
    // Before any segment is drawn there is no stroke end for the head to sit on, so none is made.
    EXPECT_FALSE(overlay.arrowOverlay()) << "no segment drawn yet";
    const bool followed = pressDraggingRight(canvas, QPointF(100, 200), 8, 6, [&] {
        holdOption(true);
        overlay.handleFlagChagedForBrush();
        ASSERT_TRUE(overlay.arrowOverlay());
        const QPointF tip = overlay.arrowOverlay()->affineTransform().map(QPointF(0, 0));
        // pointBatch[1] is the newest point of the last drawn segment.
        EXPECT_EQ(tip, canvas.stroke().pointBatch[1]) << "at the newest point of the last segment";

        holdOption(false);
        // A flags change while the button is still down is enough to remove the head once Option
        // is up.
        overlay.handleFlagChagedWhileMouseDown(pointerEvent(EventType::FlagsChanged, QPointF()));
        EXPECT_FALSE(overlay.arrowOverlay());
    });

    EXPECT_TRUE(followed);
}
