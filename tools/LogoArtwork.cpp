/*
 * Paints the animated logo's pictures into transparent images at two pixels a point with QPainter.
 * `logoArtwork` chooses by name: the two logo names get a white stroked mark placed in the
 * gradient rectangle of a view of the given size, and the element names get a 50 × 50 point
 * coloured shape. Any other name logs a warning and gets a null image.
 */
#include "tools/LogoArtwork.h"

#include "foundation/InkoraLog.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

constexpr double kScale = 2;                       // pixels per point
const QRectF kLogoRect(167.5, 246.68, 95, 106.85); // y up, where the gradient shows through

QImage blank(const QSizeF &size)
{
    QImage image((size * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the pixel ratio set, all painting below is in points; 430 × 500 points become 860 ×
    // 1000 pixels.
    image.setDevicePixelRatio(kScale);
    // Only the mark is painted, so the rest must be transparent for the gradient to show.
    image.fill(Qt::transparent);
    return image;
}

/// A logo picture: a white mark inside the gradient's rectangle, the rest transparent so the gradient shows.
QImage logo(const QSizeF &viewSize, bool alternate)
{
    QImage image = blank(viewSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // To y down.
    const QRectF r(kLogoRect.x(), viewSize.height() - kLogoRect.bottom(), kLogoRect.width(), kLogoRect.height());
    QPainterPath mark;
    if (alternate) {
        mark.moveTo(r.left() + 18, r.bottom() - 30);
        mark.cubicTo(r.left() + 35, r.top() + 20, r.center().x(), r.bottom() - 10, r.right() - 18, r.top() + 28);
    } else {
        // A pen nib over a short stroke.
        mark.moveTo(r.center().x(), r.top() + 22);
        mark.lineTo(r.center().x() + 16, r.center().y() + 8);
        mark.lineTo(r.center().x(), r.center().y() + 24);
        mark.lineTo(r.center().x() - 16, r.center().y() + 8);
        mark.closeSubpath();
        mark.moveTo(r.left() + 22, r.bottom() - 18);
        mark.lineTo(r.right() - 22, r.bottom() - 18);
    }
    // A 6-point white round-capped outline with no fill, so the nib's inside stays transparent.
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    return image;
}

QImage element(const QString &name)
{
    QImage image = blank(QSizeF(50, 50));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(8, 8, 34, 34);
    if (name == QLatin1String("Element001")) { // a star
        QPainterPath star;
        // Ten vertices 36 degrees apart, starting straight up in y-down, alternating outer radius
        // 18 and inner radius 8 about (25, 25).
        for (int i = 0; i < 10; ++i) {
            const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const double radius = i % 2 ? 8 : 18;
            const QPointF point(25 + radius * std::cos(angle), 25 + radius * std::sin(angle));
            // The first vertex starts the path; the others extend it.
            i ? star.lineTo(point) : star.moveTo(point);
        }
        star.closeSubpath();
        p.fillPath(star, QColor(250, 190, 40));
    } else if (name == QLatin1String("Element002")) { // a circle
        p.setPen(QPen(QColor(240, 80, 70), 5));
        p.drawEllipse(box);
    } else if (name == QLatin1String("Element003")) { // an arrow
        p.setPen(QPen(QColor(60, 190, 110), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(10, 40), QPointF(38, 12));
        p.drawLine(QPointF(38, 12), QPointF(24, 14));
        p.drawLine(QPointF(38, 12), QPointF(36, 26));
    } else if (name == QLatin1String("Element004")) { // a square
        p.setPen(QPen(QColor(150, 90, 230), 5));
        p.drawRoundedRect(box.adjusted(3, 3, -3, -3), 4, 4);
    } else { // a squiggle
        QPainterPath squiggle(QPointF(8, 30));
        squiggle.cubicTo(QPointF(16, 10), QPointF(24, 44), QPointF(32, 22));
        squiggle.cubicTo(QPointF(36, 14), QPointF(40, 16), QPointF(43, 20));
        p.setPen(QPen(QColor(30, 150, 240), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(squiggle);
    }
    return image;
}

} // namespace

namespace inkora {

QImage logoArtwork(const QString &name, const QSizeF &viewSize)
{
    // Only the logo pictures use `viewSize`; element pictures are always 50 × 50 points.
    if (name == QLatin1String("MRKOLogo") || name == QLatin1String("MRKOLogoAlternate"))
        return logo(viewSize, name == QLatin1String("MRKOLogoAlternate"));
    static const QStringList elements = {"Element001", "Element002", "Element003", "Element004", "Element006"};
    if (elements.contains(name))
        return element(name);
    qCWarning(lcApp).noquote() << QStringLiteral("logoArtwork: no picture named %1; no picture").arg(name);
    return QImage();
}

} // namespace inkora
