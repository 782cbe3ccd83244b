/*
 * Holds the stroke-in-progress state, its stroke cache and the cropped chunk: a copy of cache
 * pixels kept for one later paint. makeCache and releaseContextAndCacheImageIfNeeded drop any
 * chunk along with the old cache. prepareCroppedChunk picks between a single copy and tile-by-tile
 * contents by area.
 */
#include "canvas/StrokeState.h"

#include "canvas/StrokeCache.h"
#include "objects/MRKOPill.h"
#include "objects/MRKOTextPill.h"

namespace inkora {

StrokeState::StrokeState() = default;

StrokeState::~StrokeState() = default;

bool StrokeState::isCurrentRectHasSize() const
{
    // Either dimension being non-zero counts, so a vertical line of zero width still has size.
    return currentRect.width() != 0 || currentRect.height() != 0;
}

bool StrokeState::makeCache(const QRectF &bounds, double scale)
{
    // The old cache and chunk go before the new bitmap is made. contextRect is updated even if
    // creation fails.
    releaseContextAndCacheImageIfNeeded();
    contextRect = StrokeCache::cacheRectForBounds(bounds);
    cache = StrokeCache::create(bounds, scale);
    return cache != nullptr;
}

void StrokeState::releaseContextAndCacheImageIfNeeded()
{
    cache.reset();
    removeCroppedChunkIfNeeded();
}

platform::BitmapContext *StrokeState::currentCacheContext() const
{
    return cache ? &cache->context() : nullptr;
}

void StrokeState::prepareCroppedChunk(const QRectF &rect, const QRectF &bounds, double scale)
{
    removeCroppedChunkIfNeeded();
    const QRectF clipped = rect.intersects(bounds) ? rect.intersected(bounds) : QRectF();
    // The clipped rectangle is kept even when no pixels are, so the chunk is tied to the rectangle
    // asked for.
    croppedChunkRect = clipped;
    if (clipped.isEmpty() || !cache)
        return;
    // A small chunk is one copy; a large one (the whole stroke, at its end) is cut where the stroke drew.
    constexpr double kWholeCopyPixels = 4.0 * platform::Contents::kTileSide * platform::Contents::kTileSide;
    // Area is measured in pixels: a 100×100-point rectangle at scale 2 counts 40000 pixels against
    // four tiles' worth.
    if (clipped.width() * scale * clipped.height() * scale <= kWholeCopyPixels)
        croppedChunk = platform::Contents::fromImage(cache->copyOfRect(clipped, scale));
    else
        croppedChunk = cache->contentsOfRect(clipped, scale);
    // A chunk holding no image is dropped, leaving only the rectangle.
    if (croppedChunk && croppedChunk->isNull())
        croppedChunk.reset();
}

void StrokeState::removeCroppedChunkIfNeeded()
{
    croppedChunk.reset();
    croppedChunkRect = QRectF();
}

} // namespace inkora
