/*
 * Checks Eraser. An erasing drag replaces each drawing it meets with a flattened copy as one
 * undoable step, and a scissors click removes a drawing. A pinch changes the eraser size within
 * its bounds and stores it in user defaults. Tests post the drag and release events first, so they
 * are waiting in the queue when the press is handed to the eraser.
 */
#include "canvas/Eraser.h"

#include "app/AppDelegate.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/UndoManager.h"
#include "tests/canvas/CanvasFixture.h"

using platform::EventType;
using platform::LayerPtr;

namespace {

class EraserTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Lifts the mouse frame limit so that erasing does not depend on the timing of the posted
        // drags.
        inkora::liveSettings().limitMouseFPS = false;
    }
    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }
};

} // namespace

TEST_F(EraserTest, AStrokeCutsItsAreaOutOfTheDrawingsItMeetsAsOneStep)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::Eraser eraser(canvas, canvas.stroke(), canvas.layerTrees());
    const LayerPtr drawing = addDrawing(canvas, QRectF(50, 50, 100, 100));
    drainMainQueue();

    // Five drag steps from (100, 100) to (110, 110), all inside the drawing's 50 to 150 square.
    postDrags(QPointF(100, 100), QPointF(110, 110), 5);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(110, 110)));
    eraser.eraserWithEvent(pointerEvent(EventType::LeftMouseDown, QPointF(100, 100)));
    drainMainQueue();

    ASSERT_EQ(canvas.layers().size(), 1U);
    const LayerPtr flat = canvas.layers().front();
    // A new layer with the drawing's frame takes its place, holding the cut-out result.
    EXPECT_NE(flat, drawing);
    EXPECT_EQ(flat->frame(), drawing->frame());
    EXPECT_TRUE(isTransparent(cacheImage(canvas))) << "the erasing stroke is wiped";
    undo().undo();
    // One undo brings back the very same drawing layer, which shows the stroke was a single step.
    EXPECT_EQ(canvas.layers(), std::vector<LayerPtr>{drawing});
}

TEST_F(EraserTest, AScissorsClickRemovesTheDrawingUndoably)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::Eraser scissors(canvas, canvas.stroke(), canvas.layerTrees());
    const LayerPtr drawing = addDrawing(canvas, QRectF(80, 80, 40, 40));
    drainMainQueue();

    // The release waits in the queue so the scissors press ends on the drawing.
    post(pointerEvent(EventType::LeftMouseUp, QPointF(100, 100)));
    scissors.handleDeleteLayerWithEvent(drawing, pointerEvent(EventType::LeftMouseDown, QPointF(100, 100)));
    drainMainQueue();

    EXPECT_TRUE(canvas.layers().empty());
    undo().undo();
    EXPECT_EQ(canvas.layers(), std::vector<LayerPtr>{drawing});
}

TEST_F(EraserTest, TheSizeFollowsAPinchWithinItsBoundsAndIsStored)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    inkora::Eraser eraser(canvas, canvas.stroke(), canvas.layerTrees());
    for (const auto &[magnification, expected] :
         std::vector<std::pair<double, qint64>>{{0.1, 95}, {-10, 2}, {10, 400}}) {
        inkora::liveSettings().eraserSize = 80;
        platform::Event pinch;
        pinch.type = EventType::Magnify;
        pinch.magnification = magnification;
        eraser.performEraserSizeChangeWithEvent(pinch);
        EXPECT_EQ(inkora::liveSettings().eraserSize, expected) << magnification;
        // The new size is stored under the "EraserSize" key as well as in live settings.
        EXPECT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("EraserSize")), expected);
    }
}
