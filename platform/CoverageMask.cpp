/*
 * Fills a path into a one-byte-per-pixel antialiased coverage mask and uses it to lay a colour
 * over an image everywhere except where the path covers. `of` moves the path to its whole-pixel
 * box and looks for an equal path among the two Shapes this thread keeps through kept(). Only when
 * none matches does it fill a new Alpha8 image and record, per row, the span of covered columns
 * and the longest run covered whole. layColourOutside shades each destination row: whole runs
 * outside that span, nothing over fully covered pixels, and a share at the edge. Shapes are shared
 * and never changed, so a reused mask copies a pointer and sets a new origin.
 */
#include "platform/CoverageMask.h"

#include "platform/PremultipliedPixel.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

struct CoverageMask::Shape
{
    // Keeping the path moved to (0, 0) makes two paths that differ by a whole-pixel move compare
    // equal in samePath.
    QPainterPath path;                        // moved so that its top-left pixel is (0, 0)
    QImage alpha;                             // Format_Alpha8
    // Columns are [first, end) from the mask's left; a row with no coverage gives (width, width).
    std::vector<std::pair<int, int>> columns; // per row: the columns covered at all
    // (0, 0) when no pixel in the row has coverage 255.
    std::vector<std::pair<int, int>> full;    // per row: the longest run of columns covered whole
};

namespace {

constexpr int kRowsAhead = 4; // rows of the destination asked for before they are shaded

// Paths that differ by a whole-pixel move differ in their coordinates by rounding alone.
bool samePath(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    // Moving by whole pixels leaves only rounding differences, far below this tolerance.
    constexpr double kSame = 1e-7; // pixels
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element p = a.elementAt(i), q = b.elementAt(i);
        if (p.type != q.type || std::abs(p.x - q.x) > kSame || std::abs(p.y - q.y) > kSame)
            return false;
    }
    return true;
}

// The colour at `alpha` (its share of the pixel) laid over a pixel.
inline void shade(uint32_t &pixel, uint32_t colour, uint32_t alpha)
{
    // Zero alpha leaves the pixel untouched; otherwise each term is scaled through timesAlpha and
    // the two are added as premultiplied values.
    if (alpha != 0)
        pixel = timesAlpha(colour, alpha) + timesAlpha(pixel, 255 - alpha);
}

// The colour at `alpha` over a run of pixels.
void shadeRun(uint32_t *pixels, int count, uint32_t colour, uint32_t alpha)
{
    int x = 0;
#if defined(__SSE2__)
    if (alpha == 0)
        return;
    const __m128i zero = _mm_setzero_si128();
    // The source term is the same for every pixel, so it is computed once and added to each one.
    const __m128i source = _mm_set1_epi32(int(timesAlpha(colour, alpha)));
    const __m128i keep = _mm_set1_epi16(short(255 - alpha));
    const __m128i half = _mm_set1_epi16(0x80);
    // Multiplies each 16-bit channel by 255 - alpha and divides by 255 with rounding: channel 200,
    // keep 128 gives t = 25600, then (25600 + 100 + 128) >> 8 = 100.
    const auto times = [&](__m128i wide) {
        const __m128i t = _mm_mullo_epi16(wide, keep);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
    };
    for (; x + 4 <= count; x += 4) {
        auto *four = reinterpret_cast<__m128i *>(pixels + x);
        const __m128i d = _mm_loadu_si128(four);
        // Unpacks four pixels' 16 bytes into two halves of eight 16-bit channels, scales them, and
        // packs them back with unsigned saturation.
        const __m128i kept = _mm_packus_epi16(times(_mm_unpacklo_epi8(d, zero)), times(_mm_unpackhi_epi8(d, zero)));
        // Adds the source term byte by byte, so a channel never carries into the next one.
        _mm_storeu_si128(four, _mm_add_epi8(kept, source));
    }
#endif
    // Handles the leftover pixels after the four-pixel loop, or every pixel when SSE2 is not
    // available.
    for (; x < count; ++x)
        shade(pixels[x], colour, alpha);
}

} // namespace

