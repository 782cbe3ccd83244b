#include "platform/ShadowImage.h"

#include "tests/support/InkoraFixture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using platform::castShadow;
using platform::ShadowImage;

namespace {

class ShadowImageTest : public InkoraFixture
{
protected:
    // Shapes a shadow is cast by: an antialiased translucent ellipse, a hairline and an opaque square at the edge.
    static QImage caster()
    {
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(QColor(220, 40, 10, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(6.3, 4.7, 17.5, 11.2));
        p.setPen(QPen(QColor(0, 90, 255), 0.8));
        p.drawLine(QPointF(2, 27), QPointF(37, 18));
        p.fillRect(QRect(34, 0, 6, 6), QColor(255, 255, 255));
        return image;
    }

    // The straightforward shadow to compare with: the caster in a buffer with a margin, filled with the colour where
    // it is drawn, every channel of the whole buffer blurred by a box blur run three times.
    static ShadowImage wholeBufferShadow(const QImage &caster, const QColor &color, double radius)
    {
        const int margin = int(std::ceil(radius * 1.5)) + 1;
        QImage image(caster.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.drawImage(margin, margin, caster);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), color);
        }
        const int r = int(std::lround(radius / 2));
        const int w = image.width(), h = image.height();
        const int window = 2 * r + 1;
        std::vector<int> line(size_t(std::max(w, h)) * 4);
        for (int pass = 0; r >= 1 && pass < 3; ++pass) {
            for (int horizontal = 1; horizontal >= 0; --horizontal) {
                const int lines = horizontal ? h : w, length = horizontal ? w : h;
                for (int l = 0; l < lines; ++l) {
                    const auto px = [&](int i) {
                        return horizontal ? image.scanLine(l) + size_t(i) * 4 : image.scanLine(i) + size_t(l) * 4;
                    };
                    for (int i = 0; i < length; ++i)
                        for (int c = 0; c < 4; ++c)
                            line[size_t(i) * 4 + size_t(c)] = px(i)[c];
                    int sums[4] = {0, 0, 0, 0};
                    for (int i = -r - 1; i < length; ++i) {
                        for (int c = 0; c < 4; ++c) {
                            if (i + r >= 0 && i + r < length)
                                sums[c] += line[size_t(i + r) * 4 + size_t(c)];
                            if (i - r - 1 >= 0)
                                sums[c] -= line[size_t(i - r - 1) * 4 + size_t(c)];
                        }
                        if (i >= 0)
                            for (int c = 0; c < 4; ++c)
                                px(i)[c] = uchar(sums[c] / window);
                    }
                }
            }
        }
        return {image, QPoint(-margin, -margin)};
    }

    // The largest difference of any channel between two shadows, placed by their origins; clear outside each.
    static int largestDifference(const ShadowImage &a, const ShadowImage &b)
    {
        const QRect area = QRect(a.origin, a.image.size()) | QRect(b.origin, b.image.size());
        const auto pixel = [](const ShadowImage &s, QPoint at) -> QRgb {
            const QPoint p = at - s.origin;
            return s.image.rect().contains(p) ? s.image.pixel(p) : 0;
        };
        int largest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = pixel(a, {x, y}), q = pixel(b, {x, y});
                for (int shift = 0; shift < 32; shift += 8)
                    largest = std::max(largest, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            }
        }
        return largest;
    }
};

// The shadow blurs only the alpha around what is drawn and colours it after; its pixels are those of blurring every
// channel of the whole coloured buffer: exactly for an opaque colour, within rounding for a translucent one.
TEST_F(ShadowImageTest, LooksAsBlurringEveryChannelOfTheWholeBufferDid)
{
    struct Row
    {
        QColor color;
        double radius;
        int tolerance;
    };
    const std::vector<Row> rows = {
        {Qt::black, 0.4, 0},                 // no blur: only coloured
        {Qt::black, 1, 0},                   // the smallest box, 3 pixels
        {Qt::black, 6, 0},                   // the shadows of drawings
        {Qt::black, 27, 0},                  // reaches far past the caster on every side
        {QColor(255, 255, 255), 5, 0},       // an opaque colour
        {QColor(0, 0, 0, 85), 6, 2},         // a translucent colour rounds its alpha once instead of per pass
        {QColor(30, 120, 200, 160), 0.4, 1}, // and its channels too
        {QColor(30, 120, 200, 160), 9, 3},
    };
    const QImage picture = caster();
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.color.name(QColor::HexArgb).toStdString() << " radius " << row.radius);
        const ShadowImage now = castShadow(picture, row.color, row.radius);
        const ShadowImage before = wholeBufferShadow(picture, row.color, row.radius);
        ASSERT_FALSE(now.image.isNull());
        EXPECT_EQ(now.image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(QRect(before.origin, before.image.size()).contains(QRect(now.origin, now.image.size())));
        EXPECT_LE(largestDifference(now, before), row.tolerance);
    }
}

TEST_F(ShadowImageTest, CoversOnlyWhatIsDrawnAndTheBlursReach)
{
    QImage big(2000, 1000, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter(&big).fillRect(QRect(500, 600, 10, 4), Qt::black);

    const ShadowImage shadow = castShadow(big, Qt::black, 6); // a box of 7, three times: 9 pixels each way
    EXPECT_EQ(QRect(shadow.origin, shadow.image.size()), QRect(491, 591, 28, 22));
    EXPECT_EQ(qAlpha(shadow.image.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(shadow.image.pixel(14, 11)), 0);

    // An alpha plane casts what the same alpha in colour does.
    const ShadowImage fromAlpha = castShadow(big.convertToFormat(QImage::Format_Alpha8), Qt::black, 6);
    EXPECT_EQ(fromAlpha.origin, shadow.origin);
    EXPECT_EQ(fromAlpha.image, shadow.image);
}

TEST_F(ShadowImageTest, NothingDrawnOrNoSensibleRadiusCastsNoShadow)
{
    QImage clear(50, 50, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_TRUE(castShadow(clear, Qt::black, 6).image.isNull());
    EXPECT_TRUE(castShadow(QImage(), Qt::black, 6).image.isNull());
    EXPECT_TRUE(castShadow(caster(), QColor(0, 0, 0, 0), 6).image.isNull());

    log().expectWarning(QStringLiteral("Shadow: a blur of radius"));
    EXPECT_TRUE(castShadow(caster(), Qt::black, INFINITY).image.isNull());
    EXPECT_TRUE(castShadow(caster(), Qt::black, 1e9).image.isNull());
    EXPECT_EQ(log().count(QStringLiteral("more than shadows take; none drawn")), 2);
}

} // namespace
