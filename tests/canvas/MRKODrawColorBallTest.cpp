/*
 * Tests the pointer ball, its halo, the brush cursor and the eraser ring on the canvas. It covers
 * when the ball shows or hides and where it sits, and which cursors are pushed over drawings and
 * with modifiers. It also checks that moving the ball repaints both its old and new places.
 * KeptPicture stands in for a window's backing store, painting each paint event's region into one
 * image that keeps earlier paints. ownMove and ownHover deliver moves marked as the canvas's own
 * window's, with the window system's pointer set first.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasPainter.h"
#include "canvas/MRKOAuxAction.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOEraserRingLayer.h"
#include "canvas/PointerBall.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/NSCursor+Resize.h"
#include "objects/MRKOBallLayer.h"
#include "platform/BitmapContext.h"
#include "platform/Keys.h"
#include "platform/fake/FakeCursorStack.h"
#include "platform/fake/FakeServices.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/canvas/CanvasFixture.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <vector>

using platform::EventType;

namespace {

// kSuper is the control flag and kCtrl the command flag.
constexpr quint64 kShift = platform::kShiftFlag;
constexpr quint64 kSuper = platform::kControlFlag;
constexpr quint64 kAlt = platform::kOptionFlag;
constexpr quint64 kCtrl = platform::kCommandFlag;

// Paints the canvas's repaints into a picture of the test's own, which keeps what each repaint left there, as a
// window's backing store does.
class KeptPicture final : public QObject
{
public:
    // The picture starts all green, so any pixel that no paint reached keeps that colour and shows
    // in a comparison.
    explicit KeptPicture(MRKODraw &canvas)
        : picture(canvas.size(), QImage::Format_ARGB32_Premultiplied),
          m_painter(canvas, canvas.stroke(), canvas.layerTrees())
    {
        picture.fill(Qt::green);
        // As an event filter this object sees the canvas's paint events before the canvas does.
        canvas.installEventFilter(this);
    }

    QImage picture;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        QPainter painter(&picture);
        // Paints only the event's region, with no transform, and leaves the rest of the picture as
        // earlier paints left it.
        m_painter.paintFrame(painter, static_cast<QPaintEvent *>(event)->region(), QTransform());
        ++paints;
        // Returning true stops the event, so the canvas does not paint itself and the picture is
        // the only result of each paint.
        return true;
    }

private:
    inkora::CanvasPainter m_painter;
};

class MRKODrawColorBallTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // Mouse moves are not rate-limited in these tests, so each move is handled as it comes.
        inkora::liveSettings().limitMouseFPS = false;
        // This program is in front, which the brush cursor needs.
        fakes().windowSystem->setFrontmost(QStringLiteral("com.Inkora.Inkora"), 1);
        // Naming the eraser cursor lets the cursor stack's calls and top() read "eraser".
        cursors().nameCursor(Resize::eraserCursor(), QStringLiteral("eraser"));
    }
    void TearDown() override
    {
        m_plainView.reset();
        CanvasFixture::TearDown();
    }

    platform::FakeCursorStack &cursors() { return *fakes().cursorStack; }

    /// A plain canvas (not a subclass), as the overlay makes it: only it takes the main canvas's rules.
    MRKODraw &makePlainCanvas()
    {
        m_plainView = std::make_unique<QWidget>();
        m_plainView->resize(400, 400);
        // Owned by m_plainView as its child and destroyed with it in TearDown.
        return *new MRKODraw(QRectF(0, 0, 400, 400), 1.0, m_plainView.get()); // child of the view
    }

    /// Motion over the canvas in its own window, as the window system delivers it.
    static platform::Event ownMove(const MRKODraw &canvas, QPointF point, quint64 flags = 0)
    {
        platform::Event event = pointerEvent(EventType::MouseMoved, point, flags);
        // The canvas's own window number marks the event as this window's; an event without it
        // counts as another window's.
        event.windowNumber = qint64(canvas.window()->winId());
        return event;
    }
    static void ownHover(MRKODraw &canvas, QPointF point, quint64 flags = 0)
    {
        pointAt(canvas, point);
        canvas.mouseMoved(ownMove(canvas, point, flags));
    }
    static bool showsBrushCursor(const MRKODraw &canvas)
    {
        // Compares pixmap cache keys, so only the very brush cursor pixmap counts.
        return canvas.cursor().pixmap().cacheKey() == Resize::brushCursor().pixmap().cacheKey();
    }
    static QPointF ballCentre(const MRKODraw &canvas) { return canvas.remoteTrackingMouseLocation(); }

private:
    std::unique_ptr<QWidget> m_plainView;
};

} // namespace

TEST_F(MRKODrawColorBallTest, HoveringADrawingWithTheHandSwapsTheBallForTheHandOnce)
{
    inkora::liveSettings().brushCursor = true;
    // The drawing covers (50, 50) to (150, 150), so a hover at (100, 100) is over it and one at
    // (300, 300) is not.
    RecordingCanvas &canvas = makeFreezeCanvas();
    addDrawing(canvas, QRectF(50, 50, 100, 100));
    canvas.mouseEntered(ownMove(canvas, QPointF(300, 300)));
    ownHover(canvas, QPointF(300, 300));
    EXPECT_FALSE(canvas.pointerBall().ballIsHidden());
    EXPECT_TRUE(showsBrushCursor(canvas));
    EXPECT_EQ(ballCentre(canvas), QPointF(300, 300));

    // The command flag over the drawing pushes the open hand and hides the ball; a second move
    // over the same drawing pushes nothing more.
    ownHover(canvas, QPointF(100, 100), kCtrl);
    ownHover(canvas, QPointF(101, 100), kCtrl);
    EXPECT_EQ(cursors().calls(), QStringList({QStringLiteral("push openHand")})) << "pushed once";
    EXPECT_TRUE(canvas.pointerBall().ballIsHidden());

    cursors().clearCalls();
    // Adding the option flag swaps the pushed cursor: a pop, then a push of dragCopy.
    ownHover(canvas, QPointF(100, 100), kCtrl | kAlt);
    EXPECT_EQ(cursors().calls(), QStringList({QStringLiteral("pop"), QStringLiteral("push dragCopy")}));

    // The arrow is set by hand, so the brush cursor check below passes only if moving off the
    // drawing sets it again.
    canvas.setCursor(Qt::ArrowCursor);
    ownHover(canvas, QPointF(300, 300), kCtrl);
    EXPECT_EQ(cursors().depth(), 0);
    EXPECT_FALSE(canvas.pointerBall().ballIsHidden()) << "the ball comes back off the drawing";
    EXPECT_TRUE(showsBrushCursor(canvas)) << "and with it the brush cursor";
    // Leaving the drawing pops only what was pushed, never an empty stack.
    EXPECT_FALSE(cursors().calls().contains(QStringLiteral("pop on empty")));
}

TEST_F(MRKODrawColorBallTest, TheBrushCursorIsSetOnlyWhileThisProgramIsInFront)
{
    inkora::liveSettings().brushCursor = true;
    RecordingCanvas &canvas = makeCanvas();
    // With another program in front there is no brush cursor. With the helper in front, a move
    // from another window still sets none, while a move in the canvas's own window sets it.
    fakes().windowSystem->setFrontmost(QStringLiteral("org.example.Other"), 2);
    ownHover(canvas, QPointF(100, 100));
    EXPECT_FALSE(showsBrushCursor(canvas));
    fakes().windowSystem->setFrontmost(QStringLiteral("com.Inkora.InkoraHelper"), 3);
    canvas.mouseMoved(pointerEvent(EventType::MouseMoved, QPointF(100, 100))); // another window's event
    EXPECT_FALSE(showsBrushCursor(canvas));
    ownHover(canvas, QPointF(100, 100));
    EXPECT_TRUE(showsBrushCursor(canvas));
    EXPECT_EQ(canvas.cursor().hotSpot(), QPoint(3, 2));

    canvas.mouseExited(ownMove(canvas, QPointF(500, 100)));
    // Leaving the canvas sets the arrow and hides the ball.
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(canvas.pointerBall().ballIsHidden());
}

TEST_F(MRKODrawColorBallTest, ADoubleClickThatBringsTheProgramForwardPutsItsOwnCursorBack)
{
    struct Row
    {
        const char *frontmost;
        bool brushCursor;
        Qt::CursorShape atOnce; // Qt::BitmapCursor: the brush cursor
        Qt::CursorShape aMomentLater;
    } rows[] = {
        {"org.example.Other", false, Qt::ArrowCursor, Qt::ArrowCursor},
        {"org.example.Other", true, Qt::CrossCursor, Qt::BitmapCursor},
        {"com.Inkora.Inkora", false, Qt::CrossCursor, Qt::CrossCursor}, // already in front: nothing to put back
    };
    // Reports Qt::BitmapCursor for the brush cursor, so each row compares one shape.
    const auto shape = [](const MRKODraw &canvas) {
        return showsBrushCursor(canvas) ? Qt::BitmapCursor : canvas.cursor().shape();
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(
            QStringLiteral("%1, brush cursor %2").arg(QLatin1String(row.frontmost)).arg(row.brushCursor).toStdString());
        inkora::liveSettings().brushCursor = row.brushCursor;
        RecordingCanvas &canvas = makeCanvas();
        canvas.setCursor(Qt::CrossCursor); // what the program in front left
        fakes().windowSystem->setFrontmost(QLatin1String(row.frontmost), 2);

        // The release is queued before the press, whose click count of 2 makes it a double click.
        post(pointerEvent(EventType::LeftMouseUp, QPointF(100, 100)));
        press(canvas, QPointF(100, 100), 0, 2);
        // The first check is right after the double click; the second comes 0.1 s later, once the
        // program is in front, when its own cursor may have been put back.
        EXPECT_EQ(shape(canvas), row.atOnce);
        fakes().windowSystem->setFrontmost(QStringLiteral("com.Inkora.Inkora"), 1); // the activation took
        advance(0.1);
        EXPECT_EQ(shape(canvas), row.aMomentLater);
    }
}

TEST_F(MRKODrawColorBallTest, TheEraserRingReplacesTheBallAndGoesWithTheEraser)
{
    RecordingCanvas &canvas = makeFreezeCanvas();
    canvas.mouseEntered(ownMove(canvas, QPointF(200, 150)));
    ownHover(canvas, QPointF(200, 150), kSuper | kAlt);
    // Control and option together choose the eraser as the quick aux action, and its cursor shows
    // even off any drawing.
    ASSERT_EQ(canvas.quickAuxAction(), quint64(MRKOAuxActionEraser));
    EXPECT_EQ(cursors().top(), QStringLiteral("eraser")) << "over the empty canvas too";
    const auto ring = canvas.pointerBall().eraserRingLayer();
    ASSERT_NE(ring, nullptr);
    // A ring of 81 centred on the pointer: 200 − 40.5 = 159.5 and 150 − 40.5 = 109.5, with a
    // corner radius of half of 81 and the inner layer inset by 1 to 79.
    EXPECT_EQ(ring->frame(), QRectF(159.5, 109.5, 81, 81)) << "eraser size 80 + 1, on the pointer";
    EXPECT_EQ(ring->cornerRadius(), 40.5);
    EXPECT_EQ(ring->borderColor(), QColor(Qt::white));
    EXPECT_EQ(ring->innerLayer()->borderColor(), QColor(Qt::black));
    EXPECT_EQ(ring->innerLayer()->frame(), QRectF(1, 1, 79, 79));
    // The ball stays in place but fully transparent while the ring shows.
    EXPECT_EQ(canvas.pointerBall().ballLayer()->opacity(), 0.0);

    ownHover(canvas, QPointF(250, 150), kSuper | kAlt);
    EXPECT_EQ(ring->frame().center(), QPointF(250, 150));

    // Dropping the option flag detaches the ring, makes the ball opaque again and pops the eraser
    // cursor.
    ownHover(canvas, QPointF(250, 150), kCtrl);
    EXPECT_EQ(canvas.pointerBall().eraserRingLayer(), nullptr);
    EXPECT_EQ(ring->superlayer(), nullptr);
    EXPECT_EQ(canvas.pointerBall().ballLayer()->opacity(), 1.0);
    EXPECT_EQ(cursors().depth(), 0);
}

TEST_F(MRKODrawColorBallTest, TheBallShowsOnlyWhereAndWhenItMay)
{
    struct Row
    {
        const char *name;
        bool hidePointingDot;
        bool disabled;
        quint64 flags;
        bool shown;
    };
    const std::vector<Row> rows = {
        {"Plain", false, false, 0, true},
        {"HidePointingDot", true, false, 0, false},
        {"DisabledDisplay", false, true, 0, false},
        {"EnteringWithShiftAndCtrl", false, false, kShift | kCtrl, false},
        {"EnteringWithMenuKey", false, false, platform::kFunctionFlag, false},
    };
    // One plain canvas serves every row; hiding the ball first lets each row's entry decide
    // afresh.
    MRKODraw &canvas = makePlainCanvas();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        canvas.hideBall();
        inkora::liveSettings().hidePointingDot = row.hidePointingDot;
        canvas.setScreenDisabled(row.disabled);
        // The entry carries the row's flags: shift with command, or the function flag, keeps the
        // ball hidden.
        canvas.mouseEntered(ownMove(canvas, QPointF(100, 100), row.flags));
        EXPECT_EQ(!canvas.pointerBall().ballIsHidden(), row.shown);
    }
}

TEST_F(MRKODrawColorBallTest, TheHaloFollowsItsSettingsAroundTheBall)
{
    inkora::liveSettings().cursorHaloSize = 30;
    inkora::liveSettings().cursorHaloOpacity = 0.3;
    RecordingCanvas &canvas = makeCanvas();
    canvas.setThickness(5); // 25 points
    canvas.mouseEntered(ownMove(canvas, QPointF(120, 80)));
    ownHover(canvas, QPointF(120, 80));
    const auto &ball = canvas.pointerBall().ballLayer();
    // The 30-point halo frame is centred on (120, 80): 120 − 15 = 105 and 80 − 15 = 65, with the
    // 25-point ball inside it.
    EXPECT_EQ(ball->frame(), QRectF(105, 65, 30, 30));
    EXPECT_EQ(ball->colorBallLayer()->frame().size(), QSizeF(25, 25));
    EXPECT_EQ(ballCentre(canvas), QPointF(120, 80));
    EXPECT_TRUE(canvas.pointerBall().bigBallIsOpaque());
    canvas.pointerBall().hideBigBall();
    EXPECT_FALSE(canvas.pointerBall().bigBallIsOpaque());
    // An update while the halo is hidden leaves it hidden.
    canvas.pointerBall().updateBigBallIfNeeded();
    EXPECT_FALSE(canvas.pointerBall().bigBallIsOpaque()) << "a hidden halo is not refreshed into view";
}

// The halo around the ball would hide where the stroke starts: it goes at the press and comes back at the release.
TEST_F(MRKODrawColorBallTest, TheHaloGoesForTheStrokeAndComesBackAtTheRelease)
{
    inkora::liveSettings().cursorHaloSize = 30;
    inkora::liveSettings().cursorHaloOpacity = 0.3;
    RecordingCanvas &canvas = makeCanvas();
    canvas.mouseEntered(ownMove(canvas, QPointF(100, 100)));
    ownHover(canvas, QPointF(100, 100));
    ASSERT_TRUE(canvas.pointerBall().bigBallIsOpaque());
    std::vector<bool> halo;
    // Records, at each drawn drag of the stroke, whether the halo is opaque.
    canvas.onDrawnDrag = [&](int) { halo.push_back(canvas.pointerBall().bigBallIsOpaque()); };
    // Four drags from (100, 100) to (200, 140) and the release are queued before the press, which
    // consumes them.
    postDrags(QPointF(100, 100), QPointF(200, 140), 4);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(200, 140)));

    press(canvas, QPointF(100, 100));

    // The halo is hidden at all four drags and opaque again after the release.
    EXPECT_EQ(halo, std::vector<bool>(4, false));
    EXPECT_TRUE(canvas.pointerBall().bigBallIsOpaque());
}

TEST_F(MRKODrawColorBallTest, AFarAwayOrBrokenRemotePositionMovesNothing)
{
    RecordingCanvas &canvas = makeCanvas();
    // A valid position is set first; each broken one below must leave it unchanged.
    canvas.setBallPosition(QPointF(40, 50));
    // Each of these positions has a NaN or infinite coordinate.
    for (const QPointF bad : {QPointF(qQNaN(), 10), QPointF(10, qInf()), QPointF(-qInf(), qQNaN())}) {
        canvas.setBallPosition(bad);
        EXPECT_EQ(ballCentre(canvas), QPointF(40, 50));
    }
}

TEST_F(MRKODrawColorBallTest, WhileAPressDragsTheBallSitsOnTheDragNotWhereTheServerLastSawThePointer)
{
    RecordingCanvas &canvas = makeCanvas();
    pointAt(canvas, QPointF(50, 50)); // the window system's pointer stays here throughout
    std::vector<QPointF> pointers;
    std::vector<QPointF> balls;
    canvas.onDrawnDrag = [&](int) {
        // Both the pointer and the ball follow the drag's points, in four even steps of (25, 10).
        pointers.push_back(canvas.mouseLocation());
        balls.push_back(ballCentre(canvas));
    };
    postDrags(QPointF(100, 100), QPointF(200, 140), 4);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(200, 140)));

    press(canvas, QPointF(100, 100));

    const std::vector<QPointF> drags = {QPointF(125, 110), QPointF(150, 120), QPointF(175, 130), QPointF(200, 140)};
    EXPECT_EQ(pointers, drags);
    EXPECT_EQ(balls, drags);
    EXPECT_EQ(canvas.mouseLocation(), QPointF(50, 50)) << "outside a drag, the window system's pointer again";
}

// They take the canvas as their delegate to find the pointer, not to show its strokes: the ink under them must not
// change a pixel of theirs.
TEST_F(MRKODrawColorBallTest, TheBallAndTheEraserRingShowNothingOfTheStrokesInProgress)
{
    struct Row
    {
        const char *name;
        quint64 flags;
    };
    for (const Row &row : {Row{"ball", 0}, Row{"eraser ring", kSuper | kAlt}}) {
        SCOPED_TRACE(row.name);
        RecordingCanvas &canvas = makeFreezeCanvas();
        canvas.mouseEntered(ownMove(canvas, QPointF(200, 150)));
        ownHover(canvas, QPointF(200, 150), row.flags);
        // The eraser-ring row reads the ring layer and the ball row the ball layer.
        const platform::Layer *layer =
            row.flags ? static_cast<const platform::Layer *>(canvas.pointerBall().eraserRingLayer().get())
                      : canvas.pointerBall().ballLayer().get();
        ASSERT_NE(layer, nullptr);
        ASSERT_FALSE(layer->bounds().isEmpty());
        const auto render = [&] {
            const QSize size = layer->bounds().size().toSize();
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // Flips y against the image height; both renders use the same transform, so they can
            // be compared pixel for pixel.
            painter.setTransform(QTransform(1, 0, 0, -1, 0, size.height()));
            layer->renderInContext(painter);
            return image;
        };
        const QImage withoutInk = render();

        // Fills the stroke cache with green, well past the canvas on every side; the second render
        // must still equal the first.
        platform::BitmapContext *cache = canvas.stroke().currentCacheContext();
        ASSERT_NE(cache, nullptr);
        cache->setFillColor(QColor(0, 255, 0));
        cache->fillRect(QRectF(-100, -100, 600, 600));

        EXPECT_EQ(render(), withoutInk);
    }
}

// A move repaints where the ball was as well as where it is, whether it moved a little (both places may go as one
// area) or far: what the screen keeps of the repaints is the canvas painted afresh.
TEST_F(MRKODrawColorBallTest, TheBallMovedNearOrFarLeavesNoTraceWhereItWas)
{
    inkora::liveSettings().cursorHaloSize = 30;
    inkora::liveSettings().cursorHaloOpacity = 0.3;
    const std::vector<QPointF> path = {{100, 100}, {103, 102}, {106, 104}, {250, 60},
                                       {252, 63},  {40, 240},  {41, 240},  {120, 120}};
    for (const bool halo : {true, false}) {
        SCOPED_TRACE(halo ? "with the halo" : "the ball alone");
        RecordingCanvas &canvas = makeCanvas(QSizeF(300, 300));
        canvas.setThickness(5);
        // Installed before the window shows, so every paint goes into the kept picture.
        KeptPicture screen(canvas);
        canvas.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.window()));
        canvas.mouseEntered(ownMove(canvas, path.front()));
        ASSERT_FALSE(canvas.pointerBall().ballIsHidden());
        // Without the halo only the ball moves, which tests the smaller repaints too.
        if (!halo)
            canvas.pointerBall().hideBigBall();
        const auto painted = [&] {
            QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::green);
            QPainter painter(&image);
            // A full fresh paint of the canvas, on the same green, which the kept picture should
            // come to equal.
            inkora::CanvasPainter(canvas, canvas.stroke(), canvas.layerTrees())
                .paintFrame(painter, QRegion(canvas.rect()), QTransform());
            return image;
        };

        // Some moves come within a frame of the last paint and wait for the next together.
        for (const QPointF point : path) {
            pointAt(canvas, point);
            // The canvas's y runs opposite to the widget's, so the point is flipped against the
            // canvas height.
            const QPointF local(point.x(), canvas.height() - point.y());
            QMouseEvent move(QEvent::MouseMove, local, canvas.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(&canvas, &move);
            // Processing events after each move lets queued repaints run, so some moves are
            // painted alone and some together.
            QCoreApplication::processEvents();
        }

        EXPECT_EQ(ballCentre(canvas), path.back());
        const QImage atTheEnd = painted();
        // The ball ends at (120, 120), which is row 300 − 120 in the widget's coordinates.
        EXPECT_NE(atTheEnd.pixel(120, 300 - 120), QColor(Qt::green).rgba()) << "the ball shows";
        // Waits until the kept picture equals a fresh paint; any leftover pixel of an old ball
        // would keep the two apart.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.picture == painted(); }))
            << "a trace is left where the ball was";
        canvas.window()->hide();
    }
}
