#include "canvas/CanvasSnapshots.h"

#include "app/AppDelegate.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKOHolder.h"
#include "platform/UndoManager.h"
#include "snapshots/MRKOSnapshot.h"
#include "tests/canvas/CanvasFixture.h"

using platform::LayerPtr;

namespace {

class CanvasSnapshotsTest : public CanvasFixture
{
protected:
    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }
};

} // namespace

TEST_F(CanvasSnapshotsTest, ALoadedSnapshotReplacesTheDrawingsAsOneStepAndTheSemiSnapshotHoldsThemselves)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    canvas.setIndex(2);
    inkora::CanvasSnapshots snapshots(canvas, canvas.stroke(), canvas.layerTrees());
    const LayerPtr before = finishSquare(canvas, QPointF(10, 10), red());
    const std::shared_ptr<MRKOSnapshot> semi = snapshots.semiSnapshot();
    EXPECT_EQ(semi->layers(), std::vector<LayerPtr>{before});
    EXPECT_EQ(semi->screenIndex(), 2);

    LayerPtr stored = platform::Layer::create();
    stored->setFrame(QRectF(100, 100, 20, 20));
    QImage screen(400, 400, QImage::Format_RGBA8888_Premultiplied);
    screen.fill(Qt::white);
    snapshots.loadSnapshot(MRKOSnapshot::snapshotWithLayers({stored}, screen, QRectF(0, 0, 400, 400), 2));
    drainMainQueue();

    ASSERT_EQ(canvas.layers().size(), 1U);
    EXPECT_NE(canvas.layers().front(), stored) << "a copy of the stored drawing";
    EXPECT_EQ(canvas.layers().front()->frame(), QRectF(100, 100, 20, 20));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Apply Snapshot"));
    undo().undo();
    EXPECT_EQ(canvas.layers(), std::vector<LayerPtr>{before});

    const auto other = MRKOSnapshot::snapshotWithLayers({stored}, screen, QRectF(0, 0, 400, 400), 5);
    snapshots.loadSnapshot(other);
    EXPECT_EQ(canvas.layers(), std::vector<LayerPtr>{before}) << "taken on another display";
}

TEST_F(CanvasSnapshotsTest, TheOverallShadowGoesOnTheContainerAndTheTopDrawingIsHeldForRepeat)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::CanvasSnapshots snapshots(canvas, canvas.stroke(), canvas.layerTrees());
    finishSquare(canvas, QPointF(10, 10), red());
    const LayerPtr top = finishSquare(canvas, QPointF(40, 10), red());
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
