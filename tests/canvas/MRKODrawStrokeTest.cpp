/*
 * Tests stroke drawing on the fixture's recording canvas. A test first posts pointer and key
 * events to the shared event queue, then calls press, which runs a loop over those events until
 * the gesture ends. Hooks such as onDrawnDrag run inside that loop, so a test can read the stroke
 * cache or send more input in the middle of a gesture. The recording canvas counts drawn drags,
 * finalize calls and blinks, and keeps the cache and layer it had at finalize, which the tests
 * check pixel by pixel against the red tool colour. Settings, tool colour and hue are global, so
 * SetUp and the tests set them before each use.
 */
#include "app/AppDelegate.h"
#include "canvas/HueWrap.h"
#include "canvas/IdleMemoryRelease.h"
#include "canvas/MRKODraw.h"
#include "canvas/MovedStroke.h"
#include "canvas/QuickArrowOverlay.h"
#include "canvas/StrokeState.h"
#include "foundation/ActionTarget.h"
#include "foundation/KQShortCut.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOToolType.h"
#include "platform/BitmapContext.h"
#include "platform/EventQueue.h"
#include "platform/Geometry.h"
#include "platform/Keys.h"
#include "platform/ShapeLayer.h"
#include "platform/fake/FakeClock.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineF>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

using platform::EventType;

namespace {

// Pages of the stroke cache's pixels the process holds in memory now.
size_t residentCachePages(const MRKODraw &canvas)
{
    // A canvas that holds no cache context has no pages to count, so the function returns 0.
    const platform::BitmapContext *cache = canvas.stroke().currentCacheContext();
    if (!cache)
        return 0;
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto bits = reinterpret_cast<uintptr_t>(cache->image().constBits());
    // mincore needs a page-aligned start, so the start is rounded down to its page: with 4096-byte
    // pages, 0x1234 becomes 0x1000.
    const uintptr_t start = bits & ~(page - 1);
    const uintptr_t end = bits + uintptr_t(cache->image().sizeInBytes());
    // One result byte per page, rounded up: a span of 4097 bytes with 4096-byte pages needs 2
    // bytes.
    std::vector<unsigned char> resident((end - start + page - 1) / page);
    EXPECT_EQ(mincore(reinterpret_cast<void *>(start), end - start, resident.data()), 0);
    // Only the lowest bit of each byte tells whether that page is resident.
    return size_t(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

} // namespace

class MRKODrawStrokeTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
        // Every pixel check compares against red(), so the tool colour has to be red before any
        // stroke.
        MRKOToolColor::toolColor().setColor(red());
    }
};

TEST_F(MRKODrawStrokeTest, ABrushDragPaintsTheDiagonalRedAndNothingBesideIt)
{
    RecordingCanvas &canvas = makeBrushCanvas(2.0);
    QImage during;
    // The cache is read during the stroke because it is emptied after finalize, as the last check
    // shows.
    canvas.onDrawnDrag = [&](int) { during = cacheImage(canvas); };
    postDrags(QPointF(100, 100), QPointF(300, 300), 20);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(300, 300)));

    press(canvas, QPointF(100, 100));

    ASSERT_FALSE(during.isNull());
    for (double t : {120.0, 150.0, 200.0, 250.0})
        EXPECT_EQ(cachePixel(canvas, during, QPointF(t, t)), red()) << t;
    // 20 points off the diagonal, either side.
    const double off = 20 / std::sqrt(2.0);
    EXPECT_EQ(cachePixel(canvas, during, QPointF(200 + off, 200 - off)).alpha(), 0);
    EXPECT_EQ(cachePixel(canvas, during, QPointF(200 - off, 200 + off)).alpha(), 0);
    EXPECT_EQ(canvas.finalizeCalls, 1);
    EXPECT_TRUE(isTransparent(cacheImage(canvas))) << "the cache is left empty for the next stroke";
}

