/*
 * Checks CanvasSnapshots on a freeze canvas. fillHolderWithLastLayer puts the topmost finished
 * drawing and the canvas itself into the shared MRKOHolder. The overall shadow is set and cleared
 * on the layers container as a whole, not on each drawing.
 */
#include "canvas/CanvasSnapshots.h"

#include "canvas/MRKOHolder.h"
#include "tests/canvas/CanvasFixture.h"

using platform::LayerPtr;

namespace {

class CanvasSnapshotsTest : public CanvasFixture
{
};

} // namespace

TEST_F(CanvasSnapshotsTest, TheOverallShadowGoesOnTheContainerAndTheTopDrawingIsHeldForRepeat)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::CanvasSnapshots snapshots(canvas, canvas.stroke(), canvas.layerTrees());
    finishSquare(canvas, QPointF(10, 10), red());
    const LayerPtr top = finishSquare(canvas, QPointF(40, 10), red());
    // Empties the shared holder first, so the checks below can only pass if
    // fillHolderWithLastLayer filled it.
    MRKOHolder::sharedHolder().setLayer(nullptr);

    snapshots.fillHolderWithLastLayer();
    EXPECT_EQ(MRKOHolder::sharedHolder().layer(), top);
    EXPECT_EQ(MRKOHolder::sharedHolder().draw(), &canvas);

    snapshots.enableOverallShadow();
    EXPECT_EQ(canvas.layersContainer()->shadowOpacity(), 1.0);
    EXPECT_EQ(canvas.layersContainer()->shadowOffset(), QPointF(0, -1));
    snapshots.disableOverallShadow();
    EXPECT_EQ(canvas.layersContainer()->shadowOpacity(), 0.0);
}
