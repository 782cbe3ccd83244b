#include "canvas/CanvasPainter.h"

#include "canvas/CanvasLayers.h"
#include "canvas/MRKODrawToScreenMethod.h"
#include "canvas/StrokeState.h"
#include "foundation/LiveSettings.h"
#include "platform/BitmapContext.h"
#include "platform/Transaction.h"
#include "tests/canvas/CanvasFixture.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// Paints the canvas's repaints with a painter of the test's own instead of the canvas's.
class OwnPainter final : public QObject
{
public:
    explicit OwnPainter(MRKODraw &canvas) : m_painter(canvas, canvas.stroke(), canvas.layerTrees())
    {
        canvas.installEventFilter(this);
    }
    inkora::CanvasPainter m_painter;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        m_painter.paintEvent(*static_cast<QPaintEvent *>(event));
        return true;
    }
};

class CanvasPainterTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        inkora::LiveSettings &live = inkora::liveSettings();
        live.drawToScreenMethod = MRKODrawToScreenMethodDataProvider;
        live.needSemitransparent = false;
        live.drawCroppedChunks = false;
    }

    static void paintCache(MRKODraw &canvas, const QRectF &rect, const QColor &color)
    {
        platform::BitmapContext *cache = canvas.stroke().currentCacheContext();
        ASSERT_NE(cache, nullptr);
        cache->saveGState();
        cache->setBlendMode(platform::BitmapContext::BlendMode::Copy);
        cache->setFillColor(color);
        cache->fillRect(rect);
        cache->restoreGState();
    }

    /// The canvas's 300-point square painted over green by the test's own painter; pixels by view point (y up).
    static QImage paint(MRKODraw &canvas, const QRegion &region = QRegion(0, 0, 300, 300))
    {
        OwnPainter own(canvas);
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        canvas.render(&image, region.boundingRect().topLeft(), region); // the region's corner goes there
        return image;
    }
    /// The pixel as stored: premultiplied ARGB.
    static QRgb at(const QImage &image, QPointF point)
    {
        return reinterpret_cast<const QRgb *>(image.constScanLine(int(300 - point.y())))[int(point.x())];
    }
};

} // namespace

TEST_F(CanvasPainterTest, TheCanvasShowsOverItsDrawingsUnderItsOverlaysAndClearsTheRest)
{
    const QColor blue(0, 0, 255), halfRed(255, 0, 0, 128), white(255, 255, 255);
    struct Row
    {
        const char *name;
        bool drawing;
        QRectF ink;
        bool overlay;
    };
    for (const Row &row : {Row{"nothing", false, {}, false}, Row{"inkAlone", false, {10, 10, 20, 20}, false},
                           Row{"smallInkOverADrawing", true, {10, 10, 20, 20}, false},
                           Row{"wideInkOverADrawing", true, {0, 0, 280, 300}, false},
                           Row{"anOverlayOverTheInk", true, {0, 0, 280, 300}, true}}) {
        SCOPED_TRACE(row.name);
        RecordingCanvas &canvas = makeCanvas(QSizeF(300, 300));
        if (row.drawing)
            addDrawing(canvas, QRectF(0, 0, 300, 150), blue);
        if (!row.ink.isEmpty())
            paintCache(canvas, row.ink, halfRed);
        if (row.overlay) {
            platform::LayerPtr shade = platform::Layer::create();
            platform::TransactionScope transaction(true);
            shade->setFrame(QRectF(0, 0, 40, 40));
            shade->setBackgroundColor(white);
            canvas.layerTrees().overlayRoot->addSublayer(shade);
        }

        const QImage image = paint(canvas);

        const QRgb ink = row.drawing ? 0xff80007f : 0x80800000; // half red, over blue or alone
        EXPECT_EQ(at(image, {20, 20}), row.overlay ? 0xffffffff : !row.ink.isEmpty() ? ink : 0u);
        EXPECT_EQ(at(image, {295, 20}), row.drawing ? 0xff0000ff : 0u) << "the drawing alone";
        EXPECT_EQ(at(image, {295, 295}), 0u) << "nothing: cleared";
    }
}

