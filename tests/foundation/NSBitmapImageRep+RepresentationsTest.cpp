/*
 * Checks the Representations helpers that find the box of visible pixels in an image, then trim,
 * crop, encode or mask bitmaps. EdgeInsets are ordered top, left, bottom, right. The efficient
 * scans take either raw bytes (with a row stride, an alpha-first flag and an alignment) or a
 * QImage, and they report a fully clear image with invalidInsets.
 * transparencyInsetsRequiringFullOpacity reports a clear image with zero insets instead.
 */
#include "foundation/BezierPath.h"
#include "foundation/NSBitmapImageRep+Representations.h"
#include "tests/support/InkoraFixture.h"

#include <cfloat>

using inkora::EdgeInsets;

namespace {

// Builds a w by h premultiplied RGBA8888 image with alpha 0 in every pixel, the blank canvas each
// test draws on.
QImage clearImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

class RepresentationsTest : public InkoraFixture
{
};

TEST_F(RepresentationsTest, BufferScanFindsTheVisibleBoxWithBottomLeftOrigin)
{
    // 10 x 8 pixels; visible pixels at rows 2 and 3 (from the top), columns 5 to 6.
    QImage image = clearImage(10, 8);
    // Alpha 1 out of 255 already counts as visible, so the scan takes any nonzero alpha byte as
    // content.
    image.setPixelColor(5, 2, QColor(0, 0, 0, 1));
    image.setPixelColor(6, 3, Qt::red);
    struct Row
    {
        const char *name;
        int alignment;
        EdgeInsets insets;
        QRectF rect;
    };
    // For scale one, rows 0 and 1 are clear (top 2), columns 0 to 4 are clear (left 5), rows 4 to
    // 7 are clear (bottom 4) and columns 7 to 9 are clear (right 3). The rect is then x = left 5,
    // y = bottom 4, width 10 - 5 - 3 and height 8 - 2 - 4. With alignment 2, the odd left 5 and
    // right 3 round down to 4 and 2, which widens the kept box.
    const Row rows[] = {
        {"ScaleOne", 1, {2, 5, 4, 3}, {5, 4, 2, 2}},
        {"ScaleTwoKeepsWholePoints", 2, {2, 4, 4, 2}, {4, 4, 4, 2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Passing false says the alpha byte is the last of each four-byte pixel, as in RGBA8888.
        const EdgeInsets insets = Representations::transparencyInsetsEfficientWithBytes(
            image.constBits(), 10, 8, image.bytesPerLine(), false, row.alignment);
        EXPECT_EQ(insets, row.insets);
        EXPECT_EQ(Representations::efficientRectForTrimmingTransparentPixelsWithBytes(
                      image.constBits(), 10, 8, image.bytesPerLine(), false, row.alignment),
                  row.rect);
    }
    // Alpha first: the same pixels with the alpha byte in front.
    QImage alphaFirst(10, 8, QImage::Format_RGBA8888_Premultiplied);
    // Moves each pixel's alpha byte to the front so that true can be passed below; the insets must
    // still match the scale-one row exactly.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            const uchar *in = image.constScanLine(y) + x * 4;
            uchar *out = alphaFirst.scanLine(y) + x * 4;
            out[0] = in[3];
            out[1] = in[0];
            out[2] = in[1];
            out[3] = in[2];
        }
    }
    EXPECT_EQ(Representations::transparencyInsetsEfficientWithBytes(alphaFirst.constBits(), 10, 8,
                                                                    alphaFirst.bytesPerLine(), true, 1),
              (EdgeInsets{2, 5, 4, 3}));
}

TEST_F(RepresentationsTest, InvalidInsetsMeanNothingToKeep)
{
    // invalidInsets holds DBL_MIN, the smallest normal double, in top. One side at zero is enough
    // to make insets valid, even when the other three hold that value.
    const EdgeInsets invalid = Representations::invalidInsets();
    EXPECT_EQ(invalid.top, 2.2250738585072014e-308);
    EXPECT_FALSE(Representations::insetsHasValidValuesToTrim(invalid));
    EXPECT_TRUE(Representations::insetsHasValidValuesToTrim(EdgeInsets{}));
    EXPECT_TRUE(Representations::insetsHasValidValuesToTrim(EdgeInsets{DBL_MIN, DBL_MIN, DBL_MIN, 0}));

    const QRectF r(0, 0, 10, 8);
    // Invalid insets crop to an empty rect, and zero insets leave the rect unchanged.
    EXPECT_EQ(Representations::cropRectWithInsets(r, invalid), QRectF());
    EXPECT_EQ(Representations::cropRectWithInsets(r, EdgeInsets{}), r);
    // Worked example: x is the left inset 2 and y the bottom inset 3, the width is 10 - 2 - 4 = 4
    // and the height is 8 - 1 - 3 = 4.
    EXPECT_EQ(Representations::cropRectWithInsets(r, EdgeInsets{1, 2, 3, 4}), QRectF(2, 3, 4, 4));

    const QImage clear = clearImage(6, 6);
    // A fully clear image and a null buffer of size zero both give invalidInsets, and the rect
    // helper turns that into an empty QRectF.
    EXPECT_EQ(Representations::transparencyInsetsEfficient(clear), invalid);
    EXPECT_EQ(Representations::efficientRectForTrimmingTransparentPixels(clear), QRectF());
    EXPECT_EQ(Representations::transparencyInsetsEfficientWithBytes(nullptr, 0, 0, 0, false, 1), invalid);
    // A clear image one pixel wide is not reported as empty; its whole bounds come back instead.
    EXPECT_EQ(Representations::efficientRectForTrimmingTransparentPixels(clearImage(1, 6)), QRectF(0, 0, 1, 6));
}

TEST_F(RepresentationsTest, BitmapScanUsesItsBackingScale)
{
    QImage image = clearImage(12, 4);
    image.setPixelColor(5, 1, Qt::black);
    // Unscaled, the left inset is the pixel column 5. At device pixel ratio 2 it rounds down to 4,
    // so the image's ratio acts as the byte scan's alignment.
    EXPECT_EQ(Representations::transparencyInsetsEfficient(image).left, 5);
    image.setDevicePixelRatio(2);
    EXPECT_EQ(Representations::transparencyInsetsEfficient(image).left, 4);
}

TEST_F(RepresentationsTest, CountedInsetsOfOneOpaquePixel)
{
    QImage image = clearImage(10, 10);
    image.setPixelColor(3, 2, Qt::black);
    // Top 2 and left 3 are the pixel's row and column, bottom is 10 - 3 = 7 and right is 10 - 4 =
    // 6. The rect's y of 2 equals the top inset, unlike the bottom-based y that the efficient rect
    // gives.
    EXPECT_EQ(Representations::transparencyInsetsRequiringFullOpacity(image, true), (EdgeInsets{2, 3, 7, 6}));
    EXPECT_EQ(Representations::rectForTrimmingTransparentPixels(image, true), QRectF(3, 2, 1, 1));
    // The trimmed image is the single black pixel copied out on its own.
    const QImage trimmed = Representations::imageByTrimmingTransparentPixels(image);
    EXPECT_EQ(trimmed.size(), QSize(1, 1));
    EXPECT_EQ(trimmed.pixelColor(0, 0), QColor(Qt::black));
}

TEST_F(RepresentationsTest, FullOpacityTrimsAnAntialiasedBorder)
{
    // Draws an 8 by 8 image with a ring of half-alpha pixels from 1 to 6 around an opaque core
    // from 2 to 5.
    QImage image = clearImage(8, 8);
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x)
            image.setPixelColor(x, y, QColor(0, 0, 0, 128));
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            image.setPixelColor(x, y, Qt::black);
    // Requiring full opacity drops the half-alpha ring and keeps the 4 by 4 core. Without it, any
    // nonzero alpha counts, so the 6 by 6 square stays.
    EXPECT_EQ(Representations::imageByTrimmingTransparentPixelsRequiringFullOpacity(image, true).size(), QSize(4, 4));
    EXPECT_EQ(Representations::imageByTrimmingTransparentPixelsRequiringFullOpacity(image, false).size(), QSize(6, 6));
}

