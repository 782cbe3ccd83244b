#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <optional>

namespace platform {
class FilterImage;
}

/// Bitmaps of filter images: 8-bit sRGB, premultiplied alpha last, row 0 at the top. The size of a bitmap is the
/// image's extent (or the size given), each side cut to whole pixels; the image's pixels from (0, 0) upwards land on
/// the bitmap from its bottom-left corner, and what lies elsewhere is left out.
namespace Bitmap {

/// Drawn by a context of its own.
[[nodiscard]] QImage bitmapUsingSeparateCIContext(const platform::FilterImage &image);
[[nodiscard]] QImage bitmapUsingSeparateCIContextWithSize(const platform::FilterImage &image, QSizeF size);
/// The image moved first so that its extent starts at (0, 0): the whole image, wherever it lies.
[[nodiscard]] QImage bitmapUsingSeparateCIContextBlurred(const platform::FilterImage &image);
/// 8-bit grey without alpha of the image's extent.
[[nodiscard]] QImage grayscaleBitmap(const platform::FilterImage &image);
/// None when the image gives no bitmap.
[[nodiscard]] std::optional<QByteArray> grayscalePNGData(const platform::FilterImage &image);
/// The picture of PNG data with its bottom-left pixel at (0, 0); a null image, with a log line, for data that is
/// not a PNG picture.
[[nodiscard]] platform::FilterImage imageWithPNGData(const QByteArray &data);

} // namespace Bitmap
