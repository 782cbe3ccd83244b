/*
 * Checks how MRKODraw sizes its stroke cache, maps view points onto cache and screen pixels, and
 * copies dirty rectangles to a target with each draw-to-screen method. Each test builds a canvas
 * with the fixture's makeCanvas, often after setting liveSettings fields, because the canvas reads
 * them when it is made or drawn. It then writes exact bytes into the cache with paintCache, draws
 * into a Screen and reads pixels back. Screen and the cache share one convention: view points with
 * y growing upward and a backing scale in pixels per point, so both readers flip rows.
 */
#include "canvas/MRKODraw.h"

#include "app/AppDelegate.h"
#include "canvas/MRKODrawBaseLayer.h"
#include "canvas/MRKODrawToScreenMethod.h"
#include "canvas/MRKOLowpassFilter.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/BitmapContext.h"
#include "platform/Defaults.h"
#include "tests/canvas/CanvasFixture.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// A target image standing for the screen: view points, y up, `scale` pixels per point.
struct Screen
{
    // Premultiplied RGBA, so at() returns the stored bytes, and a half-transparent colour reads
    // back with its channels already scaled by alpha.
    QImage image;
    // Maps y-up view points to QPainter's y-down space: y becomes points.height() - y, so on a
    // 100-point-high screen point y 15 is drawn at 85.
    QTransform flip;

    // The pixel size is the point size times scale, so 100×100 points at 2.0 give a 200×200 image;
    // the device pixel ratio lets painters keep working in points.
    Screen(QSizeF points, double scale, const QColor &fill)
        : image((points * scale).toSize(), QImage::Format_RGBA8888_Premultiplied)
    {
        image.setDevicePixelRatio(scale);
        image.fill(fill);
        flip = QTransform(1, 0, 0, -1, 0, points.height());
    }
    // Asks the canvas to draw only the dirty rectangle through the flipped painter; pixels outside
    // the rectangle keep the fill colour.
    void draw(MRKODraw &canvas, const QRectF &dirty)
    {
        QPainter painter(&image);
        painter.setTransform(flip);
        canvas.drawRect(dirty, painter);
    }
    QColor at(QPointF point) const
    {
        const double s = image.devicePixelRatio();
        const int x = int(point.x() * s);
        // Turns the y-up point into a top-down row: on a 200-pixel image at scale 2, y 15 gives
        // int((100 - 15) × 2) - 1 = 169, and y 0 lands on the bottom row 199.
        const int row = int((image.height() / s - point.y()) * s) - 1;
        // Four bytes per pixel in R, G, B, A order; there is no bounds check, so the point must
        // lie inside the image.
        const uchar *p = image.constScanLine(row) + x * 4;
        return QColor(p[0], p[1], p[2], p[3]);
    }
};

// Paints a rectangle of the cache, in view points, with a colour given as stored bytes.
void paintCache(MRKODraw &canvas, const QRectF &rect, const QColor &bytes)
{
    // Goes straight to the stroke's cache context rather than through stroke drawing, so a test
    // can place exact bytes at exact points.
    platform::BitmapContext *cache = canvas.stroke().currentCacheContext();
    ASSERT_NE(cache, nullptr);
    // The state is saved and restored around the fill, so the blend mode and fill colour do not
    // carry over into later drawing on the cache.
    cache->saveGState();
    // Copy blending replaces pixels instead of compositing, so a transparent fill clears the area
    // and colour bytes land unchanged.
    cache->setBlendMode(platform::BitmapContext::BlendMode::Copy);
    cache->setFillColor(bytes);
    cache->fillRect(rect);
    cache->restoreGState();
}

} // namespace

class MRKODrawTest : public CanvasFixture
{
};

TEST_F(MRKODrawTest, CacheCoversTheViewGrownByAHundredPointsAtTheBackingScale)
{
    // The cache covers the view grown by 100 points on each side: (1440 + 200) × 2 = 3280 and (900
    // + 200) × 2 = 2200 pixels, with its rect starting at -100, -100.
    MRKODraw &canvas = makeCanvas(QSizeF(1440, 900), 2.0);

    ASSERT_NE(canvas.stroke().currentCacheContext(), nullptr);
    EXPECT_EQ(canvas.stroke().currentCacheContext()->width(), 3280);
    EXPECT_EQ(canvas.stroke().currentCacheContext()->height(), 2200);
    EXPECT_EQ(canvas.stroke().contextRect, QRectF(-100, -100, 1640, 1100));
    EXPECT_EQ(canvas.displayScale(), 2.0);
    ASSERT_NE(canvas.layersContainer(), nullptr);
    // The layers container keeps the plain view frame, not the grown cache rect.
    EXPECT_EQ(canvas.layersContainer()->frame(), QRectF(0, 0, 1440, 900));
}

