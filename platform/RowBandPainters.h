#pragma once

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

/// Painters over fixed bands of `kRows` rows of one image's pixels, each kept with its paint engine between uses.
/// Qt's raster engine rasterises a fill within the device it paints on, whatever the clip, and hands a batch of
/// about a hundred spans to its thread pool. Run once per band it meets, a fill rasterises only that band's rows,
/// and each batch stays small enough to be filled on this thread: the whole shape's work once, without the
/// hand-off. The pixels are those of one fill on the whole image, since a band's pixels come from the same
/// coverage of the same outline, moved by whole rows. Main thread only.
class RowBandPainters final
{
public:
    static constexpr int kRows = 16;

    /// Over the pixels of `image`, which must stay in place (not be detached, replaced or freed) while this lives.
    explicit RowBandPainters(const QImage &image);
    ~RowBandPainters();
    RowBandPainters(const RowBandPainters &) = delete;
    RowBandPainters &operator=(const RowBandPainters &) = delete;

    /// Runs `op` once for each band that the device rows [`top`, `bottom`) meet, with a painter set up as `like`
    /// (transform, composition mode, opacity, render hints) over that band; `like` must have no clip, and `op` must
    /// leave the painter's state as it found it.
    void paint(const QPainter &like, int top, int bottom, const std::function<void(QPainter &)> &op);

private:
    struct Band
    {
        QImage rows;
        std::unique_ptr<QPainter> painter;
    };
    QPainter &band(int index);

    uchar *m_pixels;
    int m_width;
    int m_height;
    qsizetype m_bytesPerLine;
    QImage::Format m_format;
    std::vector<Band> m_bands;
};

} // namespace platform
