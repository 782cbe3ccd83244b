#include "objects/TextPicture.h"

#include "objects/AttributedString.h"
#include "objects/MRKOTextPill.h"
#include "objects/NSAttributedString+CIImage.h"
#include "objects/TextLayout.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace inkora {

// A glyph's outline at a scale as polygons, origin at the glyph's origin, and their bounds (pixels).
struct TextPicture::Flattened
{
    std::vector<QPolygonF> polygons;
    QRectF bounds;
    qsizetype points = 0; // with a closing point for each polygon
};

namespace {

constexpr int kTile = platform::Contents::kTileSide;
// Curves become lines within an eighth of a pixel.
constexpr double kFlattening = 4;
constexpr int kGradientSteps = 1024;
constexpr int kBandRows = 16;
constexpr int kBandedWidth = 4 * kTile; // wider areas are drawn whole, as a whole picture is

// An image over memory kept for the next area, so that each area does not map fresh pages.
QImage view(std::vector<uchar> &pixels, QSize size, QImage::Format format)
{
    const int depth = format == QImage::Format_Alpha8 ? 1 : 4;
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 3) / 4 * 4;
    if (pixels.size() < size_t(bytesPerLine * size.height()))
        pixels.resize(size_t(bytesPerLine * size.height()));
    return QImage(pixels.data(), size.width(), size.height(), bytesPerLine, format);
}

// Corners on a 1/64-pixel grid, which is the raster's own: a part drawn on its own, moved by whole pixels, then
// meets the grid exactly where the whole does.
double onGrid(double v)
{
    return std::floor(v * 64.0) / 64.0;
}

std::vector<QPolygonF> flattened(const QPainterPath &path, const QTransform &transform)
{
    std::vector<QPolygonF> polygons;
    for (QPolygonF polygon : path.toSubpathPolygons(transform * QTransform::fromScale(kFlattening, kFlattening))) {
        for (QPointF &point : polygon)
            point /= kFlattening;
        polygons.push_back(std::move(polygon));
    }
    return polygons;
}

void addPolygons(QPainterPath &path, const std::vector<QPolygonF> &polygons, QPointF offset)
{
    for (const QPolygonF &polygon : polygons) {
        if (polygon.isEmpty())
            continue;
        path.moveTo(onGrid(polygon[0].x() + offset.x()), onGrid(polygon[0].y() + offset.y()));
        for (qsizetype i = 1; i < polygon.size(); ++i)
            path.lineTo(onGrid(polygon[i].x() + offset.x()), onGrid(polygon[i].y() + offset.y()));
        path.closeSubpath();
    }
}

QPainterPath onGridOutline(const QPainterPath &path, const QTransform &transform)
{
    QPainterPath outline;
    outline.setFillRule(path.fillRule());
    addPolygons(outline, flattened(path, transform), {});
    return outline;
}

QRgb premultiplied(const QColor &color)
{
    return color.isValid() ? qPremultiply(color.rgba()) : 0;
}

// v * k / 255, rounded, for v and k up to 255, without a division.
int times(int v, int k)
{
    const int x = v * k + 128;
    return (x + (x >> 8)) >> 8;
}

// The colour's components times k / 255, rounded.
QRgb scaled(QRgb color, int k)
{
    if (k == 255)
        return color;
    return qRgba(times(qRed(color), k), times(qGreen(color), k), times(qBlue(color), k), times(qAlpha(color), k));
}

void put(uchar *pixel, QRgb color)
{
    std::memcpy(pixel, &color, sizeof color);
}

int columnsOf(QSize pixels)
{
    return (pixels.width() + kTile - 1) / kTile;
}

int rowsOf(QSize pixels)
{
    return (pixels.height() + kTile - 1) / kTile;
}

} // namespace

