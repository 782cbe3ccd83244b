/*
 * Tests CanvasSelection on a freeze canvas, where each drawing added lies above the ones added
 * before it. A point in an overlap finds the later drawing. A rectangle lists every drawing it
 * meets, topmost first, and sortedLayersArrayAscending turns that list bottom first. A hover with
 * the command key highlights a drawing through its shadow opacity.
 */
#include "canvas/CanvasSelection.h"

#include "canvas/CanvasLayers.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "platform/Keys.h"
#include "tests/canvas/CanvasFixture.h"

using platform::EventType;
using platform::LayerPtr;

namespace {

class CanvasSelectionTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
    }
};

} // namespace

TEST_F(CanvasSelectionTest, HitTestingFindsTheUpperDrawingAndTheRectangleFindsEveryOneItMeets)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::CanvasSelection selection(canvas, canvas.stroke(), canvas.layerTrees());
    const LayerPtr lower = addDrawing(canvas, QRectF(50, 50, 100, 100));
    const LayerPtr upper = addDrawing(canvas, QRectF(100, 100, 100, 100));
    const LayerPtr apart = addDrawing(canvas, QRectF(300, 300, 20, 20));

    // (120,120) lies in both lower (50 to 150) and upper (100 to 200), and the upper drawing wins.
    EXPECT_EQ(selection.selectedLayerWithPoint(QPointF(120, 120)), upper);
    EXPECT_EQ(selection.selectedLayerWithPoint(QPointF(60, 60)), lower);
    // (250,250) lies outside all three drawings.
    EXPECT_EQ(selection.selectedLayerWithPoint(QPointF(250, 250)), nullptr);
    EXPECT_EQ(selection.selectedLayerWithPointInLayer(QPointF(60, 60), nullptr), nullptr);

    // The rectangle from (140,140) to (340,340) meets apart, upper, and only a 10-point corner of
    // lower.
    const std::vector<LayerPtr> met = selection.selectedLayersWithRect(QRectF(140, 140, 200, 200));
    EXPECT_EQ(met, std::vector<LayerPtr>({apart, upper, lower})) << "topmost first; touching edges count";
    EXPECT_EQ(selection.sortedLayersArrayAscending(met), std::vector<LayerPtr>({lower, upper, apart}));
}

TEST_F(CanvasSelectionTest, TheHoverHighlightsForTheModifiersActionAndDeselectingClearsIt)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::CanvasSelection selection(canvas, canvas.stroke(), canvas.layerTrees());
    const LayerPtr drawing = addDrawing(canvas, QRectF(50, 50, 100, 100));
    pointAt(canvas, QPointF(60, 60));

    // A pointer move with the command flag picks the move action, selects the drawing under the
    // pointer and raises its shadow opacity to 1.
    selection.selectWithEvent(pointerEvent(EventType::MouseMoved, QPointF(60, 60), platform::kCommandFlag));
    EXPECT_EQ(canvas.quickAuxAction(), quint64(MRKOAuxActionMove));
    ASSERT_EQ(canvas.layerTrees().selectedLayer, drawing);
    EXPECT_EQ(drawing->shadowOpacity(), 1.0);

    // Deselecting clears the selection and sets the shadow opacity back to 0.
    selection.deselectObject();
    EXPECT_FALSE(canvas.hasSelection());
    EXPECT_EQ(drawing->shadowOpacity(), 0.0);
}
