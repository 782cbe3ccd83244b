/*
 * Tests the eraser, held with Super and Alt, and the scissors, held with Super, as quick aux
 * actions on a canvas in freeze or fade mode, along with changes of the eraser's size. A gesture
 * is built by hovering to choose the action, posting the drags and release to the event queue and
 * then pressing, so the press handling finds the rest of the gesture already queued. The checks
 * read three things that must agree: the canvas's undo list of drawings, the container's sublayers
 * and the shared undo manager's steps and names. In freeze mode, erasing merges every drawing the
 * stroke meets into one bitmap at the lowest one's place, and one undo brings back the originals.
 * Helpers read a drawing's pixels under a view point and peek at the stroke cache while the stroke
 * is drawn.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasLayers.h"
#include "canvas/CanvasUndo.h"
#include "canvas/Eraser.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOArrowPill.h"
#include "platform/BitmapContext.h"
#include "platform/Defaults.h"
#include "platform/Keys.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeCursorStack.h"
#include "platform/fake/FakeServices.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"

#include <cmath>
#include <limits>

using platform::EventType;
using platform::LayerPtr;

namespace {

// Super maps to the platform's control flag and Alt to its option flag; together they select the
// eraser, and Super alone the scissors.
constexpr quint64 kSuper = platform::kControlFlag;
constexpr quint64 kAlt = platform::kOptionFlag;

/// Looks at the stroke cache whenever the eraser moves its ring, that is on every drag of the stroke.
class ProbeCanvas final : public RecordingCanvas
{
public:
    using RecordingCanvas::RecordingCanvas;
    // Called each time the eraser ring moves; when empty nothing happens.
    std::function<void()> onRingMoved;

protected:
    // Does not call the base version, so the ring update only runs the probe, which can then read
    // the stroke cache mid-stroke.
    void updateColorBall() override
    {
        if (onRingMoved)
            onRingMoved();
    }
};

class MRKODrawEraserTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
    }

    /// Hovers with Super+Alt (the eraser), then drags from `from` to `to` and lets go.
    static void erase(MRKODraw &canvas, QPointF from, QPointF to)
    {
        hover(canvas, from, kSuper | kAlt);
        // A failed ASSERT here returns from erase only; the calling test goes on and its later
        // checks fail.
        ASSERT_EQ(canvas.quickAuxAction(), MRKOAuxActionEraser);
        postDrags(from, to, 5, kSuper | kAlt);
        post(pointerEvent(EventType::LeftMouseUp, to, kSuper | kAlt));
        // Posted after the drags and release, so the press's handling finds the whole gesture
        // waiting in the queue.
        press(canvas, from, kSuper | kAlt);
    }
    /// A pixel of a drawing's image under a view point; the image's first row is the drawing's top.
    static QColor drawingPixel(const LayerPtr &layer, QPointF point)
    {
        const QImage image = layer->contents()->toImage();
        const QRectF frame = layer->frame();
        // Converts view points to image pixels; a 150-point frame with a 300-pixel image gives a
        // scale of 2.
        const double scale = image.width() / frame.width();
        const int x = int(std::floor((point.x() - frame.x()) * scale));
        // Rows are flipped: for frame (50, 50, 150, 150) at scale 1, the point (125, 125) reads x
        // 75 and row 149 - 75 = 74, and a point at the frame's top edge reads the image's last
        // row.
        const int row = image.height() - 1 - int(std::floor((point.y() - frame.y()) * scale));
        return image.pixelColor(x, row);
    }
    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }
};

// One case of the size table: the starting eraser size, the event fed in with its scroll delta and
// magnification, and the size expected afterwards.
struct SizeRow
{
    const char *name;
    qint64 size;
    EventType type;
    double dy;
    double magnification;
    qint64 expected;
};

} // namespace

TEST_F(MRKODrawEraserTest, ErasingFlattensTheDrawingsItMeetsIntoOneStepAtTheLowerPlace)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr lower = addDrawing(canvas, QRectF(50, 50, 100, 100));
    const LayerPtr apart = addDrawing(canvas, QRectF(330, 330, 20, 20));
    const LayerPtr upper = addDrawing(canvas, QRectF(100, 100, 100, 100));
    drainMainQueue();

    // The stroke from (120, 120) to (130, 130) lies in the overlap of lower and upper and misses
    // apart at (330, 330).
    erase(canvas, QPointF(120, 120), QPointF(130, 130));
    drainMainQueue();

    ASSERT_EQ(canvas.undo().layers().size(), 2U);
    const LayerPtr flat = canvas.undo().layers().front();
    EXPECT_EQ(canvas.undo().layers().back(), apart);
    EXPECT_EQ(OpaqueContent::pill(*flat), nullptr) << "a bitmap without a model";
    // The union of lower (50..150) and upper (100..200) gives the frame (50, 50, 150, 150).
    EXPECT_EQ(flat->frame(), QRectF(50, 50, 150, 150));
    // (125, 125) lay under the stroke, while (55, 55) is covered only by the lower drawing and
    // stays opaque.
    EXPECT_EQ(drawingPixel(flat, QPointF(125, 125)).alpha(), 0) << "the painted area is cut out";
    EXPECT_EQ(drawingPixel(flat, QPointF(55, 55)).alpha(), 255);
    EXPECT_TRUE(isTransparent(cacheImage(canvas))) << "the erasing stroke is wiped";

    undo().undo();
    // One undo gives back both original drawings in their first order, with apart still between
    // them.
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({lower, apart, upper})) << "both drawings themselves";
    EXPECT_EQ(canvas.layersContainer()->sublayers(), canvas.undo().layers());
    undo().redo();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({flat, apart}));
}

TEST_F(MRKODrawEraserTest, AnOddSizePaintsTheNextEvenDiameterInTheEraserColour)
{
    auto view = std::make_unique<QWidget>();
    view->resize(400, 400);
    // Owned by the view through Qt's parenting, so it is deleted when the unique_ptr destroys the
    // view at the end of the test.
    auto *canvas = new ProbeCanvas(QRectF(0, 0, 400, 400), 1.0, view.get()); // child of the view
    canvas->setDissolveMode(MRKODissolveModeFreeze);
    const LayerPtr sheet = addDrawing(*canvas, QRectF(0, 0, 400, 400));
    // 81 is odd, so the test expects the next even diameter, 82, to be erased.
    inkora::liveSettings().eraserSize = 81;
    QColor painted;
    canvas->onRingMoved = [&] {
        // Keeps only the first colour seen, and only once the stroke has a cache context to read.
        if (painted.isValid() || !canvas->stroke().currentCacheContext())
            return;
        const QColor pixel = cachePixel(*canvas, cacheImage(*canvas), QPointF(200, 200));
        if (pixel.alpha() != 0) // the ring also moves before the press
            painted = pixel;
    };

    // A press that moves less than a pixel erases under its first dot only.
    erase(*canvas, QPointF(200, 200), QPointF(200.2, 200));

    // The erasing stroke shows in the cache as opaque colour, not as transparency.
    ASSERT_TRUE(painted.isValid());
    EXPECT_EQ(painted.red(), 255);
    EXPECT_EQ(painted.green(), 0);
    EXPECT_NEAR(painted.blue(), 76, 1);
    EXPECT_EQ(painted.alpha(), 255);
    ASSERT_EQ(canvas->undo().layers().size(), 1U);
    const LayerPtr flat = canvas->undo().layers().front();
    // 82 points across: the pixels from 159 to 240 go, 158 and 241 stay.
    EXPECT_LT(drawingPixel(flat, QPointF(240.5, 200.5)).alpha(), 128);
    EXPECT_LT(drawingPixel(flat, QPointF(159.5, 200.5)).alpha(), 128);
    EXPECT_GT(drawingPixel(flat, QPointF(241.5, 200.5)).alpha(), 128);
    EXPECT_GT(drawingPixel(flat, QPointF(158.5, 200.5)).alpha(), 128);
}

TEST_F(MRKODrawEraserTest, EscapeChangesNothing)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr drawing = addDrawing(canvas, QRectF(50, 50, 100, 100));
    drainMainQueue();
    // Kept so the test can show afterwards that no new undo step was registered.
    const QString before = undo().undoActionName();
    pointAt(canvas, QPointF(100, 100));
    // Hovering with Super and Alt chooses the eraser before the press, as erase does.
    canvas.mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(100, 100), kSuper | kAlt));

    postDrags(QPointF(100, 100), QPointF(120, 120), 5, kSuper | kAlt);
    // Escape arrives before any release, so the press handling sees the stroke ended by the key
    // rather than by a mouse-up.
    post(keyEvent(EventType::KeyDown, platform::kKeyEscape, kSuper | kAlt));
    press(canvas, QPointF(100, 100), kSuper | kAlt);
    drainMainQueue();

    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({drawing}));
    EXPECT_EQ(canvas.layersContainer()->sublayers(), canvas.undo().layers());
    EXPECT_EQ(undo().undoActionName(), before);
    EXPECT_TRUE(isTransparent(cacheImage(canvas)));
}

TEST_F(MRKODrawEraserTest, InFadeModeTheStrokeIsWipedAndNoDrawingChanges)
{
    RecordingCanvas &canvas = makeCanvas();
    canvas.setDissolveMode(MRKODissolveModeFade);
    const LayerPtr fading = addDrawing(canvas, QRectF(50, 50, 100, 100));
    const platform::ImagePtr image = fading->contents();

    erase(canvas, QPointF(100, 100), QPointF(120, 120));
    drainMainQueue();

    EXPECT_EQ(canvas.layersContainer()->sublayers(), std::vector<LayerPtr>({fading}));
    // Compares the image pointers, so even new contents with the same pixels would fail this
    // check.
    EXPECT_EQ(fading->contents(), image);
    EXPECT_FALSE(undo().canUndo());
    EXPECT_TRUE(isTransparent(cacheImage(canvas)));
}

TEST_F(MRKODrawEraserTest, ADrawingErasedCompletelyIsOnlyRemoved)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr small = addDrawing(canvas, QRectF(190, 190, 20, 20));
    drainMainQueue();

    // The stroke at (200, 200) covers the whole 20 by 20 drawing at (190, 190), so the drawing is
    // removed rather than flattened into an empty bitmap.
    erase(canvas, QPointF(200, 200), QPointF(201, 201));
    drainMainQueue();

    EXPECT_TRUE(canvas.undo().layers().empty());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Layers"));
    undo().undo();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({small}));
}

TEST_F(MRKODrawEraserTest, APreservedKindStaysWholeWhileTheOthersAreFlattened)
{
    // With this setting, drawings that carry an arrow pill are kept out of the flattening.
    inkora::liveSettings().eraserPreserveArrowLine = true;
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr plain = addDrawing(canvas, QRectF(50, 50, 100, 100));
    const LayerPtr arrow = addDrawing(canvas, QRectF(100, 100, 100, 100));
    OpaqueContent::setPill(*arrow,
                           std::make_shared<MRKOArrowPill>(MRKOToolTypeArrow, QPointF(100, 100), QPointF(200, 200),
                                                           red(), red(), MRKOColorTypeCustom, 10, 0));
    const platform::ImagePtr arrowImage = arrow->contents();
    drainMainQueue();

    erase(canvas, QPointF(120, 120), QPointF(130, 130));

    ASSERT_EQ(canvas.undo().layers().size(), 2U);
    // The arrow keeps its place above, with its image untouched, while the plain drawing is
    // replaced by a new flat drawing at the front.
    EXPECT_EQ(canvas.undo().layers().back(), arrow);
    EXPECT_EQ(arrow->contents(), arrowImage);
    EXPECT_NE(canvas.undo().layers().front(), plain);
}

TEST_F(MRKODrawEraserTest, WhenTheFlatDrawingCannotBeMadeNothingIsLost)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr a = addDrawing(canvas, QRectF(50, 50, 100, 100));
    // Its tiny picture stretched over a frame wider than any bitmap may be.
    const LayerPtr wide = platform::Layer::create();
    QImage image(4, 4, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    // 40000 points wide, the frame is too large for the composite bitmap, so the flattening fails.
    wide->setFrame(QRectF(100, 100, 40000, 40));
    wide->setContents(std::make_shared<const QImage>(image));
    canvas.finalizeDrawWithLayerOrNil(wide);
    drainMainQueue();
    const QString before = undo().undoActionName();
    // Announces the warning the failed composite logs; the count after the erase shows it is
    // logged once.
    log().expectWarning(QStringLiteral("compositeOfLayers: CGContextRef Create Failed"));

    erase(canvas, QPointF(120, 120), QPointF(130, 130));
    drainMainQueue();

    // Both drawings are left as they were and no new step is registered, so the failed erase loses
    // nothing.
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({a, wide}));
    EXPECT_EQ(canvas.layersContainer()->sublayers(), canvas.undo().layers());
    EXPECT_EQ(undo().undoActionName(), before);
    EXPECT_EQ(log().count(QStringLiteral("compositeOfLayers")), 1);
}

TEST_F(MRKODrawEraserTest, ScrollAndPinchChangeTheSizeWithinItsBounds)
{
    // The two bounds cases show the size stays within 2 and 400: 4 scrolled down gives 2, 399
    // scrolled up gives 400, and a key event leaves 80 as it is.
    const std::vector<SizeRow> rows = {
        {"PreciseScrollUp", 80, EventType::ScrollWheel, 10, 0, 87},
        {"Pinch", 80, EventType::Magnify, 0, 0.1, 95},
        {"BelowTheSmallest", 4, EventType::ScrollWheel, -10, 0, 2},
        {"AboveTheLargest", 399, EventType::ScrollWheel, 10, 0, 400},
        {"OtherEvent", 80, EventType::KeyDown, 10, 1, 80},
    };
    RecordingCanvas &canvas = makeFreezeCanvas();
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("MRKOUpdateEraserSizeSliderNotification"), nullptr,
        [&](const platform::Notification &) { ++posted; });
    for (const SizeRow &row : rows) {
        SCOPED_TRACE(row.name);
        inkora::liveSettings().eraserSize = row.size;
        platform::Event event;
        event.type = row.type;
        event.hasPreciseScrollingDeltas = true;
        event.scrollingDeltaY = row.dy;
        event.magnification = row.magnification;
        canvas.eraser().performEraserSizeChangeWithEvent(event);
        EXPECT_EQ(inkora::liveSettings().eraserSize, row.expected);
        // Each change is also written to the EraserSize user default, so the two values always
        // match here.
        EXPECT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("EraserSize")), row.expected);
    }
    // One notification per row, so even the key event that changes nothing posts one.
    EXPECT_EQ(posted, int(rows.size()));
    platform::NotificationCenter::defaultCenter().removeObserver(token);

    // A delta that is not a number leaves the size alone.
    log().expectWarning(QStringLiteral("performEraserSizeChangeWithEvent"));
    // A NaN or infinite magnification keeps the size at 80 and logs one warning each, two in all.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        inkora::liveSettings().eraserSize = 80;
        platform::Event event;
        event.type = EventType::Magnify;
        event.magnification = bad;
        canvas.eraser().performEraserSizeChangeWithEvent(event);
        EXPECT_EQ(inkora::liveSettings().eraserSize, 80);
    }
    EXPECT_EQ(log().count(QStringLiteral("performEraserSizeChangeWithEvent")), 2);
}

TEST_F(MRKODrawEraserTest, ScissorsRemoveOnAClickAndGatherOnADragOfMoreThanFourPoints)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    const LayerPtr a = addDrawing(canvas, QRectF(80, 80, 40, 40));
    const LayerPtr b = addDrawing(canvas, QRectF(200, 200, 40, 40));
    const LayerPtr c = addDrawing(canvas, QRectF(330, 30, 40, 40));
    drainMainQueue();
    const auto cut = [&](QPointF to) {
        pointAt(canvas, QPointF(100, 100));
        canvas.mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(100, 100), kSuper));
        // Hovering at (100, 100) with Super must pick drawing a, which spans 80 to 120; a failed
        // ASSERT leaves only the lambda.
        ASSERT_EQ(canvas.layerTrees().selectedLayer, a);
        post(pointerEvent(EventType::LeftMouseDragged, to, kSuper));
        // After the first drag, the band goes on to (250, 250) and so also meets b at (200, 200)
        // but not c at (330, 30).
        post(pointerEvent(EventType::LeftMouseDragged, QPointF(250, 250), kSuper));
        post(pointerEvent(EventType::LeftMouseUp, QPointF(250, 250), kSuper));
        press(canvas, QPointF(100, 100), kSuper);
        drainMainQueue();
    };

    // Moving exactly 4 points is still a click.
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(104, 100), kSuper));
    post(pointerEvent(EventType::LeftMouseUp, QPointF(104, 100), kSuper));
    pointAt(canvas, QPointF(100, 100));
    canvas.mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(100, 100), kSuper));
    press(canvas, QPointF(100, 100), kSuper);
    drainMainQueue();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({b, c}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Layer"));
    undo().undo();
    ASSERT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({a, b, c}));

    // 4.01 points start a band at the press point, which takes every drawing it meets.
    cut(QPointF(104.01, 100));
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>({c}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Remove Layers"));
    // Every cursor pushed during the band has been popped again.
    EXPECT_EQ(fakes().cursorStack->depth(), 0);
}
