#include "platform/BitmapContext.h"

#include "platform/RowBandPainters.h"
#include "platform/ShadowImage.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr int kMaxSide = 32767;            // pixels; QPainter's raster engine limit
constexpr qint64 kMaxBytes = 1024LL << 20; // 1 GiB for one bitmap

QImage::Format qtFormat(BitmapContext::Format format)
{
    switch (format) {
    case BitmapContext::Format::Alpha:
        return QImage::Format_Alpha8;
    case BitmapContext::Format::Gray:
        return QImage::Format_Grayscale8;
    case BitmapContext::Format::ScreenRGBA:
        return QImage::Format_ARGB32_Premultiplied;
    case BitmapContext::Format::RGBA:
        break;
    }
    return QImage::Format_RGBA8888_Premultiplied;
}

// Qt hands a fill of more than about a hundred spans on an RGBA bitmap to its thread pool. For a stroke's small
// shapes the hand-off costs more than the fill. The bitmap's own painter paints through RowBandPainters; any other
// painter (an offscreen layer, a clipped one) through clips a few rows high, each piece staying on this thread with
// the same pixels (a clip cuts spans, not their coverage). Each clipped piece rasterises the whole shape again, so
// tall fills there keep the threads.
constexpr int kBandRows = RowBandPainters::kRows;
constexpr int kMaxBandedRows = 256;

void paintInBands(QPainter &p, const QRectF &bounds, const std::function<void(QPainter &)> &op)
{
    const QTransform transform = p.transform();
    const QRect device = transform.mapRect(bounds).toAlignedRect();
    if (device.height() <= kBandRows || device.height() > kMaxBandedRows || transform.type() > QTransform::TxScale) {
        op(p);
        return;
    }
    // The first and last bands reach the bitmap's edges, so nothing outside the bounds is cut off.
    const int first = device.top();
    const int end = device.top() + device.height();
    for (int top = first; top < end; top += kBandRows) {
        const int from = top == first ? std::min(0, top) : top;
        const int to = top + kBandRows >= end ? std::max(p.device()->height(), end) : top + kBandRows;
        p.save();
        p.resetTransform();
        p.setClipRect(QRect(0, from, p.device()->width(), to - from), Qt::IntersectClip);
        p.setTransform(transform);
        op(p);
        p.restore();
    }
}

QPainter::CompositionMode compositionMode(BitmapContext::BlendMode mode)
{
    switch (mode) {
    case BitmapContext::BlendMode::Copy:
        return QPainter::CompositionMode_Source;
    case BitmapContext::BlendMode::DestinationOut:
        return QPainter::CompositionMode_DestinationOut;
    case BitmapContext::BlendMode::Clear:
        return QPainter::CompositionMode_Clear;
    case BitmapContext::BlendMode::Normal:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

QImage alphaOf(const QImage &mask)
{
    if (mask.format() == QImage::Format_Alpha8)
        return mask;
    QImage alpha(mask.size(), QImage::Format_Alpha8);
    if (mask.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < mask.height(); ++y)
            std::copy_n(mask.constScanLine(y), mask.width(), alpha.scanLine(y));
        return alpha;
    }
    const QImage rgba = mask.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar *in = rgba.constScanLine(y);
        uchar *out = alpha.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            out[x] = in[x * 4 + 3];
    }
    return alpha;
}

} // namespace

std::unique_ptr<BitmapContext> BitmapContext::create(int width, int height, Format format)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    const int bytesPerPixel = format == Format::RGBA || format == Format::ScreenRGBA ? 4 : 1;
    if (qint64(width) * height * bytesPerPixel > kMaxBytes)
        return nullptr;
    // Zeroed by the allocator: a display-sized bitmap gets its pages from the kernel on first touch instead of
    // being written through up front, so an empty overlay costs neither the time nor the memory.
    const qsizetype rowBytes = (qsizetype(width) * bytesPerPixel + 3) & ~qsizetype(3);
    void *pixels = std::calloc(size_t(rowBytes) * size_t(height), 1);
    if (!pixels)
        return nullptr;
    QImage image(
        static_cast<uchar *>(pixels), width, height, rowBytes, qtFormat(format), [](void *owned) { std::free(owned); },
        pixels);
    if (image.isNull()) {
        std::free(pixels);
        return nullptr;
    }
    return std::unique_ptr<BitmapContext>(new BitmapContext(std::move(image), format));
}

