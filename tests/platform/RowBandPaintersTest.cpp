/*
 * Checks that RowBandPainters gives exactly the pixels one QPainter would give. It paints an image
 * band by band, taking its state from a borrowed QPainter. The first test paints a table of
 * shapes, transforms, blend modes, opacities, a dashed pen and a gradient both ways over a
 * translucent background and compares the images bit for bit. The second test checks that each
 * paint call uses the borrowed painter's state as it is at that call, and that rows outside the
 * range asked for keep their pixels.
 */
#include "platform/RowBandPainters.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using platform::RowBandPainters;

namespace {

// Half-transparent colours that change along both axes, so a misplaced or missed pixel shows in every blend mode.
QImage background(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, 90, 40 + (x + y) % 200));
    return image;
}

// A brush segment's outline, as a stroke's renderer makes it.
QPainterPath segment(QPointF from, QPointF c1, QPointF c2, QPointF to, double width)
{
    QPainterPath curve(from);
    curve.cubicTo(c1, c2, to);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // Round caps and joins give a closed outline that the rows fill rather than stroke.
    return stroker.createStroke(curve);
}

struct Row
{
    const char *name;
    QTransform transform;
    // Mapped through the transform, these bounds choose the device rows handed to the bands.
    QRectF bounds; // user space; where the painting may reach
    std::function<void(QPainter &)> paint;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    double opacity = 1;
};

// Applied to both the whole-image painter and the borrowed one, so the two ways draw with the same
// state.
void setUp(QPainter &p, const Row &row)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.setCompositionMode(row.mode);
    p.setOpacity(row.opacity);
    p.setTransform(row.transform);
}

