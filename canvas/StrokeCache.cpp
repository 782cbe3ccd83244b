#include "canvas/StrokeCache.h"

#include "canvas/MRKODrawToScreenMethod.h"
#include "foundation/InkoraLog.h"
#include "platform/LayerRenderer.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace inkora {

namespace {

constexpr int kUprightPieceRows = 32;

QRect clampedPixels(const QRectF &pixels, const QImage &image)
{
    return pixels.toAlignedRect() & image.rect();
}

// Whether the cache's pixels where `runs` meet `area` hold anything but zeros.
bool inkIn(const QImage &cache, const std::vector<QRect> &runs, const QRect &area)
{
    for (const QRect &run : runs) {
        const QRect part = run & area;
        if (part.isEmpty())
            continue;
        const QImage view(cache.constBits() + qsizetype(part.y()) * cache.bytesPerLine() +
                              qsizetype(part.x()) * (cache.depth() / 8),
                          part.width(), part.height(), cache.bytesPerLine(), cache.format());
        if (!platform::Contents::isAllZero(view))
            return true;
    }
    return false;
}

} // namespace

StrokeCache::StrokeCache(std::unique_ptr<platform::BitmapContext> context, const QRectF &rect)
    : m_context(std::move(context)), m_rect(rect)
{}

QRectF StrokeCache::cacheRectForBounds(const QRectF &bounds)
{
    return bounds.adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

std::unique_ptr<StrokeCache> StrokeCache::create(const QRectF &bounds, double scale)
{
    const QRectF rect = cacheRectForBounds(bounds);
    // In the screen's own pixel format, so that showing it is a plain copy.
    auto context = platform::BitmapContext::create(int(rect.width() * scale), int(rect.height() * scale),
                                                   platform::BitmapContext::Format::ScreenRGBA);
    if (!context)
        return nullptr;
    context->recordDamage(platform::Contents::kTileSide);
    context->scaleCTM(scale, scale);
    context->translateCTM(-rect.x(), -rect.y());
    return std::unique_ptr<StrokeCache>(new StrokeCache(std::move(context), rect));
}

QRectF StrokeCache::pixelRectForRect(const QRectF &rect, double backingScale) const
{
    const double s = backingScale;
    const QRectF pixels((rect.x() - m_rect.x()) * s, (rect.y() - m_rect.y()) * s, rect.width() * s, rect.height() * s);
    // y up to rows from the top.
    return QRectF(pixels.x(), m_context->height() - (pixels.y() + pixels.height()), pixels.width(), pixels.height());
}

QRectF StrokeCache::inkBoundsIn(const QRectF &rect, double backingScale) const
{
    const QRect pixels = clampedPixels(pixelRectForRect(rect, backingScale), m_context->image());
    if (pixels.isEmpty())
        return {};
    const QRect ink = m_context->damagedBounds(pixels);
    return ink.isEmpty() ? QRectF() : rectForPixels(ink, backingScale) & rect;
}

QImage StrokeCache::copyOfRect(const QRectF &rect, double backingScale) const
{
    const QRect pixels = clampedPixels(pixelRectForRect(rect, backingScale), m_context->image());
    if (pixels.isEmpty())
        return QImage();
    return m_context->image().copy(pixels);
}

platform::ImagePtr StrokeCache::contentsOfRect(const QRectF &rect, double backingScale,
                                               const std::function<void(QImage &)> &adjust) const
{
    const QImage &cache = m_context->image();
    const QRect pixels = clampedPixels(pixelRectForRect(rect, backingScale), cache);
    if (pixels.isEmpty())
        return nullptr;
    constexpr int kSide = platform::Contents::kTileSide;
    const int columns = (pixels.width() + kSide - 1) / kSide;
    const int rows = (pixels.height() + kSide - 1) / kSide;
    // The tiles of the picture that meet a cell drawing may have reached; the rest is transparent.
    std::vector<uchar> wanted(size_t(columns) * size_t(rows), 0);
    const std::vector<QRect> runs = m_context->damagedRuns(pixels);
    for (const QRect &run : runs) {
        const QRect part = (run & pixels).translated(-pixels.topLeft());
        for (int row = part.top() / kSide; row <= part.bottom() / kSide; ++row)
            for (int column = part.left() / kSide; column <= part.right() / kSide; ++column)
                wanted[size_t(row) * size_t(columns) + size_t(column)] = 1;
    }
    const QRect picture(QPoint(0, 0), pixels.size());
    platform::Contents::Builder builder(pixels.size());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRect tile = QRect(column * kSide, row * kSide, kSide, kSide) & picture;
            const QRect source = tile.translated(pixels.topLeft());
            if (!wanted[size_t(row) * size_t(columns) + size_t(column)]) {
#ifndef NDEBUG
                // Debug builds prove the record right: what it calls transparent is.
                if (!platform::Contents::isAllZero(cache.copy(source)))
                    qCWarning(lcCanvas) << "StrokeCache: ink outside the recorded tiles at" << source;
#endif
                continue;
            }
            // The record's cells are not the picture's tiles: a cell with ink in one corner marks up to four
            // tiles. Where a tile meets recorded cells is seen in place, so a tile left clear is not copied.
            if (!inkIn(cache, runs, source))
                continue;
            QImage image = cache.copy(source);
            if (adjust)
                adjust(image);
            builder.addTile(column, row, std::move(image));
        }
    }
    return builder.build();
}

