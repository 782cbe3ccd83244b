#include "platform/ImageEnlarger.h"

#include "platform/CoverageMask.h"
#include "tests/platform/LayerTestSupport.h"
#include "tests/support/InkoraFixture.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdlib>

using platform::ImageEnlarger;

namespace {

class ImageEnlargerTest : public InkoraFixture
{
};

// A picture of sharp edges and noise, where a filter's rounding shows most.
QImage noisyPicture(QSize size, QImage::Format format)
{
    QImage picture(size, format);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = format == QImage::Format_RGB32 ? 255 : int(random.bounded(256));
            const auto channel = [&] { return int(random.bounded(alpha + 1)); };
            picture.setPixel(x, y, qRgba(channel(), channel(), channel(), alpha));
        }
    return picture;
}

// A destination whose alpha varies: a smooth disc of opaque black on a transparent ground, and a grey corner.
QImage coverage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::black);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(3.3, 2.7, size.width() - 6.1, size.height() - 5.2));
    painter.fillRect(0, 0, 5, 4, QColor(60, 60, 60, 200));
    return image;
}

// Twice enlarged, the picture shows what QPainter's smooth filter draws (within its rounding, which depends on how
// its sample positions fall), laid in place or "source in" a destination, over the whole picture or a part with odd
// edges, the picture partly beyond the destination, and nothing changes outside the part.
TEST_F(ImageEnlargerTest, EnlargesTwiceAsQPainterDrawsSmoothly)
{
    const struct
    {
        const char *name;
        QSize picture;
        QImage::Format format;
        QPoint at;     // where the enlarged picture's corner lies in the destination
        QRect area;    // the part written, in the destination
        bool sourceIn; // else in place
    } cases[] = {
        {"opaque, whole", {33, 17}, QImage::Format_RGB32, {0, 0}, {0, 0, 66, 34}, false},
        {"translucent, whole", {33, 17}, QImage::Format_ARGB32_Premultiplied, {0, 0}, {0, 0, 66, 34}, false},
        {"opaque, odd part", {40, 30}, QImage::Format_RGB32, {3, 2}, {8, 7, 37, 29}, false},
        {"one column and row", {1, 1}, QImage::Format_RGB32, {4, 4}, {0, 0, 70, 70}, false},
        {"beyond the destination", {41, 29}, QImage::Format_ARGB32_Premultiplied, {-9, -7}, {0, 0, 70, 50}, false},
        {"opaque, source in", {35, 25}, QImage::Format_RGB32, {0, 0}, {0, 0, 70, 50}, true},
        {"translucent, source in a part", {35, 25}, QImage::Format_ARGB32_Premultiplied, {0, 0}, {5, 9, 31, 33}, true},
    };
    for (const auto &c : cases) {
        const QImage picture = noisyPicture(c.picture, c.format);
        const QSize size(70, 50);
        QImage expected = c.sourceIn ? coverage(size) : QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (!c.sourceIn)
            expected.fill(QColor(10, 200, 30, 255));
        QImage enlarged = expected;
        {
            QPainter painter(&expected);
            painter.setClipRect(c.area);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.setCompositionMode(c.sourceIn ? QPainter::CompositionMode_SourceIn
                                                  : QPainter::CompositionMode_Source);
            painter.drawImage(QRect(c.at, c.picture * 2), picture);
        }
        ASSERT_TRUE(ImageEnlarger::enlargesTo(picture, c.picture * 2)) << c.name;
        ImageEnlarger::enlarge(picture, c.at, enlarged, c.area,
                               c.sourceIn ? ImageEnlarger::Mode::SourceIn : ImageEnlarger::Mode::Replace);
        EXPECT_LE(worstDifference(enlarged, expected), 2) << c.name;
    }
}

// Laid over a destination through a path's coverage, the enlarged picture shows what QPainter draws when it fills
// the path with it: an opaque or translucent picture, at full or part opacity, over a translucent or an opaque
// destination, through a circle, a ring and a path beyond the area, and nothing changes where the path or the area
// does not reach.
TEST_F(ImageEnlargerTest, LaysThePictureOverThroughACoverageAsQPainterFillsThePath)
{
    QPainterPath circle;
    circle.addEllipse(QRectF(4.5, 3.2, 60.3, 41.7));
    QPainterPath ring = circle;
    ring.addEllipse(QRectF(20.4, 14.6, 20, 17.3));
    ring.setFillRule(Qt::OddEvenFill);
    QPainterPath wide;
    wide.addEllipse(QRectF(-20.3, -10.6, 110, 90.2));
    const struct
    {
        const char *name;
        QImage::Format format;
        QImage::Format destination;
        QPainterPath path;
        QPoint at;
        QRect area;
        int opacity;
    } cases[] = {
        {"opaque, circle",
         QImage::Format_RGB32,
         QImage::Format_ARGB32_Premultiplied,
         circle,
         {2, 1},
         {0, 0, 70, 50},
         255},
        {"translucent, ring",
         QImage::Format_ARGB32_Premultiplied,
         QImage::Format_ARGB32_Premultiplied,
         ring,
         {0, 0},
         {0, 0, 70, 50},
         255},
        {"opaque, part opacity",
         QImage::Format_RGB32,
         QImage::Format_ARGB32_Premultiplied,
         circle,
         {0, 0},
         {0, 0, 70, 50},
         140},
        {"onto opaque, odd part", QImage::Format_RGB32, QImage::Format_RGB32, circle, {3, 2}, {7, 5, 33, 29}, 255},
        {"path beyond the area and picture",
         QImage::Format_RGB32,
         QImage::Format_ARGB32_Premultiplied,
         wide,
         {-5, -3},
         {1, 2, 61, 41},
         255},
    };
    for (const auto &c : cases) {
        const QImage picture = noisyPicture({35, 25}, c.format);
        QImage expected(70, 50, c.destination);
        expected.fill(c.destination == QImage::Format_RGB32 ? QColor(10, 200, 30) : QColor(10, 100, 30, 130));
        QImage laid = expected;
        {
            QImage enlarged(70, 50, QImage::Format_ARGB32_Premultiplied);
            enlarged.fill(Qt::transparent);
            {
                QPainter painter(&enlarged);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(QRect(c.at, picture.size() * 2), picture);
            }
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setClipRect(c.area & QRect(c.at, picture.size() * 2));
            painter.setOpacity(c.opacity / 255.0);
            painter.fillPath(c.path, QBrush(enlarged));
        }
        const platform::CoverageMask coverage = platform::CoverageMask::of(c.path);
        ASSERT_FALSE(coverage.isNull()) << c.name;
        ImageEnlarger::enlargeOver(picture, c.at, laid, c.area, coverage, c.opacity);
        EXPECT_LE(worstDifference(laid, expected), 2) << c.name;
    }
}

