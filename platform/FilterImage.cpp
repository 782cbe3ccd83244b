/*
 * Holds the CPU filters' pixel images and the operations that combine them: images come in through
 * withColor, fromImage or blank, and each operation then builds a new image through blank, reading
 * its inputs with pixelAt, which gives clear pixels outside an extent and the one colour
 * everywhere for an infinite image. Finite images keep their pixels in a shared buffer, so copies
 * made by translated or by returning `*this` cost nothing, and any operation that changes values
 * first copies the buffer. Every size is checked against kMaxPixels in blank, so an operation that
 * would be too large gives a null image and a warning.
 */
#include "platform/FilterImage.h"

#include "platform/PlatformLog.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Half the side of the square that extent() reports for an infinite image, and the cap on a blur
// radius, which keeps the grown extent's arithmetic inside int.
constexpr int kInfiniteHalf = 1 << 30; // pixels; stands for "no edge" in extent()

bool tooLarge(const QRect &r)
{
    // Multiplied in 64 bits, because a width times a height in int can overflow before the
    // comparison.
    return qint64(r.width()) * qint64(r.height()) > FilterImage::kMaxPixels;
}

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

FilterImage FilterImage::withColor(double r, double g, double b, double a)
{
    FilterImage image;
    image.m_infinite = true;
    // Colours are stored premultiplied, so each clamped component is scaled by the clamped alpha:
    // (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
    const float alpha = clamp01(float(a));
    image.m_color = {clamp01(float(r)) * alpha, clamp01(float(g)) * alpha, clamp01(float(b)) * alpha, alpha};
    return image;
}

FilterImage FilterImage::fromImage(const QImage &source, QPoint origin)
{
    if (source.isNull())
        return {};
    FilterImage image = blank(QRect(origin, source.size()));
    if (image.isNull())
        return {};
    // Converting gives bytes in R, G, B, A order, already premultiplied, which the loop only
    // scales to 0...1.
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int h = rgba.height();
    for (int row = 0; row < h; ++row) {
        const uchar *line = rgba.constScanLine(row);
        // QImage rows run top down while filter images run y up, so the top scanline lands in the
        // last stored row.
        FilterPixel *out = image.m_pixels->data() + qsizetype(h - 1 - row) * rgba.width();
        for (int x = 0; x < rgba.width(); ++x)
            out[x] = {line[4 * x] / 255.0f, line[4 * x + 1] / 255.0f, line[4 * x + 2] / 255.0f,
                      line[4 * x + 3] / 255.0f};
    }
    return image;
}

FilterImage FilterImage::blank(const QRect &extent)
{
    if (extent.isEmpty())
        return {};
    if (tooLarge(extent)) {
        qCWarning(lcPlatform, "Filter image: %d x %d pixels is more than the filters take", extent.width(),
                  extent.height());
        return {};
    }
    FilterImage image;
    image.m_extent = extent;
    image.m_pixels = std::make_shared<Pixels>(size_t(extent.width()) * size_t(extent.height()));
    return image;
}

QRectF FilterImage::extent() const
{
    if (m_infinite)
        return QRectF(-kInfiniteHalf, -kInfiniteHalf, 2.0 * kInfiniteHalf, 2.0 * kInfiniteHalf);
    return isNull() ? QRectF() : QRectF(m_extent);
}

void FilterImage::detach()
{
    // Copy-on-write: other images sharing the old buffer keep their pixels untouched.
    m_pixels = std::make_shared<Pixels>(*m_pixels);
}

FilterImage FilterImage::cropped(const QRect &rect) const
{
    if (isNull())
        return {};
    // An infinite image has no extent of its own, so the whole rectangle is kept and filled with
    // its colour; blank then refuses a rectangle that is too large.
    const QRect area = m_infinite ? rect : rect & m_extent;
    FilterImage out = blank(area);
    if (out.isNull())
        return {};
    for (int y = area.y(); y <= area.bottom(); ++y)
        for (int x = area.x(); x <= area.right(); ++x)
            (*out.m_pixels)[size_t(y - area.y()) * size_t(area.width()) + size_t(x - area.x())] = pixelAt(x, y);
    return out;
}

