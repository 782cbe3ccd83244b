/*
 * Tests that an MRKOSnapshot renders its screen image and drawings into pictures and exports them
 * as PNG, PDF, PSD, named folder files, clipboard images and save-panel writes. Each test builds a
 * snapshot through the SnapshotsFixture helpers and asks it for an image or a file under the
 * fixture's home folder. It then checks pixels and sizes, or the layer tree that external readers
 * report for the file. The expected numbers assume the fixture's snapshot is 2880 x 1800 pixels at
 * display scale 2, with drawings framed in points and y pointing up. The last test runs rendering,
 * folder export and archiving on three threads while the main thread keeps renaming the snapshot.
 */
#include "platform/Contents.h"
#include "platform/fake/FakeSavePanel.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "tests/snapshots/ExternalReaders.h"
#include "tests/snapshots/PsdFile.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class MRKOSnapshotExportTest : public SnapshotsFixture
{
protected:
    // Every export in these tests is written into, and read back from, the fixture's home folder.
    QString path(const QString &name) const { return QDir(home()).filePath(name); }

    // Returns the layer at index in a group's "children" array of the JSON that readPsd gives, for
    // checks on one layer's bbox or effects.
    static QJsonObject child(const QJsonObject &group, int index)
    {
        return group[QStringLiteral("children")].toArray().at(index).toObject();
    }
    // Collects each layer's "name" in order, so a whole level of the layer tree can be compared
    // with one expected list.
    static QStringList names(const QJsonArray &layers)
    {
        QStringList out;
        for (const QJsonValue &layer : layers)
            out << layer.toObject()[QStringLiteral("name")].toString();
        return out;
    }

    // Parses a PSD into JSON with the psd-tools reader, giving it home() as well. The tests later
    // read 001.png, Whiteboard.png and composite.png from there. An empty result records the
    // reader's error as a non-fatal failure, and the caller's own key checks then fail.
    QJsonObject readPsd(const QString &file)
    {
        QString error;
        const QJsonObject psd = readers::psdTools(file, home(), &error);
        EXPECT_FALSE(psd.isEmpty()) << qPrintable(error);
        return psd;
    }
};

