#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QPainter;

namespace platform {

class Contents;
/// Layer contents: shared and immutable; two layers show "the same contents" when the pointers are equal.
using ImagePtr = std::shared_ptr<const Contents>;

/// The pixels a layer shows, held whole (one image, for icons and pictures) or as square tiles of which only those
/// with a non-zero byte are kept (drawings: their memory follows the ink, not the bounding box). Both forms read
/// the same: rows count from the top, pixels outside every kept tile are transparent, and `toImage` gives the
/// whole picture as it was cut, a tiled one as premultiplied RGBA bytes (the form in which drawings are stored).
/// Tiles hold premultiplied ARGB32 words, the screen's own format, so painting them converts nothing.
class Contents final
{
public:
    static constexpr int kTileSide = 64; // pixels

    struct Tile
    {
        QPoint origin; // top-left pixel in the picture
        QImage image;  // kTileSide square, smaller along the right and bottom edges
    };

    /// Collects the tiles of a picture of `size` pixels; tiles that hold only zero bytes are dropped.
    class Builder
    {
    public:
        explicit Builder(QSize size);
        /// The tile at `column`, `row` of the grid; its image is the picture's pixels there.
        void addTile(int column, int row, QImage image);
        [[nodiscard]] ImagePtr build();

    private:
        QSize m_size;
        std::vector<Tile> m_tiles;
    };

    [[nodiscard]] static ImagePtr fromImage(QImage image);
    /// The picture cut into tiles, keeping only those with ink; null for a null image.
    [[nodiscard]] static ImagePtr tiledFromImage(const QImage &image);
    [[nodiscard]] static bool isAllZero(const QImage &image);

    [[nodiscard]] QSize size() const { return m_size; }
    [[nodiscard]] int width() const { return m_size.width(); }
    [[nodiscard]] int height() const { return m_size.height(); }
    [[nodiscard]] bool isNull() const { return m_size.isEmpty(); }
    [[nodiscard]] bool isTiled() const { return m_tiled; }
    /// The kept tiles, in rows from the top (tiled form only).
    [[nodiscard]] const std::vector<Tile> &tiles() const { return m_tiles; }

    /// The whole picture as one image: the image itself when held whole, else composed from the tiles. Only for
    /// readers that need every pixel at once (file formats); a tiled picture costs its box while the image lives.
    [[nodiscard]] QImage toImage() const;
    /// Bytes of pixels held.
    [[nodiscard]] qsizetype sizeInBytes() const;

    [[nodiscard]] QRgb pixel(int x, int y) const;
    [[nodiscard]] QColor pixelColor(int x, int y) const;
    /// The alpha byte of a pixel; 0 outside the picture.
    [[nodiscard]] int alphaAt(int x, int y) const;

    /// Draws the tiles into a painter without a transform, the picture's top-left pixel at `device`'s, as
    /// `QPainter::drawImage(device, toImage())` would, skipping tiles outside the clip. False (nothing drawn) where
    /// that would not give the same pixels: a whole picture, a scaled or fractional target, or a composition mode
    /// in which a transparent pixel is not a no-op.
    [[nodiscard]] bool drawTilesOneToOne(QPainter &painter, const QRectF &device) const;

    /// The whole picture drawn into a rectangle of `size` pixels, as `QPainter::drawImage` scales it (smoothly or
    /// not), kept for the next call: a picture stretched over the same rectangle frame after frame (the feather
    /// over the flashlight's hole) is scaled once and then copied. Null (draw it scaled) the first time a size is
    /// asked for, for tiled pictures and for very large sizes.
    [[nodiscard]] QImage scaledOnRepeat(QSize size, bool smooth) const;

    /// Pixel equality.
    [[nodiscard]] bool operator==(const Contents &other) const;

private:
    Contents() = default;
    [[nodiscard]] const Tile *tileAt(int x, int y) const;

    QSize m_size;
    bool m_tiled = false;
    QImage m_image;                  // whole form
    std::vector<Tile> m_tiles;       // tiled form
    std::vector<qint32> m_tileIndex; // per grid cell, rows from the top: index into m_tiles or -1
    int m_columns = 0;

    struct Scaled
    {
        QSize size;
        bool smooth = false;
        QImage image; // null until the size is asked for again
    };
    mutable std::mutex m_scaledMutex; // painting threads may share a picture
    mutable Scaled m_scaled;
};

} // namespace platform