QRectF StrokeCache::rectForPixels(const QRect &pixels, double backingScale) const
{
    const double s = backingScale;
    return QRectF(m_rect.x() + pixels.x() / s, m_rect.y() + (m_context->height() - pixels.y() - pixels.height()) / s,
                  pixels.width() / s, pixels.height() / s);
}

void StrokeCache::drawToScreen(QPainter &painter, const QRectF &dirty, const ScreenOptions &options) const
{
    if (!(options.backingScale > 0))
        return; // no screen: nothing visible
    const QImage &cache = m_context->image();
    const QPainter::CompositionMode mode =
        options.over ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source;
    if (options.method == MRKODrawToScreenMethodCopyDirtyPixels) {
        // Whole pixels: x, width and height truncated; the top row counted down from the cache's top edge.
        const double s = options.backingScale;
        const int width = int(dirty.width() * s);
        const int height = int(dirty.height() * s);
        const double y = (dirty.y() - m_rect.y()) * s;
        const QRect wanted(int((dirty.x() - m_rect.x()) * s), int(m_context->height() - (y + height)), width, height);
        // Rows outside the bitmap are never read, whatever rectangle comes in.
        const QRect rows = wanted & cache.rect();
        if (rows.isEmpty())
            return;
        if (!m_context->mayHaveInk(rows)) {
            // Nothing drawn there: the copied rows would all be transparent.
            if (options.over)
                return;
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setClipRect(dirty, Qt::IntersectClip);
            painter.fillRect(rectForPixels(rows, options.backingScale), Qt::transparent);
            painter.restore();
            return;
        }
        QImage buffer(rows.size(), cache.format());
        if (buffer.isNull())
            return;
        const qsizetype rowBytes = qsizetype(rows.width()) * 4;
        // Every byte value scaled once, truncated as the bytes are stored, so a big rectangle costs a lookup a byte.
        std::array<uchar, 256> scaled{};
        const double factor = options.opacity * 255.0;
        for (int v = 0; v < 256; ++v)
            scaled[v] = uchar(v / 255.0 * factor);
        for (int row = 0; row < rows.height(); ++row) {
            const uchar *from = cache.constScanLine(rows.y() + row) + qsizetype(rows.x()) * 4;
            uchar *to = buffer.scanLine(row);
            if (!options.semitransparent) {
                std::copy_n(from, rowBytes, to);
                continue;
            }
            for (qsizetype i = 0; i < rowBytes; i += 4) {
                if (from[i + 3] == 0) {
                    std::fill_n(to + i, 4, uchar(0));
                    continue;
                }
                for (int c = 0; c < 4; ++c)
                    to[i + c] = scaled[from[i + c]];
            }
        }
        painter.save();
        painter.setCompositionMode(mode);
        painter.setClipRect(dirty, Qt::IntersectClip);
        drawImageUpright(painter, rectForPixels(rows, options.backingScale), buffer);
        painter.restore();
        return;
    }

    const QRect pixels = clampedPixels(pixelRectForRect(dirty, options.backingScale), cache);
    if (pixels.isEmpty())
        return;
    const bool inked = m_context->mayHaveInk(pixels);
    if (!inked && options.over)
        return; // nothing drawn there
    painter.save();
    painter.setCompositionMode(mode);
    if (options.semitransparent)
        painter.setOpacity(options.opacity);
    painter.setClipRect(dirty, Qt::IntersectClip);
    const QRectF target = rectForPixels(pixels, options.backingScale);
    if (!inked && !options.semitransparent)
        painter.fillRect(target, Qt::transparent); // nothing drawn there: drawing the cache would give the same
    else
        // Qt reads the pixels as it draws them, so a copy of the dirty part would give the same screen and only
        // cost a buffer and its bytes every frame: both methods read the cache's own memory.
        drawImageUpright(painter, target, cache, pixels);
    painter.restore();
}

void drawImageUpright(QPainter &painter, const QRectF &rect, const QImage &image, const QRectF &source)
{
    const QTransform t = painter.worldTransform();
    if (t.type() <= QTransform::TxScale && t.m22() < 0 && t.m11() > 0) {
        // y-up points onto a y-down device: the image's first row lands at the top as it is.
        painter.save();
        painter.setWorldTransform(QTransform());
        const QRectF target = t.mapRect(rect);
        const QRectF from = source.isValid() ? source : QRectF(image.rect());
        const QRect whole = target.toAlignedRect();
        // Under a clip of several rectangles Qt blends a picture span by span and hands a batch of 96 spans or
        // more to its thread pool, for a frame's few hundred rows a hand-off that costs more than it saves. A
        // picture drawn pixel for pixel gives the same pixels drawn in pieces of a few rows, each on this thread.
        if (QRectF(whole) == target && from.size() == target.size() && from.toAlignedRect() == from &&
            whole.height() > kUprightPieceRows) {
            for (int y = 0; y < whole.height(); y += kUprightPieceRows) {
                const int rows = std::min(kUprightPieceRows, whole.height() - y);
                painter.drawImage(QRect(whole.x(), whole.y() + y, whole.width(), rows), image,
                                  QRect(int(from.x()), int(from.y()) + y, whole.width(), rows));
            }
        } else {
            painter.drawImage(target, image, from);
        }
        painter.restore();
        return;
    }
    platform::LayerRenderer::drawImageUpright(painter, rect, image, source);
}

} // namespace inkora
