#include "objects/LayerRecolour.h"

#include "canvas/HueWrap.h"
#include "foundation/NSColor+OnOffColor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace inkora {

bool isFiniteColor(const SrgbColor &color)
{
    return color.isValid() && std::isfinite(color.red()) && std::isfinite(color.green()) &&
           std::isfinite(color.blue()) && std::isfinite(color.alpha());
}

QImage fillThroughMask(const QImage &mask, const SrgbColor &color)
{
    if (mask.isNull())
        return {};
    QImage result(mask.size(), QImage::Format_RGBA8888_Premultiplied);
    result.setDevicePixelRatio(mask.devicePixelRatio());
    result.fill(color.toQColor());
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // Device pixels on both sides: the mask covers the whole image one to one.
    painter.scale(1 / mask.devicePixelRatio(), 1 / mask.devicePixelRatio());
    QImage plainMask = mask;
    plainMask.setDevicePixelRatio(1);
    painter.drawImage(QPointF(0, 0), plainMask);
    return result;
}

namespace {

/// A component times 255, truncated toward zero and kept within a byte; NaN gives 0.
uchar toByte(float value)
{
    const float scaled = value * 255.0f;
    if (!(scaled > 0))
        return 0;
    return uchar(std::min(scaled, 255.0f));
}

} // namespace

void rotateHue(QImage &image, double hueDelta, double colorAlpha)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_RGBA8888_Premultiplied)
        image.convertTo(QImage::Format_RGBA8888_Premultiplied);
    const auto rotated = [hueDelta, colorAlpha](const uchar *in, uchar *out) {
        const float a = in[3] / 255.0f;
        const float r = in[0] / 255.0f / a;
        const float g = in[1] / 255.0f / a;
        const float b = in[2] / 255.0f / a;
        float h = 0, s = 0, l = 0;
        rgbToHsl(r, g, b, &h, &s, &l);
        h = float(wrapHue(double(h) + hueDelta));
        float r2 = 0, g2 = 0, b2 = 0;
        hslToRgb(h, s, l, &r2, &g2, &b2);
        const float a2 = float(double(a) * colorAlpha);
        out[0] = toByte(r2 * a2);
        out[1] = toByte(g2 * a2);
        out[2] = toByte(b2 * a2);
        out[3] = toByte(a2);
    };
    // A drawing repeats a few colours over many pixels: each result is kept by the pixel's bytes. A clear pixel
    // (the only one whose bytes may be all zero) is never looked up, so zero marks an empty slot.
    constexpr int kCacheBits = 12;
    struct Slot
    {
        quint32 key = 0;
        quint32 value = 0;
    };
    std::vector<Slot> cache(size_t(1) << kCacheBits);
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        uchar *pixel = image.scanLine(y);
        for (int x = 0; x < width; ++x, pixel += 4) {
            if (pixel[3] == 0)
                continue;
            quint32 key = 0;
            std::memcpy(&key, pixel, 4);
            Slot &slot = cache[(key * 2654435761u) >> (32 - kCacheBits)];
            if (slot.key != key) {
                uchar out[4];
                rotated(pixel, out);
                slot.key = key;
                std::memcpy(&slot.value, out, 4);
            }
            std::memcpy(pixel, &slot.value, 4);
        }
    }
}

double hueDistance(const SrgbColor &to, const SrgbColor &from)
{
    double toHue = 0, fromHue = 0, unused = 0;
    srgbToHsb(to, &toHue, &unused, &unused);
    srgbToHsb(from, &fromHue, &unused, &unused);
    return toHue - fromHue;
}

} // namespace inkora
