/*
 * Tests MovedStroke, which lifts what a stroke drew into the canvas cache out into layers. It
 * covers cutting a layer from the cache, making a medium layer, rendering the medium back, and
 * keeping the part carried beyond the cache's edge as move clipping until the next cut. strokeWith
 * draws a red brush stroke of ten 10-point drags and runs its check while the press is still held,
 * after the last drag. alphaOf samples a layer's image alpha at a canvas point.
 */
#include "canvas/MovedStroke.h"

#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "platform/Geometry.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOToolColor.h"

namespace {

class MovedStrokeTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::liveSettings().limitMouseFPS = false;
        // Semitransparency is off by default; the opacity test turns it on for itself.
        inkora::liveSettings().needSemitransparent = false;
        MRKOToolColor::toolColor().setColor(red());
    }

    /// A red brush stroke of ten 10-point drags right from `from`; `during` runs after the last.
    void strokeWith(QPointF from, const std::function<void(RecordingCanvas &, inkora::MovedStroke &)> &during)
    {
        RecordingCanvas &canvas = makeBrushCanvas();
        inkora::MovedStroke moved(canvas, canvas.stroke(), canvas.layerTrees());
        // pressDraggingRight runs the check inside the gesture and reports success, which is
        // expected here.
        EXPECT_TRUE(pressDraggingRight(canvas, from, 10, 10, [&] { during(canvas, moved); }));
    }

    static int alphaOf(const platform::Layer &layer, QPointF point)
    {
        const QImage image = layer.contents()->toImage();
        // Image pixels per point: a layer 40 points wide with an image 80 pixels wide gives 2.
        const double scale = image.width() / layer.frame().width();
        const QPointF at = (point - layer.frame().topLeft()) * scale;
        // Image rows run top down while the layer's y runs up, so the row is mirrored: height - 1
        // - y.
        return qAlpha(image.pixel(int(at.x()), image.height() - 1 - int(at.y())));
    }
};

} // namespace

TEST_F(MovedStrokeTest, NothingDrawnIsNoCutButTheMediumIsStillALayer)
{
    RecordingCanvas &canvas = makeCanvas();
    // Only the pointer location is reset and nothing is drawn, so the cut below has nothing to
    // take.
    canvas.resetPointsAndRectsWithCurrentLocation(QPointF(100, 100));
    inkora::MovedStroke moved(canvas, canvas.stroke(), canvas.layerTrees());

    EXPECT_FALSE(moved.layerCutFromCache());
    const platform::LayerPtr medium = moved.makeMediumLayer();
    ASSERT_TRUE(medium);
    EXPECT_EQ(medium->superlayer(), nullptr);
    moved.renderMediumLayer(nullptr); // nothing to render back
    EXPECT_FALSE(moved.moveClipping());
}

TEST_F(MovedStrokeTest, AFinishingCutCarriesTheDrawingOpacityInItsPixels)
{
    for (bool finishing : {false, true}) {
        SCOPED_TRACE(finishing);
        inkora::liveSettings().needSemitransparent = true;
        // Drawing opacity 0.5 with semitransparency on, set before each stroke.
        inkora::liveSettings().drawingOpacity = 0.5;
        strokeWith(QPointF(100, 100), [finishing](RecordingCanvas &canvas, inkora::MovedStroke &moved) {
            const QRectF drawn = canvas.stroke().currentRect;

            const platform::LayerPtr cut = moved.layerCutFromCache(finishing);

            ASSERT_TRUE(cut);
            // The cut covers the drawn rect rounded outward to the pixel grid.
            EXPECT_EQ(cut->frame(), platform::alignedRect(drawn, platform::EdgeAlignment::Outward));
            EXPECT_EQ(cut->opacity(), 1.0);
            // (150, 100) lies on the stroke, which runs from x 100 to 200. A finishing cut bakes
            // the opacity into its pixels, 255 x 0.5, about 128, while the layer's own opacity
            // stays 1; otherwise the alpha stays 255.
            EXPECT_NEAR(alphaOf(*cut, QPointF(150, 100)), finishing ? 128 : 255, 1);
            EXPECT_FALSE(isTransparent(cacheImage(canvas))) << "a cut leaves the cache as it is";
        });
    }
}

TEST_F(MovedStrokeTest, APartCarriedBeyondTheCacheIsKeptUntilTheNextCutJoinsIt)
{
    strokeWith(QPointF(300, 100), [](RecordingCanvas &canvas, inkora::MovedStroke &moved) {
        const platform::LayerPtr medium = moved.makeMediumLayer();
        // The medium goes on the view layer and takes the stroke out of the cache.
        ASSERT_EQ(medium->superlayer(), &canvas.viewLayer());
        ASSERT_TRUE(isTransparent(cacheImage(canvas))) << "the stroke left the cache";
        // 150 points right: past the cache's edge at x 500.
        canvas.translateDrawOriginsUsingDelta(150, 0);
        // The medium's frame is moved 150 points and snapped to the pixel grid, as a real move
        // would do.
        canvas.adoptMoveLayerToPixelGrid(medium->frame().translated(150, 0), medium);

        moved.renderMediumLayer(medium);

        ASSERT_EQ(moved.moveClipping(), medium);
        // The stroke now covers x 450 to 550. Inside the cache, at 470 and 495, it is rendered
        // back and cleared from the medium; beyond x 500, at 510, it stays in the medium.
        EXPECT_EQ(cachePixel(canvas, cacheImage(canvas), QPointF(470, 100)), red()) << "rendered back";
        EXPECT_EQ(alphaOf(*medium, QPointF(495, 100)), 0) << "and cleared from the layer";
        EXPECT_EQ(alphaOf(*medium, QPointF(510, 100)), 255) << "beyond the cache it stays in the layer";
        const platform::LayerPtr cut = moved.layerCutFromCache();
        ASSERT_TRUE(cut);
        // Reaching at least 540 shows the cut took in the kept part beyond the cache.
        EXPECT_GE(cut->frame().right(), 540) << "the kept part joins the cut";
        EXPECT_EQ(alphaOf(*cut, QPointF(520, 100)), 255);
        // The cut used up the clipping, so none is left.
        EXPECT_FALSE(moved.moveClipping());

        moved.renderMediumLayer(medium);
        ASSERT_TRUE(moved.moveClipping());
        // dropMoveClipping discards the kept part without making a cut.
        moved.dropMoveClipping();
        EXPECT_FALSE(moved.moveClipping());
    });
}
