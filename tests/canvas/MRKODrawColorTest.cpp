/*
 * Tests how the canvas applies colour changes to a selected drawing and to the next stroke, and
 * how those changes are grouped on the shared undo manager. Each selection test builds a red arrow
 * drawing that carries an arrow pill, selects it statically and clears the undo stack. It then
 * calls applySelectedLayerColor while the event queue's current event is set to a drag or a
 * mouse-up, and moves the fake clock between calls so that grouping by time, by event kind and by
 * drawing can be seen. Other tests cover the hue pair that rainbow colouring derives from one hue,
 * and how applyHue and applyColor clamp or ignore bad input.
 */
#include "app/AppDelegate.h"
#include "canvas/MRKODraw.h"
#include "canvas/StaticSelection.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "objects/MRKOSelectedLayerControls.h"
#include "platform/EventQueue.h"
#include "platform/UndoManager.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/KVPopover.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

using platform::EventType;
using platform::LayerPtr;

namespace {

// Gives the application's shared undo manager, so steps registered by a canvas can be read, undone
// and counted here.
platform::UndoManager &undo()
{
    return AppDelegate::undoManager();
}

class MRKODrawColorTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Fixes the double-click interval at 500 ms, so the clicks test's gaps of 0.3 s and 0.6 s
        // fall on either side of it.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(500);
    }
    void TearDown() override
    {
        // Puts back a plain mouse move as the current event, so a drag or mouse-up left by
        // currentEventIsDrag cannot decide grouping in the next test.
        platform::EventQueue::shared().setCurrentEvent(pointerEvent(EventType::MouseMoved, QPointF()));
        CanvasFixture::TearDown();
    }

    /// An arrow drawing with its model, in red.
    LayerPtr arrow(MRKODraw &canvas, QPointF from)
    {
        const LayerPtr layer = addDrawing(canvas, QRectF(from, QSizeF(40, 40)));
        // The arrow runs from `from` to 40 points right and down, matching the drawing's 40 by 40
        // frame, with both colours red and the custom colour type.
        OpaqueContent::setPill(*layer, std::make_shared<MRKOArrowPill>(MRKOToolTypeArrow, from, from + QPointF(40, 40),
                                                                       red(), red(), MRKOColorTypeCustom, 10, 0));
        OpaqueContent::updateGraphicLayer(*layer);
        // Runs the queued main-queue work before returning, so it cannot land after a test has
        // cleared the undo stack.
        drainMainQueue();
        return layer;
    }
    // Expects the drawing to carry a pill; it reads only the pill's first colour.
    static inkora::SrgbColor color1(const LayerPtr &layer) { return OpaqueContent::pill(*layer)->color1(); }
    /// Makes the next colour change come from a drag, or from a plain event.
    static void currentEventIsDrag(bool drag)
    {
        // The canvas reads the current event to tell a drag from a click, so this must be set
        // before each colour change it should affect.
        platform::EventQueue::shared().setCurrentEvent(
            pointerEvent(drag ? EventType::LeftMouseDragged : EventType::LeftMouseUp, QPointF(1, 1)));
    }
    /// Steps of the undo stack, undoing them all.
    static int undoAll()
    {
        // Undoes until nothing is left and returns how many steps that took, leaving the whole
        // stack on the redo side.
        int steps = 0;
        while (undo().canUndo()) {
            undo().undo();
            ++steps;
        }
        return steps;
    }
    static std::array<double, 3> hsb(const inkora::SrgbColor &color)
    {
        // Each part starts at zero and srgbToHsb fills it in; results are compared with tolerances
        // because the conversion is floating point.
        double h = 0, s = 0, b = 0;
        inkora::srgbToHsb(color, &h, &s, &b);
        return {h, s, b};
    }
};

} // namespace