TEST_F(MRKODrawTest, DrawsInViewPointsAndStrokesJustOutsideTheViewLandInTheCache)
{
    // A 200×100 view at scale 2 gives an (200 + 200) × 2 = 800 by (100 + 200) × 2 = 600 pixel
    // cache; point -50, -50 lies in the margin left of and below the view.
    MRKODraw &canvas = makeCanvas(QSizeF(200, 100), 2.0);
    paintCache(canvas, QRectF(-50, -50, 10, 10), red());
    paintCache(canvas, QRectF(10, 20, 1, 1), red());

    const QImage cache = cacheImage(canvas);

    // cachePixel is the fixture's point-to-pixel lookup; the raw scan-line read below checks the
    // same mapping by hand.
    EXPECT_EQ(cachePixel(canvas, cache, QPointF(-45, -45)), red());
    EXPECT_EQ(cachePixel(canvas, cache, QPointF(10.5, 20.5)), red());
    // Point (10, 20) is pixel column (10 + 100) x 2, rows counted from the top of the 600-pixel bitmap.
    const uchar *p = cache.constScanLine(600 - 1 - (20 + 100) * 2) + (10 + 100) * 2 * 4;
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[3], 255);
}

TEST_F(MRKODrawTest, ThicknessPresetsDrawTheirWidths)
{
    // Presets 0 to 5 map to their own widths, while 6 and 1000 both give 10, the same size a new
    // canvas starts with.
    const struct
    {
        quint64 preset;
        double width;
    } rows[] = {{0, 2}, {1, 5}, {2, 10}, {3, 15}, {4, 20}, {5, 25}, {6, 10}, {1000, 10}};
    MRKODraw &canvas = makeCanvas();
    EXPECT_EQ(canvas.brushSize(), 10);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.preset);
        // The static mapping is checked first and then setThickness, so the two cannot drift
        // apart.
        EXPECT_EQ(MRKODraw::valueWithThinckness(row.preset), row.width);
        canvas.setThickness(row.preset);
        EXPECT_EQ(canvas.brushSize(), row.width);
    }
}

TEST_F(MRKODrawTest, StoredHueStartsTheRainbowOnlyWhenInRange)
{
    const struct
    {
        const char *name;
        std::optional<double> stored;
        double hue;
    } rows[] = {
        {"missing", std::nullopt, 0}, {"inside", 0.4, 0.4},     {"one", 1.0, 1.0}, {"above", 1.2, 0},
        {"below", -0.1, 0},           {"nan", std::nan(""), 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A different hue is set first, so the result shows what making the canvas did: a stored
        // value from 0 to 1 inclusive is taken, while a missing, out-of-range or NaN value leaves
        // 0 rather than the 0.7 set here.
        MRKODraw::setHue(0.7);
        if (row.stored)
            MRKOUtils::userDefaults().setDouble(*row.stored, QStringLiteral("HueSavedKey"));
        else
            MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("HueSavedKey"));
        // The canvas reads the stored hue while it is being made; the returned reference is not
        // needed.
        makeCanvas(QSizeF(50, 50));
        EXPECT_EQ(MRKODraw::hue(), row.hue);
    }
}

TEST_F(MRKODrawTest, EraserSizeIsRoundedUpToAnEvenNumber)
{
    // An odd size of 81 is raised to 82, while an even 80 stays as it is.
    inkora::liveSettings().eraserSize = 81;
    EXPECT_EQ(MRKODraw::eraserSize(), 82);
    inkora::liveSettings().eraserSize = 80;
    EXPECT_EQ(MRKODraw::eraserSize(), 80);
}

