/*
 * Drives MRKODraw's move, copy, multiple-move and glue behaviour through queued pointer events. It
 * checks the resulting layer frames, the layer list in canvas.undo() and the shared undo stack.
 * Most tests hover first, post the drags and the release, and call press last, so the press is
 * handled with the rest of its gesture already waiting in the queue. A multiple move starts from
 * selectAllLayers, follows plain mouseMoved calls and ends at a press, a glue or a cancel. The
 * second fixture builds an AppDelegate over two fake displays, the second at backing scale 2, and
 * follows drawings and multiple moves carried from one canvas to the other.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasLayers.h"
#include "canvas/CanvasMove.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasUndo.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "platform/Defaults.h"
#include "platform/EventQueue.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeCursorStack.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeServices.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"

#include <QGuiApplication>
#include <QStyleHints>

using platform::EventType;
using platform::LayerPtr;

namespace {

// Ctrl is the Command flag's bit and Alt the Option flag's. In these tests Ctrl alone moves a
// drawing, and Ctrl with Alt copies it.
constexpr quint64 kAlt = platform::kOptionFlag;
constexpr quint64 kCtrl = platform::kCommandFlag;

// The application's undo manager. The tests read its action names and undo through it, including
// steps taken on the second display's canvas.
platform::UndoManager &undo()
{
    return AppDelegate::undoManager();
}

class MRKODrawMoveTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // The rate limit on mouse handling is lifted so the expected frames depend only on the
        // posted events.
        inkora::liveSettings().limitMouseFPS = false;
    }
    /// A press at `from` with the keys held, drags to `to` in steps and the release there.
    static void drag(MRKODraw &canvas, QPointF from, QPointF to, quint64 flags, int steps = 10)
    {
        // Order matters here. The hover sets the highlight and the keys under the pointer, the
        // drags and the release are queued next, and the press comes last so that it finds the
        // whole gesture waiting.
        hover(canvas, from, flags);
        postDrags(from, to, steps, flags);
        post(pointerEvent(EventType::LeftMouseUp, to, flags));
        press(canvas, from, flags);
    }
};

} // namespace

TEST_F(MRKODrawMoveTest, AMotionOfOnePointChangesNothing)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = addDrawing(canvas, QRectF(50, 50, 100, 100));
    drainMainQueue();
    // The action name is read before the drag; an unchanged name after it shows that no step was
    // recorded.
    const QString before = undo().undoActionName();

    // A single one-point step with Ctrl held, which must leave the drawing's frame as it was.
    drag(canvas, QPointF(100, 100), QPointF(101, 100), kCtrl, 1);
    drainMainQueue();

    EXPECT_EQ(drawing->frame(), QRectF(50, 50, 100, 100));
    EXPECT_EQ(undo().undoActionName(), before);
}

TEST_F(MRKODrawMoveTest, APressHeldPastTheDoubleClickIntervalThenDraggedGathersInstead)
{
    // With a 0.4 s interval, the first drag is stamped 0.41 s after a press at 0. It comes once
    // the press has been held past a double click, so the gesture draws a band instead of moving
    // the highlighted drawing.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(400);
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = addDrawing(canvas, QRectF(50, 50, 100, 100));
    hover(canvas, QPointF(100, 100), kCtrl);
    // The drawing is highlighted before the press, so its staying put is due to the delay and not
    // to an empty spot.
    ASSERT_EQ(canvas.layerTrees().selectedLayer, drawing);

    platform::Event late = pointerEvent(EventType::LeftMouseDragged, QPointF(120, 120), kCtrl);
    late.timestamp = 0.41; // the press came at 0
    post(late);
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(160, 160), kCtrl));
    post(pointerEvent(EventType::LeftMouseUp, QPointF(160, 160), kCtrl));
    press(canvas, QPointF(100, 100), kCtrl);

    EXPECT_EQ(drawing->frame(), QRectF(50, 50, 100, 100)) << "not moved";
    EXPECT_TRUE(inkora::CanvasSelection::hasMultipleMove()) << "the band gathered it";
}

TEST_F(MRKODrawMoveTest, ADraggedDrawingAndItsModelLandOnWholePointsAndUndoPutsThemBack)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = addDrawing(canvas, QRectF(10, 20, 40, 40));
    // The arrow's start and end are the frame's corners (10,20) and (50,60), so after setPill its
    // start point can be compared with the frame's origin.
    const auto arrow = std::make_shared<MRKOArrowPill>(MRKOToolTypeArrow, QPointF(10, 20), QPointF(50, 60), red(),
                                                       red(), MRKOColorTypeCustom, 10, 0);
    OpaqueContent::setPill(*drawing, arrow);
    drainMainQueue();

    // The drag's offset is (100.4, 50.6). The origin (10,20) goes to (110.4, 70.6), which lands as
    // (110, 71) on whole points, and the arrow's start point follows the same way.
    drag(canvas, QPointF(30, 40), QPointF(130.4, 90.6), kCtrl);
    drainMainQueue();

    EXPECT_EQ(drawing->frame().topLeft(), QPointF(110, 71));
    EXPECT_EQ(arrow->startPoint(), QPointF(110, 71));
    // One undo step named Move Layer covers both frame and model. Undo returns both to (10,20),
    // and redo moves the frame back to (110,71).
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move Layer"));
    undo().undo();
    EXPECT_EQ(drawing->frame().topLeft(), QPointF(10, 20));
    EXPECT_EQ(arrow->startPoint(), QPointF(10, 20));
    undo().redo();
    EXPECT_EQ(drawing->frame().topLeft(), QPointF(110, 71));
}

TEST_F(MRKODrawMoveTest, ThePressActsWithTheKeysItCarriesAtItsOwnPlace)
{
    // A program running behind handles a key change of the raw stream before the press that came first, and finds
    // the pointer already at the end of the drag.
    struct Case
    {
        const char *name;
        quint64 hovered; // the keys of the last change handled before the press
        // The keys carried by the press, its drags and its release.
        quint64 pressed;
        // Whether the drawing is expected to move by the drag's (200,200), from (50,50) to
        // (250,250).
        bool moves;
    };
    // Each case swaps the keys between the last hover and the press, and only the press's own keys
    // decide. Ctrl on the press moves even after a keyless hover, and a Ctrl hover does not make a
    // keyless press move.
    const Case cases[] = {
        {"Ctrl let go after the drag", 0, kCtrl, true},
        {"Ctrl let go before the press", kCtrl, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh canvas per case, so the first case's move cannot affect the second.
        RecordingCanvas &canvas = makeFreezeCanvas();
        const LayerPtr drawing = addDrawing(canvas, QRectF(50, 50, 100, 100));
        drainMainQueue();
        hover(canvas, QPointF(100, 100), c.hovered);
        // The canvas now reads (300,300) as the pointer's place, while the press itself is at
        // (100,100).
        pointAt(canvas, QPointF(300, 300));
        postDrags(QPointF(100, 100), QPointF(300, 300), 10, c.pressed);
        post(pointerEvent(EventType::LeftMouseUp, QPointF(300, 300), c.pressed));
        press(canvas, QPointF(100, 100), c.pressed);
        drainMainQueue();

        EXPECT_EQ(drawing->frame().topLeft(), c.moves ? QPointF(250, 250) : QPointF(50, 50));
    }
}

TEST_F(MRKODrawMoveTest, ACopyDragAddsTheCopyWithItsOwnColourAndUndoRemovesOnlyIt)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr source = addDrawing(canvas, QRectF(50, 50, 40, 40));
    source->setBorderColor(Qt::blue);
    drainMainQueue();

    // Ctrl with Alt copies. The 140-point drag to the right puts the copy at (190,50), while the
    // source keeps (50,50).
    drag(canvas, QPointF(60, 60), QPointF(200, 60), kCtrl | kAlt);
    drainMainQueue();

    // The copy is appended after its source in the canvas's layer list.
    ASSERT_EQ(canvas.undo().layers().size(), 2U);
    const LayerPtr copy = canvas.undo().layers().back();
    EXPECT_EQ(source->frame(), QRectF(50, 50, 40, 40));
    EXPECT_EQ(copy->frame(), QRectF(190, 50, 40, 40));
    EXPECT_EQ(copy->borderColor(), QColor(Qt::blue)) << "a copy keeps the colour of its source";
    // The copy is a single Add Layer step, and undoing it leaves the source as the only layer.
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Layer"));
    undo().undo();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({source}));
}

TEST_F(MRKODrawMoveTest, AMultipleMoveFollowsThePointerAndDropsAsOneStep)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr a = addDrawing(canvas, QRectF(10, 10, 20, 20));
    const LayerPtr b = addDrawing(canvas, QRectF(60, 60, 20, 20));
    drainMainQueue();
    // The multiple move's offsets are measured from this pointer place, (100,100), where
    // selectAllLayers starts it.
    pointAt(canvas, QPointF(100, 100));
    canvas.selection().selectAllLayers();

    // Ten buttonless motions of (15.05, 10) take the pointer to (250.5, 200), an offset of (150.5,
    // 100).
    for (int i = 1; i <= 10; ++i)
        canvas.mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(100 + 15.05 * i, 100 + 10 * i)));
    // While moving, frames take the raw offset, here x 160.5, with no rounding.
    EXPECT_EQ(a->frame().topLeft(), QPointF(10 + 150.5, 110));
    // The press drops the move: a's 160.5 rounds to 161 and b's 210.5 to 211. Both land in a
    // single Multiple Move Layers step that one undo reverses.
    press(canvas, QPointF(250.5, 200));
    drainMainQueue();

    EXPECT_FALSE(inkora::CanvasSelection::hasMultipleMove());
    EXPECT_EQ(a->frame().topLeft(), QPointF(161, 110)) << "dropped on whole points";
    EXPECT_EQ(b->frame().topLeft(), QPointF(211, 160));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Multiple Move Layers"));
    undo().undo();
    EXPECT_EQ(a->frame().topLeft(), QPointF(10, 10));
    EXPECT_EQ(b->frame().topLeft(), QPointF(60, 60));
}

TEST_F(MRKODrawMoveTest, GluingNeedsTwoDrawingsAndMakesOneInTheirPlace)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr a = addDrawing(canvas, QRectF(10, 10, 20, 20));
    drainMainQueue();
    // With only one drawing gathered, gluing is refused both by the check and by the attempt.
    canvas.selection().selectAllLayers();
    EXPECT_FALSE(inkora::CanvasMove::canGlueLayers());
    EXPECT_FALSE(inkora::CanvasMove::createGlueLayer());
    // selectAllLayers toggles, so this call ends the one-drawing multiple move before the second
    // drawing is added.
    canvas.selection().selectAllLayers();

    const LayerPtr b = addDrawing(canvas, QRectF(60, 60, 20, 20));
    drainMainQueue();
    pointAt(canvas, QPointF(100, 100));
    canvas.selection().selectAllLayers();
    // A 50-point motion moves both gathered drawings before the glue.
    canvas.mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(150, 100)));
    ASSERT_TRUE(inkora::CanvasMove::canGlueLayers());
    // The glue ends the multiple move and replaces both drawings with one composite.
    ASSERT_TRUE(inkora::CanvasMove::createGlueLayer());
    drainMainQueue();

    EXPECT_FALSE(inkora::CanvasSelection::hasMultipleMove());
    ASSERT_EQ(canvas.undo().layers().size(), 1U);
    // The composite spans (10,10) to (80,80). That is the union of the two frames as they were
    // before the 50-point motion.
    EXPECT_EQ(canvas.undo().layers().front()->frame(), QRectF(10, 10, 70, 70)) << "glued where the drawings were";
    // One undo brings back both drawings in their order, with a at its first place.
    undo().undo();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({a, b}));
    EXPECT_EQ(a->frame().topLeft(), QPointF(10, 10));
}

TEST_F(MRKODrawMoveTest, WhenTheGluedDrawingCannotBeMadeTheMultipleMoveGoesOn)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr a = addDrawing(canvas, QRectF(10, 10, 20, 20));
    // Its tiny picture stretched over a frame wider than any bitmap may be.
    const LayerPtr wide = platform::Layer::create();
    // The 40000-point width, not the 4 x 4 picture, is what the composite has to cover.
    QImage image(4, 4, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    wide->setFrame(QRectF(60, 60, 40000, 40));
    wide->setContents(std::make_shared<const QImage>(image));
    // finalizeDrawWithLayerOrNil adds the prepared layer as a drawing, after a in the list.
    canvas.finalizeDrawWithLayerOrNil(wide);
    drainMainQueue();
    pointAt(canvas, QPointF(100, 100));
    canvas.selection().selectAllLayers();
    canvas.mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(150, 100)));
    // Read before the attempt, so the test can show that the failed glue leaves no undo step.
    const QString before = undo().undoActionName();
    // The warning the failed composite logs is declared before it is logged; the count further
    // down checks that it comes once.
    log().expectWarning(QStringLiteral("compositeOfLayers: CGContextRef Create Failed"));

    ASSERT_TRUE(inkora::CanvasMove::canGlueLayers());
    // The check passes because there are two drawings, but the composite cannot be made, so the
    // attempt reports failure.
    EXPECT_FALSE(inkora::CanvasMove::createGlueLayer());
    drainMainQueue();

    // Nothing is replaced. Both layers stay in the list and in the container, each moved by the
    // pointer's 50 points: a to (60,10) and wide to (110,60).
    EXPECT_TRUE(inkora::CanvasSelection::hasMultipleMove());
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({a, wide}));
    EXPECT_EQ(canvas.layersContainer()->sublayers(), canvas.undo().layers());
    EXPECT_EQ(a->frame().topLeft(), QPointF(60, 10)) << "still where the pointer took it";
    EXPECT_EQ(wide->frame().topLeft(), QPointF(110, 60));
    EXPECT_EQ(undo().undoActionName(), before);
    EXPECT_EQ(log().count(QStringLiteral("compositeOfLayers")), 1);

    // Another 10 points of motion still move the gathered drawings, and a press then drops them in
    // one Multiple Move Layers step.
    canvas.mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(160, 100)));
    EXPECT_EQ(a->frame().topLeft(), QPointF(70, 10)) << "and it follows the pointer on";
    press(canvas, QPointF(160, 100));
    drainMainQueue();
    EXPECT_FALSE(inkora::CanvasSelection::hasMultipleMove());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Multiple Move Layers"));
}

TEST_F(MRKODrawMoveTest, AGluedCopyLeavesTheSourcesAndOneComposite)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr a = addDrawing(canvas, QRectF(10, 10, 20, 20));
    const LayerPtr b = addDrawing(canvas, QRectF(60, 60, 20, 20));
    drainMainQueue();
    // A Ctrl-Alt drag from empty canvas at (200,200) to (5,5) is a copy band. It takes in both
    // drawings and adds their copies, four layers in all.
    drag(canvas, QPointF(200, 200), QPointF(5, 5), kCtrl | kAlt);
    ASSERT_EQ(canvas.undo().layers().size(), 4U);
    // The pointer moves 100 points right of the release, taking the copies with it.
    canvas.mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(105, 5)));

    // Gluing the copied multiple move keeps a and b and replaces only the two copies with one
    // composite. The composite is at (110,10,70,70), the union of the copies' frames shifted 100
    // points.
    ASSERT_TRUE(inkora::CanvasMove::createGlueLayer());
    drainMainQueue();

    ASSERT_EQ(canvas.undo().layers().size(), 3U);
    EXPECT_EQ(canvas.undo().layers()[0], a);
    EXPECT_EQ(canvas.undo().layers()[1], b);
    EXPECT_EQ(canvas.undo().layers()[2]->frame(), QRectF(110, 10, 70, 70));
    // The canvas's layer list and its container's sublayers agree after the glue.
    EXPECT_EQ(canvas.layersContainer()->sublayers(), canvas.undo().layers());
}

TEST_F(MRKODrawMoveTest, CancellingACopyTakesBackOnlyItsCopiesAndTheirStep)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr a = addDrawing(canvas, QRectF(10, 10, 20, 20));
    drainMainQueue();
    // The copy band adds a copy of a, giving two layers.
    drag(canvas, QPointF(200, 200), QPointF(5, 5), kCtrl | kAlt);
    drainMainQueue();
    ASSERT_EQ(canvas.undo().layers().size(), 2U);
    // Meanwhile a change elsewhere becomes the latest step.
    int colour = 1;
    // An unrelated step registered after the copies, so the copies' step is no longer on top of
    // the undo stack.
    undo().registerUndo(&colour, [&colour] { colour = 0; });
    undo().setActionName(QStringLiteral("Change Layer Color"));
    drainMainQueue();

    // Cancelling must remove the copies and their step from below the newer step, leaving that
    // step and its effect in place.
    ASSERT_TRUE(inkora::CanvasMove::cancelMultipleMoveIfNeeded());
    drainMainQueue();

    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({a}));
    EXPECT_EQ(canvas.layersContainer()->sublayers(), canvas.undo().layers());
    EXPECT_EQ(colour, 1) << "the other change is not undone";
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Layer Color"));
    undo().undo();
    EXPECT_EQ(colour, 0);
    // Undoing the newer step reveals Add Layer, the step from before the copies, so the copies'
    // step was taken off the stack.
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Layer")) << "the copies' step is gone";
}

TEST_F(MRKODrawMoveTest, AClickDuringAMultipleMoveDropsItAndADoubleClickSelectsStatically)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr a = addDrawing(canvas, QRectF(10, 10, 20, 20));
    // A press while the multiple move runs drops it without moving a, since the pointer has not
    // moved since the move began.
    pointAt(canvas, QPointF(20, 20));
    canvas.selection().selectAllLayers();
    press(canvas, QPointF(20, 20));
    EXPECT_FALSE(inkora::CanvasSelection::hasMultipleMove());
    EXPECT_EQ(a->frame(), QRectF(10, 10, 20, 20));

    hover(canvas, QPointF(20, 20), kCtrl);
    // A double press with Ctrl held makes a the static selection.
    press(canvas, QPointF(20, 20), kCtrl, 2);
    EXPECT_EQ(canvas.staticSelectionLayer(), a);
    // Two cursors are pushed: the open hand from the Ctrl hover, and a grab that is popped again
    // within half a second.
    EXPECT_EQ(fakes().cursorStack->depth(), 2) << "the open hand, and the grab for a moment";
    advance(0.5);
    EXPECT_EQ(fakes().cursorStack->depth(), 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Two displays side by side: 800 x 600 points each, the second at backing scale 2.

namespace {

class MRKODrawTwoDisplaysTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
        using platform::FakeScreens;
        // Screen 1 spans x 0 to 800 at scale 1 and screen 2 spans x 800 to 1600 at scale 2. So x
        // 900 in the first display's coordinates is x 100 on the second.
        fakes().screens->setScreens({FakeScreens::makeScreen(1, QRectF(0, 0, 800, 600), 1.0),
                                     FakeScreens::makeScreen(2, QRectF(800, 0, 800, 600), 2.0)});
        // The launch runs in order: defaults, launch, a drained queue, then runInkora. runInkora
        // must give one window controller for each of the two screens.
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->prepareUserDefaults();
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
        m_delegate->applicationDidFinishLaunching();
        drainMainQueue();
        m_delegate->runInkora(nullptr);
        ASSERT_EQ(m_delegate->windowControllersArray().size(), 2);
        // Both canvases are put in freeze mode, like those from makeFreezeCanvas.
        first().setDissolveMode(MRKODissolveModeFreeze);
        second().setDissolveMode(MRKODissolveModeFreeze);
    }
    void TearDown() override
    {
        // The delegate, built over the fixture's fake screens, is destroyed before the fixture's
        // own teardown.
        m_delegate.reset();
        CanvasFixture::TearDown();
    }
    // Controllers follow the screens' order: index 0 is the first display and index 1 the second.
    MRKODraw &first() { return *m_delegate->windowControllersArray().at(0)->drawView(); }
    MRKODraw &second() { return *m_delegate->windowControllersArray().at(1)->drawView(); }
    MRKOWindowController &secondController() { return *m_delegate->windowControllersArray().at(1); }

    /// Drags the drawing under (710, 310) of the first display across to x = 900 of the first display's
    /// coordinates, that is (100, 310) on the second, and lets go there.
    void dragAcross(quint64 flags)
    {
        hover(first(), QPointF(710, 310), flags);
        pointAt(second(), QPointF(100, 310)); // where the pointer will be
        // The drags at 720 and 760 stay on the first display; the one at 900 is past its 800-point
        // edge.
        post(pointerEvent(EventType::LeftMouseDragged, QPointF(720, 310), flags));
        post(pointerEvent(EventType::LeftMouseDragged, QPointF(760, 310), flags));
        post(pointerEvent(EventType::LeftMouseDragged, QPointF(900, 310), flags));
        post(pointerEvent(EventType::LeftMouseUp, QPointF(900, 310), flags));
        press(first(), QPointF(710, 310), flags);
        drainMainQueue();
    }

    std::unique_ptr<AppDelegate> m_delegate;
};

} // namespace

TEST_F(MRKODrawTwoDisplaysTest, ADrawingDroppedOnTheOtherDisplayMovesThereAsOneStep)
{
    // The drag's offset is 190 (from 710 to 900). So x 700.3 becomes 890.3, which is 90.3 on the
    // second display and lands at 90.
    const LayerPtr drawing = addDrawing(first(), QRectF(700.3, 300, 40, 40));
    drainMainQueue();

    dragAcross(kCtrl);

    EXPECT_TRUE(first().undo().layers().empty());
    ASSERT_EQ(second().undo().layers().size(), 1U);
    const LayerPtr arrived = second().undo().layers().front();
    EXPECT_EQ(arrived->frame(), QRectF(90, 300, 40, 40)) << "at the pointer, on whole points";
    // The arrived layer takes the second display's backing scale 2 and sits in that canvas's
    // container.
    EXPECT_EQ(arrived->contentsScale(), 2.0);
    EXPECT_EQ(arrived->superlayer(), second().layersContainer().get());

    // A single undo takes it off the second canvas and returns the same layer object to the first,
    // at its unrounded frame.
    undo().undo();
    EXPECT_TRUE(second().undo().layers().empty());
    EXPECT_EQ(first().undo().layers(), std::vector<LayerPtr>({drawing}));
    EXPECT_EQ(drawing->frame(), QRectF(700.3, 300, 40, 40));
}

TEST_F(MRKODrawTwoDisplaysTest, ComingBackBeforeTheReleaseLeavesNoVisitor)
{
    const LayerPtr drawing = addDrawing(first(), QRectF(700, 300, 40, 40));
    const size_t shownOnSecond = second().viewLayer().sublayers().size();
    // The pointer crosses to x 900 and comes back to 700 before the release. The drop is therefore
    // a 10-point move left on the first display, 700 becoming 690.
    hover(first(), QPointF(710, 310), kCtrl);
    pointAt(second(), QPointF(100, 310));
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(900, 310), kCtrl));
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(700, 310), kCtrl));
    post(pointerEvent(EventType::LeftMouseUp, QPointF(700, 310), kCtrl));
    press(first(), QPointF(710, 310), kCtrl);

    // The second view has as many sublayers as before, so nothing that crossed over was left
    // there.
    EXPECT_EQ(second().viewLayer().sublayers().size(), shownOnSecond);
    EXPECT_TRUE(second().undo().layers().empty());
    EXPECT_EQ(first().undo().layers(), std::vector<LayerPtr>({drawing}));
    EXPECT_EQ(drawing->frame().topLeft(), QPointF(690, 300));
}

TEST_F(MRKODrawTwoDisplaysTest, AMultipleMoveTravelsAsCopiesWhileTheSourcesKeepInStep)
{
    const LayerPtr a = addDrawing(first(), QRectF(600, 100, 20, 20));
    const LayerPtr b = addDrawing(first(), QRectF(650, 150, 20, 20));
    drainMainQueue();
    // The multiple move starts with the pointer at x 700 on the first display.
    pointAt(first(), QPointF(700, 100));
    first().selection().selectAllLayers();

    pointAt(second(), QPointF(10, 100));
    // Motion reported by the second canvas at its x 10 and 20, which is 810 and 820 in the first
    // display's coordinates.
    second().mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(10, 100)));
    second().mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(20, 100)));

    // The sources stay in the first canvas's list and move there, while their copies show on the
    // second.
    EXPECT_EQ(a->frame().topLeft(), QPointF(610, 100)) << "the sources follow invisibly";
    EXPECT_EQ(first().undo().layers(), std::vector<LayerPtr>({a, b}));
    const auto &shown = second().viewLayer().sublayers();
    // The copy of a is found by its place. a's x of 600, plus the pointer's 120 points from 700 to
    // 820, less the second display's 800, gives x -80.
    const auto copyOfA = std::find_if(shown.begin(), shown.end(),
                                      [](const LayerPtr &l) { return l->frame().topLeft() == QPointF(-80, 100); });
    ASSERT_NE(copyOfA, shown.end()) << "the copies on the second display, where the pointer carries them";
    EXPECT_EQ((*copyOfA)->contentsScale(), 2.0);

    // A press on the second canvas drops the move. The sources leave the first canvas and two
    // layers join the second, as one undo step.
    press(second(), QPointF(20, 100));
    drainMainQueue();

    EXPECT_TRUE(first().undo().layers().empty());
    EXPECT_EQ(second().undo().layers().size(), 2U);
    undo().undo();
    EXPECT_TRUE(second().undo().layers().empty()) << "one step";
    EXPECT_EQ(first().undo().layers(), std::vector<LayerPtr>({a, b}));
    EXPECT_EQ(a->frame().topLeft(), QPointF(600, 100));
}

TEST_F(MRKODrawTwoDisplaysTest, CancellingPutsEverySourceBackAndHidingCancels)
{
    const LayerPtr a = addDrawing(first(), QRectF(600, 100, 20, 20));
    const LayerPtr b = addDrawing(first(), QRectF(650, 150, 20, 20));
    drainMainQueue();
    // The second view's sublayer count before the move, to show that the copies leave again.
    const size_t shownOnSecond = second().viewLayer().sublayers().size();
    pointAt(first(), QPointF(700, 100));
    first().selection().selectAllLayers();
    pointAt(second(), QPointF(10, 100));
    second().mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(10, 100)));
    second().mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(50, 120)));

    // Cancel returns true while a multiple move exists. a and b go back to their first places, and
    // the copies leave the second view.
    ASSERT_TRUE(inkora::CanvasMove::cancelMultipleMoveIfNeeded());

    EXPECT_EQ(a->frame().topLeft(), QPointF(600, 100));
    EXPECT_EQ(b->frame().topLeft(), QPointF(650, 150));
    EXPECT_EQ(second().viewLayer().sublayers().size(), shownOnSecond);
    // With nothing left to cancel, it returns false.
    EXPECT_FALSE(inkora::CanvasMove::cancelMultipleMoveIfNeeded());

    // A new multiple move is ended by closing the drawable screens as well.
    first().selection().selectAllLayers();
    second().mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(70, 120)));
    m_delegate->closeAllDrawableScreens();
    EXPECT_FALSE(inkora::CanvasSelection::hasMultipleMove());
}

TEST_F(MRKODrawTwoDisplaysTest, ADisabledDisplayLetsDroppedDrawingsFadeAway)
{
    addDrawing(first(), QRectF(700, 300, 40, 40));
    drainMainQueue();
    // The second display's controller is disabled before the drag across.
    secondController().setScreenDisabled(true);

    dragAcross(kCtrl);

    // Neither canvas keeps the drawing: it leaves the first and is not added to the second. A
    // layer in the second view carries a fadeOut animation.
    EXPECT_TRUE(first().undo().layers().empty());
    EXPECT_TRUE(second().undo().layers().empty());
    const auto &shown = second().viewLayer().sublayers();
    const auto fading = std::find_if(shown.begin(), shown.end(), [](const LayerPtr &l) {
        return l->animationForKey(QStringLiteral("fadeOut")) != nullptr;
    });
    EXPECT_NE(fading, shown.end());
}

TEST_F(MRKODrawTwoDisplaysTest, TheSelectionCommandsActOnTheCanvasUnderThePointer)
{
    const LayerPtr a = addDrawing(first(), QRectF(100, 100, 20, 20));
    addDrawing(first(), QRectF(200, 200, 20, 20));
    drainMainQueue();
    // The pointer rests over a on the first display; the commands below act on that canvas.
    pointAt(first(), QPointF(110, 110));
    // Runs an application command by its selector name, with no event.
    const auto command = [this](const char *action) { m_delegate->performAction(QLatin1String(action), nullptr); };

    // A change of the modifier keys selects under the pointer again.
    platform::EventQueue::shared().setCurrentEvent(pointerEvent(EventType::FlagsChanged, QPointF(), kCtrl));
    m_delegate->handleFlagsChangedWithCurrentEvent();
    EXPECT_EQ(first().layerTrees().selectedLayer, a);
    EXPECT_EQ(first().quickAuxAction(), MRKOAuxActionMove);

    // selectLayer makes a static selection. selectAll then gathers a multiple move, which clears
    // the static selection, and group ends the move, leaving one layer from the two.
    command("selectLayerWithEvent:");
    EXPECT_EQ(first().staticSelectionLayer(), a);
    command("selectAllWithEvent:");
    ASSERT_TRUE(inkora::CanvasSelection::hasMultipleMove());
    EXPECT_FALSE(first().hasStaticSelectionLayer());
    command("groupWithEvent:");
    EXPECT_FALSE(inkora::CanvasSelection::hasMultipleMove());
    EXPECT_EQ(first().undo().layers().size(), 1U);

    // The scissors command sets both canvases. The hand command first turns the scissors into the
    // move and then, repeated, turns the move into none.
    command("scissorsCutWithEvent:");
    EXPECT_EQ(first().auxAction(), MRKOAuxActionScissors);
    EXPECT_EQ(second().auxAction(), MRKOAuxActionScissors);
    command("handWithEvent:");
    EXPECT_EQ(second().auxAction(), MRKOAuxActionMove);
    command("handWithEvent:");
    EXPECT_EQ(second().auxAction(), MRKOAuxActionNone);
    command("scissorsCutWithEvent:");
    // Closing the drawable screens clears the scissors on the first canvas.
    m_delegate->closeAllDrawableScreens();
    EXPECT_EQ(first().auxAction(), MRKOAuxActionNone) << "hiding ends the scissors";
}