TEST_F(CanvasPainterTest, OverAViewThatPaintsTheCanvasIsLaidOverTheViewsPixels)
{
    QWidget window;
    window.resize(300, 300);
    auto *veil = new QWidget(&window); // child: the view the canvas lies over
    veil->resize(300, 300);
    auto *canvas = new RecordingCanvas(QRectF(0, 0, 300, 300), 1.0, veil); // child of the veil
    paintCache(*canvas, QRectF(10, 10, 20, 20), QColor(255, 0, 0));

    const QImage image = paint(*canvas);

    EXPECT_EQ(at(image, {20, 20}), 0xffff0000);
    EXPECT_EQ(at(image, {200, 200}), 0xff00ff00) << "the view's pixels stay where the canvas is clear";
}

TEST_F(CanvasPainterTest, ARegionOfOverlappingAreasIsPaintedInOnePassAndNothingOutsideItChanges)
{
    struct Row
    {
        const char *name;
        QRegion region;
        QRegion areas;
    };
    const QRegion lShape = QRegion(0, 100, 200, 100) + QRegion(0, 100, 100, 200);
    const QRegion apart = QRegion(0, 0, 20, 20) + QRegion(280, 280, 20, 20);
    for (const Row &row : {Row{"oneRectangle", QRegion(10, 10, 50, 50), QRegion(10, 10, 50, 50)},
                           Row{"overlappingAreas", lShape, QRegion(0, 100, 200, 200)}, Row{"farApart", apart, apart}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(inkora::CanvasPainter::areasToPaint(row.region), row.areas);
    }

    // The L painted through its bounding rectangle: ink over a drawing, ink alone, and the corner the L leaves out.
    RecordingCanvas &canvas = makeCanvas(QSizeF(300, 300));
    addDrawing(canvas, QRectF(0, 0, 300, 150), QColor(0, 0, 255));
    paintCache(canvas, QRectF(0, 0, 280, 300), QColor(255, 0, 0, 128));

    const QImage image = paint(canvas, lShape);

    EXPECT_EQ(at(image, {50, 50}), 0xff80007fu) << "half red over blue";
    EXPECT_EQ(at(image, {150, 180}), 0x80800000u) << "half red alone";
    EXPECT_EQ(at(image, {150, 50}), 0xff00ff00u) << "outside the region: as it was";
    EXPECT_EQ(at(image, {250, 250}), 0xff00ff00u);
}

// A frame that goes straight to the window is painted into a picture of its own: the same pixels as a repaint in
// its region, the region cleared where nothing shows, and every pixel outside the region as the picture had it.
TEST_F(CanvasPainterTest, AFramePaintedAroundTheBackingStoreReplacesItsRegionsPixelsAndNoOthers)
{
    RecordingCanvas &canvas = makeCanvas(QSizeF(300, 300));
    addDrawing(canvas, QRectF(0, 0, 300, 150), QColor(0, 0, 255));
    paintCache(canvas, QRectF(0, 0, 280, 300), QColor(255, 0, 0, 128));
    const QRegion lShape = QRegion(0, 100, 200, 100) + QRegion(0, 100, 100, 200);
    const QRect bare(285, 0, 10, 10); // nothing shows there

    // The picture holds the canvas at an offset, as a window's surface holds a frame's bounds.
    QImage picture(320, 330, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::green);
    {
        QPainter painter(&picture);
        inkora::CanvasPainter(canvas, canvas.stroke(), canvas.layerTrees())
            .paintFrame(painter, lShape + bare, QTransform::fromTranslate(20, 30));
    }
    const auto at = [&](QPointF view) {
        return reinterpret_cast<const QRgb *>(picture.constScanLine(int(300 - view.y()) + 30))[int(view.x()) + 20];
    };

    EXPECT_EQ(at({50, 50}), 0xff80007fu) << "half red over blue";
    EXPECT_EQ(at({150, 180}), 0x80800000u) << "half red alone";
    EXPECT_EQ(at({290, 295}), 0x00000000u) << "cleared where nothing shows";
    EXPECT_EQ(at({150, 50}), 0xff00ff00u) << "outside the region: as it was";
    EXPECT_EQ(at({250, 250}), 0xff00ff00u);
    EXPECT_EQ(picture.pixel(5, 5), 0xff00ff00u) << "outside the canvas";
}