TEST_F(MRKODrawTest, EveryMethodCopiesTheDirtyPixelsOverWhatTheScreenHad)
{
    // The three named methods plus a bare 7, each expected to produce the same picture.
    const qint64 methods[] = {MRKODrawToScreenMethodDataProvider, MRKODrawToScreenMethodCreateImage,
                              MRKODrawToScreenMethodCopyDirtyPixels, 7};
    for (qint64 method : methods) {
        SCOPED_TRACE(method);
        inkora::liveSettings().drawToScreenMethod = method;
        // Cropped chunks are off, so each draw goes through the chosen method rather than a
        // prepared chunk.
        inkora::liveSettings().drawCroppedChunks = false;
        MRKODraw &canvas = makeCanvas(QSizeF(100, 100), 2.0);
        paintCache(canvas, QRectF(10, 10, 10, 10), red());
        // A blue screen shows whether each pixel in the dirty rectangle was replaced or left
        // alone.
        Screen screen(QSizeF(100, 100), 2.0, Qt::blue);

        screen.draw(canvas, QRectF(0, 0, 30, 30));

        EXPECT_EQ(screen.at(QPointF(15, 15)), red());
        // Point 25, 25 is inside the 0–30 dirty square but past the red square at 10–20, so it
        // reads a cache pixel that was never painted.
        EXPECT_EQ(screen.at(QPointF(25, 25)).alpha(), 0) << "a transparent cache pixel replaces the screen's";
        EXPECT_EQ(screen.at(QPointF(35, 35)), QColor(Qt::blue)) << "outside the dirty rectangle nothing changes";
    }
}

TEST_F(MRKODrawTest, CopyingDirtyPixelsBakesTheDrawingOpacityIn)
{
    // Through the settings, as the Preferences controls set them.
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(MRKODrawToScreenMethodCopyDirtyPixels, QStringLiteral("DrawToScreenMethod"));
    defaults.setInteger(1, QStringLiteral("SemitransparentDrawingKey"));
    defaults.setFloat(0.5f, QStringLiteral("DrawingOpacity"));
    defaults.setInteger(0, QStringLiteral("DrawCroppedChunks"));
    // The stored defaults reach liveSettings only through these AppDelegate update calls, so each
    // key is written first and its update is run afterwards.
    AppDelegate settings;
    settings.updateDrawToScreenMethod();
    settings.updateNeedSemitransparent();
    settings.updateDrawingOpacity();
    settings.updateDrawCroppedChunks();
    ASSERT_EQ(inkora::liveSettings().drawingOpacity, 0.5);
    MRKODraw &canvas = makeCanvas(QSizeF(100, 100), 2.0);
    paintCache(canvas, QRectF(10, 10, 10, 10), Qt::white);
    Screen screen(QSizeF(100, 100), 2.0, Qt::transparent);

    screen.draw(canvas, QRectF(0, 0, 50, 50));

    // White at a drawing opacity of 0.5, baked into premultiplied bytes, gives 255 × 0.5 = 127.5,
    // stored as 127 in every channel.
    EXPECT_EQ(screen.at(QPointF(15, 15)), QColor(127, 127, 127, 127));
    // Inside the 50-point dirty square but outside the white square, the copy writes transparent
    // zeros.
    EXPECT_EQ(screen.at(QPointF(30, 30)), QColor(0, 0, 0, 0));
}

TEST_F(MRKODrawTest, AnUntouchedCacheReachesTheScreenAsACacheOfTransparentPixelsWould)
{
    // An empty cache skips reading its pixels; the screen must still end up the same.
    struct Row
    {
        qint64 method;
        bool semitransparent;
    };
    // Every method is tried both with and without semitransparent drawing, with the opacity at 0.5
    // in every row.
    const std::vector<Row> rows = {
        {MRKODrawToScreenMethodDataProvider, false},    {MRKODrawToScreenMethodCreateImage, false},
        {MRKODrawToScreenMethodCopyDirtyPixels, false}, {MRKODrawToScreenMethodDataProvider, true},
        {MRKODrawToScreenMethodCreateImage, true},      {MRKODrawToScreenMethodCopyDirtyPixels, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.method << (row.semitransparent ? " semitransparent" : ""));
        inkora::liveSettings().drawToScreenMethod = row.method;
        inkora::liveSettings().needSemitransparent = row.semitransparent;
        inkora::liveSettings().drawingOpacity = 0.5;
        inkora::liveSettings().drawCroppedChunks = false;
        MRKODraw &untouched = makeCanvas(QSizeF(100, 100), 2.0);
        MRKODraw &cleared = makeCanvas(QSizeF(100, 100), 2.0);
        // The cleared canvas gets an explicit transparent fill over its whole cache, margins
        // included, so it takes the path that reads pixels.
        paintCache(cleared, QRectF(-50, -50, 200, 200), Qt::transparent);
        Screen fromUntouched(QSizeF(100, 100), 2.0, Qt::blue);
        Screen fromCleared(QSizeF(100, 100), 2.0, Qt::blue);
        // Fractional edges check that skipping the read covers exactly the pixels that the rounded
        // copy would.
        const QRectF dirty(5.25, 7.5, 40.5, 30.25);

        fromUntouched.draw(untouched, dirty);
        fromCleared.draw(cleared, dirty);

        EXPECT_NE(fromCleared.at(QPointF(20, 20)), QColor(Qt::blue)) << "the dirty rectangle is replaced";
        // Whole-image equality ties the untouched path to the cleared one, including the edge
        // pixels of the dirty rectangle.
        EXPECT_EQ(fromUntouched.image, fromCleared.image);
    }
}