TEST_F(MRKODrawStrokeTest, TheCacheKeepsItsPagesBetweenStrokesAndGivesThemBackOnceDrawingIsIdle)
{
    RecordingCanvas &canvas = makeBrushCanvas(2.0);
    postDrags(QPointF(50, 50), QPointF(350, 350), 30);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(350, 350)));

    press(canvas, QPointF(50, 50));

    ASSERT_EQ(canvas.finalizeCalls, 1);
    // Counted before anything reads the cache: a read maps the pages it finds empty.
    const size_t kept = residentCachePages(canvas);
    EXPECT_GT(kept, 300u) << "the stroke's pages wait for the next stroke";
    // Half the idle wait releases nothing.
    advance(inkora::IdleMemoryRelease::kIdleWait / 2);
    EXPECT_EQ(residentCachePages(canvas), kept);

    // The clock now stands one and a half waits past the stroke, beyond kIdleWait, so the pages
    // are handed back.
    advance(inkora::IdleMemoryRelease::kIdleWait);
    EXPECT_LE(residentCachePages(canvas), 2u); // the partial pages at both ends stay
    EXPECT_TRUE(isTransparent(cacheImage(canvas)));
}

TEST_F(MRKODrawStrokeTest, TheFirstSegmentWaitsForTheFourthPointerStep)
{
    const struct
    {
        int steps;
        bool drawn;
    } rows[] = {{1, false}, {3, false}, {4, true}, {6, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.steps);
        RecordingCanvas &canvas = makeBrushCanvas();
        QImage lastStep;
        canvas.onDrawnDrag = [&](int) { lastStep = cacheImage(canvas); };
        postDrags(QPointF(100, 100), QPointF(100 + 10 * row.steps, 100), row.steps);
        post(pointerEvent(EventType::LeftMouseUp, QPointF(100 + 10 * row.steps, 100)));

        press(canvas, QPointF(100, 100));

        ASSERT_FALSE(lastStep.isNull());
        EXPECT_EQ(!isTransparent(lastStep), row.drawn);
        // The release draws what a short stroke collected.
        EXPECT_FALSE(isTransparent(canvas.cacheAtFinalize));
    }
}

TEST_F(MRKODrawStrokeTest, AClickIsNoStrokeAndShowsTheClickHighlight)
{
    RecordingCanvas &canvas = makeBrushCanvas();
    // A 1.5-point move is under the two-point threshold, so the gesture is a click: no finalize,
    // one blink.
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(101.5, 100)));
    post(pointerEvent(EventType::LeftMouseUp, QPointF(101.5, 100)));

    press(canvas, QPointF(100, 100));

    EXPECT_FALSE(canvas.stroke().isMouseDraggedEnough);
    EXPECT_EQ(canvas.finalizeCalls, 0);
    EXPECT_EQ(canvas.blinks, 1);
    EXPECT_FALSE(canvas.drawingInProgress());
}

TEST_F(MRKODrawStrokeTest, DragThresholdIsTwoPointsOrOneForBrushDots)
{
    const struct
    {
        const char *name;
        qint64 splashMethod;
        double distance;
        bool dragged;
    } rows[] = {{"twoIsNotEnough", 0, 2.0, false},
                {"justOverTwo", 0, 2.01, true},
                {"dotsCountOneAndAHalf", 2, 1.5, true},
                {"dotsNotOne", 2, 1.0, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        inkora::liveSettings().splashMethod = row.splashMethod;
        RecordingCanvas &canvas = makeBrushCanvas();
        post(pointerEvent(EventType::LeftMouseDragged, QPointF(100 + row.distance, 100)));
        post(pointerEvent(EventType::LeftMouseUp, QPointF(100 + row.distance, 100)));

        press(canvas, QPointF(100, 100));

        EXPECT_EQ(canvas.stroke().isMouseDraggedEnough, row.dragged);
    }
}

TEST_F(MRKODrawStrokeTest, SpaceCarriesTheStrokeOnlyAfterElevenDrawnDrags)
{
    RecordingCanvas &canvas = makeBrushCanvas();
    QRectF rectAfterEleven;
    // Drag 11 is the last one drawn, so its rect is what the carried layer starts from.
    canvas.onDrawnDrag = [&](int n) {
        if (n == 11)
            rectAfterEleven = canvas.stroke().currentRect;
    };
    // Space goes down before the first drag, yet carrying only starts after eleven drawn drags.
    post(keyEvent(EventType::KeyDown, platform::kKeySpace));
    postDrags(QPointF(100, 100), QPointF(210, 100), 11); // drawn, although Space is down
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(210, 120)));
    // From y 120 to 180.5 the stroke is carried 60.5 points.
    postDrags(QPointF(210, 120), QPointF(210, 180.5), 3); // carried 60.5 points up
    post(pointerEvent(EventType::LeftMouseUp, QPointF(210, 180.5)));

    press(canvas, QPointF(100, 100));

    EXPECT_EQ(canvas.drawnDrags, 11);
    ASSERT_TRUE(canvas.finalizedLayer) << "the stroke ends as the layer that carried it";
    // Rounded outward to whole points, this is the frame the layer had before it was carried.
    const QRectF cut = platform::alignedRect(rectAfterEleven, platform::EdgeAlignment::Outward);
    // Dropped onto whole points: 60.5 points up becomes 60.
    EXPECT_EQ(canvas.finalizedLayer->frame(), cut.translated(0, 60));
    EXPECT_EQ(canvas.finalizedRect.topLeft(), rectAfterEleven.topLeft() + QPointF(0, 60));
    EXPECT_TRUE(isTransparent(canvas.cacheAtFinalize)) << "the carried stroke left the cache";
}

