#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace platform {
class FilterImage;
}

namespace inkora {

/// Renders filter images into bitmaps. sRGB is both its working and its output space, the only space the filters
/// know; a context keeps no state, so one shared by the whole process serves as well as a new one.
class FilterContext final
{
public:
    /// An 8-bit sRGB bitmap of `size` pixels (premultiplied alpha last, row 0 at the top) into which the pixels of
    /// `from` (the image's pixels, y up) are drawn, one to one from the bottom-left corner; what the image does not
    /// cover stays clear. Null for an empty size or one larger than the filters take.
    [[nodiscard]] QImage render(const platform::FilterImage &image, const QRect &from, QSize size) const;
    /// The same pixels as 8-bit grey without alpha: the sRGB luminance of each pixel drawn over black.
    [[nodiscard]] QImage renderGrayscale(const platform::FilterImage &image, const QRect &from, QSize size) const;
};

} // namespace inkora
