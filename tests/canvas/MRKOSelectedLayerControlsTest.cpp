/*
 * Tests the controls shown for a statically selected drawing: the bounding box, the floating panel
 * and where it sits, the z-order buttons, the close button, recolours and their undo steps,
 * rejection of colours that are not finite, and the colour popover. The fixture makes bitmap
 * strokes whose border colour matches their pixels, selects them through the static selection,
 * reads back premultiplied pixel bytes, and sets the modifier flags that layer-order commands
 * read. Tests drain the main queue wherever queued work has to finish before a check.
 */
#include "objects/MRKOSelectedLayerControls.h"

#include "app/AppDelegate.h"
#include "canvas/CanvasUndo.h"
#include "canvas/MRKODraw.h"
#include "canvas/StaticSelection.h"
#include "foundation/LiveSettings.h"
#include "foundation/NSColor+OnOffColor.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOSelectedLayerColorButton.h"
#include "platform/EventQueue.h"
#include "platform/UndoManager.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/KVPopover.h"
#include "tools/MRKOSmallButton.h"

#include <QCoreApplication>
#include <QTest>

using platform::EventType;
using platform::LayerPtr;

namespace {

// Ctrl and Alt as the platform's command and option modifier flags.
constexpr quint64 kCtrl = platform::kCommandFlag;
constexpr quint64 kAlt = platform::kOptionFlag;

platform::UndoManager &undo()
{
    return AppDelegate::undoManager();
}

class MRKOSelectedLayerControlsTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
    }

    /// A bitmap drawing as a stroke leaves it: its pixels and its colour in the border colour.
    LayerPtr stroke(MRKODraw &canvas, const QRectF &frame, const QColor &color = red())
    {
        const LayerPtr layer = addDrawing(canvas, frame, color);
        // Undo puts the border colour back, and the recolour tests compare against it, so it has
        // to match the pixels from the start.
        layer->setBorderColor(color);
        drainMainQueue();
        return layer;
    }
    static MRKOSelectedLayerControls &select(MRKODraw &canvas, const LayerPtr &layer)
    {
        // Selecting creates the controls; the dereference relies on them existing once a layer is
        // selected.
        canvas.staticSelection().setStaticSelectionLayer(layer);
        return *canvas.selectedLayerControls();
    }
    /// The stored bytes of the drawing's pixel at (x, y), premultiplied R, G, B, A.
    static std::array<int, 4> bytes(const LayerPtr &layer, int x = 0, int y = 0)
    {
        // Converting fixes the byte order to R, G, B, A, whatever format is stored; each pixel
        // takes 4 bytes, hence 4 * x along the row.
        const QImage image = layer->contents()->toImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        const uchar *p = image.constScanLine(y) + 4 * x;
        return {p[0], p[1], p[2], p[3]};
    }
    /// Sets the Alt state that the next command reads.
    static void holdKeys(quint64 flags)
    {
        // Puts a flags-changed event, key code 0, in place as the current event; the layer-move
        // commands read modifiers from it.
        platform::EventQueue::shared().setCurrentEvent(keyEvent(EventType::FlagsChanged, 0, flags));
    }
};

} // namespace