TEST_F(MRKODrawStrokeTest, ReleasingSpaceDropsTheCarriedStrokeBackIntoTheCache)
{
    RecordingCanvas &canvas = makeBrushCanvas();
    postDrags(QPointF(100, 100), QPointF(210, 100), 11);
    post(keyEvent(EventType::KeyDown, platform::kKeySpace));
    // Carried from y 100 to 200, so the first part ends 100 points higher.
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(210, 100)));
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(210, 200)));
    post(keyEvent(EventType::KeyUp, platform::kKeySpace));
    // 11 drags before Space and 5 after its release make the 16 drawn drags.
    postDrags(QPointF(210, 200), QPointF(260, 200), 5); // drawn again
    post(pointerEvent(EventType::LeftMouseUp, QPointF(260, 200)));

    press(canvas, QPointF(100, 100));

    EXPECT_EQ(canvas.drawnDrags, 16);
    EXPECT_FALSE(canvas.finalizedLayer);
    const QImage &cache = canvas.cacheAtFinalize;
    EXPECT_EQ(cachePixel(canvas, cache, QPointF(150, 200)), red()) << "the first part, carried up 100 points";
    EXPECT_EQ(cachePixel(canvas, cache, QPointF(150, 100)).alpha(), 0);
    EXPECT_EQ(cachePixel(canvas, cache, QPointF(240, 200)), red()) << "drawn after the drop";
}

TEST_F(MRKODrawStrokeTest, EscapeEndsTheStrokeAndTheRestOfTheGestureIsDropped)
{
    RecordingCanvas &canvas = makeBrushCanvas();
    postDrags(QPointF(100, 100), QPointF(150, 100), 5);
    // Escape ends the stroke at once: the drags and release after it are taken from the queue but
    // not drawn, so the queue ends empty.
    post(keyEvent(EventType::KeyDown, platform::kKeyEscape));
    postDrags(QPointF(150, 100), QPointF(200, 100), 5);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(200, 100)));

    press(canvas, QPointF(100, 100));

    EXPECT_EQ(canvas.drawnDrags, 5);
    EXPECT_EQ(canvas.finalizeCalls, 1);
    EXPECT_EQ(platform::EventQueue::shared().count(), 0u);
    EXPECT_FALSE(canvas.drawingInProgress());
}

TEST_F(MRKODrawStrokeTest, PointerSpeedMovesTheRainbowHue)
{
    // The fake clock stands still, so every drag comes in no time.
    const struct
    {
        const char *name;
        QPointF second;
        double step;
    } rows[] = {
        {"distanceInNoTimeIsFullSpeed", QPointF(110, 100), 0.0025},
        {"noDistanceInNoTimeLeavesTheHue", QPointF(105, 100), 0.0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas &canvas = makeBrushCanvas();
        canvas.setColorType(MRKOColorTypeRainbow);
        MRKODraw::setHue(0.5);
        std::vector<double> hues;
        canvas.onDrawnDrag = [&](int) { hues.push_back(MRKODraw::hue()); };
        post(pointerEvent(EventType::LeftMouseDragged, QPointF(105, 100)));
        post(pointerEvent(EventType::LeftMouseDragged, row.second));
        post(pointerEvent(EventType::LeftMouseUp, row.second));

        press(canvas, QPointF(100, 100));

        ASSERT_EQ(hues.size(), 2u);
        EXPECT_DOUBLE_EQ(hues[0], 0.5025);
        EXPECT_DOUBLE_EQ(hues[1], 0.5025 + row.step);
    }
}

TEST_F(MRKODrawStrokeTest, PressingWithTheTextToolStepsTheRainbowHue)
{
    inkora::liveSettings().textOnClick = false;
    const struct
    {
        double before;
        double during;
    } rows[] = {{0.5, 0.55}, {0.98, 0.03}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.before);
        RecordingCanvas &canvas = makeCanvas();
        canvas.setToolType(MRKOToolTypeText);
        canvas.setColorType(MRKOColorTypeRainbow);
        MRKODraw::setHue(row.before);
        post(pointerEvent(EventType::LeftMouseUp, QPointF(100, 100)));

        press(canvas, QPointF(100, 100));

        EXPECT_NEAR(canvas.hueAtBlink, row.during, 1e-12);
        EXPECT_EQ(canvas.mouseDownHue(), row.before);
    }
}