CoverageMask CoverageMask::of(const QPainterPath &path)
{
    const QRectF box = path.boundingRect();
    // An empty path or a box that is not finite gives a null mask.
    if (path.isEmpty() || !box.isValid() || !std::isfinite(box.x()) || !std::isfinite(box.y()) ||
        !std::isfinite(box.width()) || !std::isfinite(box.height()))
        return {};
    const double left = std::floor(box.left()), top = std::floor(box.top());
    // The box is widened to whole pixels: x from 10.3 to 50.7 gives left 10 and width ceil(40.7) =
    // 41, covering columns 10 to 50.
    const double width = std::ceil(box.right() - left), height = std::ceil(box.bottom() - top);
    // The origin must fit in an int, and width times height is the mask's byte count, so it is
    // checked against kMaxBytes.
    if (std::abs(left) > 1 << 24 || std::abs(top) > 1 << 24 || width < 1 || height < 1 ||
        width * height > double(kMaxBytes))
        return {};
    CoverageMask mask;
    mask.m_origin = QPoint(int(left), int(top));
    const QPainterPath moved = path.translated(-left, -top);
    // The glass's and the shade's hole, when they differ.
    std::array<std::shared_ptr<const Shape>, 2> &masks = kept();
    for (std::shared_ptr<const Shape> &k : masks) {
        // A hit is swapped to the front so that it becomes the newest; when it is already first,
        // the swap changes nothing.
        if (k && samePath(k->path, moved)) {
            mask.m_shape = k;
            std::swap(k, masks[0]);
            return mask;
        }
    }
    auto shape = std::make_shared<Shape>();
    shape->path = moved;
    shape->alpha = QImage(int(width), int(height), QImage::Format_Alpha8);
    // QImage is null when the allocation fails; a null mask is returned then.
    if (shape->alpha.isNull())
        return {};
    // The image is zeroed before filling; the fill is opaque, so each byte ends up holding the
    // antialiased coverage of its pixel.
    shape->alpha.fill(0);
    {
        QPainter painter(&shape->alpha);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(moved, QColor(0, 0, 0));
    }
    shape->columns.reserve(std::size_t(shape->alpha.height()));
    shape->full.reserve(std::size_t(shape->alpha.height()));
    for (int y = 0; y < shape->alpha.height(); ++y) {
        const uchar *row = shape->alpha.constScanLine(y);
        const uchar *const end = row + shape->alpha.width();
        const uchar *first = std::find_if(row, end, [](uchar c) { return c != 0; });
        const uchar *last = end;
        while (last > first && last[-1] == 0)
            --last;
        shape->columns.emplace_back(int(first - row), int(last - row));
        std::pair<int, int> longest(0, 0);
        // Finds the longest run of 255 between first and last: row bytes 0 128 255 255 255 200 255
        // 0 give columns (1, 7) and full (2, 5).
        for (const uchar *run = first; run < last;) {
            const uchar *whole = std::find(run, last, uchar(255));
            run = std::find_if(whole, last, [](uchar c) { return c != 255; });
            if (run - whole > longest.second - longest.first)
                longest = {int(whole - row), int(run - row)};
        }
        shape->full.push_back(longest);
    }
    // The former newest becomes second and the former second is dropped here; it lives on only in
    // masks that still hold it.
    masks[1] = std::move(masks[0]);
    masks[0] = shape;
    mask.m_shape = std::move(shape);
    return mask;
}

std::array<std::shared_ptr<const CoverageMask::Shape>, 2> &CoverageMask::kept()
{
    // Being thread_local, painting threads neither share nor lock these slots; each thread keeps
    // its own two.
    thread_local std::array<std::shared_ptr<const Shape>, 2> masks;
    return masks;
}

void CoverageMask::releaseKept()
{
    // Clears only this thread's slots; masks already returned keep their Shapes through their own
    // pointers.
    kept().fill(nullptr);
}

QRect CoverageMask::bounds() const
{
    return m_shape ? QRect(m_origin, m_shape->alpha.size()) : QRect();
}

const uchar *CoverageMask::row(int y) const
{
    // There is no check: the mask must be non-null and y must lie within bounds().
    return m_shape->alpha.constScanLine(y - m_origin.y());
}