// Compares every channel, alpha included, within tolerance, for values a rasterizer or colour
// conversion can shift slightly: red 250 against 255 passes at the default 8, and 246 does not.
bool isNear(const QColor &a, const QColor &b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The thumbnail is 152 x 95 points held at the display's scale 2, so its pixels are 304 x 190.
TEST_F(MRKOSnapshotExportTest, ThumbnailFitsTheDisplayScale)
{
    const auto snapshot = makeSnapshot(true, 1);
    const QImage thumbnail = snapshot->snapshotImage();
    EXPECT_EQ(thumbnail.size(), QSize(304, 190));
    EXPECT_DOUBLE_EQ(thumbnail.devicePixelRatio(), 2.0);
    EXPECT_EQ(thumbnail.deviceIndependentSize(), QSizeF(152, 95));
    // f x 900 with f = 1560 / 1440 comes out a hair below 975 and is rounded down.
    EXPECT_EQ(snapshot->quickLookImage().size(), QSize(1560, 974));
}

TEST_F(MRKOSnapshotExportTest, PictureForFilesIsCentredAndDrawingsStandWhereTheyWereDrawn)
{
    const auto snapshot = makeSnapshot(true, 1); // a red disc in (100, 500, 120, 80) points, y up
    // The first flag turns the screen image on, as drawingsOnly below turns it off. At
    // documentSize and scale 2 the picture is 2880 x 1800 pixels.
    const QImage full = snapshot->imageWithSize(snapshot->documentSize(), true, true, false, true);
    ASSERT_EQ(full.size(), QSize(2880, 1800));
    EXPECT_DOUBLE_EQ(full.devicePixelRatio(), 2.0);
    // The screen image is green at the left and blue further right, so both appear where no
    // drawing covers them.
    EXPECT_EQ(full.pixelColor(10, 900), QColor(0, 255, 0));
    EXPECT_EQ(full.pixelColor(2000, 900), QColor(0, 0, 255));
    EXPECT_EQ(full.pixelColor(320, 720), QColor(255, 0, 0)); // top-down pixels: (100 + 60) x 2, (900 - 540) x 2
    EXPECT_EQ(full.pixelColor(320, 1100), QColor(0, 255, 0));

    // A square picture of a wide snapshot: the drawing is centred, transparent above and below.
    const QImage square = snapshot->imageWithSize(QSizeF(400, 400), true, false, false, false);
    ASSERT_EQ(square.size(), QSize(400, 400));
    // A 1440:900 picture scaled to 400 wide is 400 x 900 / 1440 = 250 high, leaving (400 - 250) /
    // 2 = 75 transparent rows above it. Row 70 is empty, row 80 is drawn, and row 330 lies past 75
    // + 250 = 325, so it is empty again.
    EXPECT_EQ(square.pixelColor(200, 70).alpha(), 0);
    EXPECT_NE(square.pixelColor(200, 80).alpha(), 0);
    EXPECT_EQ(square.pixelColor(200, 330).alpha(), 0);
    // With the last flag false the square comes out at device pixel ratio 1, unlike the full-size
    // pictures.
    EXPECT_DOUBLE_EQ(square.devicePixelRatio(), 1.0);

    const QImage drawingsOnly = snapshot->imageWithSize(snapshot->documentSize(), false, true, false, true);
    EXPECT_EQ(drawingsOnly.pixelColor(10, 900).alpha(), 0);
    EXPECT_EQ(drawingsOnly.pixelColor(320, 720), QColor(255, 0, 0));
}

TEST_F(MRKOSnapshotExportTest, OverallShadowFallsBelowTheDrawings)
{
    auto snapshot = makeSnapshot(false, 0);
    snapshot->setLayers({rectangleObject(QRectF(100, 500, 120, 80), 2, Qt::red)});
    const QImage plain = snapshot->imageWithSize(snapshot->documentSize(), false, true, false, true);
    snapshot->setOverallShadow(true);
    const QImage shadowed = snapshot->imageWithSize(snapshot->documentSize(), false, true, false, true);
    // Below the rectangle's last painted row, the shadow (offset one point down, at scale 2) is painted.
    int last = 0;
    // Finds the lowest painted row in column 320, the rectangle's centre at (100 + 60) x 2.
    for (int y = 0; y < plain.height(); ++y) {
        if (plain.pixelColor(320, y).alpha() > 0)
            last = y;
    }
    // The rectangle spans 500..580 points up, which is (900 - 580) x 2 = 640 to (900 - 500) x 2 =
    // 800 pixels down, so its last row must be well past 700.
    ASSERT_GT(last, 700);
    // Two rows below the rectangle the plain picture is blank, while the shadowed one is painted
    // there, since the one-point offset is two pixels.
    EXPECT_EQ(plain.pixelColor(320, last + 2).alpha(), 0);
    EXPECT_GT(shadowed.pixelColor(320, last + 2).alpha(), 0);
    // Inside the rectangle the shadow lies under the drawing and changes none of its pixels.
    EXPECT_EQ(shadowed.pixelColor(320, 720), plain.pixelColor(320, 720));
}

TEST_F(MRKOSnapshotExportTest, WhiteboardCoversItsPartOfTheScreen)
{
    auto snapshot = makeSnapshot(true, 0);
    snapshot->setWhiteboard(true);
    // The rows below expect colour type 0 to paint pure white.
    snapshot->setWhiteboardColorType(0);
    struct Row
    {
        const char *name;
        quint64 layout;
        QPoint white;  // a pixel the whiteboard covers
        QPoint screen; // a pixel where the screen shows, or (-1, -1) for none
    };
    // Each layout number is paired with a pixel it must cover and, where some screen remains, a
    // pixel it must leave; the names describe the expected region.
    const std::vector<Row> rows = {
        {"Whole", 0, QPoint(2000, 900), QPoint(-1, -1)},
        {"LeftHalf", 1, QPoint(100, 900), QPoint(2000, 900)},
        {"TopHalf", 3, QPoint(2000, 100), QPoint(2000, 1700)},
        {"BottomRightQuarter", 8, QPoint(2000, 1700), QPoint(100, 100)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        snapshot->setWhiteboardLayout(row.layout);
        const QImage image = snapshot->imageWithSize(snapshot->documentSize(), true, true, false, true);
        EXPECT_EQ(image.pixelColor(row.white), QColor(255, 255, 255));
        // A screen point of (-1, -1) marks a layout with no visible screen, so that check is
        // skipped.
        if (row.screen.x() >= 0) {
            EXPECT_NE(image.pixelColor(row.screen), QColor(255, 255, 255));
        }
        if (row.layout == 0) {
            EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 255, 255)); // no screen pixel behind it
        }
    }
    // A quarter has rounded corners of 10 x f points: its own corner pixel shows the screen.
    snapshot->setWhiteboardLayout(8);
    const QImage quarter = snapshot->imageWithSize(snapshot->documentSize(), true, true, false, true);
    // The image's last pixel lies outside the quarter's rounded corner and shows the blue screen,
    // while 19 pixels inward is white.
    EXPECT_EQ(quarter.pixelColor(2879, 1799), QColor(0, 0, 255));
    EXPECT_EQ(quarter.pixelColor(2860, 1780), QColor(255, 255, 255));
    // (1441, 901) sits just past the centre, at the quarter's top-left corner, which is rounded
    // off as well.
    EXPECT_EQ(quarter.pixelColor(1441, 901), QColor(0, 0, 255));
    snapshot->setWhiteboardLayout(4);
    const QImage half = snapshot->imageWithSize(snapshot->documentSize(), true, true, false, true);
    // Unlike layout 8, layout 4 leaves the bottom-right corner pixel white.
    EXPECT_EQ(half.pixelColor(2879, 1799), QColor(255, 255, 255));
}

