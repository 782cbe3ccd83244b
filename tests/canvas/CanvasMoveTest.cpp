/*
 * Tests CanvasMove on a freeze canvas. Moving a drawing's layer carries its attached arrow model
 * along. An undoable move back registers a Move Layer action that undoes and redoes. A multiple
 * move of the whole selection follows the pointer, and a cancel puts every drawing back.
 */
#include "canvas/CanvasMove.h"

#include "app/AppDelegate.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasUndo.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOLayerOrder.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "platform/UndoManager.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"

using platform::EventType;
using platform::LayerPtr;

namespace {

class CanvasMoveTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
    }
    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }
};

} // namespace

TEST_F(CanvasMoveTest, ADrawingMovesWithItsModelAndAnUndoableMoveGoesBackAndForth)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::CanvasMove move(canvas, canvas.stroke(), canvas.layerTrees());
    const LayerPtr drawing = addDrawing(canvas, QRectF(10, 20, 40, 40));
    const auto arrow = std::make_shared<MRKOArrowPill>(MRKOToolTypeArrow, QPointF(10, 20), QPointF(50, 60), red(),
                                                       red(), MRKOColorTypeCustom, 10, 0);
    OpaqueContent::setPill(*drawing, arrow);
    // Queued main-queue work is run before the layer order is read.
    drainMainQueue();
    EXPECT_EQ(move.indexOfLayer(drawing.get()), 0u);
    EXPECT_EQ(move.indexOfLayer(platform::Layer::create().get()), MRKOLayerOrder::kNotFound);

    // The frame moves from (10,20) to (100,70), so the arrow's start moves the same way, from
    // (10,20) to (100,70).
    move.setFrameToLayer(QRectF(100, 70, 40, 40), drawing);
    EXPECT_EQ(drawing->frame().topLeft(), QPointF(100, 70));
    EXPECT_EQ(arrow->startPoint(), QPointF(100, 70)) << "the model follows";
    // A null layer is accepted and moves nothing.
    move.setFrameToLayer(QRectF(), nullptr); // nothing to move

    // Clearing the undo actions first makes the checked action name this move's own.
    undo().removeAllActions();
    // This moves the drawing back to the origin and registers an undo that returns it to (100,70).
    move.undoMoveLayerToOrigin(drawing, QPointF(10, 20));
    EXPECT_EQ(drawing->frame().topLeft(), QPointF(10, 20));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move Layer"));
    undo().undo();
    EXPECT_EQ(drawing->frame().topLeft(), QPointF(100, 70));
    undo().redo();
    EXPECT_EQ(arrow->startPoint(), QPointF(10, 20));
}

TEST_F(CanvasMoveTest, TheMultipleMoveFollowsThePointerAndACancelPutsEverythingBack)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::CanvasMove move(canvas, canvas.stroke(), canvas.layerTrees());
    // The call is static, and with no multiple move under way it returns false.
    EXPECT_FALSE(inkora::CanvasMove::cancelMultipleMoveIfNeeded()) << "none to cancel";
    const LayerPtr a = addDrawing(canvas, QRectF(10, 10, 20, 20));
    const LayerPtr b = addDrawing(canvas, QRectF(60, 60, 20, 20));
    drainMainQueue();
    // The pointer at (100,100) is the move's reference point.
    pointAt(canvas, QPointF(100, 100));
    canvas.selection().selectAllLayers();
    ASSERT_TRUE(inkora::CanvasSelection::hasMultipleMove());

    // The event at (130,110) is an offset of (30,10), so a goes from (10,10) to (40,20) and b from
    // (60,60) to (90,70).
    move.moveMultipleLayersWithEvent(pointerEvent(EventType::MouseMoved, QPointF(130, 110)));
    EXPECT_EQ(a->frame().topLeft(), QPointF(40, 20));
    EXPECT_EQ(b->frame().topLeft(), QPointF(90, 70));

    EXPECT_TRUE(inkora::CanvasMove::cancelMultipleMoveIfNeeded());
    EXPECT_FALSE(inkora::CanvasSelection::hasMultipleMove());
    EXPECT_EQ(a->frame().topLeft(), QPointF(10, 10));
    EXPECT_EQ(b->frame().topLeft(), QPointF(60, 60));
    // After the cancel, the undo layer list still holds both drawings in the order they were
    // added.
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({a, b}));
}
