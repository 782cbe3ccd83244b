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

constexpr double kMaxRadius = 1 << 13;
constexpr qint64 kMaxPixels = qint64(1) << 26;

// The rectangle of pixels whose alpha is not zero; empty when there is none.
QRect drawnBounds(const QImage &caster)
{
    const bool alphaOnly = caster.format() == QImage::Format_Alpha8;
    const auto alphaAt = [alphaOnly](const uchar *line, int x) {
        return alphaOnly ? line[x] : uchar(reinterpret_cast<const quint32 *>(line)[x] >> 24);
    };
    int left = caster.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < caster.height(); ++y) {
        const uchar *line = caster.constScanLine(y);
        int first = 0;
        while (first < caster.width() && alphaAt(line, first) == 0)
            ++first;
        if (first == caster.width())
            continue;
        int last = caster.width() - 1;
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

// One alpha plane, row after row.
struct Plane
{
    int width = 0, height = 0;
    std::vector<uchar, LargeBufferAllocator<uchar>> pixels;
    uchar *row(int y) { return pixels.data() + size_t(y) * size_t(width); }
};

// A box of 2r + 1 pixels along the rows, then down the columns; pixels outside the plane count as clear. Each
// average is truncated, so that drawings and exported snapshots keep the shadows they always had.
void boxBlur(Plane &plane, Plane &scratch, int r, const std::vector<uchar> &divide)
{
    const int w = plane.width, h = plane.height;
    for (int y = 0; y < h; ++y) {
        const uchar *in = plane.row(y);
        uchar *out = scratch.row(y);
        int sum = 0;
        for (int x = 0; x < std::min(r, w); ++x)
            sum += in[x];
        for (int x = 0; x < w; ++x) {
            if (x + r < w)
                sum += in[x + r];
            out[x] = divide[size_t(sum)];
            if (x - r >= 0)
                sum -= in[x - r];
        }
    }
    std::vector<int> sums(size_t(w), 0);
    const auto add = [&](int y, int sign) {
        const uchar *in = scratch.row(y);
        for (int x = 0; x < w; ++x)
            sums[size_t(x)] += sign * in[x];
    };
    for (int y = 0; y < std::min(r, h); ++y)
        add(y, 1);
    for (int y = 0; y < h; ++y) {
        if (y + r < h)
            add(y + r, 1);
        uchar *out = plane.row(y);
        for (int x = 0; x < w; ++x)
            out[x] = divide[size_t(sums[size_t(x)])];
        if (y - r >= 0)
            add(y - r, -1);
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
    Plane plane{area.width(), area.height(), {}};
    plane.pixels.assign(size_t(area.width()) * size_t(area.height()), 0);
    const bool alphaOnly = caster.format() == QImage::Format_Alpha8;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        const uchar *in = caster.constScanLine(y);
        uchar *out = plane.row(y - area.top()) + (drawn.left() - area.left());
        for (int x = drawn.left(); x <= drawn.right(); ++x)
            *out++ = alphaOnly ? in[x] : uchar(reinterpret_cast<const quint32 *>(in)[x] >> 24);
    }
    if (r >= 1) {
        const int window = 2 * r + 1;
        std::vector<uchar> divide(size_t(255 * window + 1));
        for (size_t sum = 0; sum < divide.size(); ++sum)
            divide[sum] = uchar(sum / size_t(window));
        Plane scratch{plane.width, plane.height, {}};
        scratch.pixels.resize(plane.pixels.size());
        for (int pass = 0; pass < 3; ++pass)
            boxBlur(plane, scratch, r, divide);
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
