#include "platform/ImageEnlarger.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Twice enlarged, each new pixel lies a quarter of a pixel from the nearer old one: it takes 3/4 of that one and 1/4
// of the farther, per channel, rounded down, first down the columns and then along the row, as QPainter's filter
// does with its 8-bit weights.
inline uint32_t quarterMix(uint32_t far, uint32_t near)
{
    const uint32_t rb = (((far & 0xff00ffu) + 3 * (near & 0xff00ffu)) >> 2) & 0xff00ffu;
    const uint32_t ag = ((((far >> 8) & 0xff00ffu) + 3 * ((near >> 8) & 0xff00ffu)) >> 2) & 0xff00ffu;
    return rb | (ag << 8);
}

// A premultiplied pixel times an alpha, rounded as QPainter does.
inline uint32_t timesAlpha(uint32_t pixel, uint32_t alpha)
{
    uint32_t rb = (pixel & 0xff00ffu) * alpha;
    rb = ((rb + ((rb >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    uint32_t ag = ((pixel >> 8) & 0xff00ffu) * alpha;
    ag = (ag + ((ag >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return ag | rb;
}

template <ImageEnlarger::Mode mode> inline void put(uint32_t &destination, uint32_t pixel)
{
    destination = mode == ImageEnlarger::Mode::SourceIn ? timesAlpha(pixel, destination >> 24) : pixel;
}

#if defined(__SSE2__)
// Four pixels at once.
inline __m128i quarterMix4(__m128i far, __m128i near)
{
    const __m128i zero = _mm_setzero_si128();
    const auto mix = [](__m128i f, __m128i n) {
        return _mm_srli_epi16(_mm_add_epi16(f, _mm_add_epi16(n, _mm_add_epi16(n, n))), 2);
    };
    return _mm_packus_epi16(mix(_mm_unpacklo_epi8(far, zero), _mm_unpacklo_epi8(near, zero)),
                            mix(_mm_unpackhi_epi8(far, zero), _mm_unpackhi_epi8(near, zero)));
}

inline __m128i timesAlpha4(__m128i pixels, __m128i alphaOf)
{
    const __m128i zero = _mm_setzero_si128();
    const auto times = [](__m128i x, __m128i of) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(of, 0xff), 0xff);
        const __m128i t = _mm_mullo_epi16(x, a);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_add_epi16(_mm_srli_epi16(t, 8), _mm_set1_epi16(0x80))), 8);
    };
    return _mm_packus_epi16(times(_mm_unpacklo_epi8(pixels, zero), _mm_unpacklo_epi8(alphaOf, zero)),
                            times(_mm_unpackhi_epi8(pixels, zero), _mm_unpackhi_epi8(alphaOf, zero)));
}

template <ImageEnlarger::Mode mode> inline void put4(uint32_t *destination, __m128i pixels)
{
    auto *to = reinterpret_cast<__m128i *>(destination);
    if (mode == ImageEnlarger::Mode::SourceIn)
        pixels = timesAlpha4(pixels, _mm_loadu_si128(to));
    _mm_storeu_si128(to, pixels);
}

inline __m128i load4(const uint32_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
#endif

template <ImageEnlarger::Mode mode>
void enlargeRows(const QImage &image, QPoint at, QImage &destination, const QRect &area)
{
    const int width = image.width(), height = image.height();
    const uint32_t opaque = image.hasAlphaChannel() ? 0 : 0xff000000u;
    // Columns of the area in the enlarged picture, and the old columns they take from.
    const int first = area.left() - at.x(), end = area.right() + 1 - at.x();
    const int from = std::max(0, first / 2 - 1), to = std::min(width - 1, (end - 1) / 2 + 1);
    // One row mixed down the columns, with a repeated edge on either side and room for whole groups of four:
    // row[c - from + 1] holds old column c, for c in [from - 1, to + 1].
    std::vector<uint32_t> mixed(std::size_t(to - from + 1) + 2 + 4);
    uint32_t *const row = mixed.data();
    const int shift = from - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int Y = y - at.y(), nearRow = Y / 2;
        const int farRow = std::clamp(Y % 2 ? nearRow + 1 : nearRow - 1, 0, height - 1);
        const auto *far = reinterpret_cast<const uint32_t *>(image.constScanLine(farRow));
        const auto *near = reinterpret_cast<const uint32_t *>(image.constScanLine(nearRow));
        int c = from;
#if defined(__SSE2__)
        for (; c + 4 <= to + 1; c += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + c - shift),
                             _mm_or_si128(quarterMix4(load4(far + c), load4(near + c)), _mm_set1_epi32(int(opaque))));
#endif
        for (; c <= to; ++c)
            row[c - shift] = quarterMix(far[c], near[c]) | opaque;
        row[0] = from > 0 ? quarterMix(far[from - 1], near[from - 1]) | opaque : row[1];
        row[to + 1 - shift] = to < width - 1 ? quarterMix(far[to + 1], near[to + 1]) | opaque : row[to - shift];

        // Along the row: the new column 2n takes from old columns n - 1 and n, the new column 2n + 1 from n + 1 and n.
        uint32_t *const line = reinterpret_cast<uint32_t *>(destination.scanLine(y)) + area.left();
        const auto out = [line, first](int column) { return line + column - first; };
        const auto old = [row, shift](int column) { return row + column - shift; };
        int x = first;
        if (x % 2) {
            put<mode>(*out(x), quarterMix(*old(x / 2 + 1), *old(x / 2)));
            ++x;
        }
#if defined(__SSE2__)
        for (; x + 8 <= end && x / 2 + 4 <= to + 1; x += 8) {
            const int n = x / 2;
            const __m128i nearer = load4(old(n));
            const __m128i even = quarterMix4(load4(old(n - 1)), nearer);
            const __m128i odd = quarterMix4(load4(old(n + 1)), nearer);
            put4<mode>(out(x), _mm_unpacklo_epi32(even, odd));
            put4<mode>(out(x + 4), _mm_unpackhi_epi32(even, odd));
        }
#endif
        for (; x + 1 < end; x += 2) {
            const int n = x / 2;
            put<mode>(*out(x), quarterMix(*old(n - 1), *old(n)));
            put<mode>(*out(x + 1), quarterMix(*old(n + 1), *old(n)));
        }
        if (x < end)
            put<mode>(*out(x), quarterMix(*old(x / 2 - 1), *old(x / 2)));
    }
}

bool isRgb32(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

bool ImageEnlarger::enlargesTo(const QImage &image, QSize size)
{
    return !image.isNull() && isRgb32(image.format()) && size == image.size() * 2;
}

void ImageEnlarger::enlarge(const QImage &image, QPoint at, QImage &destination, const QRect &area, Mode mode)
{
    if (image.isNull() || !isRgb32(image.format()) || !isRgb32(destination.format()))
        return;
    const QRect part = area & QRect(at, image.size() * 2) & destination.rect();
    if (part.isEmpty())
        return;
    if (mode == Mode::SourceIn)
        enlargeRows<Mode::SourceIn>(image, at, destination, part);
    else
        enlargeRows<Mode::Replace>(image, at, destination, part);
}

} // namespace platform