FilterImage FilterImage::translated(int dx, int dy) const
{
    // The copy shares the pixel buffer; only the extent moves, and an infinite image stays as it
    // is.
    FilterImage out = *this;
    if (!m_infinite)
        out.m_extent.translate(dx, dy);
    return out;
}

FilterImage FilterImage::sourceIn(const FilterImage &background) const
{
    if (isNull() || background.isNull())
        return {};
    if (m_infinite && background.m_infinite) {
        FilterImage out = *this;
        // Both images are a single colour, so the result is this colour scaled by the background's
        // alpha, with no pixels at all.
        const float k = background.m_color.a;
        out.m_color = {m_color.r * k, m_color.g * k, m_color.b * k, m_color.a * k};
        return out;
    }
    // An infinite side covers everything, so the finite side's extent limits the result; two
    // finite images give their intersection.
    const QRect area = m_infinite              ? background.m_extent
                       : background.m_infinite ? m_extent
                                               : m_extent & background.m_extent;
    FilterImage out = blank(area);
    if (out.isNull())
        return {};
    for (int y = area.y(); y <= area.bottom(); ++y) {
        for (int x = area.x(); x <= area.right(); ++x) {
            const FilterPixel s = pixelAt(x, y);
            const float k = background.pixelAt(x, y).a;
            (*out.m_pixels)[size_t(y - area.y()) * size_t(area.width()) + size_t(x - area.x())] = {s.r * k, s.g * k,
                                                                                                   s.b * k, s.a * k};
        }
    }
    return out;
}

