/*
 * Tests how ActionCursor responds to auxiliary actions on a freeze canvas, checking the fake
 * cursor stack's depth and top name and the pointer ball's eraser ring layer.
 */
#include "canvas/ActionCursor.h"

#include "canvas/MRKOAuxAction.h"
#include "canvas/PointerBall.h"
#include "foundation/NSCursor+Resize.h"
#include "platform/fake/FakeCursorStack.h"
#include "platform/fake/FakeServices.h"
#include "tests/canvas/CanvasFixture.h"

namespace {

class ActionCursorTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Naming the eraser cursor lets the tests compare the stack's top against the string
        // "eraser".
        cursors().nameCursor(Resize::eraserCursor(), QStringLiteral("eraser"));
    }
    platform::FakeCursorStack &cursors() { return *fakes().cursorStack; }
};

} // namespace

TEST_F(ActionCursorTest, TheEraserCursorIsPushedOnceAndPoppedWhenNoActionIsLeft)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::ActionCursor cursor(canvas, canvas.stroke(), canvas.layerTrees());

    cursor.updateCursorForAction(MRKOAuxActionEraser);
    EXPECT_EQ(cursors().depth(), 1);
    EXPECT_EQ(cursors().top(), QStringLiteral("eraser")) << "the eraser shows over the empty canvas too";
    cursor.updateCursorForAction(MRKOAuxActionEraser);
    EXPECT_EQ(cursors().depth(), 1) << "pushed once";

    // Leaving the eraser pops it, and move pushes nothing because this canvas holds no drawing.
    cursor.updateCursorForAction(MRKOAuxActionMove);
    EXPECT_EQ(cursors().depth(), 0) << "the move shows only over a drawing";
    // None on an already empty stack must leave the depth at zero.
    cursor.updateCursorForAction(MRKOAuxActionNone);
    EXPECT_EQ(cursors().depth(), 0);
}

TEST_F(ActionCursorTest, TheEraserAsHoverActionBringsTheRingAndTakesItAway)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::ActionCursor cursor(canvas, canvas.stroke(), canvas.layerTrees());
    // The hover action is stored on the canvas as a quint64 and creates the ring layer; switching
    // to move clears it.
    cursor.setQuickAuxAction(MRKOAuxActionEraser);
    EXPECT_EQ(canvas.quickAuxAction(), quint64(MRKOAuxActionEraser));
    EXPECT_NE(canvas.pointerBall().eraserRingLayer(), nullptr);
    cursor.setQuickAuxAction(MRKOAuxActionMove);
    EXPECT_EQ(canvas.pointerBall().eraserRingLayer(), nullptr);
}