TEST_F(MRKODrawColorTest, ADragAcrossTheWheelIsOneStepUndoneToTheColoursBefore)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    canvas.setColorType(MRKOColorTypeCustom);
    const LayerPtr drawing = arrow(canvas, QPointF(20, 20));
    canvas.staticSelection().setStaticSelectionLayer(drawing);
    undo().removeAllActions();

    for (int i = 0; i < 20; ++i) {
        currentEventIsDrag(true);
        // i / 19.0 runs from 0 at i = 0 to exactly 1 at i = 19, so the last of the twenty colours
        // is pure blue (0, 0, 1, 1).
        canvas.applySelectedLayerColor(inkora::SrgbColor(0, 0, i / 19.0, 1));
        advance(0.01);
    }

    EXPECT_EQ(color1(drawing), inkora::SrgbColor(0, 0, 1, 1));
    EXPECT_EQ(OpaqueContent::pill(*drawing)->colorType(), quint64(MRKOColorTypeCustom));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Layer Color"));
    // All twenty drag changes form a single step, and undoing it goes straight back to red instead
    // of to the nineteenth blue.
    EXPECT_EQ(undoAll(), 1);
    EXPECT_EQ(color1(drawing), inkora::SrgbColor(red()));
    undo().redo();
    EXPECT_EQ(color1(drawing), inkora::SrgbColor(0, 0, 1, 1));
}

TEST_F(MRKODrawColorTest, ClicksJoinOneStepOnlyWithinTheDoubleClickInterval)
{
    struct Row
    {
        const char *name;
        double apart; // seconds
        int steps;
    };
    // 0.6 s apart is longer than the 500 ms interval, giving two steps; 0.3 s apart is within it,
    // giving one.
    for (const Row &row : {Row{"slow", 0.6, 2}, Row{"quick", 0.3, 1}}) {
        SCOPED_TRACE(row.name);
        RecordingCanvas &canvas = makeFreezeCanvas();
        canvas.setColorType(MRKOColorTypeCustom);
        const LayerPtr drawing = arrow(canvas, QPointF(20, 20));
        canvas.staticSelection().setStaticSelectionLayer(drawing);
        undo().removeAllActions();

        // Set once, so both clicks of the row are seen as plain mouse-ups, not drags.
        currentEventIsDrag(false);
        canvas.applySelectedLayerColor(inkora::SrgbColor(0, 1, 0, 1));
        advance(row.apart);
        canvas.applySelectedLayerColor(inkora::SrgbColor(0, 0, 1, 1));
        advance(0.01);

        EXPECT_EQ(undoAll(), row.steps);
        EXPECT_EQ(color1(drawing), inkora::SrgbColor(red()));
        // Drops this row's static selection, so it does not carry into the next row's canvas.
        canvas.staticSelection().removeStaticSelectionIfNeeded();
    }
}

TEST_F(MRKODrawColorTest, AChangeOfAnotherDrawingSoonAfterHasAStepOfItsOwn)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    canvas.setColorType(MRKOColorTypeCustom);
    const LayerPtr a = arrow(canvas, QPointF(20, 20));
    const LayerPtr b = arrow(canvas, QPointF(200, 200));
    undo().removeAllActions();
    currentEventIsDrag(false);

    canvas.staticSelection().setStaticSelectionLayer(a);
    canvas.applySelectedLayerColor(inkora::SrgbColor(0, 1, 0, 1));
    // 0.1 s is well within the double-click interval, so only the change of selected drawing can
    // split the two changes into two steps.
    advance(0.1);
    canvas.staticSelection().setStaticSelectionLayer(b);
    canvas.applySelectedLayerColor(inkora::SrgbColor(0, 0, 1, 1));
    advance(0.01);

    EXPECT_EQ(undoAll(), 2);
    EXPECT_EQ(color1(a), inkora::SrgbColor(red()));
    EXPECT_EQ(color1(b), inkora::SrgbColor(red()));
}