TEST_F(MRKODrawStrokeTest, OfTextDragsWaitingInTheQueueOnlyTheLastWithTheSameKeysIsDrawn)
{
    inkora::liveSettings().useConstantTextColor = true; // the rainbow moves on with every sample
    // Builds a fresh text canvas each call, posts the samples, releases at the last sample and
    // presses at (40, 40).
    const auto drag = [this](std::initializer_list<std::pair<QPointF, quint64>> samples) {
        RecordingCanvas &canvas = makeShapeCanvas(MRKOToolTypeText);
        for (const auto &[point, flags] : samples)
            post(pointerEvent(EventType::LeftMouseDragged, point, flags));
        post(pointerEvent(EventType::LeftMouseUp, std::data(samples)[samples.size() - 1].first));
        press(canvas, QPointF(40, 40));
        return &canvas;
    };
    const QPointF a(120, 90), b(200, 130), c(260, 170), d(300, 220);

    // All four drags are counted, but only one text box is drawn, equal to the box of a single
    // drag to d.
    const RecordingCanvas *burst = drag({{a, 0}, {b, 0}, {c, 0}, {d, 0}});
    const RecordingCanvas *last = drag({{d, 0}});
    EXPECT_EQ(burst->drawnDrags, 4);
    ASSERT_EQ(burst->drawnTextBoxes.size(), 1U);
    ASSERT_EQ(last->drawnTextBoxes.size(), 1U);
    EXPECT_EQ(burst->drawnTextBoxes.back(), last->drawnTextBoxes.back());

    // Shift held from the third sample on: the second is drawn before the keys change.
    const RecordingCanvas *keys = drag({{a, 0}, {b, 0}, {c, platform::kShiftFlag}, {d, platform::kShiftFlag}});
    EXPECT_EQ(keys->drawnTextBoxes.size(), 2U);
}

TEST_F(MRKODrawStrokeTest, HueWrapsIntoRangeButKeepsOne)
{
    EXPECT_NEAR(inkora::wrapHue(1.03), 0.03, 1e-12);
    EXPECT_NEAR(inkora::wrapHue(-0.25), 0.75, 1e-12);
    // Exactly 1.0 stays 1.0 rather than wrapping to 0, and NaN becomes 0.
    EXPECT_EQ(inkora::wrapHue(1.0), 1.0);
    EXPECT_EQ(inkora::wrapHue(std::nan("")), 0.0);
}

