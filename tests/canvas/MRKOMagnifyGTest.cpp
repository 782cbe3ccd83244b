/*
 * Exercises the magnifying glass that the flashlight's hole shows. For each case it checks the
 * region captured around the pointer, how big the enlarged glass layer is and which filter it
 * uses, where the glass is placed in the layer trees, the animated toggle between scale 1 and a
 * remembered scale, how often a resting glass refreshes, and still versus live capture. Live
 * glasses capture on a worker of the fake screen grabber and deliver through the main queue.
 * waitForWorkerCaptures and settle both drain that queue while real time passes, so worker results
 * actually arrive. Every canvas comes from magnifying(), which opens the dark overlay, shows the
 * hole and moves past the opening zoom.
 */
#include "canvas/MRKOMagnifyG.h"

#include "canvas/CanvasLayers.h"
#include "canvas/Flashlight.h"
#include "canvas/Magnifier.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Animation.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeScreenGrabber.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/canvas/CanvasFixture.h"

#include <QElapsedTimer>

#include <chrono>
#include <limits>
#include <thread>

namespace {

// A point with both coordinates at the largest double. Every showCircleAtPoint call in these tests
// passes it as the second point.
const QPointF kNoPoint(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());

class MRKOMagnifyGTest : public CanvasFixture
{
protected:
    // Each test starts from a round flashlight and toggle scale 2, with method and mode both 0.
    // Single tests then override these through live().
    void SetUp() override
    {
        CanvasFixture::SetUp();
        useRoundFlashlight(2);
        live().magnifyToggleScale = 2;
        live().magnifyMethod = 0;
        live().magnifyMode = 0;
    }

    static inkora::LiveSettings &live() { return inkora::liveSettings(); }

    RecordingCanvas &magnifying(QPointF pointer = QPointF(400, 300))
    {
        RecordingCanvas &canvas = makeCanvas(QSizeF(800, 600));
        // Passing a null event still has to build the overlay, or there is no hole to magnify.
        EXPECT_TRUE(canvas.flashlight().makeDarkOverlayWithEvent(nullptr));
        canvas.flashlight().showCircleAtPoint(pointer, kNoPoint, false);
        advance(0.3); // past the opening zoom
        return canvas;
    }

    platform::FakeScreenGrabber &grabber() { return *fakes().screenGrabber; }

    // Runs what the main queue gets until the glass's worker has finished `count` captures.
    bool waitForWorkerCaptures(const MRKOMagnifyG &magnifier, quint64 count)
    {
        QElapsedTimer timer;
        timer.start();
        // The wait gives up after 5 seconds so a capture that never comes fails the test instead
        // of hanging it. The main queue is drained on every pass because worker results are
        // delivered through it.
        while (magnifier.workerCaptures() < count && timer.elapsed() < 5000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            drainMainQueue();
        }
        return magnifier.workerCaptures() >= count;
    }

    // Lets the captures the glass's refreshes asked for come in.
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        // Runs for a fixed 300 ms of real time and has no end condition. It only gives pending
        // worker deliveries time to land.
        while (timer.elapsed() < 300) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            drainMainQueue();
        }
    }
};

TEST_F(MRKOMagnifyGTest, CapturesARegionOneScaleOfTheHoleAndEnlargesIt)
{
    struct Row
    {
        const char *name;
        double scale;
        QSizeF capture;
        QSizeF glass;
        platform::Layer::Filter filter;
    };
    // The capture is the 200-point hole divided by the scale and rounded up: 200 / 1.5 → 134, 200
    // / 4 → 50, 200 / 6 → 34. The glass is the capture times the scale: 201, 200, 204. Scale 6
    // switches the glass to nearest-neighbour filtering, while 1.5 and 4 stay linear.
    const std::vector<Row> rows = {
        {"OneAndAHalf", 1.5, {134, 134}, {201, 201}, platform::Layer::Filter::Linear},
        {"Four", 4, {50, 50}, {200, 200}, platform::Layer::Filter::Linear},
        {"SixIsCrisp", 6, {34, 34}, {204, 204}, platform::Layer::Filter::Nearest},
    };
    RecordingCanvas &canvas = magnifying();
    ASSERT_TRUE(canvas.magnifier().hasMagnifyG());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        live().magnifyScale = row.scale;
        // Showing the hole again after the scale changes makes the glass recompute its region and
        // capture anew.
        canvas.flashlight().showCircleAtPoint(QPointF(400, 300), kNoPoint, false);
        MRKOMagnifyG &magnifier = *canvas.magnifier().magnifyG();
        EXPECT_EQ(magnifier.currentBitmapRect().size(), row.capture);
        EXPECT_EQ(magnifier.currentBitmapRect().center(), QPointF(400, 300)) << "centred on the pointer";
        EXPECT_EQ(canvas.magnifier().magnifyGlassLayer()->frame().size(), row.glass);
        EXPECT_EQ(canvas.magnifier().magnifyGlassLayer()->magnificationFilter(), row.filter);
        ASSERT_FALSE(grabber().calls().empty());
        const auto &call = grabber().calls().back();
        EXPECT_FALSE(call.includeWindow) << "below the overlay only";
        EXPECT_EQ(QSizeF(call.area.size()), row.capture) << "only the region is captured";
    }
}

