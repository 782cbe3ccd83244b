/*
 * Holds a layer's pixels either as one whole image or as a sparse grid of kTileSide-square tiles,
 * and reads and paints both forms alike. Builder collects tiles, drops those with only zero bytes,
 * sorts them top to bottom and then left to right, and builds m_tileIndex, which maps each grid
 * cell to its tile or to -1. tiledFromImage cuts an image into cells and passes only cells with a
 * non-zero byte to a Builder. The pixel readers go through tileAt and that index, so a cell with
 * no tile reads as zero. drawTilesOneToOne paints the tiles directly when that matches drawing
 * toImage(). scaledOnRepeat keeps a scaled copy of a whole picture once the same size is asked for
 * twice, under a mutex.
 */
#include "platform/Contents.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace platform {

namespace {

constexpr qint64 kMaxScaledPixels = qint64(4096) * 2048; // 32 MB kept at most per picture

} // namespace

namespace {

// Tiles are held in the screen's format, so painting them is a plain blend; pictures go out in the stored one.
constexpr QImage::Format kTileFormat = QImage::Format_ARGB32_Premultiplied;
constexpr QImage::Format kStoredFormat = QImage::Format_RGBA8888_Premultiplied;

// Rounds up to whole cells: 130 pixels give (130 + 63) / 64 = 3 cells, the last holding 2 pixels;
// 0 pixels give 0 cells.
int tilesAlong(int pixels)
{
    return (pixels + Contents::kTileSide - 1) / Contents::kTileSide;
}

// The tolerance lets a coordinate multiplied by a fractional pixel ratio still count as a whole
// pixel despite floating-point error.
bool isWhole(double v)
{
    return std::abs(v - std::round(v)) < 1e-6;
}

} // namespace

Contents::Builder::Builder(QSize size) : m_size(size) {}

void Contents::Builder::addTile(int column, int row, QImage image)
{
    // Dropping empty tiles keeps the form sparse; a cell without a tile reads back as zero, the
    // same as the dropped bytes.
    if (image.isNull() || isAllZero(image))
        return;
    // Tiles must be in kTileFormat: alphaAt reads them as 32-bit words and toImage copies them
    // with memcpy.
    if (image.format() != kTileFormat)
        image = image.convertToFormat(kTileFormat);
    // The image is not checked against its cell; the caller must give the picture's pixels for
    // that cell, smaller only on the right and bottom edges.
    m_tiles.push_back({QPoint(column * kTileSide, row * kTileSide), std::move(image)});
}

ImagePtr Contents::Builder::build()
{
    auto contents = std::shared_ptr<Contents>(new Contents);
    contents->m_size = m_size;
    contents->m_tiled = true;
    contents->m_columns = tilesAlong(m_size.width());
    const int rows = tilesAlong(m_size.height());
    // Sorting before indexing lets tiles() list tiles row by row from the top, and makes the
    // indices refer to the sorted order.
    std::sort(m_tiles.begin(), m_tiles.end(), [](const Tile &a, const Tile &b) {
        return a.origin.y() != b.origin.y() ? a.origin.y() < b.origin.y() : a.origin.x() < b.origin.x();
    });
    // Every cell starts at -1, meaning no tile; if two tiles share a cell, the index names only
    // the one that comes later after sorting.
    contents->m_tileIndex.assign(size_t(contents->m_columns) * size_t(rows), -1);
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        const QPoint cell = m_tiles[i].origin / kTileSide;
        contents->m_tileIndex[size_t(cell.y()) * size_t(contents->m_columns) + size_t(cell.x())] = qint32(i);
    }
    contents->m_tiles = std::move(m_tiles);
    // Leaves the builder empty after the move, so a second build() gives a picture with no tiles.
    m_tiles.clear();
    return contents;
}

// The whole form: m_tiled stays false, so every reader uses m_image; a null image gives an empty
// Contents rather than nullptr.
ImagePtr Contents::fromImage(QImage image)
{
    auto contents = std::shared_ptr<Contents>(new Contents);
    contents->m_size = image.size();
    contents->m_image = std::move(image);
    return contents;
}