TEST(RowBandPaintersTest, PaintingBandByBandGivesThePixelsOfOnePaintOnTheWholeImage)
{
    // Not a whole number of bands high, so the last band is short.
    constexpr int kWidth = 90, kHeight = 83;
    // QTransform composes left to right, so a point is scaled, then shifted, then flipped about
    // kHeight. For example, (10, 10) becomes (20, 20), then (17, 15), then (17, 68).
    const QTransform cache = QTransform::fromScale(2, 2) * QTransform::fromTranslate(-3, -5) *
                             QTransform(1, 0, 0, -1, 0, kHeight); // the stroke cache's: points, y up, at scale 2
    const QPainterPath steep = segment({20.3, 4.7}, {24.1, 20.2}, {27.9, 41.6}, {31.2, 63.05}, 10);
    const QPainterPath wide = segment({12.5, 10.25}, {40, 30}, {60, 20}, {70.7, 66.6}, 31.7);
    QPainterPath beyond; // reaches past the top and the bottom
    beyond.addEllipse(QRectF(10.4, -20.6, 50.3, 130.2));
    QPainterPath dashedLine;
    dashedLine.moveTo(5.5, 3.3);
    dashedLine.cubicTo(80, 10, 10, 60, 85.25, 79.5);
    QPen dashes(QColor(10, 200, 60, 180), 5.5, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    QLinearGradient gradient(QPointF(0, 0), QPointF(40, 70));
    gradient.setColorAt(0, QColor(255, 0, 0, 90));
    gradient.setColorAt(1, QColor(0, 80, 255));
    auto fill = [](const QPainterPath &path, QColor color) {
        return [path, color](QPainter &p) { p.fillPath(path, color); };
    };
    const QPainterPath thin = segment({31.1, 14.6}, {36, 15.5}, {41, 16.7}, {47.3, 17.9}, 1.5);
    const std::vector<Row> rows = {
        {"a brush segment", {}, steep.controlPointRect(), fill(steep, QColor(230, 20, 20))},
        {"a thin one across one band edge", {}, thin.controlPointRect(), fill(thin, QColor(20, 20, 230))},
        {"a wide translucent one", {}, wide.controlPointRect(), fill(wide, QColor(0, 120, 60, 140))},
        {"in the stroke cache's space", cache, steep.controlPointRect(), fill(steep, QColor(230, 20, 20))},
        {"past the image's top and bottom", {}, beyond.controlPointRect(), fill(beyond, QColor(90, 0, 90, 200))},
        {"faded", cache, wide.controlPointRect(), fill(wide, QColor(200, 200, 0)), QPainter::CompositionMode_SourceOver,
         0.45},
        {"erasing",
         {},
         wide.controlPointRect(),
         fill(wide, QColor(0, 0, 0, 170)),
         QPainter::CompositionMode_DestinationOut},
        {"replacing",
         {},
         steep.controlPointRect(),
         fill(steep, QColor(0, 0, 255, 100)),
         QPainter::CompositionMode_Source},
        {"a dashed stroke",
         {},
         dashedLine.controlPointRect().adjusted(-6, -6, 6, 6),
         [&](QPainter &p) { p.strokePath(dashedLine, dashes); }},
        {"a gradient", {}, wide.controlPointRect(), [&](QPainter &p) { p.fillPath(wide, gradient); }},
    };
    const QImage base = background(kWidth, kHeight);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage whole = base.copy();
        {
            QPainter p(&whole);
            setUp(p, row);
            row.paint(p);
        }
        QImage banded = base.copy();
        // The 1x1 image only lets like be an active painter whose state can be lent; nothing is
        // drawn on it.
        QImage other(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter like(&other);
        setUp(like, row);
        // toAlignedRect widens to whole pixels and its bottom is inclusive, so the end row passed
        // below is bottom() + 1. For example, bounds covering y 4.7 to 10.2 give rows 4 up to 11.
        const QRect device = row.transform.mapRect(row.bounds).toAlignedRect();
        {
            // Scoped so the bands object is gone before the images are compared.
            RowBandPainters bands(banded);
            bands.paint(like, device.top(), device.bottom() + 1, row.paint);
        }
        // Ensures something was painted, or an equal pair of untouched images would pass
        // trivially.
        ASSERT_NE(banded, base);
        EXPECT_EQ(banded, whole);
    }
}

TEST(RowBandPaintersTest, EachUseTakesTheStateItIsGivenAndRowsOutsideTheBandsKeepTheirPixels)
{
    const QImage base = background(40, 64);
    QImage image = base.copy();
    QPainter like(&image); // only lends its state
    like.setRenderHint(QPainter::Antialiasing);
    RowBandPainters bands(image);

    QPainterPath disc;
    disc.addEllipse(QRectF(4.5, 20.5, 30, 22));
    // State is set on like before the first call and changed before the second, so each call must
    // use what like holds at that moment.
    like.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    like.setOpacity(0.5);
    like.translate(0.25, 0.5);
    bands.paint(like, 20, 44, [&](QPainter &p) { p.fillPath(disc, Qt::black); });
    like.resetTransform();
    like.setCompositionMode(QPainter::CompositionMode_SourceOver);
    like.setOpacity(1);
    like.setRenderHint(QPainter::Antialiasing, false);
    bands.paint(like, 20, 44, [&](QPainter &p) { p.fillPath(disc, QColor(255, 0, 0, 128)); });

    // One painter replays the same state changes in the same order to give the reference pixels.
    QImage expected = base.copy();
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setOpacity(0.5);
        p.translate(0.25, 0.5);
        p.fillPath(disc, Qt::black);
        p.resetTransform();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(1);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(disc, QColor(255, 0, 0, 128));
    }
    EXPECT_EQ(image, expected);

    // A paint asked for rows 0 to 15 only reaches the first band, wherever its shape goes.
    bands.paint(like, 0, 16, [](QPainter &p) { p.fillRect(QRect(0, 0, 40, 64), Qt::green); });
    // The fill covers every column, so column 5 is enough. Rows below 16 must be exactly green,
    // and the rest must still show both earlier paints.
    for (int y = 0; y < image.height(); ++y)
        EXPECT_EQ(image.pixel(5, y), y < 16 ? QColor(Qt::green).rgba() : expected.pixel(5, y)) << "row " << y;
}

} // namespace