BitmapContext::BitmapContext(QImage image, Format format)
    : m_image(std::move(image)), m_format(format), m_flip(1, 0, 0, -1, 0, m_image.height())
{
    m_painter.begin(&m_image);
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    applyTransform();
}

BitmapContext::~BitmapContext()
{
    m_bands.reset();
    if (m_painter.isActive())
        m_painter.end();
}

QImage BitmapContext::takeImage()
{
    m_bands.reset();
    // While the painter holds the image, handing it over would detach it: a copy of every pixel.
    if (m_painter.isActive())
        m_painter.end();
    QImage image = std::exchange(m_image, QImage());
    if (m_format == Format::ScreenRGBA)
        image.convertTo(QImage::Format_RGBA8888_Premultiplied);
    return image;
}

QImage BitmapContext::makeImage() const
{
    if (m_format == Format::ScreenRGBA)
        return m_image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return m_image.copy();
}

void BitmapContext::recordDamage(int side)
{
    if (side <= 0)
        return;
    m_cellSide = side;
    m_cellColumns = (m_image.width() + side - 1) / side;
    const int rows = (m_image.height() + side - 1) / side;
    // What was drawn before the record began may be anywhere.
    m_damaged.assign(size_t(m_cellColumns) * size_t(rows), m_blank ? 0 : 1);
}

void BitmapContext::markAllDamaged()
{
    std::fill(m_damaged.begin(), m_damaged.end(), uchar(1));
}

void BitmapContext::markDamaged(const QRect &pixels, bool damaged)
{
    const QRect area = pixels & m_image.rect();
    if (m_cellSide == 0 || area.isEmpty())
        return;
    for (int row = area.top() / m_cellSide; row <= area.bottom() / m_cellSide; ++row) {
        for (int column = area.left() / m_cellSide; column <= area.right() / m_cellSide; ++column) {
            if (!damaged) {
                // Only a cell cleared all over holds nothing any more.
                const QRect cell =
                    QRect(column * m_cellSide, row * m_cellSide, m_cellSide, m_cellSide) & m_image.rect();
                if (!area.contains(cell))
                    continue;
            }
            m_damaged[size_t(row) * size_t(m_cellColumns) + size_t(column)] = damaged ? 1 : 0;
        }
    }
}

void BitmapContext::noteDamage(const std::optional<QRectF> &bounds)
{
    if (m_cellSide == 0)
        return;
    QRectF device(m_image.rect());
    if (bounds) {
        const QRectF mapped = m_painter.transform().mapRect(*bounds);
        if (std::isfinite(mapped.x()) && std::isfinite(mapped.y()) && std::isfinite(mapped.width()) &&
            std::isfinite(mapped.height()))
            device = mapped;
    }
    if (m_state.shadowColor.isValid() && m_state.shadowColor.alpha() > 0) {
        const double reach =
            std::abs(m_state.shadowOffset.x()) + std::abs(m_state.shadowOffset.y()) + m_state.shadowBlur * 1.5 + 2;
        device.adjust(-reach, -reach, reach, reach);
    }
    if (m_state.clipped)
        device &= m_state.clipInDevice.boundingRect();
    // Antialiasing reaches a pixel beyond the shape's edges.
    constexpr int kMargin = 2;
    markDamaged(device.toAlignedRect().adjusted(-kMargin, -kMargin, kMargin, kMargin), true);
}

bool BitmapContext::mayHaveInk(const QRect &pixels) const
{
    if (m_cellSide == 0)
        return true;
    // Asked of every frame: the cells are read in place, without gathering runs.
    const QRect area = pixels & m_image.rect();
    if (area.isEmpty())
        return false;
    const int first = area.left() / m_cellSide, last = area.right() / m_cellSide;
    for (int row = area.top() / m_cellSide; row <= area.bottom() / m_cellSide; ++row) {
        const uchar *cells = m_damaged.data() + size_t(row) * size_t(m_cellColumns);
        if (std::any_of(cells + first, cells + last + 1, [](uchar damaged) { return damaged != 0; }))
            return true;
    }
    return false;
}