ImagePtr Contents::tiledFromImage(const QImage &image)
{
    if (image.isNull())
        return nullptr;
    // The picture is converted once, so each pixel below is 4 bytes and addTile has nothing left
    // to convert.
    const QImage pixels = image.format() == kTileFormat ? image : image.convertToFormat(kTileFormat);
    Builder builder(pixels.size());
    for (int row = 0; row * kTileSide < pixels.height(); ++row) {
        for (int column = 0; column * kTileSide < pixels.width(); ++column) {
            // Edge cells are cut to the picture: for a width of 100, column 1 covers x 64 to 99,
            // 36 pixels wide.
            const QRect area = QRect(column * kTileSide, row * kTileSide, kTileSide, kTileSide) & pixels.rect();
            bool ink = false;
            // The scan stops at the first non-zero byte; an empty cell costs a read of its bytes
            // but no copy.
            for (int y = area.top(); y <= area.bottom() && !ink; ++y) {
                const uchar *line = pixels.constScanLine(y) + qsizetype(area.left()) * 4;
                ink = std::any_of(line, line + qsizetype(area.width()) * 4, [](uchar b) { return b != 0; });
            }
            if (ink)
                builder.addTile(column, row, pixels.copy(area));
        }
    }
    return builder.build();
}

bool Contents::isAllZero(const QImage &image)
{
    // Only the bytes of pixels are compared; any padding at the end of a scan line is left out.
    const qsizetype rowBytes = qsizetype(image.width()) * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        // Words first, then the bytes left over.
        qsizetype i = 0;
        // memcpy reads 8 bytes without an alignment requirement, so one comparison checks eight
        // bytes at a time.
        for (; i + 8 <= rowBytes; i += 8) {
            quint64 word;
            std::memcpy(&word, line + i, 8);
            if (word != 0)
                return false;
        }
        for (; i < rowBytes; ++i) {
            if (line[i] != 0)
                return false;
        }
    }
    return true;
}

QImage Contents::toImage() const
{
    if (!m_tiled)
        return m_image;
    if (m_size.isEmpty())
        return {};
    QImage image(m_size, kTileFormat);
    // Allocation can fail for a very large size; a null image is returned instead of writing into
    // it.
    if (image.isNull())
        return {};
    // Zeroing first makes cells without a tile transparent; each kept tile is then copied row by
    // row, 4 bytes a pixel, because both images share kTileFormat.
    image.fill(0);
    for (const Tile &tile : m_tiles) {
        const qsizetype bytes = qsizetype(tile.image.width()) * 4;
        for (int y = 0; y < tile.image.height(); ++y)
            std::memcpy(image.scanLine(tile.origin.y() + y) + qsizetype(tile.origin.x()) * 4,
                        tile.image.constScanLine(y), size_t(bytes));
    }
    // Both formats hold the same premultiplied values, so this only reorders bytes.
    image.convertTo(kStoredFormat);
    return image;
}

qsizetype Contents::sizeInBytes() const
{
    if (!m_tiled)
        return m_image.sizeInBytes();
    // The index costs one qint32 per cell: a 4096 by 2048 picture has 64 by 32 = 2048 cells, which
    // is 8192 bytes, plus the kept tiles only.
    qsizetype bytes = qsizetype(m_tileIndex.size() * sizeof(qint32));
    for (const Tile &tile : m_tiles)
        bytes += tile.image.sizeInBytes();
    return bytes;
}

const Contents::Tile *Contents::tileAt(int x, int y) const
{
    // The bounds check must come first: integer division rounds toward zero, so x = -1 would
    // otherwise land in cell 0.
    if (x < 0 || y < 0 || x >= m_size.width() || y >= m_size.height())
        return nullptr;
    // Pixel (130, 70) lies in column 130 / 64 = 2, row 70 / 64 = 1.
    const qint32 index = m_tileIndex[size_t(y / kTileSide) * size_t(m_columns) + size_t(x / kTileSide)];
    return index < 0 ? nullptr : &m_tiles[size_t(index)];
}

QRgb Contents::pixel(int x, int y) const
{
    if (!m_tiled)
        return m_image.pixel(x, y);
    const Tile *tile = tileAt(x, y);
    // Coordinates are made local to the tile; a cell without a tile reads as 0.
    return tile ? tile->image.pixel(x - tile->origin.x(), y - tile->origin.y()) : 0;
}

