/*
 * Splits one image into bands of kRows rows. Each band has its own QImage over the same pixel
 * memory and a QPainter made on first use and ended in the destructor. paint holds the row range
 * to the image and copies the caller's painter state onto each band the range meets. It shifts the
 * transform up by the band's top row and runs the operation once per band.
 */
#include "platform/RowBandPainters.h"

#include <algorithm>

namespace platform {

RowBandPainters::RowBandPainters(const QImage &image)
    // Written through the painters of the bands, as the image's own painter writes them: never detached.
    : m_pixels(const_cast<uchar *>(image.constBits())), m_width(image.width()), m_height(image.height()),
      m_bytesPerLine(image.bytesPerLine()), m_format(image.format()),
      m_bands(size_t(std::max(0, (image.height() + kRows - 1) / kRows)))
{}

RowBandPainters::~RowBandPainters()
{
    for (Band &band : m_bands) {
        if (band.painter)
            band.painter->end();
    }
}

QPainter &RowBandPainters::band(int index)
{
    Band &band = m_bands[size_t(index)];
    if (!band.painter) {
        const int top = index * kRows;
        // The last band may be shorter: an image of 40 rows gives bands of 16, 16 and 8 rows, the
        // third starting 32 lines into the memory.
        band.rows = QImage(m_pixels + qsizetype(top) * m_bytesPerLine, m_width, std::min(kRows, m_height - top),
                           m_bytesPerLine, m_format);
        band.painter = std::make_unique<QPainter>(&band.rows);
    }
    return *band.painter;
}

void RowBandPainters::paint(const QPainter &like, int top, int bottom, const std::function<void(QPainter &)> &op)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, m_height);
    // A null image has no pixels and no bands.
    if (top >= bottom || !m_pixels)
        return;
    const QTransform transform = like.transform();
    const QPainter::RenderHints hints = like.renderHints();
    for (int index = top / kRows; index <= (bottom - 1) / kRows; ++index) {
        QPainter &p = band(index);
        if (p.renderHints() != hints) {
            // All hints are cleared first, because setting hints only turns the given ones on and
            // would leave extra ones set.
            p.setRenderHints(p.renderHints(), false);
            p.setRenderHints(hints);
        }
        p.setCompositionMode(like.compositionMode());
        p.setOpacity(like.opacity());
        // Device row y of the whole image falls on row y minus the band's top: row 37 is row 5 of
        // band 2.
        p.setTransform(transform * QTransform::fromTranslate(0, -index * kRows));
        op(p);
    }
}

} // namespace platform
