#include "platform/ImageEnlarger.h"

#include "platform/CoverageMask.h"
#include "platform/PremultipliedPixel.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define INKORA_ENLARGER_AVX2 1
#endif

namespace platform {

namespace {

constexpr int kRowsAhead = 6; // rows of the destination asked for before they are laid

// Twice enlarged, each new pixel lies a quarter of a pixel from the nearer old one: it takes 3/4 of that one and 1/4
// of the farther, per channel, rounded down, first down the columns and then along the row, as QPainter's filter
// does with its 8-bit weights.
inline uint32_t quarterMix(uint32_t far, uint32_t near)
{
    const uint32_t rb = (((far & 0xff00ffu) + 3 * (near & 0xff00ffu)) >> 2) & 0xff00ffu;
    const uint32_t ag = ((((far >> 8) & 0xff00ffu) + 3 * ((near >> 8) & 0xff00ffu)) >> 2) & 0xff00ffu;
    return rb | (ag << 8);
}

// How the enlarged pixels land: in place, "source in" the destination, or in a row laid over it afterwards.
enum class Put { Replace, SourceIn, Row };

template <Put mode> inline void put(uint32_t &destination, uint32_t pixel)
{
    destination = mode == Put::SourceIn ? timesAlpha(pixel, destination >> 24) : pixel;
}

// A pixel laid over another as far as `cover` (0 to 255) covers it.
inline void over(uint32_t &destination, uint32_t pixel, uint32_t cover)
{
    if (cover == 0)
        return;
    const uint32_t source = cover == 255 ? pixel : timesAlpha(pixel, cover);
    const uint32_t alpha = source >> 24;
    destination = alpha == 255 ? source : source + timesAlpha(destination, 255 - alpha);
}

#if defined(__SSE2__)
// Four pixels at once, on bytes: (far + 3 near) / 4 rounded down is the mean rounded down of near and the mean
// rounded down of far and near, exactly (an odd far + near makes far + 3 near odd, which the lost half cannot carry
// past a multiple of four).
inline __m128i halfMix4(__m128i a, __m128i b)
{
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

inline __m128i quarterMix4(__m128i far, __m128i near)
{
    return halfMix4(halfMix4(far, near), near);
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

template <Put mode> inline void put4(uint32_t *destination, __m128i pixels)
{
    auto *to = reinterpret_cast<__m128i *>(destination);
    if (mode == Put::SourceIn)
        pixels = timesAlpha4(pixels, _mm_loadu_si128(to));
    _mm_storeu_si128(to, pixels);
}

inline __m128i load4(const uint32_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
#endif

#if defined(INKORA_ENLARGER_AVX2)
// Eight pixels at once where the processor has them: the same arithmetic as the four above, twice as wide.
__attribute__((target("avx2"))) inline __m256i halfMix8(__m256i a, __m256i b)
{
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

__attribute__((target("avx2"))) inline __m256i quarterMix8(__m256i far, __m256i near)
{
    return halfMix8(halfMix8(far, near), near);
}

__attribute__((target("avx2"))) inline __m256i load8(const uint32_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// Old columns [c, end) mixed down, eight at a time, into mixed[c - shift]; returns the column reached.
__attribute__((target("avx2"))) int mixDown8(const uint32_t *far, const uint32_t *near, uint32_t *mixed, int shift,
                                             int c, int end, uint32_t opaque)
{
    const __m256i alpha = _mm256_set1_epi32(int(opaque));
    for (; c + 8 <= end; c += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(mixed + c - shift),
                            _mm256_or_si256(quarterMix8(load8(far + c), load8(near + c)), alpha));
    return c;
}

// New columns from x (even) along the mixed row, sixteen at a time, into line[x - first], as far as `end` and the
// old columns up to `limit` allow; returns the column reached.
__attribute__((target("avx2"))) int mixAlong16(const uint32_t *mixed, int shift, uint32_t *line, int first, int x,
                                               int end, int limit)
{
    for (; x + 16 <= end && x / 2 + 8 <= limit; x += 16) {
        const int n = x / 2;
        const __m256i nearer = load8(mixed + n - shift);
        const __m256i even = quarterMix8(load8(mixed + n - 1 - shift), nearer);
        const __m256i odd = quarterMix8(load8(mixed + n + 1 - shift), nearer);
        const __m256i low = _mm256_unpacklo_epi32(even, odd), high = _mm256_unpackhi_epi32(even, odd);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(line + x - first), _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(line + x + 8 - first),
                            _mm256_permute2x128_si256(low, high, 0x31));
    }
    return x;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// A row of enlarged pixels laid over the destination's through the row's coverage, at `opacity`. Inside the shape
// every pixel is covered and outside none: four at a time, the covered opaque ones written with streaming stores,
// which neither read the destination first nor push the source out of the cache (the window system reads the
// destination next, not this program).
// Columns [whole, wholeEnd) are covered whole; with an opaque picture they are copied without a look at either.
void layRow(uint32_t *destination, const uint32_t *row, const uchar *coverage, int count, int opacity, int whole,
            int wholeEnd, bool opaque)
{
    int x = 0;
    if (opacity < 255) {
        for (; x < count; ++x)
            over(destination[x], row[x], (uint32_t(coverage[x]) * uint32_t(opacity) + 127) / 255);
        return;
    }
#if defined(__SSE2__)
    for (; x < count && (reinterpret_cast<std::uintptr_t>(destination + x) & 15) != 0; ++x)
        over(destination[x], row[x], coverage[x]);
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= count; x += 4) {
        if (opaque && x >= whole) {
            for (; x + 4 <= wholeEnd; x += 4)
                _mm_stream_si128(reinterpret_cast<__m128i *>(destination + x), load4(row + x));
            opaque = false; // past the whole run
            if (x + 4 > count)
                break;
        }
        uint32_t four = 0;
        std::memcpy(&four, coverage + x, 4);
        if (four == 0)
            continue;
        const __m128i pixels = load4(row + x);
        if (four == 0xffffffffu && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(pixels, alpha), alpha)) == 0xffff) {
            _mm_stream_si128(reinterpret_cast<__m128i *>(destination + x), pixels);
            continue;
        }
        for (int i = x; i < x + 4; ++i)
            over(destination[i], row[i], coverage[i]);
    }
#endif
    for (; x < count; ++x)
        over(destination[x], row[x], coverage[x]);
}

// The enlarged rows of `area`: into the destination, or laid over it through `coverage` at `opacity`.
template <Put mode>
void enlargeRows(const QImage &image, QPoint at, QImage &destination, const QRect &area,
                 const CoverageMask *coverage = nullptr, int opacity = 255)
{
    const int width = image.width(), height = image.height();
    const uint32_t opaque = image.hasAlphaChannel() ? 0 : 0xff000000u;
    // Columns of the area in the enlarged picture, and the old columns they take from.
    const int first = area.left() - at.x(), end = area.right() + 1 - at.x();
    const int from = std::max(0, first / 2 - 1), to = std::min(width - 1, (end - 1) / 2 + 1);
    // One row mixed down the columns, with a repeated edge on either side and room for whole groups of four:
    // row[c - rowFrom + 1] holds old column c, for c in [rowFrom - 1, rowTo + 1].
    std::vector<uint32_t> mixed(std::size_t(to - from + 1) + 2 + 4);
    uint32_t *const row = mixed.data();
    std::vector<uint32_t> laid(mode == Put::Row ? std::size_t(area.width()) : 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // The row's columns: the whole area, or those the coverage reaches.
        int left = area.left(), right = area.right() + 1;
        if constexpr (mode == Put::Row) {
#if defined(__SSE2__)
            // The shape's edge blends with the destination's pixels, which lie far off in memory: asked for some
            // rows ahead, they are at hand when the row gets there.
            if (const int ahead = y + kRowsAhead; ahead <= area.bottom()) {
                const auto [aheadFirst, aheadEnd] = coverage->coveredColumns(ahead);
                const auto *line = reinterpret_cast<const char *>(destination.constScanLine(ahead));
                if (aheadFirst < aheadEnd) {
                    _mm_prefetch(line + std::max(aheadFirst, area.left()) * 4, _MM_HINT_T0);
                    _mm_prefetch(line + (std::min(aheadEnd, area.right() + 1) - 1) * 4, _MM_HINT_T0);
                }
            }
#endif
            const auto [covered, coveredEnd] = coverage->coveredColumns(y);
            left = std::max(covered, left);
            right = std::min(coveredEnd, right);
            if (left >= right)
                continue; // nothing of the row shows
        }
        const int rowFirst = left - at.x(), rowEnd = right - at.x();
        const int rowFrom = std::max(0, rowFirst / 2 - 1), rowTo = std::min(width - 1, (rowEnd - 1) / 2 + 1);
        const int shift = rowFrom - 1;
        const int Y = y - at.y(), nearRow = Y / 2;
        const int farRow = std::clamp(Y % 2 ? nearRow + 1 : nearRow - 1, 0, height - 1);
        const auto *far = reinterpret_cast<const uint32_t *>(image.constScanLine(farRow));
        const auto *near = reinterpret_cast<const uint32_t *>(image.constScanLine(nearRow));
        int c = rowFrom;
#if defined(INKORA_ENLARGER_AVX2)
        if (hasAvx2())
            c = mixDown8(far, near, row, shift, c, rowTo + 1, opaque);
#endif
#if defined(__SSE2__)
        for (; c + 4 <= rowTo + 1; c += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + c - shift),
                             _mm_or_si128(quarterMix4(load4(far + c), load4(near + c)), _mm_set1_epi32(int(opaque))));
#endif
        for (; c <= rowTo; ++c)
            row[c - shift] = quarterMix(far[c], near[c]) | opaque;
        row[0] = rowFrom > 0 ? quarterMix(far[rowFrom - 1], near[rowFrom - 1]) | opaque : row[1];
        row[rowTo + 1 - shift] =
            rowTo < width - 1 ? quarterMix(far[rowTo + 1], near[rowTo + 1]) | opaque : row[rowTo - shift];

        // Along the row: the new column 2n takes from old columns n - 1 and n, the new column 2n + 1 from n + 1 and n.
        uint32_t *const line =
            mode == Put::Row ? laid.data() : reinterpret_cast<uint32_t *>(destination.scanLine(y)) + area.left();
        const auto out = [line, first](int column) { return line + column - first; };
        const auto old = [row, shift](int column) { return row + column - shift; };
        int x = rowFirst;
        if (x % 2) {
            put<mode>(*out(x), quarterMix(*old(x / 2 + 1), *old(x / 2)));
            ++x;
        }
#if defined(INKORA_ENLARGER_AVX2)
        if (mode != Put::SourceIn && hasAvx2())
            x = mixAlong16(row, shift, line, first, x, rowEnd, rowTo + 1);
#endif
#if defined(__SSE2__)
        for (; x + 8 <= rowEnd && x / 2 + 4 <= rowTo + 1; x += 8) {
            const int n = x / 2;
            const __m128i nearer = load4(old(n));
            const __m128i even = quarterMix4(load4(old(n - 1)), nearer);
            const __m128i odd = quarterMix4(load4(old(n + 1)), nearer);
            put4<mode>(out(x), _mm_unpacklo_epi32(even, odd));
            put4<mode>(out(x + 4), _mm_unpackhi_epi32(even, odd));
        }
#endif
        for (; x + 1 < rowEnd; x += 2) {
            const int n = x / 2;
            put<mode>(*out(x), quarterMix(*old(n - 1), *old(n)));
            put<mode>(*out(x + 1), quarterMix(*old(n + 1), *old(n)));
        }
        if (x < rowEnd)
            put<mode>(*out(x), quarterMix(*old(x / 2 - 1), *old(x / 2)));
        if constexpr (mode == Put::Row) {
            const auto [whole, wholeEnd] = coverage->fullColumns(y);
            layRow(reinterpret_cast<uint32_t *>(destination.scanLine(y)) + left, line + (left - area.left()),
                   coverage->row(y) + (left - coverage->bounds().left()), right - left, opacity,
                   std::clamp(whole - left, 0, right - left), std::clamp(wholeEnd - left, 0, right - left),
                   opaque != 0);
        }
    }
}

// Where QPainter samples a picture drawn onto a rectangle of real pixel coordinates, along one axis: for each pixel
// from `first` on, the picture's column (or row) and the share of the next one, 0 to 255 (none without the smooth
// filter). QPainter steps the 16.16 fixed-point position from the pixel centre where a row of samples begins, in
// runs of `kRun` pixels, with a rounded-down step: its small drift shows in the pixels, so it is stepped the same way.
constexpr int kRun = 2048;
constexpr int kFixedOne = 1 << 16;

struct Samples
{
    std::vector<int32_t> at;     // the picture's pixel, maybe beyond its edges (which repeat)
    std::vector<uint32_t> share; // of the next pixel: in both 16-bit halves, for the mixes two channels at a time
};

// `scale` and `offset` are the inverse matrix's along the axis, `rowStart` where the steps begin.
Samples samplesAlong(double scale, double offset, int first, int count, int rowStart, bool smooth)
{
    Samples s;
    s.at.resize(std::size_t(count));
    s.share.resize(std::size_t(count) + 8); // whole groups of eight may be loaded
    const int step = int(scale * kFixedOne);
    for (int i = 0; i < count; ++i) {
        const int x = first + i;
        const int runStart = x - (x - rowStart) % kRun;
        int f = int((scale * (runStart + 0.5) + offset) * kFixedOne) + (x - runStart) * step;
        if (smooth)
            f -= kFixedOne / 2;
        s.at[std::size_t(i)] = f >> 16;
        const uint32_t share = smooth ? uint32_t(f & 0xffff) >> 8 : 0;
        s.share[std::size_t(i)] = share | (share << 16);
    }
    return s;
}

// Two pixels mixed per channel as QPainter's filter does: (a (256 - share) + b share) / 256, rounded down.
inline uint32_t shareMix(uint32_t a, uint32_t b, uint32_t share)
{
    const uint32_t keep = 256 - share;
    const uint32_t rb = (((a & 0xff00ffu) * keep + (b & 0xff00ffu) * share) >> 8) & 0xff00ffu;
    const uint32_t ag = (((a >> 8) & 0xff00ffu) * keep + ((b >> 8) & 0xff00ffu) * share) & 0xff00ff00u;
    return rb | ag;
}

#if defined(INKORA_ENLARGER_AVX2)
// The same on eight pairs, `shares` in both 16-bit halves of each lane.
__attribute__((target("avx2"))) inline __m256i shareMix8(__m256i a, __m256i b, __m256i shares)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    const __m256i keeps = _mm256_sub_epi16(_mm256_set1_epi16(256), shares);
    const __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, low), keeps),
                                                          _mm256_mullo_epi16(_mm256_and_si256(b, low), shares)),
                                         8);
    const __m256i ag = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(a, 8), keeps),
                                        _mm256_mullo_epi16(_mm256_srli_epi16(b, 8), shares));
    return _mm256_or_si256(rb, _mm256_andnot_si256(low, ag));
}