TEST_F(MRKOSnapshotExportTest, PngOfAScaleTwoSnapshotHasItsPixelSize)
{
    const auto snapshot = makeSnapshot(true, 2);
    ASSERT_TRUE(snapshot->savePNGWithPath(path(QStringLiteral("shot.png")), true));
    // pngcheck, an external tool, must accept the file and report the pixel size 2880 x 1800, not
    // the 1440 x 900 point size.
    const readers::Result check = readers::run(QStringLiteral("pngcheck"), {path(QStringLiteral("shot.png"))});
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.out);
    EXPECT_TRUE(check.out.contains(QStringLiteral("2880x1800"))) << qPrintable(check.out);
    const QImage png(path(QStringLiteral("shot.png")));
    EXPECT_EQ(png.pixelColor(320, 720), QColor(255, 0, 0));

    // The raw bitmap PNG holds the screen bitmap as is, compared after converting it to the
    // bitmap's premultiplied RGBA format.
    ASSERT_TRUE(snapshot->saveRawBitmapPNGWithPath(path(QStringLiteral("raw.png"))));
    EXPECT_EQ(QImage(path(QStringLiteral("raw.png"))).convertToFormat(QImage::Format_RGBA8888_Premultiplied),
              snapshot->screenBitmap());
}

TEST_F(MRKOSnapshotExportTest, PdfHasOnePageOfTheDocumentSize)
{
    const auto snapshot = makeSnapshot(true, 1);
    ASSERT_TRUE(snapshot->savePDFWithPath(path(QStringLiteral("shot.pdf")), true));
    const readers::Result info = readers::run(QStringLiteral("pdfinfo"), {path(QStringLiteral("shot.pdf"))});
    ASSERT_EQ(info.exitCode, 0) << qPrintable(info.err);
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << qPrintable(info.out);
    // pdfinfo reports sizes in points, and the page is 2880 x 1800, so one pixel of the snapshot
    // becomes one point of the page.
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Page size:\\s+2880 x 1800 pts"))))
        << qPrintable(info.out);

    // The page shows the screen image and, over it, the drawing where it was drawn.
    const readers::Result raster =
        readers::run(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-singlefile"),
                      path(QStringLiteral("shot.pdf")), path(QStringLiteral("page"))});
    ASSERT_EQ(raster.exitCode, 0) << qPrintable(raster.err);
    const QImage page(path(QStringLiteral("page.png")));
    // Rasterising at 36 dpi gives half a pixel per point: 2880 x 36 / 72 = 1440 across, so the
    // disc at pixel (320, 720) lands at (160, 360).
    ASSERT_EQ(page.size(), QSize(1440, 900));
    EXPECT_TRUE(isNear(page.pixelColor(160, 360), QColor(255, 0, 0))) << page.pixelColor(160, 360).name().toStdString();
    EXPECT_TRUE(isNear(page.pixelColor(1000, 450), QColor(0, 0, 255)));
}