FilterImage FilterImage::over(const FilterImage &background) const
{
    if (isNull())
        return background;
    if (background.isNull())
        return *this;
    if (m_infinite || background.m_infinite) {
        // An opaque infinite colour hides any background entirely, so it is the result as it
        // stands; every other case with an infinite image gives null.
        if (m_infinite && m_color.a >= 1.0f)
            return *this;
        if (m_infinite != background.m_infinite)
            qCWarning(lcPlatform, "Filter image: compositing with an infinite image needs a crop first");
        return {};
    }
    // The union of both extents; pixelAt gives clear pixels where one image does not reach, so
    // each input shows unchanged there.
    const QRect area = m_extent | background.m_extent;
    FilterImage out = blank(area);
    if (out.isNull())
        return {};
    for (int y = area.y(); y <= area.bottom(); ++y) {
        for (int x = area.x(); x <= area.right(); ++x) {
            const FilterPixel s = pixelAt(x, y);
            const FilterPixel d = background.pixelAt(x, y);
            const float k = 1.0f - s.a;
            (*out.m_pixels)[size_t(y - area.y()) * size_t(area.width()) + size_t(x - area.x())] = {
                s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
        }
    }
    return out;
}

FilterImage FilterImage::inverted() const
{
    if (isNull())
        return {};
    auto invert = [](const FilterPixel &p) {
        // Premultiplied: (1 − c) · a = a − c·a.
        return FilterPixel{p.a - p.r, p.a - p.g, p.a - p.b, p.a};
    };
    FilterImage out = *this;
    if (m_infinite) {
        out.m_color = invert(m_color);
        return out;
    }
    // Only the copied buffer is changed, so images sharing the source's pixels are not affected.
    out.m_pixels = std::make_shared<Pixels>(*m_pixels);
    for (FilterPixel &p : *out.m_pixels)
        p = invert(p);
    return out;
}

FilterImage FilterImage::boxBlurred(double radius) const
{
    if (isNull())
        return {};
    if (!std::isfinite(radius)) {
        qCWarning(lcPlatform, "Filter image: box blur radius is not a finite number");
        return {};
    }
    // A radius under 1 gives k = 0, a 1-pixel window, so the image is returned as it is; an
    // infinite plane stays the same under any mean.
    if (m_infinite || radius < 1)
        return *this;
    // For example radius 2.7 gives k = 2, a 5-pixel window, and a 10 x 10 extent grows to 14 x 14.
    const int k = radius >= kInfiniteHalf ? kInfiniteHalf : int(std::floor(radius));
    const QRect grown = m_extent.adjusted(-k, -k, k, k);
    if (grown.width() > kInfiniteHalf || tooLarge(grown)) {
        qCWarning(lcPlatform, "Filter image: a blur of radius %g is more than the filters take", radius);
        return {};
    }
    const float side = float(2 * k + 1);
    // Separable running sums: rows, then columns.
    FilterImage rows = blank(grown);
    const int w = grown.width(), h = grown.height();
    for (int y = grown.y(); y <= grown.bottom(); ++y) {
        FilterPixel sum;
        // The first 2k pixels of the window, from x − k to x + k − 1; each step below adds x + k
        // before writing and drops x − k after, so every written sum covers exactly 2k + 1 pixels.
        for (int x = grown.x() - k; x <= grown.x() + k - 1; ++x) {
            const FilterPixel p = pixelAt(x, y);
            sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
        }
        // The rows image keeps raw sums; dividing happens once, in the column pass, by the whole
        // square's area.
        FilterPixel *out = rows.m_pixels->data() + size_t(y - grown.y()) * size_t(w);
        for (int x = grown.x(); x <= grown.right(); ++x) {
            const FilterPixel in = pixelAt(x + k, y);
            sum = {sum.r + in.r, sum.g + in.g, sum.b + in.b, sum.a + in.a};
            out[x - grown.x()] = sum;
            const FilterPixel gone = pixelAt(x - k, y);
            sum = {sum.r - gone.r, sum.g - gone.g, sum.b - gone.b, sum.a - gone.a};
        }
    }
    FilterImage out = blank(grown);
    const float area = side * side;
    for (int x = 0; x < w; ++x) {
        FilterPixel sum;
        auto rowAt = [&](int row) {
            // Rows outside the grown extent count as clear, just as pixelAt treats pixels outside
            // an extent.
            return row < 0 || row >= h ? FilterPixel{} : (*rows.m_pixels)[size_t(row) * size_t(w) + size_t(x)];
        };
        for (int row = -k; row <= k - 1; ++row) {
            const FilterPixel p = rowAt(row);
            sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
        }
        for (int row = 0; row < h; ++row) {
            const FilterPixel in = rowAt(row + k);
            sum = {sum.r + in.r, sum.g + in.g, sum.b + in.b, sum.a + in.a};
            (*out.m_pixels)[size_t(row) * size_t(w) + size_t(x)] = {
                std::max(0.0f, sum.r / area), std::max(0.0f, sum.g / area), std::max(0.0f, sum.b / area),
                std::max(0.0f, sum.a / area)};
            // Running subtraction can drift a little below zero in floats, which is why the
            // written values are clamped to zero above.
            const FilterPixel gone = rowAt(row - k);
            sum = {sum.r - gone.r, sum.g - gone.g, sum.b - gone.b, sum.a - gone.a};
        }
    }
    return out;
}

FilterImage FilterImage::quantized8() const
{
    if (!m_pixels)
        return {};
    FilterImage out = *this;
    out.m_pixels = std::make_shared<Pixels>(*m_pixels);
    // Each component is clamped, then rounded to the nearest of 256 levels: 0.5 becomes 128/255.
    auto q = [](float v) { return std::round(clamp01(v) * 255.0f) / 255.0f; };
    for (FilterPixel &p : *out.m_pixels)
        p = {q(p.r), q(p.g), q(p.b), q(p.a)};
    return out;
}

QImage FilterImage::toImage() const
{
    if (!m_pixels)
        return {};
    QImage image(m_extent.size(), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return {};
    const int h = m_extent.height(), w = m_extent.width();
    // Rounds to the nearest byte after clamping, so values that drifted past 0 or 1 still fit.
    auto byte = [](float v) { return uchar(std::lround(clamp01(v) * 255.0f)); };
    for (int row = 0; row < h; ++row) {
        uchar *line = image.scanLine(row);
        // Reads stored rows from the last to the first, the reverse of fromImage, so that the
        // image comes out top row first.
        const FilterPixel *in = m_pixels->data() + size_t(h - 1 - row) * size_t(w);
        for (int x = 0; x < w; ++x) {
            line[4 * x] = byte(in[x].r);
            line[4 * x + 1] = byte(in[x].g);
            line[4 * x + 2] = byte(in[x].b);
            line[4 * x + 3] = byte(in[x].a);
        }
    }
    return image;
}

} // namespace platform