TEST_F(MRKOMagnifyGTest, TheMethodPlacesTheGlass)
{
    struct Row
    {
        const char *name;
        qint64 method;
    };
    // Each row makes a fresh canvas through magnifying(), so the method is read when the glass is
    // built.
    for (const Row &row :
         std::vector<Row>{{"BelowDrawings", 0}, {"AboveDrawings", 2}, {"OwnWindow", 1}, {"Unknown", 7}}) {
        SCOPED_TRACE(row.name);
        live().magnifyMethod = row.method;
        RecordingCanvas &canvas = magnifying();
        ASSERT_TRUE(canvas.magnifier().magLayer());
        const platform::Layer *parent = canvas.magnifier().magLayer()->superlayer();
        if (row.method == 0) {
            EXPECT_EQ(parent, canvas.layerTrees().backRoot.get());
        } else if (row.method == 2) {
            ASSERT_EQ(parent, canvas.layerTrees().overlayRoot.get());
            // The glass must be the overlay root's first sublayer, so the shade is drawn over it.
            EXPECT_EQ(canvas.layerTrees().overlayRoot->sublayers().front(), canvas.magnifier().magLayer())
                << "below the shade";
        } else if (row.method == 1) {
            EXPECT_TRUE(canvas.magnifier().hasMagnifyGWithWidnow());
            EXPECT_NE(parent, nullptr);
            // In the own-window method the capture includes this window, so the drawings show in
            // the glass.
            EXPECT_TRUE(grabber().calls().back().includeWindow) << "the drawings are magnified too";
        } else {
            EXPECT_EQ(parent, nullptr) << "no glass placed";
        }
        canvas.flashlight().removeDarkOverlay();
        EXPECT_FALSE(canvas.magnifier().hasMagnifyG()) << "switching off removes it at once";
    }
}

TEST_F(MRKOMagnifyGTest, ToggleZoomsOutToOneAndBackToTheRememberedScale)
{
    live().magnifyScale = 3;
    // Toggling fails while the flashlight is off, and it leaves the scale untouched.
    EXPECT_FALSE(makeCanvas(QSizeF(800, 600)).magnifier().toggle2xMagnifying()) << "the flashlight is off";
    RecordingCanvas &canvas = magnifying();
    ASSERT_TRUE(canvas.magnifier().toggle2xMagnifying());
    // Zooming out sets the scale to 1 and keeps the old 3 both in the live settings and in user
    // defaults.
    EXPECT_EQ(live().magnifyScale, 1);
    EXPECT_EQ(live().magnifyToggleScale, 3);
    EXPECT_EQ(MRKOUtils::userDefaults().doubleForKey(QStringLiteral("MagnifyToggleScale")), 3);
    EXPECT_FALSE(canvas.magnifier().shouldUseMagnify());
    const platform::Animation *down =
        canvas.magnifier().magnifyGlassLayer()->animationForKey(QStringLiteral("scaleDown"));
    ASSERT_TRUE(down);
    EXPECT_DOUBLE_EQ(down->duration(), 0.2);
    advance(0.1);
    EXPECT_TRUE(canvas.magnifier().hasMagnifyG()) << "still shrinking";
    advance(0.15);
    // 0.1 + 0.15 = 0.25 s is past the 0.2 s shrink, so the glass is gone. Its scale of 1 no longer
    // calls for magnifying.
    EXPECT_FALSE(canvas.magnifier().hasMagnifyG());

    ASSERT_TRUE(canvas.magnifier().toggle2xMagnifying());
    EXPECT_EQ(live().magnifyScale, 3);
    ASSERT_TRUE(canvas.magnifier().hasMagnifyG());
    EXPECT_TRUE(canvas.magnifier().magnifyGlassLayer()->animationForKey(QStringLiteral("scaleUp")));
}

