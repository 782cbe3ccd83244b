/*
 * Tests what happens to a drawing once it is finished on a canvas: in freeze mode it enters the
 * canvas's undo list as a layer, and in fade mode it animates out without any undo step. Brush
 * canvases are built red, custom-coloured and in a chosen dissolve mode; strokes are posted as 20
 * drags and a release before the press, and finish puts a ready square straight onto the canvas.
 * The checks compare three views: the undo list from canvas.undo().layers(), the container's
 * sublayers and the shared undo manager's steps and names. Further tests cover switching modes,
 * which composites or recovers drawings, clearing, repeating the last drawing through the shared
 * holder, autosave timing and a seeded random run that keeps list and container in step.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasSelection.h"
#include "canvas/CanvasUndo.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOHolder.h"
#include "canvas/MRKOProxyDoc.h"
#include "canvas/MRKOTopUndoActionCutter.h"
#include "canvas/StaticSelection.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "platform/Animation.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

#include <QRandomGenerator>

#include <cmath>
#include <functional>

using platform::EventType;
using platform::LayerPtr;

namespace {

class MRKODrawFinishingTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
        // Red is the tool colour, so finished drawings can be checked for a red border colour.
        MRKOToolColor::toolColor().setColor(red());
    }

    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }

    /// A brush canvas in the custom colour red, 15 points wide, in the given mode.
    RecordingCanvas &makeBrushCanvas(qint64 mode, double scale = 1.0)
    {
        RecordingCanvas &canvas = makeCanvas(QSizeF(400, 400), scale);
        canvas.setColorType(MRKOColorTypeCustom);
        canvas.setThickness(3);
        canvas.setToolType(MRKOToolTypeBrush);
        canvas.setDissolveMode(mode);
        return canvas;
    }

    static void stroke(MRKODraw &canvas, QPointF from, QPointF to)
    {
        // The 20 drags and the release are queued first, so the press handling draws the whole
        // stroke at once.
        postDrags(from, to, 20);
        post(pointerEvent(EventType::LeftMouseUp, to));
        press(canvas, from);
    }

    /// A finished drawing handed straight to the canvas: a square of colour at the point.
    static LayerPtr finish(MRKODraw &canvas, QPointF at, const QColor &color = red())
    {
        return finishSquare(canvas, at, color);
    }

    static std::vector<LayerPtr> sublayers(const MRKODraw &canvas) { return canvas.layersContainer()->sublayers(); }
};

// Counts calls to autosaveIfNeeded instead of saving, so the autosave test can see when they
// happen.
class AutosavingDelegate final : public AppDelegate
{
public:
    int autosaves = 0;
    void autosaveIfNeeded() override { ++autosaves; }
};

} // namespace

TEST_F(MRKODrawFinishingTest, ABrushStrokeInFreezeModeStaysAsOneUndoableDrawing)
{
    // Scale 2 makes the drawing's image twice its frame in pixels.
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze, 2.0);
    stroke(canvas, QPointF(100, 100), QPointF(300, 300));

    ASSERT_EQ(canvas.undo().layers().size(), 1u);
    const LayerPtr layer = canvas.undo().layers().front();
    EXPECT_EQ(sublayers(canvas), canvas.undo().layers());
    EXPECT_EQ(OpaqueContent::pill(*layer), nullptr) << "brush strokes carry no model";
    // A finished brush drawing sits at z position -1 and carries the tool colour as its border
    // colour.
    EXPECT_EQ(layer->zPosition(), -1);
    const QRectF frame = layer->frame();
    EXPECT_EQ(frame, frame.toAlignedRect().toRectF()) << "whole points";
    // The stroke's own rectangle: the last segment ends short of the release, at the batch's midpoint.
    EXPECT_TRUE(frame.contains(QRectF(100, 100, 180, 180)));
    EXPECT_LT(frame.width(), 240);
    EXPECT_EQ(layer->borderColor(), red());
    EXPECT_EQ(layer->contentsScale(), 2.0);
    ASSERT_TRUE(layer->contents());
    // A frame 180 points wide at scale 2 would hold an image 360 pixels wide, so the image covers
    // only the frame, not the whole 400 by 400 canvas.
    EXPECT_EQ(layer->contents()->size(), (frame.size() * 2).toSize()) << "only the stroke's rectangle is kept";
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Layer"));
    EXPECT_TRUE(isTransparent(cacheImage(canvas)));
    // The shared holder remembers the last finished drawing and its canvas, which repeating the
    // last drawing relies on.
    EXPECT_EQ(MRKOHolder::sharedHolder().layer(), layer);
    EXPECT_EQ(MRKOHolder::sharedHolder().draw(), &canvas);

    undo().undo();
    EXPECT_TRUE(canvas.undo().layers().empty());
    EXPECT_TRUE(sublayers(canvas).empty());
    undo().redo();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>{layer});
    EXPECT_EQ(sublayers(canvas), canvas.undo().layers());
    drainMainQueue();
    EXPECT_EQ(sublayers(canvas), canvas.undo().layers()) << "nothing fades in freeze mode";
}

TEST_F(MRKODrawFinishingTest, TheWorkingModelGoesOntoTheFinishedDrawing)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    // Set on each drawn drag, so the last pill set before the release is the one that goes onto
    // the drawing.
    canvas.onDrawnDrag = [&](int) {
        canvas.stroke().workingPill = std::make_shared<MRKOArrowPill>(
            MRKOToolTypeArrow, QPointF(100, 100), QPointF(200, 150), red(), red(), MRKOColorTypeCustom, 15, 0);
    };
    // The shape itself is the shape tool's; here a brush segment stands in for it in the cache.
    canvas.setToolType(MRKOToolTypeBrush);
    stroke(canvas, QPointF(100, 100), QPointF(200, 150));

    ASSERT_EQ(canvas.undo().layers().size(), 1u);
    const auto pill = std::dynamic_pointer_cast<MRKOArrowPill>(OpaqueContent::pill(*canvas.undo().layers().front()));
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->toolType(), quint64(MRKOToolTypeArrow));
    EXPECT_EQ(pill->startPoint(), QPointF(100, 100));
    EXPECT_EQ(pill->endPoint(), QPointF(200, 150));
    EXPECT_FALSE(canvas.stroke().workingPill) << "the next drawing starts without a model";
}

TEST_F(MRKODrawFinishingTest, AnArrowDragLeavesADrawingCarryingItsArrowModel)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    canvas.setToolType(MRKOToolTypeArrow);
    stroke(canvas, QPointF(100, 100), QPointF(300, 250));

    ASSERT_EQ(canvas.undo().layers().size(), 1u);
    EXPECT_EQ(sublayers(canvas), canvas.undo().layers());
    const auto pill = std::dynamic_pointer_cast<MRKOArrowPill>(OpaqueContent::pill(*canvas.undo().layers().front()));
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->toolType(), quint64(MRKOToolTypeArrow));
    EXPECT_EQ(pill->startPoint(), QPointF(100, 100));
    EXPECT_EQ(pill->endPoint(), QPointF(300, 250));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Layer"));
}

TEST_F(MRKODrawFinishingTest, InFadeModeTheStrokeFadesOverTheFadeTimeAndIsGone)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFade);
    stroke(canvas, QPointF(100, 100), QPointF(300, 300));

    EXPECT_TRUE(canvas.undo().layers().empty()) << "a fading drawing never enters the list";
    ASSERT_EQ(sublayers(canvas).size(), 1u);
    const LayerPtr layer = sublayers(canvas).front();
    const platform::Animation *fade = layer->animationForKey(QStringLiteral("fadeOut"));
    ASSERT_TRUE(fade);
    // The fade lasts 1.5 s; halfway, at 0.75 s, the drawn opacity is 0.5 while the layer's own
    // opacity stays 1.
    EXPECT_EQ(fade->duration(), 1.5);
    EXPECT_FALSE(undo().canUndo());

    advance(0.75);
    EXPECT_NEAR(layer->presentationOpacity(), 0.5, 1e-6);
    EXPECT_EQ(layer->opacity(), 1.0);
    // After the full 1.5 s the fade ends and, once the main queue has run, the drawing is taken
    // off the canvas.
    advance(0.75);
    drainMainQueue();
    EXPECT_TRUE(sublayers(canvas).empty());
    EXPECT_EQ(layer->superlayer(), nullptr);
}

TEST_F(MRKODrawFinishingTest, WithoutACompositingManagerFadingInkStaysWholeAndGoesAtTheEnd)
{
    fakes().windowSystem->setCompositing(false); // partial alpha would show darkened
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFade);
    stroke(canvas, QPointF(100, 100), QPointF(300, 300));
    ASSERT_EQ(sublayers(canvas).size(), 1u);
    const LayerPtr layer = sublayers(canvas).front();

    // The steps add up to 1.49 s, just short of the 1.5 s fade, and the drawing stays fully opaque
    // the whole time.
    for (const double step : {0.0, 0.75, 0.74}) {
        advance(step);
        EXPECT_EQ(layer->presentationOpacity(), 1.0) << "at " << step;
    }
    // 0.01 s more reaches 1.5 s, and the drawing goes at once instead of fading.
    advance(0.01);
    drainMainQueue();
    EXPECT_TRUE(sublayers(canvas).empty());
}

TEST_F(MRKODrawFinishingTest, AnInterruptedFadeLeavesTheDrawingUnlessBlinkingRepeats)
{
    for (const bool blinking : {false, true}) {
        SCOPED_TRACE(blinking);
        inkora::liveSettings().blinkingRepeat = blinking;
        RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFade);
        const LayerPtr layer = finish(canvas, QPointF(50, 50));
        advance(0.5);
        layer->removeAllAnimations(); // as repeat-last-drawing does
        drainMainQueue();
        // Removing the fade at 0.5 s leaves the drawing on the canvas, except when blinkingRepeat
        // is set.
        EXPECT_EQ(layer->superlayer() != nullptr, !blinking);
    }
}

TEST_F(MRKODrawFinishingTest, RepeatTogglesInFreezeModeAndFadesAgainInFadeMode)
{
    RecordingCanvas &freeze = makeBrushCanvas(MRKODissolveModeFreeze);
    const LayerPtr kept = finish(freeze, QPointF(10, 10));
    MRKOHolder &holder = MRKOHolder::sharedHolder();
    // In freeze mode each repeat of the held drawing toggles it: the first takes it off, the
    // second brings it back and the third takes it off again.
    freeze.finishing().repeatLayer(holder.layer());
    EXPECT_TRUE(freeze.undo().layers().empty());
    holder.draw()->finishing().repeatLayer(holder.layer());
    EXPECT_EQ(freeze.undo().layers(), std::vector<LayerPtr>{kept});
    holder.draw()->finishing().repeatLayer(holder.layer());
    EXPECT_TRUE(freeze.undo().layers().empty());

    RecordingCanvas &fade = makeBrushCanvas(MRKODissolveModeFade);
    const LayerPtr faded = finish(fade, QPointF(10, 10));
    advance(2);
    drainMainQueue();
    ASSERT_EQ(faded->superlayer(), nullptr);
    // Once the fade has removed it, a repeat puts it back and starts the fade again, which takes
    // it off after 2 s.
    fade.finishing().repeatLayer(faded);
    EXPECT_EQ(sublayers(fade), std::vector<LayerPtr>{faded});
    EXPECT_TRUE(faded->animationForKey(QStringLiteral("fadeOut")));
    advance(2);
    drainMainQueue();
    EXPECT_EQ(faded->superlayer(), nullptr);
}

TEST_F(MRKODrawFinishingTest, SwitchingToFadeFlattensTheDrawingsIntoOneFadingCompositeThatUndoBringsBack)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    // Three 20 by 20 squares at (10, 10), (100, 50) and (200, 300) span x 10 to 220 and y 10 to
    // 320, giving the composite frame (10, 10, 210, 310).
    finish(canvas, QPointF(10, 10), red());
    finish(canvas, QPointF(100, 50), QColor(Qt::green));
    finish(canvas, QPointF(200, 300), QColor(Qt::blue));

    canvas.setDissolveMode(MRKODissolveModeFade);

    EXPECT_TRUE(canvas.undo().layers().empty());
    ASSERT_EQ(sublayers(canvas).size(), 1u);
    const LayerPtr composite = sublayers(canvas).front();
    EXPECT_TRUE(OpaqueContent::isCompositeLayer(*composite));
    EXPECT_EQ(composite->frame(), QRectF(10, 10, 210, 310));
    EXPECT_TRUE(composite->sublayers().empty());
    ASSERT_TRUE(composite->contents());
    const QImage pixels = composite->contents()->toImage();
    // (5, height - 5) falls inside the red square at the frame's origin corner, (205, 5) inside
    // the blue square at the far corner, and (150, 150) between the squares is empty.
    EXPECT_EQ(pixels.pixelColor(5, pixels.height() - 5), red()); // rows count from the top
    EXPECT_EQ(pixels.pixelColor(205, 5), QColor(Qt::blue));
    EXPECT_EQ(pixels.pixelColor(150, 150).alpha(), 0);
    EXPECT_TRUE(composite->animationForKey(QStringLiteral("fadeOut")));
    // The holder now keeps the composite, so a repeat acts on it rather than on one of the
    // squares.
    EXPECT_EQ(MRKOHolder::sharedHolder().layer(), composite);

    undo().undo();
    // Undo brings back the composite as a single drawing, not the three squares it was made from.
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>{composite}) << "one drawing again";
    EXPECT_EQ(sublayers(canvas), canvas.undo().layers());
    undo().redo();
    EXPECT_TRUE(canvas.undo().layers().empty());
}

TEST_F(MRKODrawFinishingTest, AFailedCompositeLeavesTheDrawingsWhereTheyWere)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    const LayerPtr small = finish(canvas, QPointF(10, 10));
    const LayerPtr huge = finish(canvas, QPointF(20, 20));
    // 4e9 points is too wide for any composite bitmap, so the switch to fade must give up.
    huge->setFrame(QRectF(0, 0, 4e9, 20)); // no bitmap that wide can be made
    const std::vector<LayerPtr> before = canvas.undo().layers();
    log().expectWarning("compositeLayer: CGContextRef Create Failed");

    canvas.setDissolveMode(MRKODissolveModeFade);

    EXPECT_EQ(canvas.undo().layers(), before);
    EXPECT_EQ(sublayers(canvas), before);
    // The top step is still the last square's Add Layer, so the failed switch registered nothing.
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Layer")) << "no composite steps";
}

TEST_F(MRKODrawFinishingTest, FreezingRightAfterAFadeMakesTheLastDrawingRecoverableOnce)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFade);
    const LayerPtr faded = finish(canvas, QPointF(10, 10));
    advance(2);
    drainMainQueue();

    // Switching to freeze after a fade registers a Remove Layer step for the faded drawing, so one
    // undo brings it back.
    canvas.setDissolveMode(MRKODissolveModeFreeze);
    canvas.setDissolveMode(MRKODissolveModeFreeze); // a second switch registers nothing more
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Layer"));
    undo().undo();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>{faded});
    EXPECT_EQ(sublayers(canvas), canvas.undo().layers());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Layer"));
    // The next undo is the drawing's own Add Layer, after which the stack is empty.
    undo().undo();
    EXPECT_TRUE(canvas.undo().layers().empty());
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(MRKODrawFinishingTest, ClearingInFreezeModeIsOneStepThatRestoresTheOrder)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    for (int i = 0; i < 4; ++i)
        finish(canvas, QPointF(10 + 30 * i, 10));
    // Moves the third of four squares to the back, so the restored order differs from the order
    // they were added in.
    ASSERT_TRUE(canvas.undo().bringLayerBack(canvas.undo().layers()[2]));
    drainMainQueue(); // the move's event is over
    const std::vector<LayerPtr> before = canvas.undo().layers();

    canvas.finishing().clearCanvas();
    // Together the two calls make one Remove Layers step, and undoing it restores the reordered
    // list and container.
    canvas.finishing().clearCanvasAuxillary();

    EXPECT_TRUE(canvas.undo().layers().empty());
    EXPECT_TRUE(sublayers(canvas).empty());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Layers"));
    undo().undo();
    EXPECT_EQ(canvas.undo().layers(), before);
    EXPECT_EQ(sublayers(canvas), before);
    undo().redo();
    EXPECT_TRUE(sublayers(canvas).empty());
}

TEST_F(MRKODrawFinishingTest, ClearingInFadeModeEmptiesTheCanvasWithoutAStep)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFade);
    finish(canvas, QPointF(10, 10));
    // While a drawing is fading the container counts as having layers, even though the undo list
    // is empty.
    EXPECT_TRUE(canvas.finishing().layerContainerHasLayers()) << "fading";
    canvas.finishing().clearCanvas();
    EXPECT_TRUE(sublayers(canvas).empty());
    EXPECT_FALSE(canvas.finishing().layerContainerHasLayers());
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(MRKODrawFinishingTest, AFreezeClearCanFadeACopyBelowTheDrawings)
{
    inkora::liveSettings().fadeClearScreenInFreezeMode = true;
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    finish(canvas, QPointF(10, 10));
    finish(canvas, QPointF(60, 10));
    canvas.finishing().clearCanvas();

    EXPECT_TRUE(sublayers(canvas).empty());
    const platform::Layer *root = canvas.layersContainer()->superlayer();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->sublayers().size(), 2u);
    // The root holds the container and the fading copy, with the container last, which the test
    // reads as the drawings lying above the copy.
    EXPECT_EQ(root->sublayers().back(), canvas.layersContainer()) << "the fading copy lies below the drawings";
    advance(2);
    drainMainQueue();
    // After 2 s the copy has faded and is removed, leaving only the container, and undo still
    // restores both drawings.
    EXPECT_EQ(root->sublayers().size(), 1u);
    undo().undo();
    EXPECT_EQ(canvas.undo().layers().size(), 2u);
}

TEST_F(MRKODrawFinishingTest, ForcedClearDropsTheCanvasStepsOnceTheOpenGroupCloses)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    finish(canvas, QPointF(10, 10));
    undo().beginUndoGrouping();
    canvas.finishing().forceClearCanvasAndCleanUpUndo();
    EXPECT_TRUE(sublayers(canvas).empty());
    undo().endUndoGrouping();
    // While the group was open the canvas's steps could not be dropped, so one is still there
    // right after it closes.
    EXPECT_TRUE(undo().canUndo());
    advance(0);
    // Advancing the clock by zero lets the deferred clean-up run, after which nothing can be
    // undone.
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(MRKODrawFinishingTest, AForcedClearClearsEverythingWhateverIsSelected)
{
    const struct
    {
        const char *name;
        std::function<void(MRKODraw &, const LayerPtr &)> select;
    } rows[] = {
        {"StaticSelection",
         [](MRKODraw &canvas, const LayerPtr &drawing) { canvas.staticSelection().setStaticSelectionLayer(drawing); }},
        {"MultipleMove", [](MRKODraw &canvas, const LayerPtr &) { canvas.selection().selectAllLayers(); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
        const LayerPtr first = addDrawing(canvas, QRectF(10, 10, 20, 20));
        addDrawing(canvas, QRectF(60, 60, 20, 20));
        drainMainQueue();
        pointAt(canvas, QPointF(100, 100));
        row.select(canvas, first);

        canvas.finishing().forceClearCanvasAndCleanUpUndo();
        // Whether the selection is static or a multiple move, the forced clear ends it and leaves
        // neither undo nor redo steps.
        advance(0); // the steps go once the event's group has closed

        EXPECT_TRUE(sublayers(canvas).empty());
        EXPECT_FALSE(canvas.hasStaticSelectionLayer());
        EXPECT_FALSE(inkora::CanvasSelection::hasMultipleMove());
        EXPECT_FALSE(undo().canUndo()) << "none of the display's steps stays in the shared manager";
        EXPECT_FALSE(undo().canRedo());
    }
}

TEST_F(MRKODrawFinishingTest, AnEmptyRectangleFinishesNothing)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    // A null layer finishes nothing: no sublayer is added and no step is registered.
    canvas.finalizeDrawWithLayerOrNil(nullptr);
    EXPECT_TRUE(sublayers(canvas).empty());
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(MRKODrawFinishingTest, SemitransparentDrawingsCarryTheOpacityInTheirPixels)
{
    inkora::liveSettings().needSemitransparent = true;
    inkora::liveSettings().drawingOpacity = 0.5;
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    stroke(canvas, QPointF(100, 100), QPointF(300, 300));

    ASSERT_EQ(canvas.undo().layers().size(), 1u);
    const LayerPtr layer = canvas.undo().layers().front();
    // The layer's own opacity stays 1, so the 0.5 drawing opacity shows only in the pixel alpha.
    EXPECT_EQ(layer->opacity(), 1.0);
    const QImage pixels = layer->contents()->toImage();
    const QPointF at = QPointF(200, 200) - layer->frame().topLeft();
    // The point (200, 200) is made relative to the frame, and rows are flipped as elsewhere in
    // these tests.
    const QColor pixel = pixels.pixelColor(int(at.x()), pixels.height() - 1 - int(at.y()));
    EXPECT_NEAR(pixel.alphaF(), 0.5, 0.01);
}

TEST_F(MRKODrawFinishingTest, ListAndContainerAgreeOverRandomOperationsUndosAndRedos)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    // A fixed seed makes the 1000 steps the same on each run, so the step and op numbers in a
    // failure repeat it.
    QRandomGenerator random(7);
    auto pick = [&]() -> LayerPtr {
        const auto &list = canvas.undo().layers();
        return list.empty() ? nullptr : list[random.bounded(int(list.size()))];
    };
    // Turns off grouping by event around the action, so each action is its own explicit undo step,
    // then turns it back on.
    auto gesture = [&](const std::function<void()> &action) {
        undo().setGroupsByEvent(false);
        undo().beginUndoGrouping();
        action();
        undo().endUndoGrouping();
        undo().setGroupsByEvent(true);
    };
    for (int step = 0; step < 1000; ++step) {
        // Ops 0 and 1 finish a drawing, 2 to 5 remove, raise, lower or move one, 6 clears one time
        // in four, 7 and 8 undo and redo, and the rest bring one to the front or back.
        const int op = random.bounded(10);
        const LayerPtr some = pick();
        const size_t count = canvas.undo().layers().size();
        switch (op) {
        case 0:
        case 1:
            finish(canvas, QPointF(random.bounded(300), random.bounded(300)));
            break;
        case 2:
            if (some)
                gesture([&] { canvas.undo().undoRemoveLayer(some); });
            break;
        case 3:
            if (some)
                gesture([&] { canvas.undo().undoLayerUp(some); });
            break;
        case 4:
            if (some)
                gesture([&] { canvas.undo().undoLayerDown(some); });
            break;
        case 5:
            if (some) {
                const size_t from =
                    size_t(std::find(canvas.undo().layers().begin(), canvas.undo().layers().end(), some) -
                           canvas.undo().layers().begin());
                // The target index is drawn from 0 up to one less than the list size taken before
                // the op.
                const size_t to = size_t(random.bounded(int(count)));
                gesture([&] { canvas.undo().undoMoveLayerFromIndexToIndex(some, from, to); });
            }
            break;
        case 6:
            if (random.bounded(4) == 0)
                canvas.finishing().clearCanvas();
            break;
        case 7:
            undo().undo();
            break;
        case 8:
            undo().redo();
            break;
        default:
            if (some)
                gesture([&] {
                    random.bounded(2) ? canvas.undo().bringLayerFront(some) : canvas.undo().bringLayerBack(some);
                });
            break;
        }
        const auto &list = canvas.undo().layers();
        ASSERT_EQ(sublayers(canvas), list) << "step " << step << " op " << op;
        std::vector<const platform::Layer *> unique;
        for (const LayerPtr &layer : list)
            unique.push_back(layer.get());
        std::sort(unique.begin(), unique.end());
        // Sorting the raw pointers puts any drawing listed twice next to itself, which
        // adjacent_find then finds.
        ASSERT_EQ(std::adjacent_find(unique.begin(), unique.end()), unique.end()) << "step " << step;
    }
}

TEST_F(MRKODrawFinishingTest, ThreeDrawingsAndOneUndoCountTwoChangesUntilTheAutosave)
{
    AutosavingDelegate delegate;
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    finish(canvas, QPointF(10, 10));
    finish(canvas, QPointF(40, 10));
    finish(canvas, QPointF(70, 10));
    undo().undo();
    // Three additions less one undo leave two changes.
    EXPECT_EQ(delegate.proxyDoc().changeCount(), 2);

    // Nothing is saved at 14.9 s; the autosave comes at 15 s and resets the change count to zero.
    advance(14.9);
    EXPECT_EQ(delegate.autosaves, 0);
    advance(0.1);
    EXPECT_EQ(delegate.autosaves, 1);
    EXPECT_EQ(delegate.proxyDoc().changeCount(), 0);
    advance(30);
    // Thirty seconds with no further change bring no second autosave.
    EXPECT_EQ(delegate.autosaves, 1);
}

TEST_F(MRKODrawFinishingTest, CuttingTheTopStepLeavesItNeitherUndoableNorRedoable)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    const LayerPtr first = finish(canvas, QPointF(10, 10));
    finish(canvas, QPointF(40, 10));

    MRKOTopUndoActionCutter::cutter().cutAction();
    // Advancing the clock by zero lets the deferred removal of the cut step happen.
    advance(0); // the placeholder goes once the event is over

    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>{first});
    // The second square's step is gone from both sides: it can neither be redone nor undone, and
    // the next undo removes the first square.
    EXPECT_FALSE(undo().canRedo());
    undo().undo();
    EXPECT_TRUE(canvas.undo().layers().empty()) << "the step below is the next undo";
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(MRKODrawFinishingTest, ContentAndModelChangesUndoAndRedo)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    const LayerPtr layer = finish(canvas, QPointF(10, 10));
    const auto before = layer->contents();
    const QColor colour = layer->borderColor();

    const LayerPtr capsule = platform::Layer::create();
    capsule->setFrame(QRectF(5, 5, 40, 40));
    capsule->setBorderColor(QColor(Qt::blue));
    // The capsule's frame and border colour are taken over by the drawing; undoing restores its
    // frame (10, 10, 20, 20), its image and its border colour.
    canvas.undo().undoLayerContentWithCapsuleLayer(layer, capsule);
    EXPECT_EQ(layer->frame(), QRectF(5, 5, 40, 40));
    undo().undo();
    EXPECT_EQ(undo().redoActionName(), QStringLiteral("Change Layer"));
    EXPECT_EQ(layer->frame(), QRectF(10, 10, 20, 20));
    EXPECT_EQ(layer->contents(), before);
    EXPECT_EQ(layer->borderColor(), colour);
    undo().redo();
    EXPECT_EQ(layer->borderColor(), QColor(Qt::blue));

    const auto arrow = std::make_shared<MRKOArrowPill>(MRKOToolTypeArrow, QPointF(10, 10), QPointF(100, 60), red(),
                                                       red(), MRKOColorTypeCustom, 10, 0);
    // Setting a pill is its own Change Graphic Object step; undo leaves the drawing with no pill
    // and redo puts the arrow back.
    canvas.undo().undoGraphicPillForLayer(arrow, layer);
    EXPECT_EQ(OpaqueContent::pill(*layer), arrow);
    drainMainQueue();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Graphic Object"));
    undo().undo();
    EXPECT_EQ(OpaqueContent::pill(*layer), nullptr);
    undo().redo();
    const auto back = std::dynamic_pointer_cast<MRKOArrowPill>(OpaqueContent::pill(*layer));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->endPoint(), QPointF(100, 60));
}

TEST_F(MRKODrawFinishingTest, TheHolderRebindsOnlyToACanvasOfTheSameIndexAndBounds)
{
    RecordingCanvas &canvas = makeBrushCanvas(MRKODissolveModeFreeze);
    canvas.setIndex(1);
    finish(canvas, QPointF(10, 10));
    MRKOHolder &holder = MRKOHolder::sharedHolder();

    RecordingCanvas &otherBounds = makeCanvas(QSizeF(300, 400));
    otherBounds.setIndex(1);
    // Same index but 300 by 400 bounds, so the holder keeps its first canvas.
    EXPECT_FALSE(holder.setDrawIfMatched(&otherBounds));
    EXPECT_EQ(holder.draw(), &canvas);
    RecordingCanvas &same = makeCanvas(QSizeF(400, 400));
    same.setIndex(1);
    EXPECT_TRUE(holder.setDrawIfMatched(&same));
    EXPECT_EQ(holder.draw(), &same);

    // After cleanUp nothing is held, no canvas can rebind and the index is back to 0.
    holder.cleanUp();
    EXPECT_FALSE(holder.setDrawIfMatched(&same)) << "nothing held";
    EXPECT_EQ(holder.index(), 0);
}
