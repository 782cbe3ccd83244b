/*
 * Checks that CanvasShapes turns a drag's two points into the current tool's working shape model
 * and cached preview, and that a preview left to stand becomes a finished drawing. Each test makes
 * a shape canvas for one tool type through the fixture and wraps it with the canvas's stroke state
 * and layer trees. Results are then read back from the stroke's working pill, its current rect,
 * the cache image and the layers container.
 */
#include "canvas/CanvasShapes.h"

#include "canvas/MRKODraw.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "objects/MRKORectanglePill.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

namespace {

class CanvasShapesTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Lifts the mouse frame limit so that what is drawn on each call does not depend on
        // timing; the red tool colour makes any drawn stroke show as non-transparent cache pixels.
        inkora::liveSettings().limitMouseFPS = false;
        MRKOToolColor::toolColor().setColor(red());
    }
};

} // namespace

TEST_F(CanvasShapesTest, EachStepOfADragDrawsTheToolsShapeFromTheStartIntoTheCache)
{
    RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeArrow);
    inkora::CanvasShapes shapes(canvas, canvas.stroke(), canvas.layerTrees());
    shapes.showArrowFromPoint(QPointF(50, 50), QPointF(150, 100));
    shapes.showArrowFromPoint(QPointF(50, 50), QPointF(250, 200));

    // The working pill is replaced at each step of the drag, so only the last call's shape is
    // found here, still anchored at the drag's start.
    const auto arrow = std::dynamic_pointer_cast<MRKOArrowPill>(canvas.stroke().workingPill);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->startPoint(), QPointF(50, 50));
    EXPECT_EQ(arrow->endPoint(), QPointF(250, 200)) << "only the latest step";
    // (240, 190) lies inside the second step's span from (50, 50) to (250, 200), so currentRect
    // has to cover at least that step's area.
    EXPECT_TRUE(canvas.stroke().currentRect.contains(QPointF(240, 190)));
    EXPECT_FALSE(isTransparent(cacheImage(canvas)));

    RecordingCanvas &boxes = makeShapeCanvas(MRKOToolTypeRectangle);
    inkora::CanvasShapes rectangles(boxes, boxes.stroke(), boxes.layerTrees());
    // This drag runs up and to the left, and the rectangle tool still yields a rectangle model
    // through the same showArrowFromPoint call.
    rectangles.showArrowFromPoint(QPointF(200, 100), QPointF(100, 50));
    const auto rectangle = std::dynamic_pointer_cast<MRKORectanglePill>(boxes.stroke().workingPill);
    ASSERT_TRUE(rectangle);
}

TEST_F(CanvasShapesTest, APreviewThatStaysBecomesADrawingWithItsModelAndEmptiesTheCache)
{
    RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeRectangle);
    inkora::CanvasShapes shapes(canvas, canvas.stroke(), canvas.layerTrees());
    shapes.showFromPoint(QPointF(100, 100), QPointF(200, 50), false);
    // Moves the fixture's time on so the standing preview has time to turn into a layer in the
    // container.
    advance(2);

    const auto &drawings = canvas.layersContainer()->sublayers();
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<MRKORectanglePill>(OpaqueContent::pill(*drawings.front())));
    EXPECT_EQ(drawings.front()->presentationOpacity(), 1.0);
    EXPECT_FALSE(canvas.stroke().workingPill) << "the model went with the drawing";
    EXPECT_TRUE(isTransparent(cacheImage(canvas)));
    // Finishing the drawing leaves the canvas's tool type unchanged.
    EXPECT_EQ(canvas.toolType(), quint64(MRKOToolTypeRectangle));
}
