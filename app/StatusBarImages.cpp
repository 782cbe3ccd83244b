#include "app/StatusBarImages.h"

#include "foundation/InkoraLog.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "platform/ImageLoader.h"

namespace inkora {

namespace {

constexpr double kScale = 2;   // pixels per point
const QColor kInk(40, 40, 40); // dark enough for light panels; tray hosts of dark panels draw it as given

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
    return statusBarImage(name, kInk);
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
