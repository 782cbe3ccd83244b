/*
 * Renders filter images into 8-bit bitmaps one pixel at a time through FilterImage::pixelAt, as
 * premultiplied sRGB colour or as grey. Rows are flipped on the way because the image's y grows
 * upwards and the bitmap's row 0 is its top. Sizes that are empty or above FilterImage::kMaxPixels
 * give a null bitmap before any pixel is read.
 */
#include "foundation/FilterContext.h"

#include "foundation/InkoraLog.h"
#include "platform/FilterImage.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>

namespace inkora {

namespace {

uchar byteOf(float value)
{
    // Components are clamped, then scaled and rounded: 0.5 gives 127.5, rounded to 128. 1.2 gives
    // 255, and -0.1 gives 0.
    return uchar(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

bool acceptedSize(QSize size)
{
    if (size.isEmpty())
        return false;
    // The product is taken in 64 bits because 50000 x 50000 would overflow int.
    if (qint64(size.width()) * size.height() > platform::FilterImage::kMaxPixels) {
        qCWarning(lcFoundation, "FilterContext: %d x %d pixels is more than a bitmap of the filters takes; no bitmap",
                  size.width(), size.height());
        return false;
    }
    return true;
}

// Visits every pixel of a bitmap of `size` with the image's pixel that lands on it.
template <typename Visit>
void forEachPixel(const platform::FilterImage &image, const QRect &from, QSize size, Visit visit)
{
    for (int row = 0; row < size.height(); ++row) {
        // With from.y() at 0 and a height of 4, row 0 reads y 3 and row 3 reads y 0.
        const int y = from.y() + size.height() - 1 - row; // row 0 is the top, image y grows upwards
        for (int x = 0; x < size.width(); ++x)
            visit(row, x, image.pixelAt(from.x() + x, y));
    }
}

} // namespace

QImage FilterContext::render(const platform::FilterImage &image, const QRect &from, QSize size) const
{
    if (!acceptedSize(size))
        return {};
    QImage bitmap(size, QImage::Format_RGBA8888_Premultiplied);
    // A bitmap that cannot be allocated is null, and so is the result.
    if (bitmap.isNull())
        return {};
    bitmap.setColorSpace(QColorSpace(QColorSpace::SRgb));
    forEachPixel(image, from, size, [&bitmap](int row, int x, const platform::FilterPixel &p) {
        // Four bytes per pixel in R, G, B, A order, as Format_RGBA8888_Premultiplied lays them
        // out.
        uchar *out = bitmap.scanLine(row) + 4 * x;
        out[0] = byteOf(p.r);
        out[1] = byteOf(p.g);
        out[2] = byteOf(p.b);
        out[3] = byteOf(p.a);
    });
    return bitmap;
}

QImage FilterContext::renderGrayscale(const platform::FilterImage &image, const QRect &from, QSize size) const
{
    if (!acceptedSize(size))
        return {};
    QImage bitmap(size, QImage::Format_Grayscale8);
    if (bitmap.isNull())
        return {};
    // Premultiplied components are the colour already drawn over black.
    forEachPixel(image, from, size, [&bitmap](int row, int x, const platform::FilterPixel &p) {
        // Alpha is not used. Opaque pure red gives 0.2126 x 255 = 54.2, so 54, and a
        // half-transparent pixel is already darker through premultiplication.
        bitmap.scanLine(row)[x] = byteOf(0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b);
    });
    return bitmap;
}

} // namespace inkora