// Picture columns [c, end) mixed down at one share, eight at a time, into mixed[c - lo]; returns the column reached.
__attribute__((target("avx2"))) int mixDownShare8(const uint32_t *top, const uint32_t *bottom, uint32_t *mixed, int lo,
                                                  int c, int end, uint32_t share, uint32_t opaque)
{
    const __m256i shares = _mm256_set1_epi32(int(share | (share << 16)));
    const __m256i alpha = _mm256_set1_epi32(int(opaque));
    for (; c + 8 <= end; c += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(mixed + c - lo),
                            _mm256_or_si256(shareMix8(load8(top + c), load8(bottom + c), shares), alpha));
    return c;
}

// Target columns [i, count) along the mixed row (mixed[k - lo] holds picture column k), eight at a time: the eight
// take from at most nine neighbouring picture columns (the picture is not made smaller), loaded at once and put in
// place by a permute. Returns the column reached.
__attribute__((target("avx2"))) int mixAlongShare8(const uint32_t *mixed, int lo, const Samples &s, uint32_t *line,
                                                   int i, int count)
{
    for (; i + 8 <= count; i += 8) {
        const int base = s.at[std::size_t(i)];
        const __m256i order = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s.at.data() + i)),
                                               _mm256_set1_epi32(base));
        const __m256i a = _mm256_permutevar8x32_epi32(load8(mixed + base - lo), order);
        const __m256i b = _mm256_permutevar8x32_epi32(load8(mixed + base + 1 - lo), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(line + i), shareMix8(a, b, load8(s.share.data() + i)));
    }
    return i;
}
#endif