TEST_F(MRKODrawStrokeTest, TheQuickArrowHeadFollowsTheStrokeAndIsBurntInAtTheEnd)
{
    inkora::liveSettings().quickArrowHeadStyle = 1; // straight sides, so their pixels can be known
    RecordingCanvas &canvas = makeBrushCanvas();
    canvas.setToolType(MRKOToolTypeQuickArrow);
    QPointF tip, newest;
    bool glidesIn = false;
    canvas.onDrawnDrag = [&](int) {
        // A new head appears where the stroke ends: it does not slide in from the corner of the view.
        if (canvas.arrowHead().arrowOverlay() && tip.isNull())
            glidesIn = canvas.arrowHead().arrowOverlay()->animationForKey(QStringLiteral("transform")) != nullptr;
        // pointIndex is 1 just after a segment is drawn, and then pointBatch[1] is that segment's
        // newest point.
        if (canvas.arrowHead().arrowOverlay() && canvas.stroke().pointIndex == 1) { // a segment was just drawn
            tip = canvas.arrowHead().arrowOverlay()->affineTransform().map(QPointF(0, 0));
            newest = canvas.stroke().pointBatch[1];
        }
    };
    postDrags(QPointF(100, 200), QPointF(300, 200), 20);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(300, 200)));

    press(canvas, QPointF(100, 200));

    EXPECT_EQ(tip, newest) << "the tip sits at the newest point of the last segment";
    EXPECT_EQ(tip, QPointF(290, 200));
    EXPECT_FALSE(glidesIn);
    EXPECT_FALSE(canvas.arrowHead().arrowOverlay()) << "the head layer goes at the end of the stroke";
    // The sides open 30 to 37 degrees behind the tip, pointing along the stroke; 30 points back along them lies
    // well outside the 15-point stroke.
    const QImage &cache = canvas.cacheAtFinalize;
    // Both points lie about 30 points back from the tip (290, 200), one on each side of y 200, and
    // (310, 212) lies past the tip.
    EXPECT_EQ(cachePixel(canvas, cache, QPointF(263.2, 213.4)).alpha(), 255);
    EXPECT_EQ(cachePixel(canvas, cache, QPointF(263.2, 186.6)).alpha(), 255);
    EXPECT_EQ(cachePixel(canvas, cache, QPointF(310, 212)).alpha(), 0);
}

TEST_F(MRKODrawStrokeTest, AQuickArrowHeadPointsAlongItsOwnStrokeNotTheBrushStrokeBeforeIt)
{
    inkora::liveSettings().quickArrowHeadStyle = 1;
    RecordingCanvas &canvas = makeBrushCanvas();
    // A brush stroke down the view follows its direction too, in case Option shows a head on it.
    postDrags(QPointF(100, 100), QPointF(100, 300), 20);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(100, 300)));
    // This first stroke runs down the view and leaves that direction behind; the quick arrow below
    // must not take it on.
    press(canvas, QPointF(100, 100));

    canvas.setToolType(MRKOToolTypeQuickArrow);
    std::vector<double> sines;
    canvas.onDrawnDrag = [&](int) {
        if (canvas.arrowHead().arrowOverlay())
            sines.push_back(canvas.arrowHead().arrowOverlay()->affineTransform().m12());
    };
    postDrags(QPointF(100, 200), QPointF(300, 200), 20);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(300, 200)));
    press(canvas, QPointF(100, 200));

    ASSERT_FALSE(sines.empty());
    for (double sine : sines)
        EXPECT_EQ(sine, 0.0) << "the head of a stroke to the right points right from its first segment";
}

TEST_F(MRKODrawStrokeTest, ABrushShowsTheHeadOnlyWithOption)
{
    for (bool option : {false, true}) {
        SCOPED_TRACE(option);
        RecordingCanvas &canvas = makeBrushCanvas();
        bool head = false;
        canvas.onDrawnDrag = [&](int) { head = head || canvas.arrowHead().arrowOverlay() != nullptr; };
        postDrags(QPointF(100, 200), QPointF(200, 200), 10, option ? quint64(platform::kOptionFlag) : 0);
        post(pointerEvent(EventType::LeftMouseUp, QPointF(200, 200)));

        press(canvas, QPointF(100, 200));

        EXPECT_EQ(head, option);
    }
}