TEST_F(MRKOSelectedLayerControlsTest, TheBoxFramesTheDrawingAndThePanelSitsFourPointsAboveItAndFollowsAMove)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = stroke(canvas, QRectF(100, 200, 300, 150));
    MRKOSelectedLayerControls &controls = select(canvas, drawing);

    const LayerPtr box = canvas.staticSelectionBoundingBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->frame(), QRectF(100, 200, 300, 150));
    EXPECT_EQ(box->borderWidth(), 1.0);
    EXPECT_EQ(box->cornerRadius(), 2.0);
    QWidget *panel = controls.view();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), &canvas);
    // Lower-left corner at (100, 354), y up, in a 400-point canvas.
    EXPECT_EQ(panel->geometry().bottomLeft() + QPoint(0, 1), QPoint(100, 400 - 354));
    EXPECT_EQ(controls.initialCGFrame(), QRectF(100, 200, 300, 150));

    // A Ctrl-drag of the drawing carries the box and the panel along.
    hover(canvas, QPointF(150, 250), kCtrl);
    // Ctrl-dragging from (150, 250) to (130, 230) moves the drawing by (-20, -20), giving a frame
    // at (80, 180).
    postDrags(QPointF(150, 250), QPointF(130, 230), 4, kCtrl);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(130, 230), kCtrl));
    press(canvas, QPointF(150, 250), kCtrl);
    drainMainQueue();
    ASSERT_EQ(drawing->frame(), QRectF(80, 180, 300, 150));
    EXPECT_EQ(box->frame(), drawing->frame());
    // After the move the panel's edge is 180 + 150 + 4 = 334, which is 66 in widget coordinates.
    EXPECT_EQ(panel->geometry().bottomLeft() + QPoint(0, 1), QPoint(80, 400 - 334));
    EXPECT_EQ(controls.initialCGFrame(), drawing->frame());
}

TEST_F(MRKOSelectedLayerControlsTest, TheZOrderButtonsFollowWhereTheDrawingCanMove)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    // Alone on the canvas, the drawing can move neither up nor down.
    const LayerPtr sole = stroke(canvas, QRectF(10, 10, 20, 20));
    MRKOSelectedLayerControls *controls = &select(canvas, sole);
    EXPECT_FALSE(controls->upButton()->isEnabled());
    EXPECT_FALSE(controls->downButton()->isEnabled());

    const LayerPtr middle = stroke(canvas, QRectF(40, 40, 20, 20));
    const LayerPtr top = stroke(canvas, QRectF(70, 70, 20, 20));
    // Layers run bottom to top, so here sole, middle, top; sole is selected again with the two new
    // layers in place.
    controls = &select(canvas, sole);
    EXPECT_TRUE(controls->upButton()->isEnabled());
    EXPECT_FALSE(controls->downButton()->isEnabled()) << "the bottom drawing";
    controls = &select(canvas, top);
    EXPECT_FALSE(controls->upButton()->isEnabled()) << "the top drawing";
    EXPECT_TRUE(controls->downButton()->isEnabled());

    // Up on the bottom one: one step, and the buttons are validated again.
    controls = &select(canvas, sole);
    // One click swaps sole with the layer above it, giving middle, sole, top as a single step.
    QTest::mouseClick(controls->upButton(), Qt::LeftButton);
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({middle, sole, top}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move Up Layer"));
    EXPECT_TRUE(controls->downButton()->isEnabled());
    drainMainQueue();
    undo().undo();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({sole, middle, top}));
    // After undo, sole is back at the bottom and the down button is disabled again, so undo also
    // revalidates the buttons.
    EXPECT_FALSE(controls->downButton()->isEnabled());

    // With Alt, up goes to the front and down to the back, each one step.
    holdKeys(kAlt);
    ASSERT_TRUE(canvas.staticSelection().moveStaticSelectionLayerUp());
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({middle, top, sole}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Move Layer To Index"));
    EXPECT_FALSE(controls->upButton()->isEnabled());
    ASSERT_TRUE(canvas.staticSelection().moveStaticSelectionLayerDown());
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({sole, middle, top}));
    holdKeys(0);
    // Without Alt, down on the bottom layer returns false and changes nothing.
    EXPECT_FALSE(canvas.staticSelection().moveStaticSelectionLayerDown()) << "already at the bottom";
}