// The picture drawn onto `target` through `coverage`, row by row: the picture's two rows mixed down over the columns
// the covered part takes from, then along the row, then laid over the destination.
void enlargeOntoRows(const QImage &image, const QRectF &target, bool smooth, QImage &destination, const QRect &area,
                     int rowStart, const CoverageMask &coverage, int opacity)
{
    const int width = image.width(), height = image.height();
    const uint32_t opaque = image.hasAlphaChannel() ? 0 : 0xff000000u;
    // QPainter's inverse matrix, made as it makes it: shifted by a hair so that whole positions round up.
    QTransform drawn;
    drawn.translate(target.x(), target.y());
    drawn.scale(target.width() / width, target.height() / height);
    QTransform hair;
    hair.translate(1.0 / kFixedOne, 1.0 / kFixedOne);
    const QTransform inverse = (hair * drawn).inverted();
    const Samples columns = samplesAlong(inverse.m11(), inverse.dx(), area.left(), area.width(), rowStart, smooth);
    // mixed[k - lo] holds picture column k mixed down, for k in [lo, hi + 1] and the whole picture, and eight more.
    const auto [least, most] = std::minmax_element(columns.at.begin(), columns.at.end());
    const int lo = std::min(*least, 0), hi = std::max(*most, width - 1);
    std::vector<uint32_t> mixedRow(std::size_t(hi - lo + 2 + 8));
    uint32_t *const mixed = mixedRow.data();
    std::vector<uint32_t> line(std::size_t(area.width()));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto [covered, coveredEnd] = coverage.coveredColumns(y);
        const int left = std::max(covered, area.left()), right = std::min(coveredEnd, area.right() + 1);
        if (left >= right)
            continue; // nothing of the row shows
        // Rows are not stepped: each row's position comes from its pixel centre.
        int f = int((inverse.m22() * (y + 0.5) + inverse.dy()) * kFixedOne);
        if (smooth)
            f -= kFixedOne / 2;
        const uint32_t share = smooth ? uint32_t(f & 0xffff) >> 8 : 0;
        const auto *top = reinterpret_cast<const uint32_t *>(image.constScanLine(std::clamp(f >> 16, 0, height - 1)));
        const auto *bottom =
            reinterpret_cast<const uint32_t *>(image.constScanLine(std::clamp((f >> 16) + 1, 0, height - 1)));

        const int first = left - area.left(), end = right - area.left();
        const int from = columns.at[std::size_t(first)], to = columns.at[std::size_t(end - 1)] + 1;
        const int inFrom = std::clamp(from, 0, width - 1), inTo = std::clamp(to, 0, width - 1);
        int c = inFrom;
#if defined(INKORA_ENLARGER_AVX2)
        if (hasAvx2())
            c = mixDownShare8(top, bottom, mixed, lo, c, inTo + 1, share, opaque);
#endif
        for (; c <= inTo; ++c)
            mixed[c - lo] = shareMix(top[c], bottom[c], share) | opaque;
        for (int k = from; k < inFrom; ++k)
            mixed[k - lo] = mixed[inFrom - lo];
        for (int k = inTo + 1; k <= to; ++k)
            mixed[k - lo] = mixed[inTo - lo];

        int i = first;
#if defined(INKORA_ENLARGER_AVX2)
        if (hasAvx2())
            i = mixAlongShare8(mixed, lo, columns, line.data(), i, end);
#endif
        for (; i < end; ++i) {
            const int k = columns.at[std::size_t(i)];
            line[std::size_t(i)] = shareMix(mixed[k - lo], mixed[k + 1 - lo], columns.share[std::size_t(i)] & 0xffff);
        }
        const auto [whole, wholeEnd] = coverage.fullColumns(y);
        layRow(reinterpret_cast<uint32_t *>(destination.scanLine(y)) + left, line.data() + first,
               coverage.row(y) + (left - coverage.bounds().left()), right - left, opacity,
               std::clamp(whole - left, 0, right - left), std::clamp(wholeEnd - left, 0, right - left), opaque != 0);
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
        enlargeRows<Put::SourceIn>(image, at, destination, part);
    else
        enlargeRows<Put::Replace>(image, at, destination, part);
}