TEST_F(MRKODrawColorTest, ARainbowCanvasGivesTheSelectedModelTheRainbowPairOfTheHue)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    canvas.setColorType(MRKOColorTypeRainbow);
    const LayerPtr drawing = arrow(canvas, QPointF(20, 20));
    canvas.staticSelection().setStaticSelectionLayer(drawing);

    // With hue 0.95 the pair is 0.95 and 0.05, the second hue wrapping past 1, and the controls
    // then show the first colour.
    canvas.applySelectedLayerColor(inkora::srgbColorWithHsb(0.95, 1, 1, 1));

    const std::shared_ptr<MRKOPill> pill = OpaqueContent::pill(*drawing);
    EXPECT_NEAR(hsb(pill->color1())[0], 0.95, 1e-9);
    EXPECT_NEAR(hsb(pill->color2())[0], 0.05, 1e-9);
    EXPECT_EQ(pill->colorType(), quint64(MRKOColorTypeRainbow));
    EXPECT_EQ(canvas.selectedLayerControls()->currentColor(), pill->color1());
}

TEST_F(MRKODrawColorTest, HuesAndColoursGoToTheNextStroke)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    canvas.setColorType(MRKOColorTypeRainbow);
    MRKODraw::setHue(0.3);
    // A NaN hue becomes 0 and 1.7 is clamped to 1.
    canvas.applyHue(std::nan(""));
    EXPECT_EQ(MRKODraw::hue(), 0.0);
    canvas.applyHue(1.7);
    EXPECT_EQ(MRKODraw::hue(), 1.0);
    canvas.applyColor(inkora::srgbColorWithHsb(0.25, 1, 1, 1));
    EXPECT_NEAR(MRKODraw::hue(), 0.25, 1e-9);
    // Neither a default colour nor one with a NaN component moves the hue away from 0.25.
    canvas.applyColor(inkora::SrgbColor());
    canvas.applyColor(inkora::SrgbColor(std::nan(""), 0, 0, 1));
    EXPECT_NEAR(MRKODraw::hue(), 0.25, 1e-9);

    // A custom canvas keeps the tool colour's saturation and brightness.
    canvas.setColorType(MRKOColorTypeCustom);
    MRKOToolColor::toolColor().setColor(inkora::srgbColorWithHsb(0.1, 0.4, 0.8, 1));
    canvas.applyHue(0.5);
    // The tool colour's hue 0.1 is replaced by 0.5 while saturation 0.4 and brightness 0.8 are
    // kept; the shared popover shows the result.
    const std::array<double, 3> shown = hsb(KVPopover::sharedPopover().color());
    EXPECT_NEAR(shown[0], 0.5, 1e-4);
    EXPECT_NEAR(shown[1], 0.4, 1e-4);
    EXPECT_NEAR(shown[2], 0.8, 1e-4);
}

TEST_F(MRKODrawColorTest, TheRainbowPairWrapsTheSecondHue)
{
    struct Row
    {
        double hue, first, second;
    };
    // In these rows the second hue is 0.1 past the first, wrapped below 1: 0.95 gives 0.05 and 0.2
    // gives 0.3, while a NaN hue gives 0 for both.
    for (const Row &row : {Row{0.95, 0.95, 0.05}, Row{0.2, 0.2, 0.3}, Row{std::nan(""), 0.0, 0.0}}) {
        SCOPED_TRACE(row.hue);
        const MRKODraw::ColorPair pair = MRKODraw::rainbowPairWithHue(row.hue);
        EXPECT_NEAR(hsb(pair.first)[0], row.first, 1e-9);
        EXPECT_NEAR(hsb(pair.second)[0], row.second, 1e-9);
    }
}

TEST_F(MRKODrawColorTest, NoTextColourWhileNoTextIsEdited)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    EXPECT_FALSE(canvas.currentTextColor().isValid());
    // With no text being edited, the current text colour is invalid and applying one registers no
    // undo step.
    canvas.applyTextColor(inkora::SrgbColor(0, 0, 1, 1));
    EXPECT_FALSE(undo().canUndo());
}