TEST_F(MRKODrawTest, DirtyRectanglesReachingPastTheViewAreClippedToIt)
{
    for (qint64 method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        inkora::liveSettings().drawToScreenMethod = method;
        inkora::liveSettings().drawCroppedChunks = false;
        MRKODraw &canvas = makeCanvas(QSizeF(100, 100), 1.0);
        // The red fill covers the cache margins too, so anything drawn outside the view would show
        // red on the larger screen.
        paintCache(canvas, QRectF(-100, -100, 300, 300), red());
        // A screen larger than the view, so that drawing outside the view would show.
        Screen screen(QSizeF(600, 600), 1.0, Qt::blue);

        // The dirty rectangle spans -400 to 600 points, past the 100-point view on every side and
        // past the screen itself.
        screen.draw(canvas, QRectF(-400, -400, 1000, 1000));

        EXPECT_EQ(screen.at(QPointF(50, 50)), red());
        // Point 150, 50 lies right of the view and 50, 150 lies above it; both keep the blue fill.
        EXPECT_EQ(screen.at(QPointF(150, 50)), QColor(Qt::blue));
        EXPECT_EQ(screen.at(QPointF(50, 150)), QColor(Qt::blue));
    }
}

TEST_F(MRKODrawTest, APreparedChunkServesExactlyItsRectangleOnce)
{
    MRKODraw &canvas = makeCanvas(QSizeF(100, 100), 1.0);
    ASSERT_NE(canvas.drawBaseLayer(), nullptr) << "the base layer is in use by default";
    paintCache(canvas, QRectF(0, 0, 100, 100), red());
    // The chunk is cut from the red cache now; its rectangle and image stay on the stroke until a
    // draw asks for exactly that rectangle.
    canvas.prepareCroppedChunkWithRect(QRectF(10, 10, 20, 20));
    // The cache changes after the chunk was cut: the chunk keeps what was there.
    paintCache(canvas, QRectF(0, 0, 100, 100), Qt::white);
    ASSERT_FALSE(canvas.currentCroppedImage().isNull());

    Screen other(QSizeF(100, 100), 1.0, Qt::transparent);
    // The rectangle 10, 10, 30, 30 is not the chunk's, so the cache is read through the method and
    // shows the later white.
    other.draw(canvas, QRectF(10, 10, 30, 30));
    EXPECT_EQ(other.at(QPointF(15, 15)), QColor(Qt::white)) << "another rectangle goes through the method";
    EXPECT_EQ(canvas.stroke().croppedChunkRect, QRectF(10, 10, 20, 20)) << "and leaves the chunk in place";

    Screen exact(QSizeF(100, 100), 1.0, Qt::transparent);
    // An exact match draws the stored red chunk and then clears both the image and its rectangle,
    // so the chunk serves only once.
    exact.draw(canvas, QRectF(10, 10, 20, 20));
    EXPECT_EQ(exact.at(QPointF(15, 15)), red());
    EXPECT_TRUE(canvas.currentCroppedImage().isNull());
    EXPECT_EQ(canvas.stroke().croppedChunkRect, QRectF());
}

