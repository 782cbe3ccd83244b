/*
 * Checks how MRKODraw snapshots are taken and loaded through canvas.snapshots(). Taking a snapshot
 * copies the drawn layers and captures a screen bitmap at device pixels, while the current
 * snapshot holds the live layers themselves. Loading depends on the dissolve mode: in Freeze it
 * replaces the canvas drawings as a single step on the app-wide undo manager, and in Fade it adds
 * layers that fade away and registers nothing. storedShot builds a stored snapshot by hand for the
 * load tests. The last tests cover the shadow helpers and the flash shot that goes to the
 * clipboard.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasSnapshots.h"
#include "canvas/CanvasUndo.h"
#include "canvas/Flashlight.h"
#include "canvas/MRKODissolveMode.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "platform/UndoManager.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tests/canvas/CanvasFixture.h"

#include <QClipboard>
#include <QGuiApplication>

using platform::LayerPtr;

namespace {

class MRKODrawSnapshotsTest : public CanvasFixture
{
protected:
    // The app-wide undo manager, on which load steps are registered.
    static platform::UndoManager &undo() { return AppDelegate::undoManager(); }

    // Returned by value, so comparing it with the undo list checks that both hold the same layers
    // in the same order.
    static std::vector<LayerPtr> sublayers(const MRKODraw &canvas) { return canvas.layersContainer()->sublayers(); }
    /// A stored shot of display `index` with one drawing at `at` and a screen image, as the roll gives it back.
    static std::shared_ptr<MRKOSnapshot> storedShot(qint64 index, QPointF at)
    {
        // The drawing is a 20 by 20 blue image at `at`. The white 400 by 400 screen and the bounds
        // match makeCanvas's default canvas, and `index` is the display the shot belongs to.
        LayerPtr layer = platform::Layer::create();
        QImage image(20, 20, QImage::Format_RGBA8888_Premultiplied);
        image.fill(QColor(0, 0, 255));
        layer->setFrame(QRectF(at, QSizeF(20, 20)));
        layer->setContents(std::make_shared<const QImage>(image));
        QImage screen(400, 400, QImage::Format_RGBA8888_Premultiplied);
        screen.fill(Qt::white);
        return MRKOSnapshot::snapshotWithLayers({layer}, screen, QRectF(0, 0, 400, 400), index);
    }
};

} // namespace

TEST_F(MRKODrawSnapshotsTest, ASnapshotHoldsCopiesOverTheScreenAndTheCurrentSnapshotTheDrawingsThemselves)
{
    RecordingCanvas &canvas = makeCanvas();
    canvas.setDissolveMode(MRKODissolveModeFreeze);
    canvas.setIndex(1);
    const LayerPtr drawn = finishSquare(canvas, QPointF(10, 10), red());

    // The current snapshot shares the drawn layer object itself and carries no screen bitmap.
    const std::shared_ptr<MRKOSnapshot> current = canvas.currentSnapshot();
    EXPECT_EQ(current->layers(), std::vector<LayerPtr>{drawn});
    EXPECT_TRUE(current->screenBitmap().isNull());
    EXPECT_EQ(current->screenIndex(), 1);
    EXPECT_EQ(current->bounds(), QRectF(0, 0, 400, 400));

    // Set just before snapshot(), which copies the setting into the shot.
    inkora::liveSettings().overallShadow = true;
    const std::shared_ptr<MRKOSnapshot> shot = canvas.snapshots().snapshot();
    ASSERT_EQ(shot->layers().size(), 1u);
    EXPECT_NE(shot->layers().front(), drawn) << "a copy";
    EXPECT_EQ(shot->layers().front()->frame(), drawn->frame());
    EXPECT_EQ(shot->name(), MRKOSnapshotManager::sharedSnapshotManager().snapshotName());
    EXPECT_TRUE(shot->overallShadow());
    EXPECT_EQ(shot->screenIndex(), 1);
}

TEST_F(MRKODrawSnapshotsTest, InFreezeModeLoadingIsOneUndoStepThatSwapsTheWholeSetOfDrawings)
{
    RecordingCanvas &canvas = makeCanvas();
    canvas.setDissolveMode(MRKODissolveModeFreeze);
    const LayerPtr before = finishSquare(canvas, QPointF(10, 10), red());
    const std::shared_ptr<MRKOSnapshot> shot = storedShot(0, QPointF(100, 100));

    // A Freeze load copies the stored layer into both the undo list and the sublayers, replacing
    // the red square, as one step named Apply Snapshot.
    canvas.snapshots().loadSnapshot(shot);
    ASSERT_EQ(canvas.undo().layers().size(), 1u);
    const LayerPtr loaded = canvas.undo().layers().front();
    EXPECT_NE(loaded, shot->layers().front()) << "a stored snapshot's drawings are copied";
    EXPECT_EQ(loaded->frame(), QRectF(100, 100, 20, 20));
    EXPECT_EQ(sublayers(canvas), canvas.undo().layers());
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Apply Snapshot"));

    // Undo brings back the same layer object, and redo brings back the same loaded copy rather
    // than a new one.
    undo().undo();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>{before}) << "the very drawings that were there";
    EXPECT_EQ(sublayers(canvas), canvas.undo().layers());
    undo().redo();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>{loaded});

    // Loading the identical shot again changes nothing. After the queued work runs, the list still
    // holds the earlier copy, and one undo still goes straight back to the red square.
    canvas.snapshots().loadSnapshot(shot);
    drainMainQueue();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>{loaded}) << "what is on the canvas already is left alone";
    undo().undo();
    EXPECT_EQ(canvas.undo().layers(), std::vector<LayerPtr>{before}) << "and it registered no step of its own";
}

TEST_F(MRKODrawSnapshotsTest, ASnapshotOfAnotherDisplayOrWithoutDrawingsLoadsNothing)
{
    RecordingCanvas &canvas = makeCanvas();
    canvas.setDissolveMode(MRKODissolveModeFreeze);
    canvas.setIndex(1);
    // A display-2 shot is refused on a canvas of index 1, and a shot with no layers is refused
    // too; neither leaves layers or an undo step.
    canvas.snapshots().loadSnapshot(storedShot(2, QPointF(5, 5)));
    auto empty = MRKOSnapshot::snapshotWithLayers({}, QImage(), QRectF(0, 0, 400, 400), 1);
    canvas.snapshots().loadSnapshot(empty);
    EXPECT_TRUE(canvas.undo().layers().empty());
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(MRKODrawSnapshotsTest, InFadeModeLoadedDrawingsFadeLikeFreshOnesWithoutAnUndoStep)
{
    RecordingCanvas &canvas = makeCanvas();
    canvas.setDissolveMode(MRKODissolveModeFade);
    // A Fade load shows the layer but leaves both the undo list and the undo history empty; 10
    // seconds are enough for it to fade out.
    canvas.snapshots().loadSnapshot(storedShot(0, QPointF(30, 30)));
    EXPECT_EQ(sublayers(canvas).size(), 1u);
    EXPECT_TRUE(canvas.undo().layers().empty());
    EXPECT_FALSE(undo().canUndo());
    advance(10);
    EXPECT_TRUE(sublayers(canvas).empty()) << "faded out";
}

TEST_F(MRKODrawSnapshotsTest, TheDrawingsShadowTreatsAScaleNotAboveZeroAsOneAndScalesAGivenShadow)
{
    // 0 and -1 must give the same shadow as 1: radius 2, offset (0, -1), full opacity, black.
    for (const double scale : {0.0, -1.0, 1.0}) {
        SCOPED_TRACE(scale);
        platform::Layer layer;
        inkora::CanvasSnapshots::enableShadowOnLayerScale(std::nullopt, layer, scale);
        EXPECT_EQ(layer.shadowRadius(), 2);
        EXPECT_EQ(layer.shadowOffset(), QPointF(0, -1));
        EXPECT_EQ(layer.shadowOpacity(), 1);
        EXPECT_EQ(layer.shadowColor(), QColor(0, 0, 0));
    }
    platform::Layer layer;
    // A given shadow is scaled as a whole: radius 4 × 2 = 8 and offset (2, -3) × 2 = (4, -6).
    inkora::CanvasSnapshots::enableShadowOnLayerScale(inkora::CanvasSnapshots::Shadow{4, QPointF(2, -3)}, layer, 2);
    EXPECT_EQ(layer.shadowRadius(), 8);
    EXPECT_EQ(layer.shadowOffset(), QPointF(4, -6));
    // Disabling leaves opacity 0 and an invalid colour.
    inkora::CanvasSnapshots::disableShadowOnLayer(layer);
    EXPECT_EQ(layer.shadowOpacity(), 0);
    EXPECT_FALSE(layer.shadowColor().isValid());
}

TEST_F(MRKODrawSnapshotsTest, ASnapshotHoldsTheScreenBelowAtTheDisplaysPixels)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(400, 300), 2.0);
    canvas.setDissolveMode(MRKODissolveModeFreeze);
    finishSquare(canvas, QPointF(10, 10), red());

    const std::shared_ptr<MRKOSnapshot> shot = canvas.snapshots().snapshot();

    // 400 by 300 points at scale 2.0 is 800 by 600 pixels.
    EXPECT_EQ(shot->screenBitmap().size(), QSize(800, 600));
    EXPECT_EQ(shot->layers().size(), 1u);
}

TEST_F(MRKODrawSnapshotsTest, AQuickTourSnapshotHoldsAPlainBitmapOfTheCanvasPixels)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(1440, 900), 2.0);
    canvas.setDissolveMode(MRKODissolveModeFreeze);
    const LayerPtr drawn = finishSquare(canvas, QPointF(10, 10), red());

    const std::shared_ptr<MRKOSnapshot> shot = canvas.snapshots().quickTourSnapshot();

    // 1440 by 900 at scale 2.0 gives 2880 by 1800 pixels, while the bounds stay in points.
    EXPECT_EQ(shot->screenBitmap().size(), QSize(2880, 1800));
    ASSERT_EQ(shot->layers().size(), 1u);
    EXPECT_NE(shot->layers().front(), drawn);
    EXPECT_EQ(shot->bounds(), QRectF(0, 0, 1440, 900));
}

TEST_F(MRKODrawSnapshotsTest, AFlashShotGoesToTheClearedClipboardAndATinySelectiveOneIsNone)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(400, 300), 2.0);
    inkora::liveSettings().takeCopyDazadUdizToClipboard = true;
    // This text must be gone afterwards, which shows the clipboard is cleared before the image
    // goes in.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    const std::shared_ptr<MRKOSnapshot> shot = canvas.snapshots().dazadUdiz();

    ASSERT_NE(shot, nullptr);
    // The flash shot holds only the screen bitmap, with no layers.
    EXPECT_FALSE(shot->hasLayers());
    EXPECT_EQ(shot->bounds(), QRectF(0, 0, 400, 300));
    EXPECT_EQ(shot->screenBitmap().size(), QSize(800, 600));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(800, 600));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "the clipboard was cleared first";

    // The selective flashlight's portion: at most a point wide gives none.
    ASSERT_TRUE(canvas.flashlight().makeDarkOverlayWithEvent(nullptr));
    // The dark overlay must exist and the selective flag must be on before circles are shown; each
    // dazadUdiz call then follows the circle shown last.
    canvas.setSelectiveFlashlightFlag(true);
    // A circle from (100, 100) to (101, 200) is 1 point wide, so no shot is made.
    canvas.flashlight().showCircleAtPoint(QPointF(100, 100), QPointF(101, 200), false);
    EXPECT_EQ(canvas.snapshots().dazadUdiz(), nullptr);
    canvas.flashlight().showCircleAtPoint(QPointF(100, 100), QPointF(150, 200), false);
    const std::shared_ptr<MRKOSnapshot> portion = canvas.snapshots().dazadUdiz();
    ASSERT_NE(portion, nullptr);
    // (100, 100) to (150, 200) gives width 50 and height 100, with the origin at 0.
    EXPECT_EQ(portion->bounds(), QRectF(0, 0, 50, 100));
}
