/*
 * Turns filter images into bitmaps and PNG data, and PNG data back into a filter image. Each
 * bitmap is drawn by a fresh FilterContext. Its size is the image's extent, or a given size, with
 * each side cut to whole pixels by pixelsOf. The colour bitmaps read the image from (0, 0). The
 * grayscale bitmap reads from the extent's own pixel origin. The Blurred variant first shifts the
 * image so that its extent starts at (0, 0).
 */
#include "foundation/CIImage+Bitmap.h"
#include "foundation/FilterContext.h"
#include "foundation/InkoraLog.h"
#include "foundation/NSBitmapImageRep+Representations.h"
#include "platform/FilterImage.h"

#include <cmath>

namespace Bitmap {

namespace {

// A side as a whole number of pixels: cut, never negative.
int pixelsOf(double side)
{
    // The cap at 1e9 keeps the int conversion in range, so 12.7 gives 12 and 3e12 gives
    // 1000000000. A negative side or NaN fails the test and gives 0.
    return side > 0 ? int(std::min(side, 1e9)) : 0;
}

QSize sizeOfExtent(const platform::FilterImage &image)
{
    const QRectF extent = image.extent();
    return {pixelsOf(extent.width()), pixelsOf(extent.height())};
}

} // namespace

QImage bitmapUsingSeparateCIContext(const platform::FilterImage &image)
{
    return bitmapUsingSeparateCIContextWithSize(image, sizeOfExtent(image));
}

QImage bitmapUsingSeparateCIContextWithSize(const platform::FilterImage &image, QSizeF size)
{
    const QSize pixels(pixelsOf(size.width()), pixelsOf(size.height()));
    // A fresh context per call is enough because FilterContext keeps no state.
    return inkora::FilterContext().render(image, QRect(QPoint(), pixels), pixels);
}

QImage bitmapUsingSeparateCIContextBlurred(const platform::FilterImage &image)
{
    const QRect extent = image.pixelExtent();
    // Negating the origin moves an extent at (-5, 10) by (5, -10), so the image's own pixels, not
    // those around (0, 0), fill the bitmap.
    return bitmapUsingSeparateCIContext(image.translated(-extent.x(), -extent.y()));
}

QImage grayscaleBitmap(const platform::FilterImage &image)
{
    const QSize pixels = sizeOfExtent(image);
    // Unlike the colour paths, the rectangle read starts at the extent's pixel origin, so an
    // extent at (20, 30) is drawn whole without a shift.
    return inkora::FilterContext().renderGrayscale(
        image, QRect(QPoint(image.pixelExtent().x(), image.pixelExtent().y()), pixels), pixels);
}

std::optional<QByteArray> grayscalePNGData(const platform::FilterImage &image)
{
    // A null grayscale bitmap (empty or oversized extent) goes to singlePNGData as it is.
    return Representations::singlePNGData(grayscaleBitmap(image));
}

platform::FilterImage imageWithPNGData(const QByteArray &data)
{
    const QImage picture = QImage::fromData(data, "PNG");
    // fromData gives a null picture both for bytes that are not PNG and for an empty array.
    if (picture.isNull()) {
        qCWarning(lcFoundation) << "imageWithPNGData: the data is not a PNG picture; no image";
        return {};
    }
    return platform::FilterImage::fromImage(picture);
}

} // namespace Bitmap