QRect BitmapContext::damagedBounds(const QRect &pixels) const
{
    const QRect area = pixels & m_image.rect();
    if (area.isEmpty() || m_cellSide == 0)
        return area;
    int left = m_cellColumns, right = -1, top = -1, bottom = -1; // cells
    const int first = area.left() / m_cellSide, last = area.right() / m_cellSide;
    for (int row = area.top() / m_cellSide; row <= area.bottom() / m_cellSide; ++row) {
        const uchar *cells = m_damaged.data() + size_t(row) * size_t(m_cellColumns);
        for (int column = first; column <= last; ++column) {
            if (!cells[column])
                continue;
            left = std::min(left, column);
            right = std::max(right, column);
            if (top < 0)
                top = row;
            bottom = row;
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left * m_cellSide, top * m_cellSide),
                 QPoint((right + 1) * m_cellSide - 1, (bottom + 1) * m_cellSide - 1)) &
           area;
}

bool BitmapContext::releaseClearedMemory()
{
    if (m_cellSide == 0 || m_image.isNull())
        return false;
    // A clear leaves the cells along its edges recorded; those that hold nothing any more leave the record.
    const int rows = int(m_damaged.size()) / m_cellColumns;
    const int bytesPerPixel = m_format == Format::RGBA || m_format == Format::ScreenRGBA ? 4 : 1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < m_cellColumns; ++column) {
            uchar &damaged = m_damaged[size_t(row) * size_t(m_cellColumns) + size_t(column)];
            if (!damaged)
                continue;
            const QRect cell = QRect(column * m_cellSide, row * m_cellSide, m_cellSide, m_cellSide) & m_image.rect();
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const uchar *line = m_image.constScanLine(y) + qsizetype(cell.left()) * bytesPerPixel;
                if (std::any_of(line, line + qsizetype(cell.width()) * bytesPerPixel, [](uchar b) { return b != 0; }))
                    return false;
            }
            damaged = 0;
        }
    }
    // Whole pages inside the pixels only, so the allocator's own bytes around them stay; private anonymous pages
    // given back read as zeros, which is transparent in every format here.
    static const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(m_image.constBits());
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t end = (start + uintptr_t(m_image.sizeInBytes())) & ~(page - 1);
    if (end <= first)
        return false;
    m_bands.reset(); // their engines too, until the next tall fill
    return madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED) == 0;
}

std::vector<QRect> BitmapContext::damagedRuns(const QRect &pixels) const
{
    std::vector<QRect> runs;
    const QRect area = pixels & m_image.rect();
    if (area.isEmpty())
        return runs;
    if (m_cellSide == 0) {
        runs.push_back(m_image.rect());
        return runs;
    }
    const int first = area.left() / m_cellSide, last = area.right() / m_cellSide;
    for (int row = area.top() / m_cellSide; row <= area.bottom() / m_cellSide; ++row) {
        const uchar *cells = m_damaged.data() + size_t(row) * size_t(m_cellColumns);
        for (int column = first; column <= last; ++column) {
            if (!cells[column])
                continue;
            int end = column;
            while (end + 1 <= last && cells[end + 1])
                ++end;
            runs.push_back(QRect(column * m_cellSide, row * m_cellSide, (end - column + 1) * m_cellSide, m_cellSide) &
                           m_image.rect());
            column = end;
        }
    }
    return runs;
}

void BitmapContext::saveGState()
{
    m_saved.push_back(m_state);
    m_painterSaved.push_back(false);
}

void BitmapContext::restoreGState()
{
    if (m_saved.empty())
        return;
    m_state = std::move(m_saved.back());
    m_saved.pop_back();
    if (m_painterSaved.back())
        m_painter.restore();
    m_painterSaved.pop_back();
}

void BitmapContext::savePainterIfOwed()
{
    // Levels below the top whose painter was not saved saw no change of it before the next level began, so
    // restoring the top's save brings the painter back to theirs as well.
    if (!m_painterSaved.empty() && !m_painterSaved.back()) {
        m_painter.save();
        m_painterSaved.back() = true;
    }
}

void BitmapContext::applyTransform()
{
    savePainterIfOwed();
    m_painter.setTransform(m_state.ctm * m_flip);
}

