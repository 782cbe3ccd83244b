/*
 * Converts, crops, encodes and trims bitmaps. Images are first brought to sRGB, premultiplied RGBA
 * at pixel ratio 1, so that every scan finds alpha at a fixed byte. There are two ways to trim.
 * The fast path scans edges inward from the raw bytes and reports the DBL_MIN insets when nothing
 * is painted. The full path marks every row and column that holds a counting pixel and reports
 * zero insets when none does. Both feed rectangles that cropBitmapWithCGRect cuts to whole pixels.
 * The encoders return nullopt on a null image or a failed save.
 */
#include "foundation/BezierPath.h"
#include "foundation/InkoraLog.h"
#include "foundation/NSBitmapImageRep+Representations.h"
#include "platform/BitmapContext.h"

#include <QBuffer>
#include <QColorSpace>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace Representations {

namespace {

// Pixels of an image as the scans read them: row 0 at the top, the alpha of each pixel.
struct AlphaBuffer
{
    const uchar *bytes = nullptr;
    int width = 0;
    int height = 0;
    qsizetype bytesPerRow = 0;
    int alphaOffset = 3;

    // No bounds check: callers keep x below width and y below height, and bytes must span height
    // rows of bytesPerRow.
    [[nodiscard]] bool painted(int x, int y) const { return bytes[y * bytesPerRow + x * 4 + alphaOffset] != 0; }
};

bool isInvalid(const inkora::EdgeInsets &insets)
{
    // The marker has all four sides equal to DBL_MIN. A real inset is a whole pixel count, so it
    // cannot match.
    return insets == invalidInsets();
}

std::optional<QByteArray> encoded(const QImage &bitmap, const char *format, int quality)
{
    if (bitmap.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !bitmap.save(&buffer, format, quality))
        return std::nullopt;
    return data;
}

QImage rgba(const QImage &bitmap)
{
    // Avoids a copy when the format already matches. In this format alpha is byte 3 of each pixel
    // on any endianness.
    return bitmap.format() == QImage::Format_RGBA8888_Premultiplied
               ? bitmap
               : bitmap.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

} // namespace

inkora::EdgeInsets invalidInsets()
{
    return {DBL_MIN, DBL_MIN, DBL_MIN, DBL_MIN};
}

QImage bitmapWithCGImageSRGB(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage srgb = image;
    // An image with no colour space is taken as sRGB unchanged, and only a valid, different space
    // is converted.
    if (srgb.colorSpace().isValid() && srgb.colorSpace() != QColorSpace(QColorSpace::SRgb))
        srgb.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    srgb = rgba(srgb);
    // Ratio 1 makes the size in points equal the size in pixels, so callers can crop in pixel
    // coordinates.
    srgb.setDevicePixelRatio(1.0);
    return srgb;
}

QImage bitmapWithCGImageSRGBMask(const QImage &image, const inkora::BezierPath &mask)
{
    const QImage srgb = bitmapWithCGImageSRGB(image);
    if (srgb.isNull())
        return {};
    const std::unique_ptr<platform::BitmapContext> context =
        platform::BitmapContext::create(srgb.width(), srgb.height());
    if (!context) {
        qCWarning(lcFoundation) << "bitmapWithCGImageSRGB:mask: CGContextRef Create Failed";
        return {};
    }
    // The clip is set before the draw, so only pixels inside the mask path are copied.
    context->clipToPath(mask.toPainterPath());
    context->drawImage(QRectF(0, 0, srgb.width(), srgb.height()), srgb);
    return context->makeImage();
}

std::optional<QByteArray> singlePNGData(const QImage &bitmap)
{
    // Quality -1 uses Qt's default PNG settings.
    return encoded(bitmap, "PNG", -1);
}

std::optional<QByteArray> singleJPEGDataMaxQuality(const QImage &bitmap)
{
    return encoded(bitmap, "JPEG", 100);
}

std::optional<QByteArray> singleICNSData(const QImage &bitmap)
{
    // The element type of a PNG picture of each side an icon file knows.
    static const std::pair<int, const char *> kTypes[] = {{16, "icp4"},  {32, "icp5"},  {64, "icp6"},  {128, "ic07"},
                                                          {256, "ic08"}, {512, "ic09"}, {1024, "ic10"}};
    const auto type = std::find_if(std::begin(kTypes), std::end(kTypes), [&bitmap](const auto &entry) {
        return bitmap.width() == entry.first && bitmap.height() == entry.first;
    });
    // Only exact squares from 16 to 1024 map to a type; 100 x 100 or 32 x 16 yields no data.
    if (type == std::end(kTypes)) {
        qCWarning(lcFoundation, "singleICNSData: an icon file keeps no %d x %d picture; no data", bitmap.width(),
                  bitmap.height());
        return std::nullopt;
    }
    const std::optional<QByteArray> png = singlePNGData(bitmap);
    if (!png)
        return std::nullopt;
    // A header of the magic and the file's length, then one element of its type, its length and the PNG data; the
    // lengths count their own 8-byte headers, big-endian.
    const auto bigEndian = [](quint32 value) {
        const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    const quint32 element = quint32(8 + png->size());
    // For a 16-pixel icon with a 200-byte PNG: element = 208, file length = 216, and the bytes run
    // "icns", 0x000000D8, "icp4", 0x000000D0, then the PNG.
    return QByteArray("icns") + bigEndian(8 + element) + QByteArray(type->second) + bigEndian(element) + *png;
}

QImage cropBitmapWithCGRect(const QImage &bitmap, const QRectF &rect)
{
    if (bitmap.isNull() || !(rect.width() > 0) || !(rect.height() > 0))
        return {};
    // Edges are widened outward to whole pixels and clamped to the image. Rect (1.5, 2.2, 3, 4) on
    // a 10 x 10 image gives left 1, top 2, right ceil(4.5) = 5, bottom ceil(6.2) = 7, so copy(1,
    // 2, 4, 5).
    const double left = std::max(0.0, std::floor(rect.x()));
    const double top = std::max(0.0, std::floor(rect.y()));
    const double right = std::min<double>(bitmap.width(), std::ceil(rect.x() + rect.width()));
    const double bottom = std::min<double>(bitmap.height(), std::ceil(rect.y() + rect.height()));
    // A rectangle wholly outside the image collapses here and gives a null image.
    if (!(right > left) || !(bottom > top))
        return {};
    return bitmap.copy(int(left), int(top), int(right - left), int(bottom - top));
}

inkora::EdgeInsets transparencyInsetsEfficientWithBytes(const uchar *bytes, int width, int height,
                                                        qsizetype bytesPerRow, bool alphaFirst, int pixelAlignment)
{
    // Alpha sits at byte 0 when it comes first, otherwise at byte 3 of each 4-byte pixel.
    const AlphaBuffer b{bytes, width, height, bytesPerRow, alphaFirst ? 0 : 3};
    auto empty = [] {
        qCDebug(lcFoundation) << "Trimming Transparency Insets. Image is empty";
        return invalidInsets();
    };
    if (width < 1 || height < 1 || !bytes)
        return empty();

    auto columnHas = [&b](int x, int fromRow, int toRow) {
        for (int y = fromRow; y <= toRow; ++y) {
            if (b.painted(x, y))
                return true;
        }
        return false;
    };
    auto rowHas = [&b](int y, int fromColumn, int toColumn) {
        for (int x = fromColumn; x <= toColumn; ++x) {
            if (b.painted(x, y))
                return true;
        }
        return false;
    };
    // Column by column from the left; each later scan covers only what the earlier ones left, and each stops at
    // the first painted pixel (the one found in the left column guarantees that it stops).
    int left = 0;
    // Only this loop can run off the image, which happens when no pixel is painted; the later
    // loops are bounded by the pixel found here.
    while (left < width && !columnHas(left, 0, height - 1))
        ++left;
    if (left == width)
        return empty();
    int top = 0;
    while (!rowHas(top, left, width - 1))
        ++top;
    int rightmost = width - 1;
    while (!columnHas(rightmost, top, height - 1))
        --rightmost;
    int bottommost = height - 1;
    while (!rowHas(bottommost, left, rightmost))
        --bottommost;

    // Example: 4 x 3 with only (2, 1) painted gives left 2, top 1, rightmost 2, bottommost 1, so
    // top 1, left 2, bottom 1, right 1. With alignment 2 that becomes 0, 2, 0, 0.
    int insets[4] = {top, left, height - 1 - bottommost, width - 1 - rightmost};
    if (pixelAlignment >= 2) {
        // Whole points at scale 2: keep an even number of pixels on each side.
        for (int &inset : insets)
            inset &= ~1;
    }
    return {double(insets[0]), double(insets[1]), double(insets[2]), double(insets[3])};
}

QRectF efficientRectForTrimmingTransparentPixelsWithBytes(const uchar *bytes, int width, int height,
                                                          qsizetype bytesPerRow, bool alphaFirst, int pixelAlignment)
{
    return cropRectWithInsets(
        QRectF(0, 0, width, height),
        transparencyInsetsEfficientWithBytes(bytes, width, height, bytesPerRow, alphaFirst, pixelAlignment));
}

bool insetsHasValidValuesToTrim(const inkora::EdgeInsets &insets)
{
    const inkora::EdgeInsets invalid = invalidInsets();
    return insets.top != invalid.top || insets.left != invalid.left || insets.bottom != invalid.bottom ||
           insets.right != invalid.right;
}

QRectF cropRectWithInsets(const QRectF &rect, const inkora::EdgeInsets &insets)
{
    if (isInvalid(insets))
        return {};
    // Zero insets return the rectangle unchanged. Otherwise x grows by the left inset and y by the
    // bottom inset, and width and height shrink by both opposite sides.
    if (insets == inkora::EdgeInsets{})
        return rect;
    return {rect.x() + insets.left, rect.y() + insets.bottom, rect.width() - (insets.left + insets.right),
            rect.height() - (insets.top + insets.bottom)};
}

inkora::EdgeInsets transparencyInsetsEfficient(const QImage &bitmap)
{
    const QImage pixels = rgba(bitmap);
    // A ratio of 2.0 turns on even-pixel rounding; 1.5 truncates to 1 and does not.
    const int alignment = int(bitmap.devicePixelRatio());
    return transparencyInsetsEfficientWithBytes(pixels.constBits(), pixels.width(), pixels.height(),
                                                pixels.bytesPerLine(), false, alignment);
}

QRectF efficientRectForTrimmingTransparentPixels(const QImage &bitmap)
{
    // Images narrower or shorter than 2 pixels are returned whole without a scan.
    if (bitmap.width() < 2 || bitmap.height() < 2)
        return QRectF(0, 0, bitmap.width(), bitmap.height());
    return cropRectWithInsets(QRectF(0, 0, bitmap.width(), bitmap.height()), transparencyInsetsEfficient(bitmap));
}

inkora::EdgeInsets transparencyInsetsRequiringFullOpacity(const QImage &bitmap, bool full)
{
    const int w = bitmap.width(), h = bitmap.height();
    // An empty image gives zero insets, which callers treat as nothing to trim.
    if (w < 1 || h < 1)
        return {};
    const QImage alpha = bitmap.convertToFormat(QImage::Format_Alpha8);
    // Whether a row or column holds a counting pixel (a count that wraps at 65536 could miss one).
    std::vector<bool> rows(size_t(h), false), columns(size_t(w), false);
    for (int y = 0; y < h; ++y) {
        const uchar *line = alpha.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // With full set, only alpha 255 counts; otherwise any nonzero alpha counts.
            if (full ? line[x] == 255 : line[x] != 0) {
                rows[size_t(y)] = true;
                columns[size_t(x)] = true;
            }
        }
    }
    inkora::EdgeInsets insets;
    const auto firstRow = std::find(rows.begin(), rows.end(), true);
    // When no row counts, no column counts either, and all four insets stay zero.
    if (firstRow != rows.end()) {
        insets.top = double(firstRow - rows.begin());
        // Bottom is the distance of the last counting row from the last row. For 4 rows with only
        // row 2 counting: top 2, bottom 1.
        insets.bottom = double(std::find(rows.rbegin(), rows.rend(), true) - rows.rbegin());
    }
    const auto firstColumn = std::find(columns.begin(), columns.end(), true);
    if (firstColumn != columns.end()) {
        insets.left = double(firstColumn - columns.begin());
        insets.right = double(std::find(columns.rbegin(), columns.rend(), true) - columns.rbegin());
    }
    return insets;
}

QRectF rectForTrimmingTransparentPixels(const QImage &bitmap, bool full)
{
    const int w = bitmap.width(), h = bitmap.height();
    if (w < 2 || h < 2)
        return QRectF(0, 0, w, h);
    const inkora::EdgeInsets insets = transparencyInsetsRequiringFullOpacity(bitmap, full);
    // Zero insets cover both cases: nothing counts, or the counting pixels already reach every
    // edge.
    if (insets == inkora::EdgeInsets{})
        return QRectF(0, 0, w, h);
    return {insets.left, insets.top, w - insets.left - insets.right, h - insets.top - insets.bottom};
}

QImage imageByTrimmingTransparentPixelsRequiringFullOpacity(const QImage &bitmap, bool full)
{
    const int w = bitmap.width(), h = bitmap.height();
    if (w < 2 || h < 2)
        return bitmap;
    const QRectF keep = rectForTrimmingTransparentPixels(bitmap, full);
    // The same bitmap is returned, not a copy, when there is nothing to trim.
    if (keep == QRectF(0, 0, w, h))
        return bitmap;
    return cropBitmapWithCGRect(bitmap, keep);
}

QImage imageByTrimmingTransparentPixels(const QImage &bitmap)
{
    // Any nonzero alpha counts as painted here.
    return imageByTrimmingTransparentPixelsRequiringFullOpacity(bitmap, false);
}

} // namespace Representations
