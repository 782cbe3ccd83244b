/*
 * Checks that CanvasUndo registers a reverse step on the application's shared undo manager for
 * each change. This covers drawing order, removal, layer content and a layer's graphic model.
 * Order changes reach the layers through the main queue, so tests drain it before reading
 * layers(). layers() runs from the back at index 0 to the front and matches the layers container's
 * sublayers.
 */
#include "canvas/CanvasUndo.h"

#include "app/AppDelegate.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "platform/UndoManager.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"

using platform::LayerPtr;

namespace {

class CanvasUndoTest : public CanvasFixture
{
protected:
    // Every CanvasUndo step lands on this one application-wide manager, which the tests drive
    // directly.
    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }
};

} // namespace

TEST_F(CanvasUndoTest, OrderChangesAreStepsThatUndoAndRedo)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::CanvasUndo order(canvas, canvas.layerTrees());
    const LayerPtr a = addDrawing(canvas, QRectF(10, 10, 20, 20));
    const LayerPtr b = addDrawing(canvas, QRectF(40, 10, 20, 20));
    const LayerPtr c = addDrawing(canvas, QRectF(70, 10, 20, 20));
    drainMainQueue();
    ASSERT_EQ(order.layers(), std::vector<LayerPtr>({a, b, c}));
    // c is at the front and a at the back, so neither can move further that way.
    EXPECT_FALSE(order.layerCanMoveUp(c.get()));
    EXPECT_FALSE(order.layerCanMoveDown(a.get()));

    // Moving a up swaps it with b: {a, b, c} becomes {b, a, c}.
    EXPECT_TRUE(order.undoLayerUp(a));
    drainMainQueue();
    EXPECT_EQ(order.layers(), std::vector<LayerPtr>({b, a, c}));
    EXPECT_TRUE(order.bringLayerBack(c));
    drainMainQueue();
    EXPECT_EQ(order.layers(), std::vector<LayerPtr>({c, b, a}));
    // A layer already at index 0 cannot go back. The undos below show that this refused call
    // registered no step.
    EXPECT_FALSE(order.bringLayerBack(c)) << "already at the back";
    EXPECT_EQ(canvas.layersContainer()->sublayers(), order.layers());

    // Steps undo newest first, so the bring-back is undone before the move up.
    undo().undo();
    EXPECT_EQ(order.layers(), std::vector<LayerPtr>({b, a, c}));
    undo().undo();
    EXPECT_EQ(order.layers(), std::vector<LayerPtr>({a, b, c}));
    undo().redo();
    EXPECT_EQ(order.layers(), std::vector<LayerPtr>({b, a, c}));
    EXPECT_TRUE(order.redoFlag());

    // Removing a registers a step that puts it back at its old index 1, between b and c.
    order.undoRemoveLayer(a);
    drainMainQueue();
    EXPECT_EQ(order.layers(), std::vector<LayerPtr>({b, c}));
    undo().undo();
    EXPECT_EQ(order.layers(), std::vector<LayerPtr>({b, a, c})) << "back in its place";
}

TEST_F(CanvasUndoTest, ContentAndModelChangesRegisterTheirReverse)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::CanvasUndo changes(canvas, canvas.layerTrees());
    const LayerPtr target = addDrawing(canvas, QRectF(10, 10, 20, 20));
    const LayerPtr capsule = platform::Layer::create();
    capsule->setFrame(QRectF(5, 5, 40, 40));
    const auto oldContents = target->contents();

    // The target takes the capsule's frame in place of its own; undoing restores both the old
    // frame and the old contents.
    changes.undoLayerContentWithCapsuleLayer(target, capsule);
    EXPECT_EQ(target->frame(), QRectF(5, 5, 40, 40));
    drainMainQueue();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Layer"));
    undo().undo();
    EXPECT_EQ(target->frame(), QRectF(10, 10, 20, 20));
    EXPECT_EQ(target->contents(), oldContents);

    const auto pill = std::make_shared<MRKOArrowPill>(MRKOToolTypeArrow, QPointF(10, 10), QPointF(100, 60), red(),
                                                      red(), MRKOColorTypeCustom, 10, 0);
    // Gives the target a graphic model where it had none, so undoing leaves it with no pill again.
    changes.undoGraphicPillForLayer(pill, target);
    EXPECT_EQ(OpaqueContent::pill(*target), pill);
    drainMainQueue();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Graphic Object"));
    undo().undo();
    EXPECT_EQ(OpaqueContent::pill(*target), nullptr);

    // The canvas is the steps' target: removing its actions takes them all.
    drainMainQueue();
    changes.registerCanvasUndo(QStringLiteral("Something"), [] {});
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Something"));
    // The cast makes the canvas, as a QObject, the target to match, which is the target the step
    // was registered with.
    undo().removeAllActionsWithTarget(static_cast<QObject *>(&canvas));
    EXPECT_NE(undo().undoActionName(), QStringLiteral("Something"));
}