TEST_F(MRKOSelectedLayerControlsTest, TheCloseButtonEndsTheSelection)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = stroke(canvas, QRectF(10, 10, 20, 20));
    MRKOSelectedLayerControls &controls = select(canvas, drawing);
    // The QPointer goes null once the panel is deleted.
    QPointer<QWidget> panel = controls.view();

    QTest::mouseClick(controls.closeButton(), Qt::LeftButton);

    EXPECT_FALSE(canvas.hasStaticSelectionLayer());
    EXPECT_EQ(canvas.selectedLayerControls(), nullptr);
    // The panel goes through deferred deletion, so posted DeferredDelete events are delivered
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull()) << "the panel goes with the controls";
    EXPECT_EQ(canvas.staticSelectionBoundingBox(), nullptr);
}

TEST_F(MRKOSelectedLayerControlsTest, ACustomRecolourFillsTheShapeAndTheFirstUndoRestoresTheSelectedPixels)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = stroke(canvas, QRectF(10, 10, 20, 20), QColor(255, 0, 0, 128));
    const platform::ImagePtr initial = drawing->contents();
    MRKOSelectedLayerControls &controls = select(canvas, drawing);

    controls.undoColorInModeRegisterUndo(inkora::SrgbColor(0, 0, 1, 0.5), 1, true);

    // Blue at half of each pixel's alpha (128 x 0.5), premultiplied.
    EXPECT_EQ(bytes(drawing), (std::array<int, 4>{0, 0, 64, 64}));
    EXPECT_EQ(inkora::SrgbColor(drawing->borderColor()), inkora::SrgbColor(0, 0, 1, 0.5));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Layer Color"));
    // True after a recolour, false again once it is undone.
    EXPECT_TRUE(controls.shouldMakeContentUndo());
    drainMainQueue();

    undo().undo();
    // Compared as pointers: undo restores the same image object the drawing had when it was
    // selected.
    EXPECT_EQ(drawing->contents(), initial) << "the very pixels it was selected with";
    EXPECT_EQ(inkora::SrgbColor(drawing->borderColor()), inkora::SrgbColor(QColor(255, 0, 0, 128)));
    EXPECT_FALSE(controls.shouldMakeContentUndo());
    undo().redo();
    EXPECT_EQ(bytes(drawing), (std::array<int, 4>{0, 0, 64, 64}));
}

TEST_F(MRKOSelectedLayerControlsTest, ARainbowRecolourTurnsTheHuesAndLeavesClearPixels)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = stroke(canvas, QRectF(10, 10, 2, 1));
    // A 2 by 1 image: one opaque red pixel and one fully clear pixel.
    QImage pixels(2, 1, QImage::Format_RGBA8888_Premultiplied);
    pixels.setPixelColor(0, 0, QColor(255, 0, 0));
    pixels.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    drawing->setContents(std::make_shared<const QImage>(pixels));
    MRKOSelectedLayerControls &controls = select(canvas, drawing);

    // Hue 0.75 at alpha 0.5: red turns to violet (hue 0.75) at half its alpha.
    controls.undoColorInModeRegisterUndo(inkora::srgbColorWithHsb(0.75, 1, 1, 0.5), 0, true);

    // Hue 0.75 at full saturation and brightness is (0.5, 0, 1). At alpha 0.5, premultiplied, that
    // gives R about 63.75, B about 127.5 and A about 127.5, so each check allows 1 for rounding.
    const std::array<int, 4> violet = bytes(drawing, 0, 0);
    EXPECT_NEAR(violet[0], 63, 1);
    EXPECT_EQ(violet[1], 0);
    EXPECT_NEAR(violet[2], 127, 1);
    EXPECT_NEAR(violet[3], 127, 1);
    // The clear pixel keeps zero alpha and stays all zero.
    EXPECT_EQ(bytes(drawing, 1, 0), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(MRKOSelectedLayerControlsTest, AfterDeselectionTheRecoloursAreOneChangeLayerStepAndNoStepTargetsTheControls)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = stroke(canvas, QRectF(10, 10, 20, 20));
    const LayerPtr other = stroke(canvas, QRectF(100, 100, 20, 20));
    const platform::ImagePtr initial = drawing->contents();
    MRKOSelectedLayerControls &controls = select(canvas, drawing);
    // Two recolours, each registering its own undo step while the drawing is selected.
    controls.undoColorInModeRegisterUndo(inkora::SrgbColor(0, 1, 0, 1), 1, true);
    drainMainQueue();
    controls.undoColorInModeRegisterUndo(inkora::SrgbColor(0, 0, 1, 1), 1, true);
    drainMainQueue();

    // Deselecting folds the recolours into one "Change Layer" step.
    canvas.staticSelection().removeStaticSelectionIfNeeded();
    drainMainQueue();

    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Change Layer"));
    undo().undo();
    EXPECT_EQ(drawing->contents(), initial);
    EXPECT_EQ(inkora::SrgbColor(drawing->borderColor()), inkora::SrgbColor(red()));
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({drawing, other}));
    // The step below is the layer's own "Add Layer", so no undo step is left pointing at the
    // controls, which are gone.
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Add Layer")) << "the recolours left no step of their own";
}