void BitmapContext::translateCTM(double dx, double dy)
{
    m_state.ctm = QTransform::fromTranslate(dx, dy) * m_state.ctm;
    applyTransform();
}

void BitmapContext::scaleCTM(double sx, double sy)
{
    m_state.ctm = QTransform::fromScale(sx, sy) * m_state.ctm;
    applyTransform();
}

void BitmapContext::rotateCTM(double radians)
{
    m_state.ctm = QTransform().rotateRadians(radians) * m_state.ctm;
    applyTransform();
}

void BitmapContext::concatCTM(const QTransform &transform)
{
    m_state.ctm = transform * m_state.ctm;
    applyTransform();
}

void BitmapContext::clipToDeviceArea(const QPainterPath &deviceArea)
{
    m_state.clipInDevice = m_state.clipped ? m_state.clipInDevice.intersected(deviceArea) : deviceArea;
    m_state.clipped = true;
}

void BitmapContext::clipToRect(const QRectF &rect)
{
    savePainterIfOwed();
    m_painter.setClipRect(rect, Qt::IntersectClip);
    QPainterPath area;
    area.addRect(rect);
    clipToDeviceArea(m_painter.transform().map(area));
}

void BitmapContext::clipToPath(const QPainterPath &path)
{
    savePainterIfOwed();
    m_painter.setClipPath(path, Qt::IntersectClip);
    clipToDeviceArea(m_painter.transform().map(path));
}

void BitmapContext::clipToMask(const QRectF &rect, const QImage &mask)
{
    QImage deviceMask(m_image.size(), QImage::Format_Alpha8);
    deviceMask.fill(0);
    {
        QPainter p(&deviceMask);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setTransform(m_painter.transform());
        p.translate(rect.left(), rect.top() + rect.height());
        p.scale(1, -1);
        p.drawImage(QRectF(0, 0, rect.width(), rect.height()), alphaOf(mask));
        if (m_state.mask) {
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, *m_state.mask);
        }
    }
    m_state.mask = std::make_shared<const QImage>(std::move(deviceMask));
    clipToRect(rect); // nothing outside the mask's rectangle either
}

QRectF BitmapContext::clipBoundingBox() const
{
    const QRectF device =
        m_state.clipped ? m_state.clipInDevice.boundingRect() & QRectF(m_image.rect()) : QRectF(m_image.rect());
    return m_painter.transform().inverted().mapRect(device);
}

void BitmapContext::setBlendMode(BlendMode mode)
{
    m_state.blend = mode;
    savePainterIfOwed();
    m_painter.setCompositionMode(compositionMode(mode));
}

void BitmapContext::setAlpha(double alpha)
{
    m_state.alpha = std::clamp(alpha, 0.0, 1.0);
    savePainterIfOwed();
    m_painter.setOpacity(m_state.alpha);
}

void BitmapContext::setShadow(QPointF offset, double blurRadius, const QColor &color)
{
    m_state.shadowOffset = offset;
    m_state.shadowBlur = std::max(0.0, blurRadius);
    m_state.shadowColor = color;
}

void BitmapContext::setLineDash(double phase, const std::vector<double> &lengths)
{
    m_state.dashPhase = phase;
    m_state.dashes = lengths;
}

QPen BitmapContext::pen() const
{
    QPen pen(m_state.stroke, m_state.lineWidth, Qt::SolidLine, m_state.cap, m_state.join);
    // Qt measures the miter from the centre line, the limit here from the inner corner: half as far.
    pen.setMiterLimit(m_state.miterLimit / 2);
    if (!m_state.dashes.empty() && m_state.lineWidth > 0) {
        QList<qreal> pattern;
        for (double length : m_state.dashes)
            pattern.append(length / m_state.lineWidth); // Qt counts dashes in line widths
        if (pattern.size() % 2)
            pattern.append(pattern); // an odd pattern repeats with dash and gap swapped
        pen.setDashPattern(pattern);
        pen.setDashOffset(m_state.dashPhase / m_state.lineWidth);
    }
    return pen;
}

bool BitmapContext::needsOffscreen() const
{
    const bool shadow = m_state.shadowColor.isValid() && m_state.shadowColor.alpha() > 0;
    return shadow || m_state.mask;
}

