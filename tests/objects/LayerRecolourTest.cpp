/*
 * These tests check the recolouring helpers. rotateHue turns each pixel's hue by a delta and sets
 * its alpha from a given value, fillThroughMask paints a colour through an image's alpha, and
 * isFiniteColor rejects colours with non-finite components. Pixels are written byte by byte in
 * premultiplied RGBA, and hues are read back with rgbToHsl, so expected values sit on the 0..1 hue
 * circle.
 */
#include "objects/LayerRecolour.h"

#include "foundation/NSColor+OnOffColor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

/// One opaque pixel of the hue (full saturation, lightness 0.5) and one clear pixel.
QImage pixelsOfHue(double hue)
{
    float r = 0, g = 0, b = 0;
    hslToRgb(float(hue), 1.0f, 0.5f, &r, &g, &b);
    QImage image(2, 1, QImage::Format_RGBA8888_Premultiplied);
    uchar *p = image.scanLine(0);
    // The second pixel has alpha 0 but a stray red byte of 7, which lets a test see whether clear
    // pixels are touched at all.
    const std::array<uchar, 8> bytes = {uchar(r * 255), uchar(g * 255), uchar(b * 255), 255, 7, 0, 0, 0};
    std::copy(bytes.begin(), bytes.end(), p);
    return image;
}

double hueOfFirstPixel(const QImage &image)
{
    const uchar *p = image.constScanLine(0);
    float h = 0, s = 0, l = 0;
    rgbToHsl(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, &h, &s, &l);
    return h;
}

} // namespace

TEST(LayerRecolourTest, HueSumsOutsideTheCircleWrapAndOneStaysOne)
{
    struct Row
    {
        const char *name;
        double delta; // added to the pixel's hue 0.5
        double hue;
    };
    // Hue 0.5 plus -0.75 is -0.25, which wraps to 0.75; 0.5 plus 0.75 is 1.25, which wraps to
    // 0.25; 0.5 plus 0.5 is exactly 1.0.
    for (const Row &row : {Row{"belowZero", -0.75, 0.75}, Row{"aboveOne", 0.75, 0.25}, Row{"exactlyOne", 0.5, 1.0},
                           Row{"inside", 0.1, 0.6}}) {
        SCOPED_TRACE(row.name);
        QImage image = pixelsOfHue(0.5);
        inkora::rotateHue(image, row.delta, 1.0);
        const double hue = hueOfFirstPixel(image);
        // Hue 1.0 and 0.0 are both red: the distance goes round the circle.
        const double apart = std::abs(hue - row.hue);
        // The circular distance treats 1.0 and 0.0 as the same hue, for example apart 1.0 gives 0.
        EXPECT_LT(std::min(apart, 1.0 - apart), 0.01) << hue;
        EXPECT_EQ(image.constScanLine(0)[3], 255);
    }
}

TEST(LayerRecolourTest, ClearPixelsStayAsTheyAreAndAlphaTakesTheColoursAlpha)
{
    QImage image = pixelsOfHue(0.0);
    inkora::rotateHue(image, 0.0, 0.5);
    const uchar *p = image.constScanLine(0);
    // 255 times 0.5 is 127.5, stored as 127.
    EXPECT_EQ(p[0], 127) << "red at half its alpha, premultiplied";
    EXPECT_EQ(p[3], 127);
    EXPECT_EQ(p[4], 7) << "a pixel of alpha 0 keeps even its stray bytes";
}

TEST(LayerRecolourTest, EveryPixelTurnsAsItWouldAloneAmongManyRepeatedColours)
{
    // Thousands of colours, each on several pixels far apart, so that kept results are both reused and displaced.
    QImage image(96, 96, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        uchar *p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            // n runs 0..4999, alpha is 1..255, and each channel is kept at or below alpha, so
            // every pixel is valid premultiplied data. For example, (1, 0) gives n 7, alpha 8 and
            // RGB (1, 2, 2).
            const int n = (x * 7 + y * 13) % 5000;
            p[3] = uchar(1 + n % 255);
            p[0] = uchar((n * 31) % (p[3] + 1));
            p[1] = uchar((n * 17) % (p[3] + 1));
            p[2] = uchar((n / 3) % (p[3] + 1));
        }
    }
    const QImage original = image.copy();
    inkora::rotateHue(image, 0.37, 0.8);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Each pixel is rerun as a 1 x 1 image and must give the same four bytes as in the
            // full run.
            QImage alone = original.copy(x, y, 1, 1);
            inkora::rotateHue(alone, 0.37, 0.8);
            ASSERT_EQ(std::memcmp(image.constScanLine(y) + 4 * x, alone.constScanLine(0), 4), 0) << x << "," << y;
        }
    }
}

TEST(LayerRecolourTest, AFillThroughTheMaskKeepsTheShapeAtTheColoursAlpha)
{
    QImage mask(2, 1, QImage::Format_RGBA8888_Premultiplied);
    mask.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    mask.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    // The device pixel ratio of 2 must carry over to the result.
    mask.setDevicePixelRatio(2);

    const QImage filled = inkora::fillThroughMask(mask, inkora::SrgbColor(0, 0, 1, 0.5));

    EXPECT_EQ(filled.size(), mask.size());
    EXPECT_EQ(filled.devicePixelRatio(), 2);
    EXPECT_EQ(filled.pixelColor(0, 0).blue(), 255);
    // Alpha 0.5 of 255 is about 128, allowed one step either way for rounding.
    EXPECT_NEAR(filled.pixelColor(0, 0).alpha(), 128, 1);
    EXPECT_EQ(filled.pixelColor(1, 0).alpha(), 0);
    // A null mask gives a null image rather than a filled one.
    EXPECT_TRUE(inkora::fillThroughMask(QImage(), inkora::SrgbColor(0, 0, 1, 1)).isNull());
}

TEST(LayerRecolourTest, OnlyColoursOfFiniteComponentsCount)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(inkora::isFiniteColor(inkora::SrgbColor(0, 0.5, 1, 1)));
    EXPECT_FALSE(inkora::isFiniteColor(inkora::SrgbColor()));
    EXPECT_FALSE(inkora::isFiniteColor(inkora::SrgbColor(nan, 0, 0, 1)));
    EXPECT_FALSE(inkora::isFiniteColor(inkora::SrgbColor(0, inf, 0, 1)));
    EXPECT_FALSE(inkora::isFiniteColor(inkora::SrgbColor(0, 0, 0, -inf)));
}