TEST_F(MRKOSelectedLayerControlsTest, AColourThatIsNotFiniteChangesNothing)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = stroke(canvas, QRectF(10, 10, 20, 20));
    const platform::ImagePtr initial = drawing->contents();
    MRKOSelectedLayerControls &controls = select(canvas, drawing);
    drainMainQueue();
    const QString before = undo().undoActionName();

    // NaN and infinity go into a colour channel and into alpha, through both recolour entry points
    // on the controls and through the canvas.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        controls.undoColorInModeRegisterUndo(inkora::SrgbColor(bad, 0, 0, 1), 1, true);
        controls.undoColorInModeRegisterUndo(inkora::SrgbColor(0, 0, 1, bad), 0, true);
        canvas.applySelectedLayerColor(inkora::SrgbColor(0, bad, 0, 1));
    }
    // The contents pointer and the top undo name are both unchanged, so no attempt got as far as
    // drawing or registering a step.
    EXPECT_EQ(drawing->contents(), initial);
    EXPECT_EQ(undo().undoActionName(), before);
}

TEST_F(MRKOSelectedLayerControlsTest, TheColourButtonOpensThePopoverForItselfAndASecondClickClosesIt)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = stroke(canvas, QRectF(10, 10, 20, 20), QColor(0, 0, 255));
    MRKOSelectedLayerControls &controls = select(canvas, drawing);
    // One shared popover instance, which the controls and the canvas take turns to target.
    KVPopover &popover = KVPopover::sharedPopover();

    QTest::mouseClick(controls.colorButton(), Qt::LeftButton);
    // The click only schedules the show; it takes effect once the main queue is drained.
    EXPECT_FALSE(popover.isShown()) << "one turn of the main queue later";
    drainMainQueue();
    ASSERT_TRUE(popover.isShown());
    EXPECT_EQ(popover.target(), controls.colorButton());
    // The popover starts from the drawing's colour, here blue.
    EXPECT_EQ(popover.color(), inkora::SrgbColor(QColor(0, 0, 255)));

    // A second click on the button that owns the popover closes it.
    QTest::mouseClick(controls.colorButton(), Qt::LeftButton);
    drainMainQueue();
    EXPECT_FALSE(popover.isShown());

    // Shown for another owner, a click takes it over.
    popover.setTarget(&canvas);
    // Shown for the canvas, a different target, before the button is clicked.
    popover.showRelativeToRect(QRectF(0, 0, 10, 10), &canvas, platform::RectEdge::MinX);
    QTest::mouseClick(controls.colorButton(), Qt::LeftButton);
    drainMainQueue();
    EXPECT_TRUE(popover.isShown());
    EXPECT_EQ(popover.target(), controls.colorButton());
    // True because the popover was open for this button, and closing it hides it.
    EXPECT_TRUE(controls.closePopoverIfNeeded());
    EXPECT_FALSE(popover.isShown());
}