void ImageEnlarger::enlargeOver(const QImage &image, QPoint at, QImage &destination, const QRect &area,
                                const CoverageMask &coverage, int opacity)
{
    if (image.isNull() || !isRgb32(image.format()) || !isRgb32(destination.format()) || coverage.isNull() ||
        opacity <= 0)
        return;
    const QRect part = area & QRect(at, image.size() * 2) & destination.rect() & coverage.bounds();
    if (part.isEmpty())
        return;
    enlargeRows<Put::Row>(image, at, destination, part, &coverage, std::min(opacity, 255));
#if defined(__SSE2__)
    _mm_sfence(); // the streamed pixels are in memory before anyone reads them
#endif
}

bool ImageEnlarger::enlargesOnto(const QImage &image, const QRectF &target)
{
    // Sample positions in 16.16 fixed point reach 32767 pixels.
    constexpr double kReach = 32000;
    return !image.isNull() && isRgb32(image.format()) && target.width() >= image.width() &&
           target.height() >= image.height() && std::abs(target.left()) < kReach && std::abs(target.top()) < kReach &&
           std::abs(target.right()) < kReach && std::abs(target.bottom()) < kReach;
}

void ImageEnlarger::enlargeOntoOver(const QImage &image, const QRectF &target, bool smooth, QImage &destination,
                                    const QRect &area, const CoverageMask &coverage, int opacity, int rowStart)
{
    if (!enlargesOnto(image, target) || !isRgb32(destination.format()) || coverage.isNull() || opacity <= 0)
        return;
    // The pixels QPainter fills unantialiased: those whose centres the target holds.
    const QRect filled(QPoint(qRound(target.left()), qRound(target.top())),
                       QPoint(qRound(target.right()) - 1, qRound(target.bottom()) - 1));
    const QRect part = area & filled & destination.rect() & coverage.bounds();
    if (part.isEmpty())
        return;
    enlargeOntoRows(image, target, smooth, destination, part, std::clamp(rowStart, filled.left(), part.left()),
                    coverage, std::min(opacity, 255));
#if defined(__SSE2__)
    _mm_sfence(); // the streamed pixels are in memory before anyone reads them
#endif
}

} // namespace platform