TEST_F(MRKODrawStrokeTest, AMovedStrokeIsCarriedByALayerAndReturnsOntoWholePoints)
{
    RecordingCanvas &canvas = makeBrushCanvas(2.0);
    postDrags(QPointF(100, 100), QPointF(200, 100), 10);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(200, 100)));
    // At the tenth and last drawn drag, the move is done by hand: the stroke leaves the cache for
    // a layer below it, then is put back.
    canvas.onDrawnDrag = [&](int n) {
        if (n != 10)
            return;
        const QRectF before = canvas.stroke().currentRect;
        platform::LayerPtr medium = canvas.movedStroke().makeMediumLayer();
        EXPECT_EQ(medium->superlayer(), &canvas.viewLayer());
        EXPECT_EQ(medium->zPosition(), -1);
        EXPECT_EQ(medium->frame(), platform::alignedRect(before, platform::EdgeAlignment::Outward));
        EXPECT_TRUE(isTransparent(cacheImage(canvas)));

        const QRectF moved = medium->frame().translated(10.25, 20.75);
        // The delta of (10.25, 20.75) is floored to (10, 20) once the layer goes onto the pixel
        // grid, and the stroke rect moves by the same whole points.
        canvas.translateDrawOriginsUsingDelta(10.25, 20.75);
        canvas.adoptMoveLayerToPixelGrid(moved, medium);
        EXPECT_EQ(medium->frame().topLeft(), medium->frame().topLeft().toPoint());
        EXPECT_EQ(medium->frame().topLeft(), QPointF(std::floor(moved.x()), std::floor(moved.y())));
        EXPECT_EQ(canvas.stroke().currentRect.topLeft(), before.topLeft() + QPointF(10, 20));

        canvas.movedStroke().renderMediumLayer(medium);
        // (150, 100) on the stroke, moved by (10, 20), lands on (160, 120).
        EXPECT_EQ(cachePixel(canvas, cacheImage(canvas), QPointF(160, 120)), red());
        EXPECT_FALSE(canvas.movedStroke().moveClipping());
    };

    press(canvas, QPointF(100, 100));

    EXPECT_EQ(canvas.drawnDrags, 10);
}

TEST_F(MRKODrawStrokeTest, QtInputReachesTheCanvasAndIsQueuedWhileAPressRuns)
{
    // The canvas sits 40 points in from the left and 10 from the top of a taller window.
    QWidget window;
    window.resize(500, 460);
    // The rect leaves 10 points above it in the 460-point window, and view y is 400 minus the
    // local y, so local (100, 300) is view (100, 100).
    auto *canvas = new RecordingCanvas(QRectF(40, 50, 400, 400), 1.0, &window); // child of the window
    canvas->setColorType(MRKOColorTypeCustom);
    canvas->setThickness(3);
    QImage during;
    canvas->onDrawnDrag = [&](int n) {
        // Each of the first 8 drawn drags sends one more Qt move, to local x 110 up to 180 at y
        // 300.
        if (n < 8) {
            // Qt delivers more input while the press runs: it joins the queue.
            const QPointF local(100 + 10 * (n + 1), 300); // y down in the canvas
            QMouseEvent drag(QEvent::MouseMove, local, canvas->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(canvas, &drag);
            return;
        }
        // After the eighth, the cache is read while the stroke is still open, then the release
        // ends the press.
        during = cacheImage(*canvas);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(180, 300), canvas->mapToGlobal(QPointF(180, 300)),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &up);
    };
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(150, 150))); // in the window, y up: (110, 100) in the view

    QMouseEvent down(QEvent::MouseButtonPress, QPointF(100, 300), canvas->mapToGlobal(QPointF(100, 300)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &down);

    EXPECT_EQ(canvas->stroke().mouseDownPoint, QPointF(100, 100)) << "in view points with y up";
    EXPECT_EQ(canvas->drawnDrags, 8);
    EXPECT_EQ(canvas->finalizeCalls, 1);
    ASSERT_FALSE(during.isNull());
    // (140, 100) lies on the path from x 100 to 180 along view y 100.
    EXPECT_EQ(cachePixel(*canvas, during, QPointF(140, 100)), red());
    EXPECT_FALSE(platform::EventQueue::shared().isTracking());
}

