/*
 * Supplies button artwork. buttonImage loads a named image once through the platform loader and
 * keeps it in a cache shared by every call, keyed by name and resolution. imageInShape paints a
 * picture into a new transparent image sized for the scale, then keeps it only where a shape's
 * alpha allows.
 */
#include "tools/ButtonImage.h"

#include "platform/ImageLoader.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace inkora {

QImage buttonImage(const QString &name, double scale)
{
    if (name.isEmpty())
        return {};
    // A null image from a failed load is stored as well, so a missing name goes to the loader only
    // once.
    static QHash<QString, QImage> s_images;
    // Between one and two pixels a point the double image drawn smaller stays sharp, where the single one blurs.
    const bool doubled = scale > 1;
    // Any scale above 1 shares one entry: a name at 1.5 or at 2 is stored under the name plus
    // "@2x", and at 1.0 under the bare name.
    const QString key = name + (doubled ? QStringLiteral("@2x") : QString());
    const auto found = s_images.constFind(key);
    if (found != s_images.constEnd())
        return *found;
    const QImage image = platform::ImageLoader::namedImage(name, doubled ? 2.0 : 1.0);
    s_images.insert(key, image);
    return image;
}

QImage imageInShape(const QImage &picture, const QImage &shape, QSizeF size, double scale)
{
    // Pixel sizes round up: 10.5 x 4 points at scale 2 gives 21 x 8 pixels. The device pixel ratio
    // lets the painter below work in points.
    QImage shaped(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
                  QImage::Format_RGBA8888_Premultiplied);
    shaped.setDevicePixelRatio(scale);
    shaped.fill(Qt::transparent);
    QPainter p(&shaped);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF local(QPointF(0, 0), size);
    p.drawImage(local, picture);
    // DestinationIn keeps the picture drawn above only where the shape is opaque, weighted by its
    // alpha; the shape's own colours are dropped.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(local, shape);
    p.end();
    return shaped;
}

} // namespace inkora