TEST_F(MRKODrawTest, AChunkIsClippedToTheViewAndNoneIsMadeOutsideIt)
{
    MRKODraw &canvas = makeCanvas(QSizeF(100, 100), 2.0);

    canvas.prepareCroppedChunkWithRect(QRectF(90, 90, 50, 50));
    // The 50-point square is cut at the view's 100-point edge to 10×10 points, which at scale 2 is
    // a 20×20 pixel image.
    EXPECT_EQ(canvas.stroke().croppedChunkRect, QRectF(90, 90, 10, 10));
    EXPECT_EQ(canvas.currentCroppedImage().size(), QSize(20, 20));

    // A rectangle wholly outside the view leaves no image and an empty rectangle, which also
    // clears the earlier chunk.
    canvas.prepareCroppedChunkWithRect(QRectF(200, 200, 10, 10));
    EXPECT_TRUE(canvas.currentCroppedImage().isNull());
    EXPECT_TRUE(canvas.stroke().croppedChunkRect.isEmpty());
}

TEST_F(MRKODrawTest, OnlyANewBackingScaleRemakesTheCache)
{
    MRKODraw &same = makeCanvas(QSizeF(100, 100), 1.0); // the offscreen screen's scale is 1
    const platform::BitmapContext *before = same.stroke().currentCacheContext();
    // The offscreen screen's scale already matches, so the cache object is kept; the test compares
    // pointers.
    same.viewDidChangeBackingProperties();
    EXPECT_EQ(same.stroke().currentCacheContext(), before);

    MRKODraw &other = makeCanvas(QSizeF(100, 100), 2.0);
    other.viewDidChangeBackingProperties();
    EXPECT_EQ(other.displayScale(), 1.0);
    ASSERT_NE(other.stroke().currentCacheContext(), nullptr);
    // Remade at scale 1, the cache is (100 + 200) × 1 = 300 pixels wide.
    EXPECT_EQ(other.stroke().currentCacheContext()->width(), 300);
}

TEST_F(MRKODrawTest, ANewFrameRemakesTheCacheAndMovesTheContainer)
{
    MRKODraw &canvas = makeCanvas(QSizeF(100, 100), 1.0);

    // Growing the frame to 300×200 remakes the cache at -100, -100, 200 points larger on each
    // axis: 500×400.
    canvas.updateFrameIfNeededWithNewFrame(QRectF(0, 0, 300, 200));

    EXPECT_EQ(canvas.stroke().contextRect, QRectF(-100, -100, 500, 400));
    EXPECT_EQ(canvas.layersContainer()->frame(), QRectF(0, 0, 300, 200));
    EXPECT_EQ(canvas.viewLayer().frame(), QRectF(0, 0, 300, 200));
}

TEST_F(MRKODrawTest, TheBaseLayerCanBeSwitchedOffAndTheCanvasStillDraws)
{
    inkora::liveSettings().drawCroppedChunks = false;
    MRKODraw &canvas = makeCanvas(QSizeF(100, 100), 1.0);
    paintCache(canvas, QRectF(0, 0, 50, 50), red());
    // The setting changes after the canvas exists, so the canvas sees it only through the update
    // call below.
    inkora::liveSettings().allowDrawBaseLayer = false;

    canvas.updateDrawBaseLayerOrMakeBackingLayer();

    EXPECT_EQ(canvas.drawBaseLayer(), nullptr);
    Screen screen(QSizeF(100, 100), 1.0, Qt::transparent);
    QPainter painter(&screen.image);
    painter.setTransform(screen.flip);
    // Without the base layer, the view layer renders the cache itself; a painter flipped like the
    // Screen's lets at() read the result.
    canvas.viewLayer().renderPresentationInContext(painter, QRectF(0, 0, 20, 20));
    painter.end();
    EXPECT_EQ(screen.at(QPointF(10, 10)), red());
}

TEST_F(MRKODrawTest, AShownCanvasKeepsPointerInputUncompressed)
{
    // Turned on first, so the test can see showing the window turn it off and hiding the window
    // turn it back on.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
    MRKODraw &canvas = makeCanvas(QSizeF(100, 100));
    QWidget *window = canvas.window();

    window->show();
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
    window->hide();
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
}