QColor Contents::pixelColor(int x, int y) const
{
    if (!m_tiled)
        return m_image.pixelColor(x, y);
    const Tile *tile = tileAt(x, y);
    return tile ? tile->image.pixelColor(x - tile->origin.x(), y - tile->origin.y()) : QColor(Qt::transparent);
}

int Contents::alphaAt(int x, int y) const
{
    if (m_tiled) {
        const Tile *tile = tileAt(x, y);
        // Tile images are premultiplied ARGB32, so the pixel is read directly as a QRgb word;
        // tileAt has already checked the bounds.
        return tile ? qAlpha(reinterpret_cast<const QRgb *>(
                          tile->image.constScanLine(y - tile->origin.y()))[x - tile->origin.x()])
                    : 0;
    }
    // The whole form reads scan lines directly, so it needs its own bounds check.
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return 0;
    switch (m_image.format()) {
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        // RGBA8888 stores alpha in the fourth byte of each pixel.
        return m_image.constScanLine(y)[x * 4 + 3];
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return qAlpha(reinterpret_cast<const QRgb *>(m_image.constScanLine(y))[x]);
    case QImage::Format_Alpha8:
        return m_image.constScanLine(y)[x];
    default:
        // Any other format goes through a QColor conversion, which is slower but handles every
        // format.
        return m_image.pixelColor(x, y).alpha();
    }
}

