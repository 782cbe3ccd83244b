/*
 * Makes the helper's indicator images: a known tool or freeze-mode icon, or the logo mask, loaded
 * and redrawn in white on transparent at the requested size and pixel ratio.
 */
#include "helper/IndicatorImages.h"

#include "platform/ImageLoader.h"

#include <QPainter>
#include <QStringList>

namespace inkora {

namespace {

// The tool bar's icons, drawn at 100 points for the indicator.
const QStringList kIcons = {
    QStringLiteral("BrushMedium"),   QStringLiteral("ArrowMedium"),      QStringLiteral("RectangleMedium"),
    QStringLiteral("TextMedium"),    QStringLiteral("QuickArrowMedium"), QStringLiteral("LineMedium"),
    QStringLiteral("EllipseMedium"), QStringLiteral("DissolveMedium"),   QStringLiteral("DissolveOffMedium"),
};

} // namespace

QImage indicatorImage(const QString &name, QSize size, qreal scale)
{
    QString resource;
    // Listed icons use their "100" resource, so "BrushMedium" loads "BrushMedium100". The mask is
    // loaded under its own name, and any other name leaves resource empty and returns a null
    // image.
    if (kIcons.contains(name))
        resource = name + QStringLiteral("100");
    else if (name == QLatin1String("MRKOLogoMask"))
        resource = name;
    if (resource.isEmpty() || size.isEmpty())
        return {};
    const QImage drawn = platform::ImageLoader::namedImage(resource, 2);
    if (drawn.isNull())
        return {};
    // The buffer is in device pixels while drawing stays in points. A 40×40 size at scale 2 makes
    // an 80×80 image that draws as 40×40.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), drawn);
    // The icons are templates: white where they are opaque.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
    return image;
}

} // namespace inkora
