#include "platform/ShadowImage.h"

#include "platform/LargeBufferAllocator.h"
#include "platform/PlatformLog.h"

#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// Half the largest blur radius, in pixels: the box of the blur stays within what Divide divides exactly.
constexpr double kMaxRadius = 2048;
constexpr qint64 kMaxPixels = qint64(1) << 26;

// The rectangle of pixels whose alpha is not zero; empty when there is none.
QRect drawnBounds(const QImage &caster)
{
    const bool alphaOnly = caster.format() == QImage::Format_Alpha8;
    const auto alphaAt = [alphaOnly](const uchar *line, int x) {
        return alphaOnly ? line[x] : uchar(reinterpret_cast<const quint32 *>(line)[x] >> 24);
    };
    const int width = caster.width(), height = caster.height();
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uchar *line = caster.constScanLine(y);
        int first = 0;
        while (first < width && alphaAt(line, first) == 0)
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (alphaAt(line, last) == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// One alpha plane; its memory is kept for the next shadow, which is made again each time its layer is drawn.
struct Plane
{
    explicit Plane(QSize size) : image(allocateLargeImage(size, QImage::Format_Alpha8))
    {
        if (!image.isNull()) {
            bits = image.bits();
            stride = image.bytesPerLine();
        }
    }
    uchar *row(int y) const { return bits + qsizetype(y) * stride; }

    QImage image;
    uchar *bits = nullptr;
    qsizetype stride = 0;
};

// sum / window, truncated, as a multiplication that vectorises: exact for every sum of a window of 8-bit pixels
// while 255 window² < 2³².
struct Divide
{
    explicit Divide(int window) : multiplier(quint32((quint64(1) << 32) / quint64(window) + 1)) {}
    quint32 operator()(quint32 sum) const { return quint32((quint64(sum) * multiplier) >> 32); }

    quint32 multiplier;
};

// A box of 2r + 1 pixels along the rows, then down the columns; pixels outside the plane count as clear. Each
// average is truncated, so that drawings and exported snapshots keep the shadows they always had.
void boxBlur(const Plane &plane, const Plane &scratch, int r, Divide divide)
{
    const int w = plane.image.width(), h = plane.image.height();
    for (int y = 0; y < h; ++y) {
        const uchar *in = plane.row(y);
        uchar *out = scratch.row(y);
        quint32 sum = 0;
        for (int x = 0; x < std::min(r, w); ++x)
            sum += in[x];
        int x = 0;
        for (; x < w && (x - r < 0 || x + r >= w); ++x) { // near the ends
            if (x + r < w)
                sum += in[x + r];
            out[x] = uchar(divide(sum));
            if (x - r >= 0)
                sum -= in[x - r];
        }
        for (; x + r < w; ++x) {
            sum += in[x + r];
            out[x] = uchar(divide(sum));
            sum -= in[x - r];
        }
        for (; x < w; ++x) {
            out[x] = uchar(divide(sum));
            sum -= in[x - r];
        }
    }
    std::vector<quint32> sums(size_t(w), 0);
    quint32 *total = sums.data();
    for (int y = 0; y < std::min(r, h); ++y) {
        const uchar *in = scratch.row(y);
        for (int x = 0; x < w; ++x)
            total[x] += in[x];
    }
    for (int y = 0; y < h; ++y) {
        if (y + r < h) {
            const uchar *in = scratch.row(y + r);
            for (int x = 0; x < w; ++x)
                total[x] += in[x];
        }
        uchar *out = plane.row(y);
        for (int x = 0; x < w; ++x)
            out[x] = uchar(divide(total[x]));
        if (y - r >= 0) {
            const uchar *in = scratch.row(y - r);
            for (int x = 0; x < w; ++x)
                total[x] -= in[x];
        }
    }
}

// x * a / 255 for each channel of a premultiplied pixel, rounded as the raster engine does.
quint32 multiplyChannels(quint32 pixel, uint a)
{
    quint32 result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint t = ((pixel >> shift) & 0xff) * a;
        result |= quint32((t + (t >> 8) + 0x80) >> 8) << shift;
    }
    return result;
}

} // namespace

ShadowImage castShadow(const QImage &caster, const QColor &color, double radius)
{
    if (caster.isNull() || !color.isValid() || color.alpha() == 0)
        return {};
    if (caster.format() != QImage::Format_Alpha8 && caster.format() != QImage::Format_ARGB32_Premultiplied)
        return castShadow(caster.convertToFormat(QImage::Format_ARGB32_Premultiplied), color, radius);
    const QRect drawn = drawnBounds(caster);
    if (drawn.isEmpty())
        return {};

    // Three passes of a box of 2r + 1 reach 3r pixels past what is drawn.
    const double half = std::isfinite(radius) ? std::max(0.0, radius) / 2 : kMaxRadius;
    if (half >= kMaxRadius || qint64(drawn.width() + 6 * half) * qint64(drawn.height() + 6 * half) > kMaxPixels) {
        qCWarning(lcPlatform, "Shadow: a blur of radius %g over %dx%d pixels is more than shadows take; none drawn",
                  radius, drawn.width(), drawn.height());
        return {};
    }
    const int r = int(std::lround(half));
    const QRect area = drawn.adjusted(-3 * r, -3 * r, 3 * r, 3 * r);
    const Plane plane(area.size());
    if (plane.image.isNull())
        return {};
    for (int y = 0; y < area.height(); ++y)
        std::fill_n(plane.row(y), area.width(), uchar(0));
    const bool alphaOnly = caster.format() == QImage::Format_Alpha8;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        const uchar *in = caster.constScanLine(y);
        uchar *out = plane.row(y - area.top()) + (drawn.left() - area.left());
        for (int x = drawn.left(); x <= drawn.right(); ++x)
            *out++ = alphaOnly ? in[x] : uchar(reinterpret_cast<const quint32 *>(in)[x] >> 24);
    }
    if (r >= 1) {
        const Plane scratch(area.size());
        if (scratch.image.isNull())
            return {};
        for (int pass = 0; pass < 3; ++pass)
            boxBlur(plane, scratch, r, Divide(2 * r + 1));
    }

    std::array<quint32, 256> shade{};
    const quint32 premultiplied = qPremultiply(color.rgba());
    for (uint a = 0; a < 256; ++a)
        shade[a] = multiplyChannels(premultiplied, a);
    ShadowImage shadow{allocateLargeImage(area.size(), QImage::Format_ARGB32_Premultiplied), area.topLeft()};
    if (shadow.image.isNull())
        return {};
    for (int y = 0; y < area.height(); ++y) {
        const uchar *in = plane.row(y);
        auto *out = reinterpret_cast<quint32 *>(shadow.image.scanLine(y));
        for (int x = 0; x < area.width(); ++x)
            out[x] = shade[in[x]];
    }
    return shadow;
}

} // namespace platform
