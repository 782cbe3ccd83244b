/*
 * Gives one fixed 72 dpi image for laying out text, and rescales point sizes so that text painted
 * on any other device comes out the same size.
 */
#include "platform/TextDevice.h"

#include <QFont>
#include <QImage>

namespace platform {

namespace {
constexpr int kTextDotsPerInch = 72;
} // namespace

QPaintDevice *textPaintDevice()
{
    static QImage *device = [] {
        auto *image = new QImage(1, 1, QImage::Format_ARGB32_Premultiplied); // lives for the process
        // 72 dots per inch divided by 0.0254 metres per inch comes to about 2835 dots per metre.
        constexpr int kDotsPerMeterAt72Dpi = 2835;
        image->setDotsPerMeterX(kDotsPerMeterAt72Dpi);
        image->setDotsPerMeterY(kDotsPerMeterAt72Dpi);
        return image;
    }();
    return device;
}

QFont fontOfSizeForDevice(const QFont &font, double size, const QPaintDevice &device)
{
    const int dpi = device.logicalDpiY();
    QFont sized = font;
    // For size 12 on a 96 dpi device this gives 9 points, which QPainter turns back into 12
    // pixels. A dpi of 0 leaves the size as it is.
    sized.setPointSizeF(dpi > 0 ? size * kTextDotsPerInch / dpi : size);
    return sized;
}

} // namespace platform