TEST_F(MRKOSnapshotExportTest, PsdOfAWholeSnapshotHasBackgroundAndDrawingsGroups)
{
    auto snapshot = makeSnapshot(true, 2);
    snapshot->setWhiteboard(true);
    snapshot->setWhiteboardLayout(1);
    const QString file = path(QStringLiteral("whole.psd"));
    // Layout 1 is the left-half case of the whiteboard test, so Whiteboard.png is white at the
    // left and carries the screen at the right.
    ASSERT_TRUE(snapshot->writeToPath(file, MRKOExportMethodPSD));
    const QJsonObject psd = readPsd(file);
    EXPECT_EQ(psd[QStringLiteral("size")].toArray(), QJsonArray({2880, 1800}));
    const QJsonArray top = psd[QStringLiteral("layers")].toArray();
    ASSERT_EQ(names(top), (QStringList{QStringLiteral("Background"), QStringLiteral("Drawings")}));
    EXPECT_EQ(names(top[0].toObject()[QStringLiteral("children")].toArray()),
              (QStringList{QStringLiteral("ScreenShot"), QStringLiteral("Whiteboard")}));
    const QJsonObject drawings = top[1].toObject();
    EXPECT_EQ(names(drawings[QStringLiteral("children")].toArray()),
              (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
    // 001: frame (100, 500, 120, 80) points at scale 2, y up, in a 900-point-high canvas.
    EXPECT_EQ(child(drawings, 0)[QStringLiteral("bbox")].toArray(), QJsonArray({200, 640, 440, 800}));
    const QImage first(QDir(home()).filePath(QStringLiteral("001.png")));
    // The layer image is 120 x 80 points at scale 2, so 240 x 160 pixels, and (120, 80) is its
    // centre, inside the red disc.
    EXPECT_EQ(first.pixelColor(120, 80), QColor(255, 0, 0));
    // 002: frame (300, 460, 120, 80) points.
    const QColor orange = QColor::fromHsv(40, 255, 255).toRgb();
    // x runs from 600 to 840, top is (900 - 540) x 2 = 720 and bottom is (900 - 460) x 2 = 880.
    EXPECT_EQ(child(drawings, 1)[QStringLiteral("bbox")].toArray(), QJsonArray({600, 720, 840, 880}));
    EXPECT_EQ(QImage(QDir(home()).filePath(QStringLiteral("002.png"))).pixelColor(120, 80), orange);
    const QImage board(QDir(home()).filePath(QStringLiteral("Whiteboard.png")));
    EXPECT_EQ(board.pixelColor(100, 900), QColor(255, 255, 255));
    EXPECT_EQ(board.pixelColor(2000, 900), QColor(0, 0, 255)); // a half whiteboard carries the screen beside it
    // Without the overall shadow the Drawings group carries no effects.
    EXPECT_TRUE(drawings[QStringLiteral("effects")].isNull());

    const readers::Result identify = readers::run(QStringLiteral("identify"), {file});
    EXPECT_EQ(identify.exitCode, 0) << qPrintable(identify.err);
    // identify must read the file with nothing at all on stderr, not merely exit with 0.
    EXPECT_TRUE(identify.err.isEmpty()) << qPrintable(identify.err);
    EXPECT_TRUE(identify.out.contains(QStringLiteral("PSD 2880x1800"))) << qPrintable(identify.out);
    // ImageMagick's "[0]" selects the PSD's merged image. It must show both drawings and the
    // whiteboard's left half; (720, 800) lies inside drawing 002.
    const readers::Result convert =
        readers::run(QStringLiteral("convert"), {file + QStringLiteral("[0]"), path(QStringLiteral("flat.png"))});
    ASSERT_EQ(convert.exitCode, 0) << qPrintable(convert.err);
    const QImage flat(path(QStringLiteral("flat.png")));
    EXPECT_EQ(flat.pixelColor(320, 720), QColor(255, 0, 0));
    EXPECT_EQ(flat.pixelColor(720, 800), orange);
    EXPECT_EQ(flat.pixelColor(100, 900), QColor(255, 255, 255));
}

TEST_F(MRKOSnapshotExportTest, PsdLayerOfAMostlyEmptyDrawingCoversOnlyItsInkedTiles)
{
    // A line across part of a large box: frame (100, 100, 600, 400) points at scale 2, y up, in a 900-point canvas.
    QImage line(1200, 800, QImage::Format_RGBA8888_Premultiplied);
    line.fill(Qt::transparent);
    QPainter painter(&line);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 120, 240, 200), 6));
    painter.drawLine(QPointF(150, 150), QPointF(690, 490));
    painter.end();
    QImage nothing(240, 160, QImage::Format_RGBA8888_Premultiplied);
    nothing.fill(Qt::transparent);
    // Wraps contents as a layer at contents scale 2 in a frame given in points.
    auto layer = [](const QRectF &frame, platform::ImagePtr contents) {
        auto drawn = platform::Layer::create();
        drawn->setFrame(frame);
        drawn->setContentsScale(2);
        drawn->setContents(std::move(contents));
        return drawn;
    };
    // Writes the same two drawings, held once as tiles and once as a whole image, and returns the
    // file's bytes so the two results can be compared byte for byte.
    auto exported = [&](bool tiled, const QString &name) {
        const auto contents = [tiled](const QImage &image) {
            return tiled ? platform::Contents::tiledFromImage(image) : platform::Contents::fromImage(image);
        };
        // The screen image is a null QImage and the bounds are 1440 x 900 points, so only drawings
        // are exported.
        auto snapshot = MRKOSnapshot::snapshotWithLayers(
            {layer(QRectF(100, 100, 600, 400), contents(line)), layer(QRectF(800, 600, 120, 80), contents(nothing))},
            QImage(), QRectF(0, 0, 1440, 900), 0);
        snapshot->setDisplayScale(2);
        const QString file = path(name);
        EXPECT_TRUE(snapshot->writeToPath(file, MRKOExportMethodDrawingsPSD));
        QFile bytes(file);
        EXPECT_TRUE(bytes.open(QIODevice::ReadOnly));
        return bytes.readAll();
    };
    const QByteArray fromTiles = exported(true, QStringLiteral("tiles.psd"));
    EXPECT_EQ(fromTiles, exported(false, QStringLiteral("whole.psd"))) << "how the drawing is held makes no difference";

    const QJsonObject psd = readPsd(path(QStringLiteral("tiles.psd")));
    const QJsonObject drawings = psd[QStringLiteral("layers")].toArray()[0].toObject();
    // The ink spans pixels 146..694 across and down to 494: tiles 2..10 and 2..7 of 64, from (200, 800).
    EXPECT_EQ(child(drawings, 0)[QStringLiteral("bbox")].toArray(), QJsonArray({328, 928, 904, 1312}));
    // A drawing without ink keeps its whole box.
    EXPECT_EQ(child(drawings, 1)[QStringLiteral("bbox")].toArray(), QJsonArray({1600, 440, 1840, 600}));

    // The layer holds the same pixels where it stands, and the composite is the untrimmed drawing on white.
    const QImage layerPixels(path(QStringLiteral("001.png")));
    // 704 - 128 = 576 across and 512 - 128 = 384 down.
    ASSERT_EQ(layerPixels.size(), QSize(576, 384));
    // The same crop is cut from the source and converted to straight alpha as the PNG holds it;
    // each channel may differ by one for rounding.
    const QImage expected = line.copy(128, 128, 576, 384).convertToFormat(QImage::Format_RGBA8888);
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x)
            differing += isNear(layerPixels.pixelColor(x, y), expected.pixelColor(x, y), 1) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
    // The expected composite places the line at the layer's pixel origin (200, 800) on white; the
    // empty drawing adds nothing. Both are compared as opaque RGB32.
    QImage white(2880, 1800, QImage::Format_RGBA8888_Premultiplied);
    white.fill(Qt::white);
    QPainter(&white).drawImage(QPoint(200, 800), line);
    EXPECT_EQ(QImage(path(QStringLiteral("composite.png"))).convertToFormat(QImage::Format_RGB32),
              white.convertToFormat(QImage::Format_RGB32));
}