void BitmapContext::paintOp(const std::function<void(QPainter &)> &op, const std::optional<QRectF> &bounds)
{
    m_blank = false;
    noteDamage(bounds);
    if (!needsOffscreen()) {
        op(m_painter);
        return;
    }
    QImage layer(m_image.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(m_painter.renderHints());
        p.setTransform(m_painter.transform());
        op(p);
        if (m_state.mask) {
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, *m_state.mask);
        }
    }
    m_painter.save();
    m_painter.resetTransform();
    if (m_state.shadowColor.isValid() && m_state.shadowColor.alpha() > 0) {
        const ShadowImage shadow = castShadow(layer, m_state.shadowColor, m_state.shadowBlur);
        // The offset is y up; image rows run down.
        if (!shadow.image.isNull())
            m_painter.drawImage(
                QPointF(m_state.shadowOffset.x() + shadow.origin.x(), -m_state.shadowOffset.y() + shadow.origin.y()),
                shadow.image);
    }
    m_painter.drawImage(0, 0, layer);
    m_painter.restore();
}

void BitmapContext::paintBandedOp(const std::function<void(QPainter &)> &op, const QRectF &bounds)
{
    paintOp(
        [&](QPainter &p) {
            const QRect device = p.transform().mapRect(bounds).toAlignedRect();
            if (&p != &m_painter || p.hasClipping() || device.height() <= kBandRows ||
                device.height() > kMaxBandedRows || p.transform().type() > QTransform::TxScale) {
                paintInBands(p, bounds, op);
                return;
            }
            if (!m_bands)
                m_bands = std::make_unique<RowBandPainters>(m_image);
            m_bands->paint(p, device.top(), device.top() + device.height(), op);
        },
        bounds);
}

void BitmapContext::fillRect(const QRectF &rect)
{
    const QColor color = m_state.fill;
    paintOp([&](QPainter &p) { p.fillRect(rect, color); }, rect);
}

void BitmapContext::strokeRect(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    strokePath(path);
}

void BitmapContext::clearRect(const QRectF &rect)
{
    m_painter.save();
    m_painter.setOpacity(1);
    m_painter.setCompositionMode(QPainter::CompositionMode_Clear);
    if (m_cellSide == 0) {
        m_painter.fillRect(rect, Qt::transparent);
        m_painter.restore();
        return;
    }
    // Only recorded cells can hold anything to clear; each run is cleared through a clip of its own, which leaves
    // the edge pixels exactly as one fill of the whole rectangle would.
    const QTransform transform = m_painter.transform();
    const QRectF device = transform.mapRect(rect);
    const bool clipped = m_painter.hasClipping();
    for (const QRect &run : damagedRuns(device.toAlignedRect().adjusted(-1, -1, 1, 1))) {
        m_painter.save();
        m_painter.resetTransform();
        m_painter.setClipRect(run, Qt::IntersectClip);
        m_painter.setTransform(transform);
        m_painter.fillRect(rect, Qt::transparent);
        m_painter.restore();
    }
    m_painter.restore();
    if (!clipped && transform.type() <= QTransform::TxScale) {
        const QPoint topLeft(int(std::ceil(device.left())), int(std::ceil(device.top())));
        const QPoint bottomRight(int(std::floor(device.right())) - 1, int(std::floor(device.bottom())) - 1);
        markDamaged(QRect(topLeft, bottomRight), false);
    }
}

void BitmapContext::fillPath(const QPainterPath &path)
{
    const QColor color = m_state.fill;
    const QRectF bounds = path.controlPointRect();
    paintBandedOp([&](QPainter &p) { p.fillPath(path, color); }, bounds);
}

void BitmapContext::strokePath(const QPainterPath &path)
{
    if (m_state.lineWidth <= 0)
        return;
    const QPen pen = this->pen();
    // Joins reach at most the miter limit in widths beyond the path; caps less.
    const double reach = m_state.lineWidth * std::max(1.0, m_state.miterLimit);
    const QRectF bounds = path.controlPointRect().adjusted(-reach, -reach, reach, reach);
    paintBandedOp([&](QPainter &p) { p.strokePath(path, pen); }, bounds);
}

void BitmapContext::fillEllipseInRect(const QRectF &rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    fillPath(path);
}