TEST_F(MRKOMagnifyGTest, AZoomInDuringAZoomOutLastsAsLongAsItRan)
{
    live().magnifyScale = 3;
    RecordingCanvas &canvas = magnifying();
    ASSERT_TRUE(canvas.magnifier().toggle2xMagnifying());
    advance(0.08);
    ASSERT_TRUE(canvas.magnifier().toggle2xMagnifying());
    const platform::Animation *up = canvas.magnifier().magnifyGlassLayer()->animationForKey(QStringLiteral("scaleUp"));
    ASSERT_TRUE(up);
    // The zoom-in replaces the zoom-out and lasts the 0.08 s the zoom-out had run, instead of a
    // full duration.
    EXPECT_NEAR(up->duration(), 0.08, 1e-9);
    EXPECT_FALSE(canvas.magnifier().magnifyGlassLayer()->animationForKey(QStringLiteral("scaleDown")));
    advance(0.3);
    EXPECT_TRUE(canvas.magnifier().hasMagnifyG()) << "the zoom in keeps the glass";
}

TEST_F(MRKOMagnifyGTest, ARestingGlassRefreshesAtMostThirtyTimesASecond)
{
    RecordingCanvas &canvas = magnifying();
    const size_t before = grabber().calls().size();
    // 200 steps of 5 ms make one second. The 25 to 30 bound allows for timer granularity, but
    // never more than 30.
    for (int i = 0; i < 200; ++i)
        advance(0.005);
    const size_t refreshes = grabber().calls().size() - before;
    EXPECT_GE(refreshes, 25u);
    EXPECT_LE(refreshes, 30u);
    (void)canvas;
}

TEST_F(MRKOMagnifyGTest, StillModeCapturesOnceAndShowsBlackBeyondTheDisplay)
{
    live().magnifyMode = 1;
    // The pointer at x 10 puts part of the capture left of the display.
    RecordingCanvas &canvas = magnifying(QPointF(10, 300));
    const size_t grabs = grabber().calls().size();
    EXPECT_EQ(grabs, 1u) << "one still image";
    EXPECT_FALSE(canvas.magnifier().magnifyG()->isUpdating());
    canvas.flashlight().showCircleAtPoint(QPointF(20, 290), kNoPoint, false);
    // Moving the hole in still mode reuses the one image and triggers no new grab.
    EXPECT_EQ(grabber().calls().size(), grabs);

    const QImage image = canvas.magnifier().magnifyG()->cachedImage()->toImage();
    // The fake screen is green, so black pixels mark parts of the capture that lie off the
    // display.
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), QColor(0, 0, 0)) << "left of the display";
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() / 2), QColor(0, 255, 0)) << "the screen below";
}

TEST_F(MRKOMagnifyGTest, LiveCapturesAreCutToTheDisplay)
{
    // The same checks run once with captures on the main thread and once on a worker. The two
    // kinds of capture are recorded in different lists, calls and workerCalls.
    for (const bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "on a worker" : "here");
        grabber().setWorkers(worker);
        RecordingCanvas &canvas = magnifying(QPointF(400, 300));
        settle();
        const quint64 shown = canvas.magnifier().magnifyG()->workerCaptures();
        // Near the top-right corner the 100-point capture around (790, 10) reaches past the
        // display's right and top edges.
        canvas.flashlight().showCircleAtPoint(QPointF(790, 10), kNoPoint, false);
        if (worker) {
            ASSERT_TRUE(waitForWorkerCaptures(*canvas.magnifier().magnifyG(), shown + 1));
            // On a worker the finished capture is shown only by the next refresh of the resting
            // glass, so the clock is moved past one interval.
            advance(0.04); // the resting glass shows it
        }
        const QRect area = worker ? grabber().workerCalls().back().area : grabber().calls().back().area;
        EXPECT_LE(area.right(), 799) << "nothing beyond the display becomes pixels";
        const QImage image = canvas.magnifier().magnifyG()->cachedImage()->toImage();
        // The image keeps the full 100 by 100 region and fills the part cut off by the display
        // with black.
        EXPECT_EQ(image.size(), QSize(100, 100));
        EXPECT_EQ(image.pixelColor(image.width() - 1, 0), QColor(0, 0, 0)) << "right of the display";
        EXPECT_EQ(image.pixelColor(0, image.height() - 1), QColor(0, 0, 0)) << "below it";
        EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 255, 0)) << "the screen below the overlay";
        canvas.flashlight().removeDarkOverlay();
    }
}

