/*
 * Tests StrokeRenderer against the canvas's StrokeState in the middle of a brush press. pressWith
 * makes a brush canvas, builds a renderer over its stroke state, and runs the test body during a
 * drag to the right. The bodies drive the renderer's batch handling directly: a batch of four
 * points draws a segment, a point the limiter held back is collected without duplication, points
 * set aside are appended, and a tool change wipes what was drawn. After the press ends they read
 * the state.
 */
#include "canvas/StrokeRenderer.h"

#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "platform/Path.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOToolColor.h"

namespace {

class StrokeRendererTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
        MRKOToolColor::toolColor().setColor(red());
    }

    /// A red brush stroke dragging right from (100, 100) that runs `during` with a renderer after the drawn drag `at`.
    void pressWith(int at, const std::function<void(RecordingCanvas &, inkora::StrokeRenderer &)> &during)
    {
        RecordingCanvas &canvas = makeBrushCanvas();
        inkora::StrokeRenderer renderer(canvas, canvas.stroke());
        // The renderer exists only for this press and works on the same stroke state that the
        // canvas's own handling fills.
        EXPECT_TRUE(pressDraggingRight(canvas, QPointF(100, 100), at + 1, at, [&] { during(canvas, renderer); }));
    }
};

} // namespace

TEST_F(StrokeRendererTest, TheFourthPointOfTheBatchDrawsASegmentAndTheBatchKeepsItsEnd)
{
    pressWith(3, [](RecordingCanvas &canvas, inkora::StrokeRenderer &renderer) {
        // Three drawn drags put the press point plus three more into the batch, so the next index
        // is 3.
        ASSERT_EQ(canvas.stroke().pointIndex, 3);
        ASSERT_TRUE(isTransparent(cacheImage(canvas))) << "three points draw nothing yet";
        ASSERT_TRUE(canvas.stroke().sharedPath.isEmpty());

        renderer.drawBrushV2ToCache(); // the pointer's point again: the batch is full

        EXPECT_EQ(canvas.stroke().pointIndex, 1);
        // Drags step 10 points to the right, so after three drags the pointer is at 100 + 3·10 =
        // 130.
        EXPECT_EQ(canvas.stroke().pointBatch[1], QPointF(130, 100)) << "the newest point starts the next segment";
        EXPECT_TRUE(inkora::StrokeRenderer::segmentDrawn());
        EXPECT_EQ(renderer.lastDragBrushSize(), 15);
        EXPECT_FALSE(canvas.stroke().sharedPath.isEmpty());
        // (110, 100) lies on the first drawn segment, between the press point and the first drag.
        EXPECT_EQ(cachePixel(canvas, cacheImage(canvas), QPointF(110, 100)), red());
        EXPECT_TRUE(canvas.stroke().currentRect.contains(QPointF(110, 100)));
    });
    // segmentDrawn is static, so it is cleared at the end of the press and cannot carry over into
    // a later stroke.
    EXPECT_FALSE(inkora::StrokeRenderer::segmentDrawn()) << "the end of the press forgets it";
}

TEST_F(StrokeRendererTest, APointTheLimiterHeldBackIsCollectedOnceWhereverItWasTaken)
{
    for (bool setAside : {false, true}) {
        SCOPED_TRACE(setAside);
        pressWith(2, [setAside](RecordingCanvas &canvas, inkora::StrokeRenderer &renderer) {
            const QPointF newest = canvas.stroke().pointBatch[2];
            if (setAside)
                renderer.collectPointToDiscardedArray();

            renderer.drawHeldBackBrushPoint();

            EXPECT_TRUE(canvas.stroke().discardedPoints.empty());
            // Set aside, the held-back point is appended once and the index moves from 2 to 3; not
            // set aside, it already sits at index 2 and nothing is added.
            EXPECT_EQ(canvas.stroke().pointIndex, setAside ? 3 : 2);
            EXPECT_EQ(canvas.stroke().pointBatch[size_t(canvas.stroke().pointIndex)], newest);
        });
    }
}

TEST_F(StrokeRendererTest, PointsSetAsideFillTheBatchUpToItsThirdPoint)
{
    const struct
    {
        const char *name;
        int at; // drawn drags, and so points in the batch after the press point
        int setAside;
        qint64 pointIndex;
    } rows[] = {{"threeGiveTwo", 1, 3, 3}, {"oneGivesOne", 1, 1, 2}, {"noneBeyondTheThird", 3, 1, 3}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        pressWith(row.at, [&row](RecordingCanvas &canvas, inkora::StrokeRenderer &renderer) {
            for (int i = 0; i < row.setAside; ++i)
                renderer.collectPointToDiscardedArray();

            renderer.appendDiscardedPointsIfNeeded();

            EXPECT_EQ(canvas.stroke().pointIndex, row.pointIndex);
        });
    }
}

TEST_F(StrokeRendererTest, AnotherToolMidStrokeWipesWhatWasDrawnAndStartsAtThePointer)
{
    pressWith(6, [](RecordingCanvas &canvas, inkora::StrokeRenderer &renderer) {
        ASSERT_FALSE(isTransparent(cacheImage(canvas)));
        canvas.setToolType(MRKOToolTypeLine);

        renderer.drawToCache();

        EXPECT_EQ(cachePixel(canvas, cacheImage(canvas), QPointF(110, 100)).alpha(), 0);
        // Six drags of 10 points put the pointer at 160, so the new tool's stroke begins there
        // with an empty batch.
        EXPECT_EQ(canvas.stroke().mouseDownPoint, QPointF(160, 100));
        EXPECT_EQ(canvas.stroke().pointIndex, 0);
    });
}
