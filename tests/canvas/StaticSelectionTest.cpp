/*
 * Checks StaticSelection on a freeze canvas. The drawing under the pointer becomes the selection,
 * gaining a bounding box of the same frame and layer controls, and removing the selection takes
 * all three away. The layer-order moves change the undo stack's layer order one step, or to the
 * front or back, and answer false when no selection exists or it cannot move further.
 */
#include "canvas/StaticSelection.h"

#include "canvas/CanvasUndo.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "tests/canvas/CanvasFixture.h"

using platform::LayerPtr;

namespace {

class StaticSelectionTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
    }
};

} // namespace

TEST_F(StaticSelectionTest, TheDrawingUnderThePointerIsSelectedAndRemovedWithItsBoxAndControls)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::StaticSelection selection(canvas, canvas.layerTrees());
    const LayerPtr drawing = addDrawing(canvas, QRectF(50, 50, 40, 30));
    // Nothing is selected before the pointer rests over a drawing.
    EXPECT_FALSE(selection.staticSelectionOrEditedTextLayer());

    pointAt(canvas, QPointF(60, 60));
    ASSERT_TRUE(selection.tryToMakeStaticSelection());
    // A second try over the same drawing answers false, because that drawing is already the
    // selection.
    EXPECT_FALSE(selection.tryToMakeStaticSelection()) << "already the selection";
    EXPECT_EQ(canvas.staticSelectionLayer(), drawing);
    EXPECT_EQ(selection.staticSelectionOrEditedTextLayer(), drawing);
    const LayerPtr box = canvas.staticSelectionBoundingBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->frame(), drawing->frame());
    EXPECT_TRUE(canvas.selectedLayerControls());

    selection.removeStaticSelectionIfNeeded();
    EXPECT_FALSE(canvas.hasStaticSelectionLayer());
    EXPECT_FALSE(canvas.selectedLayerControls());
    // The box is taken off its layer, not just forgotten by the canvas.
    EXPECT_FALSE(box->superlayer());
}

TEST_F(StaticSelectionTest, TheSelectionStepsThroughTheOrderAndAnswersFalseAtTheEnds)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::StaticSelection selection(canvas, canvas.layerTrees());
    EXPECT_FALSE(selection.moveStaticSelectionLayerUp()) << "no selection";
    const LayerPtr a = addDrawing(canvas, QRectF(10, 10, 20, 20));
    const LayerPtr b = addDrawing(canvas, QRectF(100, 100, 20, 20));
    const LayerPtr c = addDrawing(canvas, QRectF(200, 200, 20, 20));
    selection.setStaticSelectionLayer(a);

    // The order runs from back to front as [a, b, c], so a, at the back, cannot go down. Up swaps
    // it with b to give [b, a, c], front gives [b, c, a], and back returns [a, b, c].
    EXPECT_FALSE(selection.moveStaticSelectionLayerDown()) << "at the bottom";
    ASSERT_TRUE(selection.moveStaticSelectionLayerUp());
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({b, a, c}));
    ASSERT_TRUE(selection.moveStaticSelectionLayerFront());
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({b, c, a}));
    EXPECT_FALSE(selection.moveStaticSelectionLayerFront());
    ASSERT_TRUE(selection.moveStaticSelectionLayerBack());
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({a, b, c}));
}
