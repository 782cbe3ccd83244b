#include "app/StatusBarImages.h"

#include "foundation/InkoraLog.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "platform/ImageLoader.h"

#include <QPainter>

namespace inkora {

namespace {

constexpr double kScale = 2; // pixels per point
// Panels are light or dark, and few tray hosts say which: a light mark in a dark outline reads on either.
const QColor kInk(242, 242, 242);
const QColor kOutline(20, 20, 20);
constexpr int kOutlinePixels = 2; // one point at twice the density

// The marks are templates shown in the ink colour; the dots keep their own colours.
const QStringList kDots = {QStringLiteral("MRKOStatusBarActiveGreen"), QStringLiteral("MRKOStatusBarAirActiveGreen")};

} // namespace

const QStringList &statusBarMarkNames()
{
    static const QStringList names = {
        QStringLiteral("MRKOStatusBar"),
        QStringLiteral("MRKOStatusBarActive"),
        QStringLiteral("MRKOStatusBarInactivePin"),
        QStringLiteral("MRKOStatusBarActivePin"),
        QStringLiteral("MRKOStatusBarAir"),
        QStringLiteral("MRKOStatusBarAirActive"),
    };
    return names;
}

QImage statusBarImage(const QString &name)
{
    QImage mark = statusBarImage(name, kInk);
    if (mark.isNull() || !statusBarMarkNames().contains(name))
        return mark;
    // The outline is the mark's own shape in the outline colour, spread by a small disc, under the mark; all in
    // pixels.
    const double ratio = mark.devicePixelRatio();
    mark.setDevicePixelRatio(1);
    QImage shadow = statusBarImage(name, kOutline);
    shadow.setDevicePixelRatio(1);
    QImage outlined(mark.size(), QImage::Format_ARGB32_Premultiplied);
    outlined.fill(Qt::transparent);
    QPainter painter(&outlined);
    for (int dy = -kOutlinePixels; dy <= kOutlinePixels; ++dy) {
        for (int dx = -kOutlinePixels; dx <= kOutlinePixels; ++dx) {
            if (dx * dx + dy * dy <= kOutlinePixels * kOutlinePixels)
                painter.drawImage(QPoint(dx, dy), shadow);
        }
    }
    painter.drawImage(QPoint(0, 0), mark);
    painter.end();
    outlined.setDevicePixelRatio(ratio);
    return outlined;
}

QImage statusBarImage(const QString &name, const QColor &ink)
{
    if (statusBarMarkNames().contains(name)) {
        QImage image = ImageNamedWithColor::imageNamedWithColor(name, ink, kScale);
        image.setDevicePixelRatio(kScale);
        return image;
    }
    if (kDots.contains(name))
        return platform::ImageLoader::namedImage(name, kScale);
    qCWarning(lcApp).noquote() << QStringLiteral("statusBarImage: no image named %1; no image").arg(name);
    return {};
}

} // namespace inkora