TEST_F(RepresentationsTest, NothingToTrimGivesTheSameBitmap)
{
    const QImage clear = clearImage(6, 6);
    // Unlike the efficient scan, this one gives zero insets for a clear image. Trimming then
    // returns the same image rather than a copy, as the equal cache keys show.
    EXPECT_EQ(Representations::transparencyInsetsRequiringFullOpacity(clear, false), EdgeInsets{});
    EXPECT_EQ(Representations::imageByTrimmingTransparentPixels(clear).cacheKey(), clear.cacheKey());

    // A one-pixel-wide image with one opaque pixel is also returned untouched, and its rect is the
    // full 1 by 10 bounds rather than the single pixel.
    QImage thin = clearImage(1, 10);
    thin.setPixelColor(0, 5, Qt::black);
    EXPECT_EQ(Representations::imageByTrimmingTransparentPixelsRequiringFullOpacity(thin, true).cacheKey(),
              thin.cacheKey());
    EXPECT_EQ(Representations::rectForTrimmingTransparentPixels(thin, true), QRectF(0, 0, 1, 10));
}

TEST_F(RepresentationsTest, FileDataAndCrops)
{
    QImage image = clearImage(20, 10);
    image.fill(QColor(10, 200, 30, 255));
    // The PNG must decode back to the same pixels once converted to the source format, and a null
    // image yields no data.
    const std::optional<QByteArray> png = Representations::singlePNGData(image);
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(image.format()), image);
    const std::optional<QByteArray> jpeg = Representations::singleJPEGDataMaxQuality(image);
    ASSERT_TRUE(jpeg);
    // FF D8 is the JPEG start-of-image marker, which is enough to show that JPEG data came out.
    EXPECT_TRUE(jpeg->startsWith("\xFF\xD8"));
    EXPECT_FALSE(Representations::singlePNGData(QImage()).has_value());

    // A crop running past the 20 by 10 image is clipped to 5 by 5. A fractional rect grows outward
    // to whole pixels: 2.5 to 4.5 and 1.5 to 3.5 cover columns 2 to 4 and rows 1 to 3, giving 3 by
    // 3. A rect wholly outside the image gives a null image.
    EXPECT_EQ(Representations::cropBitmapWithCGRect(image, QRectF(15, 5, 10, 10)).size(), QSize(5, 5));
    EXPECT_EQ(Representations::cropBitmapWithCGRect(image, QRectF(2.5, 1.5, 2, 2)).size(), QSize(3, 3));
    EXPECT_TRUE(Representations::cropBitmapWithCGRect(image, QRectF(30, 0, 5, 5)).isNull());
}

TEST_F(RepresentationsTest, MaskKeepsOnlyWhatLiesInsideThePath)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The path spans x 0 to 10 and y 0 to 5 measured from the bottom, which is the left half of
    // the lower five rows of the 10-row image.
    inkora::BezierPath bottomLeft;
    bottomLeft.appendRect(QRectF(0, 0, 10, 5)); // pixels, y up from the bottom
    // The result keeps the source size, becomes premultiplied RGBA and has alpha 0 outside the
    // path.
    const QImage masked = Representations::bitmapWithCGImageSRGBMask(image, bottomLeft);
    ASSERT_EQ(masked.size(), QSize(20, 10));
    EXPECT_EQ(masked.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(masked.pixelColor(2, 8), QColor(Qt::blue)); // row 8 from the top is in the bottom half
    EXPECT_EQ(masked.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(masked.pixelColor(15, 8).alpha(), 0);

    // Without a path only the format changes, and the pixels stay blue.
    const QImage plain = Representations::bitmapWithCGImageSRGB(image);
    EXPECT_EQ(plain.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(plain.pixelColor(15, 2), QColor(Qt::blue));
}
