/*
 * Tests the handles view that edits a selected rectangle pill on a freeze canvas. The fixture adds
 * a drawing, gives it a rectangle pill whose stroke is 10 points thick and selects it. It reaches
 * the handles through the selected-layer controls, works out a handle's centre from the view's
 * frame, and plays whole drags through queued pointer events. The tests cover how far a handle's
 * hit area reaches, a drag too small to count, a drag past the opposite edge (clamped and undone
 * as one step), and the fading of the panel and the box.
 */
#include "objects/MRKOPillHandlesView.h"

#include "app/AppDelegate.h"
#include "canvas/MRKODraw.h"
#include "canvas/StaticSelection.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKORectanglePill.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "platform/UndoManager.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"

#include <QGraphicsOpacityEffect>

using platform::EventType;
using platform::LayerPtr;

namespace {

// The app's shared undo manager; tests read canUndo and action names from it to count the steps a
// gesture leaves.
platform::UndoManager &undo()
{
    return AppDelegate::undoManager();
}

class MRKOPillHandlesViewTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
    }

    /// A selected rectangle drawing 10 points thick whose centre line is `rect`.
    LayerPtr selectedRectangle(MRKODraw &canvas, const QRectF &rect)
    {
        const LayerPtr layer = addDrawing(canvas, rect);
        // The pill on the layer holds the rect that handle drags change. updateGraphicLayer
        // redraws the layer from it, and the queue is drained so that redraw settles before the
        // layer is selected.
        OpaqueContent::setPill(*layer, std::make_shared<MRKORectanglePill>(MRKOToolTypeRectangle, rect, red(), red(),
                                                                           MRKOColorTypeCustom, 0, 10, false, false));
        OpaqueContent::updateGraphicLayer(*layer);
        drainMainQueue();
        canvas.staticSelection().setStaticSelectionLayer(layer);
        // Empties the undo stack after setup, so canUndo and the undo names afterwards see only
        // what the test's gesture registered.
        undo().removeAllActions();
        return layer;
    }
    static MRKOPillHandlesView *handles(const MRKODraw &canvas)
    {
        // Null when nothing is selected, so a test can assert on it before dereferencing.
        return canvas.selectedLayerControls() ? canvas.selectedLayerControls()->pillHandlesView() : nullptr;
    }
    static QPointF handleCentre(const MRKODraw &canvas, MRKOPillHandle handle)
    {
        // The view's frame in canvas coordinates is turned into the handles frame, and the
        // handle's point is taken from that.
        return MRKOPill::handlePoint(handle,
                                     MRKOPill::handlesFrameFromHandlesViewFrame(handles(canvas)->frameInCanvas()));
    }
    /// A press at `from`, drags to `to` and the release there.
    static void drag(MRKODraw &canvas, QPointF from, QPointF to, int steps = 5)
    {
        // The drags and the release are queued before the press is delivered, so the press finds
        // the whole gesture waiting in the queue.
        postDrags(from, to, steps);
        post(pointerEvent(EventType::LeftMouseUp, to));
        press(canvas, from);
    }
    static std::shared_ptr<MRKORectanglePill> model(const LayerPtr &layer)
    {
        // Null if the layer's pill is not a rectangle pill.
        return std::dynamic_pointer_cast<MRKORectanglePill>(OpaqueContent::pill(*layer));
    }
};

} // namespace

TEST_F(MRKOPillHandlesViewTest, OnlyAPressOnAHandleBelongsToTheHandles)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    selectedRectangle(canvas, QRectF(100, 100, 100, 60));
    ASSERT_NE(handles(canvas), nullptr);
    EXPECT_EQ(handles(canvas)->parentWidget(), &canvas);
    const QPointF centre = handleCentre(canvas, MRKOPillHandleRightMiddle);

    // Right-middle handle: 5 points right of its centre still hits and 7 misses, so the hit area
    // ends between those distances.
    EXPECT_TRUE(handles(canvas)->hitTest(centre));
    EXPECT_TRUE(handles(canvas)->hitTest(centre + QPointF(5, 0)));
    EXPECT_FALSE(handles(canvas)->hitTest(centre + QPointF(7, 0)));
    // (150, 130) is the centre of the 100 by 60 rect at (100, 100): 100 + 50 and 100 + 30.
    EXPECT_FALSE(handles(canvas)->hitTest(QPointF(150, 130))) << "inside the drawing, away from the handles";
}