bool Contents::drawTilesOneToOne(QPainter &painter, const QRectF &device) const
{
    if (!m_tiled)
        return false;
    // The painter's units may be device pixels divided by the device's pixel ratio.
    const double ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    // With ratio 2, device (10.5, 3, 200, 100) becomes pixels (21, 6, 400, 200); drawing goes
    // ahead only for a 400 by 200 picture placed at a whole pixel.
    const QRectF pixels(device.x() * ratio, device.y() * ratio, device.width() * ratio, device.height() * ratio);
    if (!isWhole(pixels.x()) || !isWhole(pixels.y()) || std::abs(pixels.width() - m_size.width()) > 1e-6 ||
        std::abs(pixels.height() - m_size.height()) > 1e-6)
        return false;
    // A transparent pixel leaves the destination as it is in these modes; in Source it replaces it, so there the
    // empty tiles are filled with transparent pixels as the whole image would have them.
    const QPainter::CompositionMode mode = painter.compositionMode();
    const bool replaces = mode == QPainter::CompositionMode_Source;
    if (!replaces && mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_DestinationOut &&
        mode != QPainter::CompositionMode_SourceAtop && mode != QPainter::CompositionMode_Plus)
        return false;
    // Rounding removes the small error that isWhole allowed.
    const QPointF origin(std::round(pixels.x()), std::round(pixels.y()));
    const std::optional<QRectF> visible =
        painter.hasClipping() ? std::optional<QRectF>(painter.clipBoundingRect()) : std::nullopt;
    // Maps picture pixels back to painter units: with ratio 2 and origin (21, 6), area (64, 0, 64,
    // 64) becomes (42.5, 3, 32, 32).
    auto logical = [&](const QRect &area) {
        return QRectF((origin.x() + area.x()) / ratio, (origin.y() + area.y()) / ratio, area.width() / ratio,
                      area.height() / ratio);
    };
    // Only the cells around the clip are looked at: a drawing across the display holds hundreds of tiles, and a
    // paint usually needs a few.
    const int rows = tilesAlong(m_size.height());
    int firstColumn = 0, lastColumn = m_columns - 1, firstRow = 0, lastRow = rows - 1;
    if (visible) {
        // The clamp keeps the floor result in int range for huge clip coordinates; the margin of
        // one cell on each side covers rounding at the clip's edges.
        const auto cell = [](double pixel) { return int(std::clamp(std::floor(pixel / kTileSide), -2.0, 1e9)); };
        firstColumn = std::max(firstColumn, cell(visible->left() * ratio - origin.x()) - 1);
        lastColumn = std::min(lastColumn, cell(visible->right() * ratio - origin.x()) + 1);
        firstRow = std::max(firstRow, cell(visible->top() * ratio - origin.y()) - 1);
        lastRow = std::min(lastRow, cell(visible->bottom() * ratio - origin.y()) + 1);
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const qint32 index = m_tileIndex[size_t(row) * size_t(m_columns) + size_t(column)];
            // Tiles lie on the grid: a cell outside the clip is passed over without reading its tile, which
            // among a frame's dozens of drawings is mostly memory far from anything touched lately. An edge tile
            // is smaller than its cell; drawn where the clip meets only its cell, it draws nothing.
            const QRectF cell = logical(QRect(column * kTileSide, row * kTileSide, kTileSide, kTileSide));
            if (index < 0 || (visible && !visible->intersects(cell)))
                continue;
            const Tile &tile = m_tiles[size_t(index)];
            // At ratio 1 the tile goes at the cell's corner; otherwise the tile's own rectangle,
            // smaller at the edges, is mapped to painter units so that it lands one to one on
            // device pixels.
            if (ratio == 1)
                painter.drawImage(cell.topLeft(), tile.image); // one to one: no rectangle to map
            else
                painter.drawImage(logical(QRect(tile.origin, tile.image.size())), tile.image);
        }
    }
    // In Source mode the empty cells must be overwritten with transparent pixels too, or the
    // destination's old pixels would remain where toImage has zeros.
    if (replaces) {
        // Faded, a transparent image and a transparent fill round differently: the empty parts are drawn from
        // a transparent tile then, as the whole image would draw them.
        const bool faded = painter.opacity() < 1;
        // Built once and shared by every call; C++ makes the initialization of a function-local
        // static thread-safe.
        static const QImage transparent = [] {
            QImage image(kTileSide, kTileSide, kTileFormat);
            image.fill(0);
            return image;
        }();
        const QRect picture(QPoint(0, 0), m_size);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < m_columns; ++column) {
                if (m_tileIndex[size_t(row) * size_t(m_columns) + size_t(column)] >= 0)
                    continue;
                // Neighbouring empty cells in a row join into one run: empty cells 3 to 7 give one
                // rectangle 320 pixels wide, cut to the picture on the right.
                int end = column;
                while (end + 1 < m_columns && m_tileIndex[size_t(row) * size_t(m_columns) + size_t(end + 1)] < 0)
                    ++end;
                const QRect empty =
                    QRect(column * kTileSide, row * kTileSide, (end - column + 1) * kTileSide, kTileSide) & picture;
                if (!faded) {
                    const QRectF target = logical(empty);
                    if (!visible || visible->intersects(target))
                        painter.fillRect(target, Qt::transparent);
                } else {
                    // Faded runs are drawn one cell width at a time; a part smaller than a tile
                    // gets a copy of matching size, so the image is never scaled.
                    for (int x = empty.left(); x <= empty.right(); x += kTileSide) {
                        const QRect part = QRect(x, empty.top(), kTileSide, empty.height()) & empty;
                        const QRectF target = logical(part);
                        if (visible && !visible->intersects(target))
                            continue;
                        if (part.size() == transparent.size())
                            painter.drawImage(target, transparent);
                        else
                            painter.drawImage(target, transparent.copy(QRect(QPoint(0, 0), part.size())));
                    }
                }
                // Jumps past the run; the loop's ++column then moves to the first cell after it.
                column = end;
            }
        }
    }
    return true;
}

bool Contents::operator==(const Contents &other) const
{
    if (this == &other)
        return true;
    if (m_size != other.m_size)
        return false;
    if (!m_tiled && !other.m_tiled)
        return m_image == other.m_image;
    // At least one side is tiled, so each tiled side is composed into a full image before the
    // comparison.
    return toImage() == other.toImage();
}

QImage Contents::scaledOnRepeat(QSize size, bool smooth) const
{
    // A null result tells the caller to draw the picture scaled itself.
    if (m_tiled || m_image.isNull() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxScaledPixels)
        return {};
    const std::lock_guard<std::mutex> lock(m_scaledMutex);
    // The first request for a size only records it. For example, 200 by 200 smooth asked twice
    // gives null first; the second call scales and keeps the image. A different size or smoothing
    // starts over.
    if (m_scaled.size != size || m_scaled.smooth != smooth) {
        m_scaled = Scaled{size, smooth, {}};
        return {};
    }
    if (m_scaled.image.isNull()) {
        // The target is filled transparent, so drawImage blends over nothing and the kept image
        // holds only the scaled picture.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), m_image);
        painter.end();
        m_scaled.image = std::move(image);
    }
    return m_scaled.image;
}

} // namespace platform