// A busy program reads the release that ends a stroke together with the press of the next: that press is not lost,
// its canvas is handed it once the first stroke is over.
TEST_F(MRKODrawStrokeTest, APressReadAlongWithTheReleaseOfAStrokeStartsTheNextOnceThatIsOver)
{
    QWidget window;
    window.resize(500, 460);
    auto *canvas = new RecordingCanvas(QRectF(40, 50, 400, 400), 1.0, &window); // child of the window
    canvas->setColorType(MRKOColorTypeCustom);
    canvas->setThickness(3);
    window.show(); // a hidden canvas takes no input left over
    const auto send = [&](QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, canvas->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    };
    bool sentTheNext = false;
    canvas->onDrawnDrag = [&](int) {
        // std::exchange returns the old value, so the burst below is sent only from the first
        // drawn drag.
        if (std::exchange(sentTheNext, true))
            return;
        send(QEvent::MouseButtonRelease, QPointF(110, 300), Qt::LeftButton, Qt::NoButton);
        // Local (200, 150) is view (200, 250), the mouseDownPoint checked after the drain.
        send(QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 6; ++step)
            send(QEvent::MouseMove, QPointF(200 + 10 * step, 150), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPointF(260, 150), Qt::LeftButton, Qt::NoButton);
    };
    post(pointerEvent(EventType::LeftMouseDragged, QPointF(150, 150))); // in the window, y up: (110, 100) in the view

    send(QEvent::MouseButtonPress, QPointF(100, 300), Qt::LeftButton, Qt::LeftButton);
    // Only the first stroke is finished within this send; the second press is handled when the
    // main queue is drained.
    EXPECT_EQ(canvas->finalizeCalls, 1);
    drainMainQueue();

    EXPECT_EQ(canvas->finalizeCalls, 2) << "the second press drew a stroke of its own";
    EXPECT_EQ(canvas->stroke().mouseDownPoint, QPointF(200, 250)) << "in view points with y up";
    EXPECT_EQ(platform::EventQueue::shared().count(), 0u);
    EXPECT_FALSE(platform::EventQueue::shared().holdsInput());
}

TEST_F(MRKODrawStrokeTest, TheDazadUdizShortcutWorksInsideAPressAndIsBoundAgainAfterIt)
{
    struct ShotTarget final : inkora::ActionTarget
    {
        bool respondsToAction(const QString &) const override { return true; }
        void performAction(const QString &, const platform::Event *) override { ++shots; }
        int shots = 0;
    } target;
    AppDelegate delegate;
    const auto shortCut =
        KQShortCut::shortCutWithKeyCode(platform::kKeyD, platform::kCommandFlag, &target, QStringLiteral("shot:"));
    delegate.setDazadUdizShortCut(shortCut);
    KQShortCutMonitor::defaultMonitor().bindShortCut(shortCut);
    RecordingCanvas &canvas = makeBrushCanvas();
    bool boundDuringPress = true;
    canvas.onDrawnDrag = [&](int) {
        // Records whether the shortcut is still bound while the press runs; it must not be, yet
        // Command-D read by the press's loop still fires once.
        boundDuringPress = KQShortCutMonitor::defaultMonitor().allShortCuts().contains(shortCut);
    };
    postDrags(QPointF(100, 100), QPointF(150, 100), 5);
    post(keyEvent(EventType::KeyDown, platform::kKeyD, platform::kCommandFlag));
    postDrags(QPointF(150, 100), QPointF(200, 100), 5);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(200, 100)));

    press(canvas, QPointF(100, 100));

    EXPECT_EQ(target.shots, 1);
    EXPECT_EQ(canvas.drawnDrags, 10) << "the stroke goes on after the shot";
    EXPECT_FALSE(boundDuringPress);
    EXPECT_TRUE(KQShortCutMonitor::defaultMonitor().allShortCuts().contains(shortCut));
    EXPECT_FALSE(delegate.drawingInProgress());
}

TEST_F(MRKODrawStrokeTest, ASecondLeftPressIsIgnoredAndAMoveWithoutButtonEndsThePress)
{
    RecordingCanvas &canvas = makeBrushCanvas();
    postDrags(QPointF(100, 100), QPointF(150, 100), 5);
    // This second left press is ignored, and the drags after it go on drawing.
    post(pointerEvent(EventType::LeftMouseDown, QPointF(150, 100)));
    postDrags(QPointF(150, 100), QPointF(200, 100), 5);
    // The move without a button ends the press, so the drags after it are taken from the queue but
    // not drawn.
    post(pointerEvent(EventType::MouseMoved, QPointF(200, 100))); // the button went up unseen
    postDrags(QPointF(200, 100), QPointF(250, 100), 5);

    press(canvas, QPointF(100, 100));

    EXPECT_EQ(canvas.drawnDrags, 10);
    EXPECT_EQ(canvas.finalizeCalls, 1);
    EXPECT_EQ(platform::EventQueue::shared().count(), 0u);
}