TextPicture::TextPicture(const AttributedString &string, const MRKOTextPill &pill, QSizeF size, QSize pixels,
                         double scale)
    : m_pixels(pixels), m_scale(scale), m_background(pill.wantsBackground()), m_cutOut(pill.wantsCutOutBackground())
{
    // The bounds as the bitmap holds them: a size that is not a whole number of pixels is cut at its last one.
    const QRectF bounds(0, 0, std::min(size.width(), pixels.width() / scale),
                        std::min(size.height(), pixels.height() / scale));
    // Points, y up, to pixels, rows from the top.
    const QTransform toPixels(scale, 0, 0, -scale, 0, scale * bounds.height());
    if (m_background) {
        m_radius = pill.needsSharpCorners() ? 0 : pill.cornerRadius();
        // Made in pixels from the top-left corner: the top corners then come out the same whatever the height.
        QPainterPath background;
        addTextBackgroundPath(background, QRectF(0, 0, scale * bounds.width(), scale * bounds.height()),
                              scale * m_radius);
        m_backgroundOutline = onGridOutline(background, QTransform());
        m_backgroundColor = premultiplied(pill.backgroundColor().toQColor());
    }

    const EdgeInsets &in = pill.textContainerInsets();
    const QRectF fit(bounds.x() + in.left, bounds.y() + in.bottom, bounds.width() - in.left - in.right,
                     bounds.height() - in.top - in.bottom);
    const QTransform toFit(1, 0, 0, -1, fit.x(), fit.y() + fit.height());
    QRectF inked; // points, y up
    if (!string.isEmpty()) {
        const TextLayout layout(string, fit.width());
        for (const PlacedGlyph &placed : layout.glyphsInFitRect(fit)) {
            const QPainterPath outline = outlineOfGlyph(placed.font, placed.index);
            if (outline.isEmpty())
                continue; // a space
            inked |= toFit.mapRect(outline.boundingRect().translated(placed.position));
            Glyph glyph{placed.font, placed.index, {}, flattenedGlyph(placed.font, placed.index, scale), {}};
            // From the top: the glyph's place does not depend on the height of the picture.
            glyph.offset = QPointF(scale * (fit.x() + placed.position.x()), scale * (in.top + placed.position.y()));
            glyph.bounds = glyph.outline->bounds.translated(glyph.offset).toAlignedRect().adjusted(-1, -1, 1, 1);
            m_glyphs.push_back(std::move(glyph));
        }
    }
    if (m_glyphs.empty()) {
        // The editor's dashed placeholder, or a tiny line with a log line when nothing would show.
        const QPainterPath placeholder = CIImage::pathTopFloatInFitRect(string, fit);
        m_shape = onGridOutline(placeholder, toPixels);
        inked = placeholder.boundingRect();
    }

    const QColor first = pill.color1().toQColor(), second = pill.color2().toQColor();
    m_color1 = premultiplied(first);
    m_color2 = premultiplied(second);
    m_gradient = pill.colorType() != 1;
    if (m_gradient) {
        const QRectF along = m_cutOut ? bounds : inked;
        m_gradientStart = toPixels.map(pill.startPointWithRect(along));
        m_gradientEnd = toPixels.map(pill.endPointWithRect(along));
        m_gradientColors.reserve(kGradientSteps);
        const bool valid = first.isValid() && second.isValid();
        for (int i = 0; i < kGradientSteps; ++i) {
            const double t = double(i) / (kGradientSteps - 1);
            if (!valid) {
                m_gradientColors.push_back(t < 0.5 ? m_color1 : m_color2);
                continue;
            }
            QColor mixed;
            mixed.setRgbF(float(first.redF() + (second.redF() - first.redF()) * t),
                          float(first.greenF() + (second.greenF() - first.greenF()) * t),
                          float(first.blueF() + (second.blueF() - first.blueF()) * t),
                          float(first.alphaF() + (second.alphaF() - first.alphaF()) * t));
            m_gradientColors.push_back(premultiplied(mixed));
        }
    }
}

bool TextPicture::drawsLike(const TextPicture &other) const
{
    return m_scale == other.m_scale && m_background == other.m_background && m_cutOut == other.m_cutOut &&
           m_radius == other.m_radius && m_backgroundColor == other.m_backgroundColor && m_color1 == other.m_color1 &&
           m_gradient == other.m_gradient && m_gradientStart == other.m_gradientStart &&
           m_gradientEnd == other.m_gradientEnd && m_gradientColors == other.m_gradientColors && !m_shape &&
           !other.m_shape;
}

