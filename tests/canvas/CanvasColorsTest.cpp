#include "canvas/CanvasColors.h"

#include "app/AppDelegate.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "platform/EventQueue.h"
#include "platform/UndoManager.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolType.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

using platform::EventType;
using platform::LayerPtr;

namespace {

class CanvasColorsTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(500);
    }
    void TearDown() override
    {
        platform::EventQueue::shared().setCurrentEvent(pointerEvent(EventType::MouseMoved, QPointF()));
        CanvasFixture::TearDown();
    }
    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }
    static void currentEventIsDrag(bool drag)
    {
        platform::EventQueue::shared().setCurrentEvent(
            pointerEvent(drag ? EventType::LeftMouseDragged : EventType::LeftMouseUp, QPointF(1, 1)));
    }
    static double hueOf(const inkora::SrgbColor &color)
    {
        double h = 0, s = 0, b = 0;
        inkora::srgbToHsb(color, &h, &s, &b);
        return h;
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
    advance(1);
    EXPECT_FALSE(colors.shouldRegisterColorUndo(&a)) << "a drag joins the step however long it takes";
    EXPECT_TRUE(colors.shouldRegisterColorUndo(&b)) << "another target";
    currentEventIsDrag(false);
    advance(0.6);
    EXPECT_TRUE(colors.shouldRegisterColorUndo(&b)) << "a later click";
}

TEST_F(CanvasColorsTest, TheSelectedDrawingTakesTheColourAsAStepAndTheRainbowPairWraps)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    canvas.setColorType(MRKOColorTypeCustom);
    inkora::CanvasColors colors(canvas, canvas.stroke(), canvas.layerTrees());
    const LayerPtr drawing = addDrawing(canvas, QRectF(20, 20, 40, 40));
    OpaqueContent::setPill(*drawing,
                           std::make_shared<MRKOArrowPill>(MRKOToolTypeArrow, QPointF(20, 20), QPointF(60, 60), red(),
                                                           red(), MRKOColorTypeCustom, 10, 0));
    drainMainQueue();
    canvas.setStaticSelectionLayer(drawing);
    undo().removeAllActions();

    currentEventIsDrag(false);
    colors.applySelectedLayerColor(inkora::SrgbColor(0, 0, 1, 1));
    advance(0.01);
    EXPECT_EQ(OpaqueContent::pill(*drawing)->color1(), inkora::SrgbColor(0, 0, 1, 1));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Layer Color"));
    undo().undo();
    EXPECT_EQ(OpaqueContent::pill(*drawing)->color1(), inkora::SrgbColor(red()));

    const inkora::CanvasColors::ColorPair pair = inkora::CanvasColors::rainbowPairWithHue(0.95);
    EXPECT_NEAR(hueOf(pair.first), 0.95, 1e-9);
    EXPECT_NEAR(hueOf(pair.second), 0.05, 1e-9);
}