// Drawn by any zoom onto any place, through a path's coverage, the picture shows what QPainter draws when it draws
// the picture there unantialiased, smoothly or not, and fills the path with it: zooms with and without whole pixels,
// a target on fractions of pixels, a picture wider than QPainter's runs of samples (whose steps drift), translucent
// pictures and part opacity, and nothing changes where the path or the area does not reach.
TEST_F(ImageEnlargerTest, LaysThePictureDrawnByAnyZoomOverThroughACoverageAsQPainterDoes)
{
    const struct
    {
        const char *name;
        QSize picture;
        QImage::Format format;
        QRectF target; // device pixels
        bool smooth;
        QRect area;
        int opacity;
    } cases[] = {
        {"one and a half", {40, 30}, QImage::Format_RGB32, {3, 2, 60, 45}, true, {0, 0, 70, 50}, 255},
        {"one and a half, off whole pixels",
         {45, 33},
         QImage::Format_RGB32,
         {1.5, 0.5, 67.5, 49.5},
         true,
         {0, 0, 70, 50},
         255},
        {"three, beyond the destination",
         {30, 20},
         QImage::Format_RGB32,
         {-12.5, -7, 90, 60},
         true,
         {0, 0, 70, 50},
         255},
        {"four, translucent, part opacity",
         {15, 11},
         QImage::Format_ARGB32_Premultiplied,
         {6, 4, 60, 44},
         true,
         {0, 0, 70, 50},
         140},
        {"near one, odd part", {61, 43}, QImage::Format_RGB32, {2.25, 3.75, 64.6, 45.1}, true, {7, 5, 33, 29}, 255},
        {"sixteen, nearest", {5, 4}, QImage::Format_RGB32, {-6, -3, 80, 64}, false, {0, 0, 70, 50}, 255},
        {"seven and a bit, nearest", {10, 7}, QImage::Format_RGB32, {0, 0, 73, 51.1}, false, {0, 0, 70, 50}, 255},
        {"wider than a run", {1500, 20}, QImage::Format_RGB32, {-11.5, 0, 2250, 30}, true, {0, 0, 2230, 30}, 255},
    };
    for (const auto &c : cases) {
        const QImage picture = noisyPicture(c.picture, c.format);
        const QSize size(std::max(70, c.area.right() + 1), 50);
        QPainterPath path;
        path.addEllipse(QRectF(1.5, 2.2, size.width() - 3.1, 43.7));
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(QColor(10, 100, 30, 130));
        QImage laid = expected;
        {
            // Drawn as the renderer draws a picture through a shape: onto an opaque fill, "source in".
            QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::black);
            {
                QPainter painter(&drawn);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, c.smooth);
                painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
                painter.drawImage(c.target, picture);
            }
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, true);
            const QRectF &t = c.target; // the pixels whose centres it holds
            painter.setClipRect(c.area & QRect(QPoint(qRound(t.left()), qRound(t.top())),
                                               QPoint(qRound(t.right()) - 1, qRound(t.bottom()) - 1)));
            painter.setOpacity(c.opacity / 255.0);
            painter.fillPath(path, QBrush(drawn));
        }
        const platform::CoverageMask coverage = platform::CoverageMask::of(path);
        ASSERT_FALSE(coverage.isNull()) << c.name;
        ASSERT_TRUE(ImageEnlarger::enlargesOnto(picture, c.target)) << c.name;
        ImageEnlarger::enlargeOntoOver(picture, c.target, c.smooth, laid, c.area, coverage, c.opacity, 0);
        EXPECT_LE(worstDifference(laid, expected), 2) << c.name;
    }
    EXPECT_FALSE(ImageEnlarger::enlargesOnto(QImage(10, 8, QImage::Format_RGB32), {0, 0, 9.5, 20})) << "made smaller";
}

TEST_F(ImageEnlargerTest, TakesOnlyTwiceTheSizeInA32BitRgbFormat)
{
    const QImage rgb(10, 8, QImage::Format_RGB32);
    EXPECT_TRUE(ImageEnlarger::enlargesTo(rgb, {20, 16}));
    EXPECT_FALSE(ImageEnlarger::enlargesTo(rgb, {20, 17}));
    EXPECT_FALSE(ImageEnlarger::enlargesTo(rgb, {30, 24}));
    EXPECT_FALSE(ImageEnlarger::enlargesTo(QImage(10, 8, QImage::Format_RGBA8888_Premultiplied), {20, 16}));
    EXPECT_FALSE(ImageEnlarger::enlargesTo(QImage(), {0, 0}));
}

} // namespace