TEST_F(MRKOPillHandlesViewTest, APressThatMovesOnePointOrLessRegistersNothing)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr layer = selectedRectangle(canvas, QRectF(100, 100, 100, 60));
    const QRectF before = model(layer)->rect();
    const QPointF centre = handleCentre(canvas, MRKOPillHandleRightMiddle);

    // A 1-point move in 2 steps falls below the drag threshold, so the model and the selection
    // stay as they were.
    drag(canvas, centre, centre + QPointF(1, 0), 2);
    drainMainQueue();

    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(model(layer)->rect(), before);
    EXPECT_TRUE(canvas.hasStaticSelectionLayer());
}

TEST_F(MRKOPillHandlesViewTest, ADragPastTheLeftEdgeLeavesTheSmallestWidthAsOneUndoStep)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr layer = selectedRectangle(canvas, QRectF(100, 100, 100, 60));
    const QRectF before = model(layer)->rect();
    const QPointF centre = handleCentre(canvas, MRKOPillHandleRightMiddle);

    // Drags the right edge to x 40, past the left edge at x 100. The width clamps instead of
    // flipping: 2 x 10 = 20, less 5 on each side, leaves 10.
    drag(canvas, centre, QPointF(40, centre.y()), 12);
    drainMainQueue();

    // The smallest width (twice the thickness) less the stroke on both sides.
    const QRectF after = model(layer)->rect();
    EXPECT_EQ(after.width(), 10);
    EXPECT_EQ(after.height(), before.height());
    EXPECT_EQ(canvas.staticSelectionBoundingBox()->frame(), layer->frame()) << "the box follows";
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Graphic Object"));

    // Undo and redo both move the rect and the bounding box back in step with the layer.
    undo().undo();
    EXPECT_FALSE(undo().canUndo()) << "one step for the whole drag";
    EXPECT_EQ(model(layer)->rect(), before);
    EXPECT_EQ(canvas.staticSelectionBoundingBox()->frame(), layer->frame());
    undo().redo();
    EXPECT_EQ(model(layer)->rect(), after);
    EXPECT_EQ(canvas.staticSelectionBoundingBox()->frame(), layer->frame());
}

TEST_F(MRKOPillHandlesViewTest, ThePanelAndTheBoxFadeOutForTheDragAndBackAfter)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    selectedRectangle(canvas, QRectF(100, 100, 100, 60));
    MRKOSelectedLayerControls &controls = *canvas.selectedLayerControls();
    const auto panelOpacity = [&] {
        const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(controls.view()->graphicsEffect());
        // With no opacity effect installed, the panel counts as fully opaque.
        return effect ? effect->opacity() : 1.0;
    };

    handles(canvas)->hideControls();
    // At 0.15 the fade is only part done; by 0.35 in all it has finished and both panel and box
    // are at 0.
    advance(0.15);
    EXPECT_GT(panelOpacity(), 0.0);
    EXPECT_LT(panelOpacity(), 1.0);
    advance(0.2);
    EXPECT_EQ(panelOpacity(), 0.0);
    EXPECT_EQ(canvas.staticSelectionBoundingBox()->opacity(), 0.0);

    // Showing reverses the fade, back to full opacity within the same 0.35.
    handles(canvas)->showControls();
    advance(0.35);
    EXPECT_EQ(panelOpacity(), 1.0);
    EXPECT_EQ(canvas.staticSelectionBoundingBox()->opacity(), 1.0);
}