std::vector<bool> TextPicture::changedCells(const TextPicture *previous) const
{
    const int columns = columnsOf(m_pixels), rows = rowsOf(m_pixels);
    if (!previous || !drawsLike(*previous))
        return std::vector<bool>(size_t(columns) * size_t(rows), true);
    std::vector<bool> cells(size_t(columns) * size_t(rows), false);
    const QRect picture(QPoint(0, 0), m_pixels);
    auto mark = [&](const QRect &area) {
        const QRect r = area & picture;
        if (r.isEmpty())
            return;
        for (int row = r.top() / kTile; row <= r.bottom() / kTile; ++row)
            for (int column = r.left() / kTile; column <= r.right() / kTile; ++column)
                cells[size_t(row) * size_t(columns) + size_t(column)] = true;
    };

    // The top and left edges stay; where the right or bottom edge moved, its round corners moved with it, and what
    // lies beyond the nearer edge is new.
    const QSize before = previous->m_pixels;
    const int reach = int(std::ceil(m_radius * m_scale)) + 2;
    if (before.width() != m_pixels.width()) {
        const int from = std::min(before.width(), m_pixels.width()) - reach;
        mark(QRect(from, 0, m_pixels.width() - from, m_pixels.height()));
    }
    if (before.height() != m_pixels.height()) {
        const int from = std::min(before.height(), m_pixels.height()) - reach;
        mark(QRect(0, from, m_pixels.width(), m_pixels.height() - from));
    }

    // An edit changes a stretch of glyphs: those before it and after it are the same glyphs in the same places.
    const std::vector<Glyph> &old = previous->m_glyphs;
    size_t head = 0;
    while (head < old.size() && head < m_glyphs.size() && old[head] == m_glyphs[head])
        ++head;
    size_t tail = 0;
    while (tail < old.size() - head && tail < m_glyphs.size() - head &&
           old[old.size() - 1 - tail] == m_glyphs[m_glyphs.size() - 1 - tail])
        ++tail;
    for (size_t i = head; i < old.size() - tail; ++i)
        mark(old[i].bounds);
    for (size_t i = head; i < m_glyphs.size() - tail; ++i)
        mark(m_glyphs[i].bounds);
    return cells;
}

QPainterPath TextPicture::outlineReaching(const QRect &area) const
{
    if (m_shape)
        return *m_shape;
    std::vector<const Glyph *> reaching;
    qsizetype points = 0;
    for (const Glyph &glyph : m_glyphs) {
        if (glyph.bounds.intersects(area)) {
            reaching.push_back(&glyph);
            points += glyph.outline->points;
        }
    }
    QPainterPath outline; // odd-even, as the outline of the whole text
    outline.reserve(points + qsizetype(reaching.size()) * 8);
    for (const Glyph *glyph : reaching)
        addPolygons(outline, glyph->outline->polygons, glyph->offset);
    return outline;
}

QRgb TextPicture::fillAt(int x, int y) const
{
    if (!m_gradient)
        return m_color1;
    const QPointF axis = m_gradientEnd - m_gradientStart;
    const double length = axis.x() * axis.x() + axis.y() * axis.y();
    double t = 0;
    if (length > 0) {
        t = ((x + 0.5 - m_gradientStart.x()) * axis.x() + (y + 0.5 - m_gradientStart.y()) * axis.y()) / length;
        t = std::clamp(t, 0.0, 1.0);
    }
    return m_gradientColors[size_t(std::lround(t * (kGradientSteps - 1)))];
}

QImage TextPicture::draw(const QRect &area, Scratch &scratch) const
{
    // Coverage first, then colour: each pixel's colour follows from its own place, never from where a fill began.
    auto coverage = [&area](std::vector<uchar> &pixels, const QPainterPath &outline) {
        QImage mask = view(pixels, area.size(), QImage::Format_Alpha8);
        mask.fill(0);
        if (outline.isEmpty())
            return mask;
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(QTransform::fromTranslate(-area.x(), -area.y()));
        if (area.width() > kBandedWidth) {
            painter.fillPath(outline, Qt::white);
            return mask;
        }
        // Qt hands a fill of about a hundred spans or more to its thread pool, and waiting for the pool costs more
        // than a few glyphs' fill: drawn through clips a few rows high, each piece stays on this thread, with the
        // same pixels (a clip cuts spans, not their coverage).
        for (int top = 0; top < area.height(); top += kBandRows) {
            painter.resetTransform();
            painter.setClipRect(QRect(0, top, area.width(), kBandRows));
            painter.setTransform(QTransform::fromTranslate(-area.x(), -area.y()));
            painter.fillPath(outline, Qt::white);
        }
        return mask;
    };
    const QImage background = m_background ? coverage(scratch.background, m_backgroundOutline) : QImage();
    const QImage glyphs = coverage(scratch.glyphs, outlineReaching(area));
    QImage image = view(scratch.image, area.size(), QImage::Format_ARGB32_Premultiplied); // as tiles are held
    image.fill(0);
    for (int y = 0; y < area.height(); ++y) {
        const uchar *b = m_background ? background.constScanLine(y) : nullptr;
        const uchar *g = glyphs.constScanLine(y);
        uchar *out = image.scanLine(y);
        for (int x = 0; x < area.width(); ++x) {
            const int under = b ? b[x] : 0, ink = g[x];
            uchar *pixel = out + qsizetype(x) * 4;
            if (m_cutOut) {
                // The fill shows through the background where no glyph is.
                if (under != 0 && ink != 255)
                    put(pixel, scaled(scaled(fillAt(area.x() + x, area.y() + y), under), 255 - ink));
                continue;
            }
            if (ink == 0) {
                if (under != 0)
                    put(pixel, scaled(m_backgroundColor, under));
                continue;
            }
            const QRgb glyph = scaled(fillAt(area.x() + x, area.y() + y), ink);
            const int rest = 255 - qAlpha(glyph);
            if (under == 0 || rest == 0) {
                put(pixel, glyph);
                continue;
            }
            const QRgb below = scaled(m_backgroundColor, under);
            put(pixel, qRgba(qRed(glyph) + times(qRed(below), rest), qGreen(glyph) + times(qGreen(below), rest),
                             qBlue(glyph) + times(qBlue(below), rest), qAlpha(glyph) + times(qAlpha(below), rest)));
        }
    }
    return image;
}