TEST_F(MRKOSnapshotExportTest, OverallShadowIsAnEffectOfTheDrawingsGroup)
{
    auto snapshot = makeSnapshot(false, 3);
    snapshot->setOverallShadow(true);
    const QString file = path(QStringLiteral("drawings.psd"));
    ASSERT_TRUE(snapshot->writeToPath(file, MRKOExportMethodDrawingsPSD));
    const QJsonArray top = readPsd(file)[QStringLiteral("layers")].toArray();
    ASSERT_EQ(names(top), QStringList{QStringLiteral("Drawings")});
    const QJsonObject drawings = top[0].toObject();
    EXPECT_EQ(names(drawings[QStringLiteral("children")].toArray()),
              (QStringList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")}));
    const QJsonObject shadow = drawings[QStringLiteral("effects")].toObject()[QStringLiteral("dsdw")].toObject();
    EXPECT_EQ(shadow[QStringLiteral("blur")].toInt(), 8); // 2 x radius 2 x contents scale 2
    // The distance is the one-point offset at scale 2.
    EXPECT_EQ(shadow[QStringLiteral("distance")].toInt(), 2);
    EXPECT_EQ(shadow[QStringLiteral("angle")].toInt(), 90);
    EXPECT_EQ(shadow[QStringLiteral("opacity")].toInt(), 255);
    // The group's shadow is not copied onto each drawing.
    for (const QJsonValue &layer : drawings[QStringLiteral("children")].toArray())
        EXPECT_TRUE(layer.toObject()[QStringLiteral("effects")].isNull());
}

TEST_F(MRKOSnapshotExportTest, TheDrawingsGroupsBoundsEncloseItsLayers)
{
    // Frames (100 + 200 i, 500 - 40 i, 120, 80) points at scale 2, y up, in a 900-point canvas: x 100..620 and
    // y 420..580 up, so 320..480 down.
    auto snapshot = makeSnapshot(true, 3);
    const QString file = path(QStringLiteral("group.psd"));
    ASSERT_TRUE(snapshot->writeToPath(file, MRKOExportMethodPSD));
    const QJsonObject drawings = readPsd(file)[QStringLiteral("layers")].toArray()[1].toObject();
    ASSERT_EQ(drawings[QStringLiteral("name")].toString(), QStringLiteral("Drawings"));
    const QJsonArray group = drawings[QStringLiteral("record")].toArray();
    // Boxes read left, top, right, bottom: x 100..620 points gives 200..1240 pixels, and y
    // 320..480 down gives 640..960.
    EXPECT_EQ(group, QJsonArray({200, 640, 1240, 960}));
    const QJsonArray layers = drawings[QStringLiteral("children")].toArray();
    ASSERT_EQ(layers.size(), 3);
    // Every layer's record must lie inside the group's record, edge by edge.
    for (const QJsonValue &layer : layers) {
        const QJsonArray box = layer.toObject()[QStringLiteral("record")].toArray();
        SCOPED_TRACE(layer.toObject()[QStringLiteral("name")].toString().toStdString());
        EXPECT_LE(group[0].toInt(), box[0].toInt());
        EXPECT_LE(group[1].toInt(), box[1].toInt());
        EXPECT_GE(group[2].toInt(), box[2].toInt());
        EXPECT_GE(group[3].toInt(), box[3].toInt());
    }
}

TEST_F(MRKOSnapshotExportTest, DrawingShadowBecomesItsLayerEffect)
{
    auto snapshot = makeSnapshot(false, 1);
    platform::Layer &layer = *snapshot->layers().front();
    layer.setShadowOpacity(0.3);
    layer.setShadowRadius(2);
    layer.setShadowOffset(QPointF(0, -3));
    const QString file = path(QStringLiteral("shadow.psd"));
    ASSERT_TRUE(snapshot->writeToPath(file, MRKOExportMethodDrawingsPSD));
    const QJsonObject drawn = child(readPsd(file)[QStringLiteral("layers")].toArray()[0].toObject(), 0);
    const QJsonObject shadow = drawn[QStringLiteral("effects")].toObject()[QStringLiteral("dsdw")].toObject();
    // Blur is 2 x radius 2 x scale 2 = 8, distance is 3 points x 2 = 6, and opacity 0.3 x 255 =
    // 76.5 becomes 77.
    EXPECT_EQ(shadow[QStringLiteral("blur")].toInt(), 8);
    EXPECT_EQ(shadow[QStringLiteral("distance")].toInt(), 6);
    EXPECT_EQ(shadow[QStringLiteral("angle")].toInt(), 90);
    EXPECT_EQ(shadow[QStringLiteral("opacity")].toInt(), 77);
    EXPECT_EQ(shadow[QStringLiteral("enabled")].toInt(), 1);
    // The shadow belongs to its own drawing: the group carries none.
    EXPECT_TRUE(readPsd(file)[QStringLiteral("layers")].toArray()[0].toObject()[QStringLiteral("effects")].isNull());
}

TEST_F(MRKOSnapshotExportTest, PsdWithNothingToWriteAsLayersHoldsItsCompositeOnly)
{
    MRKOSnapshotManager::sharedSnapshotManager().setDazadUdizsCount(0);
    const auto dazadUdiz = makeSnapshot(true, 0);
    const QString screenOnly = path(QStringLiteral("dazadudiz.psd"));
    ASSERT_TRUE(dazadUdiz->writeToPath(screenOnly, MRKOExportMethodPSD));
    const QJsonArray top = readPsd(screenOnly)[QStringLiteral("layers")].toArray();
    // A snapshot with no drawings gets no Drawings group, and Background holds the screenshot
    // alone.
    ASSERT_EQ(names(top), QStringList{QStringLiteral("Background")});
    EXPECT_EQ(names(top[0].toObject()[QStringLiteral("children")].toArray()),
              QStringList{QStringLiteral("ScreenShot")});

    // Drawings only of a snapshot without drawings: a valid file with no layers, nothing thrown.
    const QString empty = path(QStringLiteral("empty.psd"));
    ASSERT_TRUE(dazadUdiz->writeToPath(empty, MRKOExportMethodDrawingsPSD));
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    // psdtest::parse reads the raw file: it has no layer records, yet the header keeps the
    // 2880-pixel width.
    const auto parsed = psdtest::parse(file.readAll(), &error);
    ASSERT_TRUE(parsed) << qPrintable(error);
    EXPECT_TRUE(parsed->records.isEmpty());
    EXPECT_EQ(parsed->width, 2880);
    EXPECT_TRUE(readPsd(empty)[QStringLiteral("layers")].toArray().isEmpty());
    EXPECT_EQ(readers::run(QStringLiteral("identify"), {empty}).exitCode, 0);

    // Without any picture size there is nothing to write: a log line, no file, no exception.
    MRKOSnapshot nothing;
    log().expectWarning(QStringLiteral("savePSDWithPath"));
    EXPECT_FALSE(nothing.savePSDWithPath(path(QStringLiteral("none.psd")), true));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.psd"))));
}

TEST_F(MRKOSnapshotExportTest, WriteToFolderNamesTheFileAfterTheSnapshot)
{
    auto snapshot = makeSnapshot(true, 1);
    snapshot->setName(QStringLiteral("Snapshot 1"));
    EXPECT_EQ(snapshot->writeToFolder(home(), MRKOExportMethodDrawingsPNG), QStringLiteral("Snapshot 1.png"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Snapshot 1.png"))));
    // A second write under a name already taken gets " (1)" and returns the name it actually used.
    EXPECT_EQ(snapshot->writeToFolder(home(), MRKOExportMethodDrawingsPNG), QStringLiteral("Snapshot 1 (1).png"))
        << "the name it was written under";
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("Snapshot 1 (1).png"))));
    // The multi-page PDF method yields a name here but writes no file.
    EXPECT_EQ(snapshot->writeToFolder(home(), MRKOExportMethodMultiPagePDF), QStringLiteral("Snapshot 1.pdf"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Snapshot 1.pdf"))));
}

TEST_F(MRKOSnapshotExportTest, SavePanelCommandsAskForAPathAndWriteThere)
{
    auto snapshot = makeSnapshot(true, 1);
    snapshot->setName(QStringLiteral("Snapshot 4"));
    platform::FakeSavePanel &panel = *fakes().savePanel;

    // Neither the multi-page PDF method nor method 9 asks the panel for a path.
    snapshot->saveWithMethod(MRKOExportMethodMultiPagePDF);
    snapshot->saveWithMethod(9);
    EXPECT_TRUE(panel.requests.isEmpty());

    panel.answer = path(QStringLiteral("chosen.pdf"));
    snapshot->saveWithMethod(MRKOExportMethodDrawingsPDF);
    ASSERT_EQ(panel.requests.size(), 1);
    EXPECT_EQ(panel.requests[0].proposedName, QStringLiteral("Snapshot 4"));
    EXPECT_EQ(panel.requests[0].allowedTypes, QStringList{QStringLiteral("pdf")});
    // The panel is offered the snapshot's name and the "pdf" type, and the file appears at the
    // chosen path.
    EXPECT_TRUE(QFile::exists(panel.answer));

    panel.answer.clear(); // cancelled
    snapshot->saveWithMethod(MRKOExportMethodPSD);
    // A cancelled panel still counts as a request, and it asks with the "psd" type.
    EXPECT_EQ(panel.requests.size(), 2);
    EXPECT_EQ(panel.requests[1].allowedTypes, QStringList{QStringLiteral("psd")});

    MRKOSnapshot noBitmap;
    log().expectWarning(QStringLiteral("Can't save Raw Bitmap as PNG. bitmap is nil"));
    // Without a screen bitmap this method logs and returns before asking the panel, so the request
    // count stays at 2.
    noBitmap.saveWithMethod(MRKOExportMethodScreenShotPNG);
    EXPECT_EQ(panel.requests.size(), 2);
}

TEST_F(MRKOSnapshotExportTest, ClipboardCopiesNeedSomethingToCopy)
{
    auto snapshot = makeSnapshot(true, 1); // green and blue screen, a red disc around pixel (320, 720)
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("left over"));

    ASSERT_TRUE(snapshot->drawingsImageToPasteboard());
    EXPECT_TRUE(clipboard->text().isEmpty()); // cleared before the image went on
    QImage copied = clipboard->image();
    ASSERT_EQ(copied.size(), QSize(2880, 1800));
    EXPECT_EQ(copied.pixelColor(320, 720), QColor(255, 0, 0));
    // The drawings image leaves the screen transparent behind the drawings, so (10, 900) has alpha
    // 0.
    EXPECT_EQ(copied.pixelColor(10, 900).alpha(), 0); // no screen image behind the drawings

    ASSERT_TRUE(snapshot->wholeSnapshotImageToPasteboard());
    copied = clipboard->image();
    ASSERT_EQ(copied.size(), QSize(2880, 1800));
    EXPECT_EQ(copied.pixelColor(320, 720), QColor(255, 0, 0));
    EXPECT_EQ(copied.pixelColor(10, 900), QColor(0, 255, 0));

    ASSERT_TRUE(snapshot->screenShotToPasteboard());
    EXPECT_DOUBLE_EQ(snapshot->screenBitmap().devicePixelRatio(), 2.0); // the point size stays on the bitmap
    copied = clipboard->image().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // The clipboard image is given the bitmap's ratio 2 before the two are compared.
    copied.setDevicePixelRatio(2.0);
    EXPECT_EQ(copied, snapshot->screenBitmap());

    // A default-constructed snapshot has neither layers nor a bitmap, so each copy logs its
    // warning and returns false.
    MRKOSnapshot empty;
    log().expectWarning(QStringLiteral("drawingsImageToPasteboard - Can't copy to clipboard. has no Layers"));
    log().expectWarning(QStringLiteral("has no Layers and screenBitmap"));
    log().expectWarning(QStringLiteral("copyScreenShotToClipboard - Can't copy to clipboard. screenBitmap == nil"));
    EXPECT_FALSE(empty.drawingsImageToPasteboard());
    EXPECT_FALSE(empty.wholeSnapshotImageToPasteboard());
    EXPECT_FALSE(empty.screenShotToPasteboard());
}

TEST_F(MRKOSnapshotExportTest, SnapshotWithoutBoundsGivesNoPicture)
{
    // Bounds of zero size leave imageWithSize nothing to draw. It warns and gives a null image,
    // and the PNG save fails.
    auto snapshot = MRKOSnapshot::snapshotWithLayers({}, screenImage(10, 10), QRectF(0, 0, 0, 0), 0);
    log().expectWarning(QStringLiteral("imageWithSize"));
    EXPECT_TRUE(snapshot->snapshotImage().isNull());
    EXPECT_FALSE(snapshot->savePNGWithPath(path(QStringLiteral("none.png")), true));
}

TEST_F(MRKOSnapshotExportTest, RenamingWhileWorkersRenderAndExportLosesNothing)
{
    const auto snapshot = makeSnapshot(false, 2);
    snapshot->setName(QStringLiteral("Shot 0"));
    // Kept to check that, after all the workers' rendering, the snapshot holds the very same layer
    // objects.
    const std::vector<platform::LayerPtr> layers = snapshot->layers();
    const QSize thumbnail = snapshot->snapshotImage().size();
    const QString out = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    constexpr int kRounds = 4;
    // Counts the workers still running; the renaming loop stops once the last one has finished.
    std::atomic<int> running = 3;
    // Each of these containers is filled by one worker only and read after join, so none needs a
    // lock.
    std::vector<QSize> rendered;
    QStringList written;
    std::vector<QByteArray> archives;
    std::vector<std::thread> workers;
    workers.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i)
            rendered.push_back(snapshot->snapshotImage().size());
        --running;
    });
    workers.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i)
            written << snapshot->writeToFolder(out, MRKOExportMethodDrawingsPNG);
        --running;
    });
    workers.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i)
            archives.push_back(snapshot->encodedSnapshotData());
        --running;
    });
    // The main thread renames the snapshot every 200 microseconds while any worker runs, so
    // renders, exports and archives overlap with name changes.
    for (int i = 1; running > 0; ++i) {
        snapshot->setName(QStringLiteral("Shot %1").arg(i));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (std::thread &worker : workers)
        worker.join();

    EXPECT_EQ(snapshot->layers(), layers) << "every rendering put the drawings back";
    // Renaming changes no scale, so every render has the size read before the threads started.
    EXPECT_EQ(rendered, std::vector<QSize>(kRounds, thumbnail)) << "at the scale the main thread read";
    const QRegularExpression exported(QStringLiteral("^Shot \\d+\\.png$"));
    for (const QString &name : std::as_const(written))
        EXPECT_TRUE(exported.match(name).hasMatch()) << qPrintable(name);
    // Each of the four writes leaves exactly one file: none is lost and none is extra.
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), kRounds);
    const QRegularExpression archived(QStringLiteral("^Shot \\d+$"));
    for (const QByteArray &data : archives) {
        // Each archive must decode back to a snapshot bearing one of the names given, with all its
        // drawings.
        const auto copy = MRKOSnapshot::snapshotWithData(data);
        ASSERT_TRUE(copy);
        EXPECT_TRUE(archived.match(copy->name()).hasMatch()) << qPrintable(copy->name());
        EXPECT_EQ(copy->layers().size(), layers.size());
    }
}

} // namespace