TEST_F(MRKOMagnifyGTest, ALiveGlassCapturesOnAWorkerAndShowsTheNewestCaptureOnTheHole)
{
    // Each worker capture takes 40 ms, so the five moves below all happen while the first one
    // runs.
    grabber().setWorkers(true, std::chrono::milliseconds(40));
    RecordingCanvas &canvas = magnifying(QPointF(400, 300));
    MRKOMagnifyG &magnifier = *canvas.magnifier().magnifyG();
    ASSERT_TRUE(magnifier.cachedImage()) << "the first capture is taken at once";
    settle();
    const size_t here = grabber().calls().size();
    const size_t before = grabber().workerCalls().size();
    const quint64 shown = magnifier.workerCaptures();
    const platform::ImagePtr first = magnifier.cachedImage();

    // Moves while a capture runs: the glass goes along with the hole at once, the newest request waits and the
    // ones between are never taken.
    for (const double x : {420.0, 440.0, 460.0, 480.0, 500.0}) {
        canvas.flashlight().showCircleAtPoint(QPointF(x, 300), kNoPoint, false);
        // The glass frame follows the 200-point hole centred on x at once, while its contents stay
        // on the old capture.
        EXPECT_EQ(canvas.magnifier().magnifyGlassLayer()->frame(), QRectF(x - 100, 200, 200, 200));
        EXPECT_EQ(magnifier.cachedImage(), first);
    }
    // Only two worker captures are awaited: the one the first move started and the one queued by
    // the last move.
    ASSERT_TRUE(waitForWorkerCaptures(magnifier, shown + 2));
    settle();
    EXPECT_EQ(canvas.magnifier().magnifyGlassLayer()->contents(), first)
        << "a capture finished while the hole moves waits";
    // The worker calls are copied before advance(0.04), because that refresh asks for another
    // capture that would otherwise be counted.
    std::vector<platform::FakeScreenGrabber::WorkerCall> calls = grabber().workerCalls();
    calls.erase(calls.begin(), calls.begin() + qsizetype(before));
    advance(0.04); // shown by the resting glass's refresh, which asks for the next
    ASSERT_EQ(calls.size(), 2u);
    // The first move to x 420 gives a 100-point region at 420 - 50 = 370. The last move to 500
    // gives 450. The moves to 440, 460 and 480 were never captured.
    EXPECT_EQ(calls.front().area, QRect(370, 250, 100, 100)) << "the first move's";
    EXPECT_EQ(calls.back().area, QRect(450, 250, 100, 100)) << "the last move's";
    EXPECT_NE(calls.back().thread, std::this_thread::get_id());
    EXPECT_EQ(grabber().calls().size(), here) << "nothing more captured on the main thread";
    EXPECT_EQ(magnifier.currentBitmapRect(), QRectF(450, 250, 100, 100));
    EXPECT_NE(magnifier.cachedImage(), first);
    EXPECT_EQ(canvas.magnifier().magnifyGlassLayer()->contents(), magnifier.cachedImage());
    // The frame stays where the last move, to x 500, put it: 500 - 100 = 400.
    EXPECT_EQ(canvas.magnifier().magnifyGlassLayer()->frame(), QRectF(400, 200, 200, 200));
}