platform::ImagePtr TextPicture::render(const TextPicture *previous, const platform::ImagePtr &previousContents) const
{
    if (m_pixels.isEmpty())
        return nullptr;
    const bool lends =
        previous && previousContents && previousContents->isTiled() && previousContents->size() == previous->m_pixels;
    const std::vector<bool> changed = changedCells(lends ? previous : nullptr);
    const int columns = columnsOf(m_pixels), rows = rowsOf(m_pixels);

    // The tiles of the picture before by cell; only cells unchanged and inside both pictures are read.
    std::vector<const platform::Contents::Tile *> before;
    int beforeColumns = 0;
    if (lends) {
        beforeColumns = columnsOf(previous->m_pixels);
        before.assign(size_t(beforeColumns) * size_t(rowsOf(previous->m_pixels)), nullptr);
        for (const platform::Contents::Tile &tile : previousContents->tiles())
            before[size_t(tile.origin.y() / kTile) * size_t(beforeColumns) + size_t(tile.origin.x() / kTile)] = &tile;
    }

    const QRect picture(QPoint(0, 0), m_pixels);
    Scratch scratch;
    platform::Contents::Builder builder(m_pixels);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!changed[size_t(row) * size_t(columns) + size_t(column)]) {
                if (const platform::Contents::Tile *tile = before[size_t(row) * size_t(beforeColumns) + size_t(column)])
                    builder.addTile(column, row, tile->image); // inked: its check stops early
                continue;
            }
            // Neighbouring changed cells of a row are drawn together.
            int last = column;
            while (last + 1 < columns && changed[size_t(row) * size_t(columns) + size_t(last + 1)])
                ++last;
            const QRect area = QRect(column * kTile, row * kTile, (last - column + 1) * kTile, kTile) & picture;
            const QImage pixels = draw(area, scratch);
            for (int c = column; c <= last; ++c) {
                const QRect cell = QRect(c * kTile, row * kTile, kTile, kTile) & picture;
                builder.addTile(c, row, pixels.copy(cell.translated(-area.topLeft())));
            }
            column = last;
        }
    }
    return builder.build();
}

std::shared_ptr<const TextPicture::Flattened> TextPicture::flattenedGlyph(const QRawFont &font, quint32 index,
                                                                          double scale)
{
    struct Cached
    {
        QRawFont font;
        double scale = 1;
        QHash<quint32, std::shared_ptr<const TextPicture::Flattened>> glyphs;
    };
    constexpr size_t kMostFonts = 16;
    constexpr qsizetype kMostGlyphs = 8192;
    static std::mutex mutex;
    // Never destroyed: a font destroyed after the application would reach into its freed font database.
    static auto &cache = *new std::vector<Cached>;
    const std::lock_guard lock(mutex);
    auto it =
        std::find_if(cache.begin(), cache.end(), [&](const Cached &c) { return c.scale == scale && c.font == font; });
    if (it == cache.end()) {
        if (cache.size() >= kMostFonts)
            cache.erase(cache.begin());
        cache.push_back({font, scale, {}});
        it = cache.end() - 1;
    }
    if (const auto found = it->glyphs.constFind(index); found != it->glyphs.cend())
        return *found;
    if (it->glyphs.size() >= kMostGlyphs)
        it->glyphs.clear();
    auto glyph = std::make_shared<TextPicture::Flattened>();
    glyph->polygons = flattened(outlineOfGlyph(font, index), QTransform::fromScale(scale, scale));
    for (const QPolygonF &polygon : glyph->polygons) {
        glyph->bounds |= polygon.boundingRect();
        glyph->points += polygon.size() + 1;
    }
    it->glyphs.insert(index, glyph);
    return glyph;
}

} // namespace inkora