std::pair<int, int> CoverageMask::coveredColumns(int y) const
{
    // Shifts the mask's columns to device columns by the origin.
    const auto [first, end] = m_shape->columns[std::size_t(y - m_origin.y())];
    return {first + m_origin.x(), end + m_origin.x()};
}

std::pair<int, int> CoverageMask::fullColumns(int y) const
{
    const auto [first, end] = m_shape->full[std::size_t(y - m_origin.y())];
    return {first + m_origin.x(), end + m_origin.x()};
}

void CoverageMask::layColourOutside(QImage &destination, const QRect &area, QRgb colour, int opacity) const
{
    const QImage::Format format = destination.format();
    // Only 32-bit formats are handled because lines are read as uint32_t; a null mask or an
    // opacity of zero or less lays nothing at all.
    if (!m_shape || opacity <= 0 || (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32))
        return;
    const QRect part = area & destination.rect();
    if (part.isEmpty())
        return;
    const auto alpha = uint32_t(std::min(opacity, 255));
    // The colour is made opaque first, and the opacity is then applied through alpha.
    const uint32_t opaque = colour | 0xff000000u;
    const QRect hole = bounds();
    // The columns of row y the hole's mask reaches, within the part: [from, to).
    const auto holeColumns = [&](int y) {
        const auto [covered, coveredEnd] =
            y >= hole.top() && y <= hole.bottom() ? coveredColumns(y) : std::pair<int, int>(0, 0);
        // The span is clamped into the part: part columns 0 to 99 with covered (90, 120) give [90,
        // 100).
        const int from = std::clamp(covered, part.left(), part.right() + 1);
        return std::pair<int, int>(from, std::clamp(coveredEnd, from, part.right() + 1));
    };
    for (int y = part.top(); y <= part.bottom(); ++y) {
#if defined(__SSE2__)
        // Short runs of pixels far apart in memory: asked for some rows ahead, they are at hand when needed.
        if (const int ahead = y + kRowsAhead; ahead <= part.bottom()) {
            const auto *line = reinterpret_cast<const char *>(destination.constScanLine(ahead));
            const auto [from, to] = holeColumns(ahead);
            // Prefetches the four places this row will touch: its start, both edges of the hole,
            // and its end.
            for (const int x : {part.left(), from, std::max(from, to - 1), std::min(to, part.right())})
                _mm_prefetch(line + x * 4, _MM_HINT_T0);
        }
#endif
        auto *const line = reinterpret_cast<uint32_t *>(destination.scanLine(y));
        const auto [from, to] = holeColumns(y);
        if (from >= to) {
            shadeRun(line + part.left(), part.width(), opaque, alpha);
            continue;
        }
        // Pixels left and right of the hole's columns are shaded as whole runs.
        shadeRun(line + part.left(), from - part.left(), opaque, alpha);
        shadeRun(line + to, part.right() + 1 - to, opaque, alpha);
        // Within the hole's columns: most pixels are all hole, the edge shades them in part.
        const uchar *cover = row(y) + (from - hole.left());
        const auto [whole, wholeEnd] = fullColumns(y);
        int x = from;
        while (x < to) {
            if (x >= whole && x < wholeEnd) {
                x = std::min(wholeEnd, to); // all hole
                continue;
            }
            uint64_t eight = 0;
            // Eight bytes that are all 255 are eight pixels wholly inside the hole, skipped in one
            // step.
            if (x + 8 <= to && (std::memcpy(&eight, cover + (x - from), 8), eight == ~uint64_t(0))) {
                x += 8;
                continue;
            }
            if (cover[x - from] == 255) {
                ++x;
                continue;
            }
            int run = x;
            // A run with zero coverage lies wholly outside the path and is shaded as a plain run.
            while (run < to && cover[run - from] == 0)
                ++run;
            if (run > x) {
                shadeRun(line + x, run - x, opaque, alpha);
                x = run;
                continue;
            }
            // Partial coverage is shaded by the uncovered share, rounded: alpha 200 and cover 64
            // give (200 * 191 + 127) / 255 = 150.
            shade(line[x], opaque, (alpha * (255 - cover[x - from]) + 127) / 255);
            ++x;
        }
    }
}

} // namespace platform