// Where frames take longer than the refresh interval (a slow display server) the hole still moves: a capture that
// finishes between two such moves waits for the next one instead of a repaint of its own.
TEST_F(MRKOMagnifyGTest, BetweenSlowMovesAFinishedCaptureWaitsForTheNextMove)
{
    grabber().setWorkers(true, std::chrono::milliseconds(20));
    RecordingCanvas &canvas = magnifying(QPointF(400, 300));
    MRKOMagnifyG &magnifier = *canvas.magnifier().magnifyG();
    settle();
    canvas.flashlight().showCircleAtPoint(QPointF(410, 300), kNoPoint, false);
    // 50 ms between moves is longer than the refresh interval, which the ARestingGlass test bounds
    // at no more than 30 per second.
    advance(0.05);
    settle();
    canvas.flashlight().showCircleAtPoint(QPointF(420, 300), kNoPoint, false); // moves come every 50 ms
    const platform::ImagePtr before = canvas.magnifier().magnifyGlassLayer()->contents();
    const quint64 shown = magnifier.workerCaptures();

    // The 40 ms advance passes the refresh interval but stays inside the 50 ms between moves. The
    // finished capture must therefore wait for the next move and not trigger a repaint of its own.
    advance(0.04); // past the refresh interval since the move, within the moves' own
    ASSERT_TRUE(waitForWorkerCaptures(magnifier, shown + 1));
    EXPECT_EQ(canvas.magnifier().magnifyGlassLayer()->contents(), before) << "held for the next move";

    canvas.flashlight().showCircleAtPoint(QPointF(430, 300), kNoPoint, false);
    // The next move brings in the held capture along with the new hole position.
    EXPECT_NE(canvas.magnifier().magnifyGlassLayer()->contents(), before);
    EXPECT_EQ(canvas.magnifier().magnifyGlassLayer()->contents(), magnifier.cachedImage());
}

TEST_F(MRKOMagnifyGTest, RemovingTheGlassEndsItsWorkerAndDropsTheCaptureUnderWay)
{
    grabber().setWorkers(true, std::chrono::milliseconds(50));
    RecordingCanvas &canvas = magnifying();
    canvas.flashlight().showCircleAtPoint(QPointF(420, 300), kNoPoint, false);
    // The move starts a 50 ms worker capture, so one worker is alive when the overlay is removed.
    EXPECT_EQ(grabber().workersAlive(), 1);
    canvas.flashlight().removeDarkOverlay();
    EXPECT_FALSE(canvas.magnifier().hasMagnifyG());
    EXPECT_EQ(grabber().workersAlive(), 0) << "the worker and its grabber are gone with the glass";
    // Removal waits for the capture under way. Its result is then posted to the main queue after
    // the glass is gone.
    EXPECT_EQ(grabber().workerCalls().size(), 1u) << "the capture under way finished first";
    drainMainQueue(); // its delivery finds no glass

    // A still glass never starts one.
    live().magnifyMode = 1;
    RecordingCanvas &still = magnifying();
    still.flashlight().showCircleAtPoint(QPointF(420, 300), kNoPoint, false);
    // In still mode the capture is taken once, with no worker, so none is alive after a move.
    EXPECT_EQ(grabber().workersAlive(), 0);
}

TEST_F(MRKOMagnifyGTest, WithoutACompositingManagerLiveModeTakesOneStillImage)
{
    fakes().windowSystem->setCompositing(false);
    RecordingCanvas &canvas = magnifying();
    canvas.flashlight().showCircleAtPoint(QPointF(300, 300), kNoPoint, false);
    // Without a compositing manager live mode takes one grab and logs it once, and later moves add
    // no grabs.
    EXPECT_EQ(grabber().calls().size(), 1u);
    EXPECT_EQ(log().count(QStringLiteral("no compositing manager")), 1);
}

TEST_F(MRKOMagnifyGTest, AnAbsurdRatioAllocatesNothingDisplaySized)
{
    // A huge flashlight ratio would ask for an enormous hole. The glass is still made, but no grab
    // may cover more than the 800 by 600 display.
    MRKOUtils::setFlashLightRatio(1e9);
    log().expectWarning(QStringLiteral("bitmapWithRect"));
    RecordingCanvas &canvas = magnifying();
    EXPECT_TRUE(canvas.magnifier().hasMagnifyG());
    for (const auto &call : grabber().calls())
        EXPECT_LE(double(call.area.width()) * call.area.height(), 800.0 * 600);
}

} // namespace