TEST_F(MRKODrawTest, QuittingHidesTheWindowRunsTheBlockAndStopsTheSmoother)
{
    // The shared filter is made and started before the canvas, so quitting has a running smoother
    // to stop; it is removed at the end because every test shares it.
    MRKOLowpassFilter::sharedFilter().makeFilter();
    MRKOLowpassFilter::sharedFilter().startFilter();
    MRKODraw &canvas = makeCanvas(QSizeF(100, 100));
    canvas.window()->show();
    bool ran = false;

    // The block has already run when the call returns: ran is checked straight after, with no
    // queue drained.
    canvas.cleanUpMonitorsAndQuit([&] { ran = true; });

    EXPECT_TRUE(ran);
    EXPECT_FALSE(canvas.window()->isVisible());
    EXPECT_FALSE(MRKOLowpassFilter::sharedFilter().isRunning());
    MRKOLowpassFilter::sharedFilter().removeFilter();
}

TEST_F(MRKODrawTest, WhatTheCanvasShowsLiesOverTheDrawingsWhereverItIs)
{
    // Half-transparent ink over an opaque drawing shows both; the canvas's own pixels go over the drawings whether
    // they fill a small part of the repainted area or most of it.
    struct Row
    {
        const char *name;
        QRectF ink;
    };
    const std::vector<Row> rows = {{"ink in a corner", QRectF(10, 10, 20, 20)},
                                   {"ink over most of the area", QRectF(0, 0, 280, 300)}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        inkora::liveSettings().drawToScreenMethod = MRKODrawToScreenMethodDataProvider;
        inkora::liveSettings().needSemitransparent = false;
        inkora::liveSettings().drawCroppedChunks = false;
        MRKODraw &canvas = makeCanvas(QSizeF(300, 300), 2.0);
        // The drawing covers the lower half, y 0 to 150, so points above 150 show only the cache's
        // ink or nothing.
        addDrawing(canvas, QRectF(0, 0, 300, 150), QColor(0, 0, 255));
        // Half-transparent red bytes (red 128, alpha 128) over opaque blue give red 128 and blue
        // 255 × (1 − 128/255) = 127.
        paintCache(canvas, row.ink, QColor(255, 0, 0, 128));
        QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::green); // the canvas clears what it repaints

        canvas.render(&image, QPoint(), QRegion(0, 0, 300, 300));

        // The image is 600 pixels tall at ratio 2, so point y maps to row (300 − y) × 2, flipping
        // into top-down rows.
        const auto at = [&image](QPointF p) { return image.pixelColor(int(p.x() * 2), int((300 - p.y()) * 2)); };
        EXPECT_EQ(at({20, 20}), QColor(128, 0, 127)) << "ink over the drawing";
        EXPECT_EQ(at({295, 20}), QColor(0, 0, 255)) << "the drawing alone";
        // Point 200, 250 lies above the drawing and only inside the second row's ink, so its alpha
        // is 128 there and 0 in the corner row.
        EXPECT_EQ(at({200, 250}).alpha(), row.ink.contains(QPointF(200, 250)) ? 128 : 0) << "above the drawing";
        EXPECT_EQ(at({295, 295}).alpha(), 0) << "nothing: cleared";
    }
}

TEST_F(MRKODrawTest, TheStrokeInProgressShowsUnderTheBallAroundThePointer)
{
    // The ball (a clear halo around the colour ball) rests on the stroke's end; the ink under it stays visible.
    inkora::liveSettings().drawToScreenMethod = MRKODrawToScreenMethodDataProvider;
    inkora::liveSettings().needSemitransparent = false;
    inkora::liveSettings().drawCroppedChunks = false;
    // The halo reaches 100 around the ball at 150, 150, and the red stroke runs from x 60 to 160,
    // ending 10 points past the ball.
    inkora::liveSettings().cursorHaloSize = 100;
    MRKODraw &canvas = makeCanvas(QSizeF(300, 300));
    canvas.setBallPosition(QPointF(150, 150));
    paintCache(canvas, QRectF(60, 140, 100, 20), red()); // a stroke ending at the pointer
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::green);

    canvas.render(&image, QPoint(), QRegion(0, 0, 300, 300));

    const auto at = [&image](QPointF p) { return image.pixelColor(int(p.x()), int(300 - p.y())); };
    EXPECT_EQ(at({80, 150}), red()) << "outside the halo";
    EXPECT_EQ(at({115, 150}), red()) << "inside the halo";
    EXPECT_EQ(at({140, 150}), red()) << "beside the colour ball";
    // Point 180, 150 is inside the halo but beyond the stroke's end at x 160, so nothing is drawn
    // there.
    EXPECT_EQ(at({180, 150}).alpha(), 0) << "past the stroke's end, under the halo: nothing";
}