TEST_F(MRKODrawStrokeTest, ARightPressWipesTheStrokeAndStartsAgainWhereThePointerIs)
{
    RecordingCanvas &canvas = makeBrushCanvas();
    postDrags(QPointF(100, 100), QPointF(200, 100), 10);
    // The right press wipes the first part, so (150, 100) is left empty and the stroke starts
    // again at the pointer.
    post(pointerEvent(EventType::RightMouseDown, QPointF(200, 100)));
    postDrags(QPointF(200, 300), QPointF(300, 300), 10);
    post(pointerEvent(EventType::LeftMouseUp, QPointF(300, 300)));

    press(canvas, QPointF(100, 100));

    EXPECT_EQ(canvas.stroke().mouseDownPoint, canvas.mouseLocation());
    EXPECT_EQ(cachePixel(canvas, canvas.cacheAtFinalize, QPointF(150, 100)).alpha(), 0);
    EXPECT_EQ(cachePixel(canvas, canvas.cacheAtFinalize, QPointF(260, 300)), red());
}

TEST_F(MRKODrawStrokeTest, TheReleasePointEndsTheStrokeWhateverTheRateLimiterDropped)
{
    // A millisecond per clock read: drags arrive at hundreds per second, far above the limit.
    clock().setStepPerRead(0.001);
    inkora::liveSettings().limitMouseFPS = true;
    inkora::liveSettings().mouseFPSRate = 60;
    const struct
    {
        const char *name;
        MRKOToolType tool;
        qint64 fpsLimiterAction;
    } rows[] = {
        {"BrushCollectingDroppedPoints", MRKOToolTypeBrush, 0},
        {"BrushSettingDroppedPointsAside", MRKOToolTypeBrush, 1},
        {"Line", MRKOToolTypeLine, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        inkora::liveSettings().fpsLimiterAction = row.fpsLimiterAction;
        RecordingCanvas &canvas = makeBrushCanvas();
        canvas.setToolType(row.tool);
        postDrags(QPointF(20, 200), QPointF(380, 200), 30);
        post(pointerEvent(EventType::LeftMouseUp, QPointF(380, 200)));

        press(canvas, QPointF(20, 200));

        ASSERT_EQ(canvas.finalizeCalls, 1);
        // Fewer than 5 of the 30 drags were drawn, yet the line reaches x 377 because the release
        // point ends the stroke.
        EXPECT_LT(canvas.drawnDrags, 5) << "the limiter did drop drags";
        for (double x : {200.0, 300.0, 377.0})
            EXPECT_EQ(cachePixel(canvas, canvas.cacheAtFinalize, QPointF(x, 200)), red()) << x;
    }
}

TEST_F(MRKODrawStrokeTest, ADragTheRateLimiterHeldBackIsDrawnWhenThePointerRests)
{
    // Drags far faster than the limit, then the pointer rests with the button down: no further event arrives until
    // the release.
    clock().setStepPerRead(0.001);
    inkora::liveSettings().limitMouseFPS = true;
    inkora::liveSettings().mouseFPSRate = 60;
    const struct
    {
        const char *name;
        MRKOToolType tool;
        double nearEnd; // a brush's curve ends halfway to its last point
    } rows[] = {
        {"Line", MRKOToolTypeLine, 377},
        {"Arrow", MRKOToolTypeArrow, 370},
        {"Brush", MRKOToolTypeBrush, 300},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas &canvas = makeBrushCanvas();
        canvas.setToolType(row.tool);
        postDrags(QPointF(20, 200), QPointF(380, 200), 8);
        // Every drag is queued before the press, so the loop waits only once the pointer rests: the release is posted
        // as soon as the cache shows the drag's end there, or once a bound far past a frame has passed.
        QImage resting;
        // The wait gives up after 10 seconds, so a cache that never shows the end cannot hang the
        // test.
        const QDeadlineTimer giveUp(10000);
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            resting = cacheImage(canvas);
            // The release is posted only once the held-back drag shows at nearEnd, or when the
            // bound has run out.
            if (cachePixel(canvas, resting, QPointF(row.nearEnd, 200)) != red() && !giveUp.hasExpired())
                return;
            poll.stop();
            post(pointerEvent(EventType::LeftMouseUp, QPointF(380, 200)));
        });
        poll.start();

        press(canvas, QPointF(20, 200));

        ASSERT_FALSE(resting.isNull());
        EXPECT_LT(canvas.drawnDrags, 6) << "the limiter did hold drags back";
        EXPECT_EQ(cachePixel(canvas, resting, QPointF(row.nearEnd, 200)), red());
    }
}