void BitmapContext::drawImage(const QRectF &rect, const QImage &image)
{
    // Qt mixes a transformed image with the destination under Copy and alpha; the result must be the image
    // scaled by the alpha, so bake the alpha into a copy first.
    QImage faded;
    const bool bake = m_state.blend == BlendMode::Copy && m_state.alpha < 1;
    if (bake) {
        faded = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        faded.fill(Qt::transparent);
        QPainter f(&faded);
        f.setOpacity(m_state.alpha);
        f.drawImage(0, 0, image);
    }
    paintOp(
        [&](QPainter &p) {
            p.save();
            if (bake)
                p.setOpacity(1);
            p.translate(rect.left(), rect.top() + rect.height());
            p.scale(1, -1);
            p.drawImage(QRectF(0, 0, rect.width(), rect.height()), bake ? faded : image);
            p.restore();
        },
        rect);
}

void BitmapContext::drawLinearGradient(const QGradientStops &stops, QPointF start, QPointF end, int options)
{
    QLinearGradient gradient(start, end);
    gradient.setStops(stops);
    gradient.setSpread(QGradient::PadSpread);
    const QRectF area = clipBoundingBox();
    // Without an extension the paint stops at the line through the start (or end) across the axis.
    QPainterPath band;
    band.addRect(area);
    const QPointF axis = end - start;
    const double length = std::hypot(axis.x(), axis.y());
    if (length > 0 && options != DrawsBeyondBothEnds) {
        const QPointF u = axis / length;
        const QPointF n(-u.y(), u.x());
        const double far = std::hypot(area.width(), area.height()) +
                           std::hypot(start.x() - area.center().x(), start.y() - area.center().y()) + length;
        const QPointF from = (options & DrawsBeforeStart) ? start - u * far : start;
        const QPointF to = (options & DrawsAfterEnd) ? end + u * far : end;
        QPolygonF strip;
        strip << from + n * far << to + n * far << to - n * far << from - n * far;
        QPainterPath limit;
        limit.addPolygon(strip);
        band = band.intersected(limit);
    }
    paintBandedOp([&](QPainter &p) { p.fillPath(band, gradient); }, area);
}

void BitmapContext::fillPathWithLinearGradient(const QPainterPath &path, const QGradientStops &stops, QPointF start,
                                               QPointF end)
{
    QLinearGradient gradient(start, end);
    gradient.setStops(stops);
    gradient.setSpread(QGradient::PadSpread);
    paintOp([&](QPainter &p) { p.fillPath(path, gradient); }, path.controlPointRect());
}

void BitmapContext::drawRadialGradient(const QGradientStops &stops, QPointF startCenter, double startRadius,
                                       QPointF endCenter, double endRadius, int options)
{
    QRadialGradient gradient(endCenter, endRadius, startCenter, startRadius);
    gradient.setStops(stops);
    gradient.setSpread(QGradient::PadSpread);
    QPainterPath area;
    area.addRect(clipBoundingBox());
    if (!(options & DrawsAfterEnd)) {
        QPainterPath circle;
        circle.addEllipse(endCenter, endRadius, endRadius);
        area = area.intersected(circle);
    }
    if (!(options & DrawsBeforeStart) && startRadius > 0) {
        QPainterPath circle;
        circle.addEllipse(startCenter, startRadius, startRadius);
        area = area.subtracted(circle);
    }
    paintOp([&](QPainter &p) { p.fillPath(area, gradient); }, area.controlPointRect());
}

void BitmapContext::draw(const std::function<void(QPainter &)> &paint, const std::optional<QRectF> &bounds)
{
    m_blank = false;
    const bool group = needsOffscreen() || m_state.blend != BlendMode::Normal || m_state.alpha < 1;
    if (!group) {
        noteDamage(bounds);
        savePainterIfOwed(); // the painting may set the painter's state
        paint(m_painter);
        return;
    }
    // Paint into a picture of its own first, so the blend mode and alpha apply to the result as a whole.
    QImage layer(m_image.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(m_painter.renderHints());
        p.setTransform(m_painter.transform());
        paint(p);
    }
    paintOp(
        [&](QPainter &p) {
            p.save();
            p.resetTransform();
            p.drawImage(0, 0, layer);
            p.restore();
        },
        bounds);
}

} // namespace platform
