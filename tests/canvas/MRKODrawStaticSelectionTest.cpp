/*
 * Tests the static selection of a drawing on a freeze-mode canvas. Each test adds drawings through
 * the fixture, places the pointer over one and calls tryToMakeStaticSelection. It then checks the
 * bounding box layer and controls that mark the selection, and what happens when a second drawing
 * takes the selection over. It also covers a press outside the selection, and clearing the canvas
 * with a selection or with drawings gathered by a band. The undo manager and liveSettings are
 * global and outlive each test, so SetUp turns the mouse rate limiter off before every test.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasUndo.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/StaticSelection.h"
#include "foundation/LiveSettings.h"
#include "foundation/NSColor+OnOffColor.h"
#include "platform/UndoManager.h"
#include "tests/canvas/CanvasFixture.h"

using platform::EventType;
using platform::LayerPtr;

namespace {

// Flag posted with the hover, drags, release and press of the clearing test, which per its comment
// makes that gesture the band that gathers drawings.
constexpr quint64 kCtrl = platform::kCommandFlag;

class MRKODrawStaticSelectionTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // With the limiter on, drags that arrive too fast would be dropped, and the posted
        // gestures would not be read as written.
        inkora::liveSettings().limitMouseFPS = false;
    }
    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }
    // A 20 by 20 image of one colour, the size of the drawings the tests add, used to give a
    // drawing new contents as a recolour through the controls would.
    static std::shared_ptr<const QImage> image(const QColor &color)
    {
        QImage pixels(20, 20, QImage::Format_RGBA8888_Premultiplied);
        pixels.fill(color);
        return std::make_shared<const QImage>(pixels);
    }
};

} // namespace

TEST_F(MRKODrawStaticSelectionTest, TheDrawingUnderThePointerIsSelectedWithABoxInFreezeModeOnly)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = addDrawing(canvas, QRectF(50, 50, 40, 30));
    pointAt(canvas, QPointF(60, 60));

    // The drawing spans x 50 to 90 and y 50 to 80, so (60, 60) lies inside it.
    ASSERT_TRUE(canvas.staticSelection().tryToMakeStaticSelection());

    EXPECT_EQ(canvas.staticSelectionLayer(), drawing);
    const LayerPtr box = canvas.staticSelectionBoundingBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->superlayer(), &canvas.viewLayer());
    EXPECT_EQ(box->frame(), drawing->frame());
    EXPECT_EQ(box->borderWidth(), 1.0);
    EXPECT_EQ(box->cornerRadius(), 2.0);
    EXPECT_EQ(box->borderColor(), OnOffColor::iconOnColor());
    EXPECT_NE(canvas.selectedLayerControls(), nullptr);
    // A second call while the same drawing is selected makes no new selection and returns false.
    EXPECT_FALSE(canvas.staticSelection().tryToMakeStaticSelection()) << "already the selection";

    // The box follows its drawing.
    canvas.mover().setFrameToLayer(QRectF(70, 80, 40, 30), drawing);
    EXPECT_EQ(box->frame(), QRectF(70, 80, 40, 30));

    // Nothing under the pointer, or fade mode, selects nothing.
    pointAt(canvas, QPointF(300, 300));
    // (300, 300) is outside the drawing's new frame, so the call returns false and nothing is
    // selected.
    EXPECT_FALSE(canvas.staticSelection().tryToMakeStaticSelection());
    RecordingCanvas &fading = makeCanvas();
    fading.setDissolveMode(MRKODissolveModeFade);
    addDrawing(fading, QRectF(50, 50, 40, 30));
    pointAt(fading, QPointF(60, 60));
    // Fade mode selects nothing even with a drawing under the pointer, unlike the freeze canvas
    // above.
    EXPECT_FALSE(fading.staticSelection().tryToMakeStaticSelection());
    EXPECT_FALSE(fading.hasStaticSelectionLayer());
}

TEST_F(MRKODrawStaticSelectionTest, SelectingAnotherDrawingFirstRecordsThePixelChangeOfTheFirst)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr first = addDrawing(canvas, QRectF(50, 50, 20, 20));
    const LayerPtr second = addDrawing(canvas, QRectF(200, 200, 20, 20));
    // Runs queued main-thread work before the contents are read, so `before` holds what the undo
    // must bring back.
    drainMainQueue();
    const platform::ImagePtr before = first->contents();
    pointAt(canvas, QPointF(60, 60));
    ASSERT_TRUE(canvas.staticSelection().tryToMakeStaticSelection());
    const LayerPtr firstBox = canvas.staticSelectionBoundingBox();
    first->setContents(image(Qt::green)); // as a recolour through the controls leaves it

    pointAt(canvas, QPointF(210, 210));
    // Selecting the second drawing must first record the first drawing's green recolour as one
    // undo step.
    ASSERT_TRUE(canvas.staticSelection().tryToMakeStaticSelection());

    EXPECT_EQ(canvas.staticSelectionLayer(), second);
    EXPECT_EQ(firstBox->superlayer(), nullptr);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Layer"));
    undo().undo();
    // The comparison is of image pointers, so undo restores the very contents object read before
    // the selection.
    EXPECT_EQ(first->contents(), before);
}

TEST_F(MRKODrawStaticSelectionTest, APressOutsideTheSelectedDrawingEndsTheSelection)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    addDrawing(canvas, QRectF(50, 50, 20, 20));
    pointAt(canvas, QPointF(60, 60));
    ASSERT_TRUE(canvas.staticSelection().tryToMakeStaticSelection());

    // Events posted before press are read by the loop that press runs, so this release ends the
    // press at the same point.
    post(pointerEvent(EventType::LeftMouseUp, QPointF(300, 300)));
    press(canvas, QPointF(300, 300));

    EXPECT_FALSE(canvas.hasStaticSelectionLayer());
    EXPECT_EQ(canvas.staticSelectionBoundingBox(), nullptr);
    EXPECT_EQ(canvas.selectedLayerControls(), nullptr);
}

TEST_F(MRKODrawStaticSelectionTest, ClearingTakesTheSelectionOrTheGatheredDrawingsAway)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr a = addDrawing(canvas, QRectF(10, 10, 20, 20));
    const LayerPtr b = addDrawing(canvas, QRectF(300, 300, 20, 20));
    pointAt(canvas, QPointF(20, 20));
    ASSERT_TRUE(canvas.staticSelection().tryToMakeStaticSelection());

    canvas.finishing().clearCanvas();
    // Only the selected drawing is cleared, while the unselected one at (300, 300) stays.
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({b}));
    EXPECT_FALSE(canvas.hasStaticSelectionLayer());
    drainMainQueue();
    undo().undo();
    ASSERT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({a, b}));

    // A band with the hand gathers the first drawing only.
    hover(canvas, QPointF(100, 100), kCtrl);
    // The band runs from (100, 100) to (5, 5), covering the drawing at 10 to 30 but not the one at
    // 300 to 320.
    postDrags(QPointF(100, 100), QPointF(5, 5), 5, kCtrl);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(5, 5), kCtrl));
    press(canvas, QPointF(100, 100), kCtrl);
    ASSERT_TRUE(inkora::CanvasSelection::hasMultipleMove());

    // Clearing with a gathered set removes just the gathered drawing and ends the multiple move.
    canvas.finishing().clearCanvas();
    EXPECT_FALSE(inkora::CanvasSelection::hasMultipleMove());
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({b}));
}
