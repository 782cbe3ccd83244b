/*
 * Checks when CanvasColors::shouldRegisterColorUndo gives a target a new undo step. Between calls
 * the test sets the shared event queue's current event to a left drag or a left release, and calls
 * advance to let time pass.
 */
#include "canvas/CanvasColors.h"

#include "platform/EventQueue.h"
#include "tests/canvas/CanvasFixture.h"

#include <QGuiApplication>
#include <QStyleHints>

using platform::EventType;

namespace {

class CanvasColorsTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // The interval is fixed at 500 ms so that advance(0.1) falls inside it and advance(0.6)
        // falls past it.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(500);
    }
    void TearDown() override
    {
        // The queue is shared across tests, so a plain pointer move is left as the current event
        // instead of this test's last drag or release.
        platform::EventQueue::shared().setCurrentEvent(pointerEvent(EventType::MouseMoved, QPointF()));
        CanvasFixture::TearDown();
    }
    // The check under test reads this current event to tell a drag from a click.
    static void currentEventIsDrag(bool drag)
    {
        platform::EventQueue::shared().setCurrentEvent(
            pointerEvent(drag ? EventType::LeftMouseDragged : EventType::LeftMouseUp, QPointF(1, 1)));
    }
};

} // namespace

TEST_F(CanvasColorsTest, ATargetGetsAStepOfItsOwnUnlessItsChangesComeQuickOrByDrag)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::CanvasColors colors(canvas, canvas.stroke(), canvas.layerTrees());
    int a = 0, b = 0;

    currentEventIsDrag(false);
    EXPECT_TRUE(colors.shouldRegisterColorUndo(&a));
    advance(0.1);
    EXPECT_FALSE(colors.shouldRegisterColorUndo(&a)) << "within the double-click interval";
    currentEventIsDrag(true);
    // One second is well past the 500 ms interval, so only the drag keeps target a in its current
    // step.
    advance(1);
    EXPECT_FALSE(colors.shouldRegisterColorUndo(&a)) << "a drag joins the step however long it takes";
    EXPECT_TRUE(colors.shouldRegisterColorUndo(&b)) << "another target";
    currentEventIsDrag(false);
    advance(0.6);
    EXPECT_TRUE(colors.shouldRegisterColorUndo(&b)) << "a later click";
}
