/*
 * Colour button whose tag chooses its face: tag 1 is the colour wheel, and tag 0 is the colour
 * shuffle. When selected and not pressed, tag 1 draws a rainbow ring around the current colour,
 * and tag 0 fills its image with the rainbow. Otherwise the template image is tinted by hover and
 * press. The rainbow gradient is kept between paints and is remade only when the size changes.
 */
#include "tools/MRKOColorButton.h"

#include "foundation/MRKOUtils.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSImage+ImageNamedWithColor.h"
#include "tools/ButtonImage.h"
#include "tools/KPAngularGradient.h"
#include "tools/NSButtonCell+isMouseIn.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QString kWheelMask = QStringLiteral("MRKOWheelMask");

} // namespace

MRKOColorButton::MRKOColorButton(const QString &identifier, qint64 tag, QWidget *parent)
    : MRKOButton(identifier, parent)
{
    setTag(tag);
    // Any tag other than 1 gets the shuffle image.
    setImageName(tag == 1 ? QStringLiteral("MRKOWheel") : QStringLiteral("ColorShuffle"));
}

void MRKOColorButton::setColor(const inkora::SrgbColor &color)
{
    m_color = color;
    update();
}

void MRKOColorButton::drawRect(QPainter &painter, const QRectF &rect)
{
    // Selected: pressed shows the image in the off colour, and tags other than 0 and 1 draw
    // nothing.
    if (state() == 1) {
        if (isHighlighted())
            ImageNamedWithColor::drawAlternateInRect(painter, image(), rect, OnOffColor::iconOffColor());
        else if (tag() == 1)
            drawColorInRect(painter, rect);
        else if (tag() == 0)
            drawImageMaskedWithHueInRect(painter, rect);
        return;
    }
    QColor tint = OnOffColor::iconOffColor();
    // Off colour by default. Hovering unpressed gives the on colour, and hovering pressed gives
    // the off colour again.
    if (isMouseIn::isMouseIn(*this))
        tint = isHighlighted() ? OnOffColor::iconOffColor() : OnOffColor::iconOnDarkColor();
    ImageNamedWithColor::drawAlternateInRect(painter, image(), rect, tint);
}

void MRKOColorButton::drawColorInRect(QPainter &painter, const QRectF &rect)
{
    drawInContext(painter);
    // With no colour set, the wheel's centre is black.
    const QColor inner = m_color.isValid() ? m_color.toQColor() : QColor(Qt::black);
    ImageNamedWithColor::drawAlternateInRect(painter, inkora::buttonImage(kWheelMask, devicePixelRatioF()), rect,
                                             inner);
}

void MRKOColorButton::drawImageMaskedWithHueInRect(QPainter &painter, const QRectF &rect)
{
    const QImage &gradient = rainbowGradient(rect.size());
    const QImage mask = image();
    if (gradient.isNull() || mask.isNull())
        return;
    // Masks at the painter device's pixel ratio, and at 1 when there is no device.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage shaped = inkora::imageInShape(gradient, mask, rect.size(), dpr);
    painter.drawImage(rect, shaped);
}

void MRKOColorButton::drawInContext(QPainter &painter)
{
    const QRectF bounds = QRectF(rect());
    const QImage &gradient = rainbowGradient(bounds.size());
    if (gradient.isNull())
        return;
    // For a 32 × 32 button, r = 12 and the ring lies between radii 11 and 13 around (16, 16).
    const double r = std::min(bounds.width(), bounds.height()) * 0.5 - 4.0;
    const QPointF centre(std::floor(float(bounds.center().x() + 0.5)), std::floor(float(bounds.center().y() + 0.5)));
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(centre, r - 1.0, r - 1.0);
    ring.addEllipse(centre, r + 1.0, r + 1.0);
    painter.save();
    painter.setClipPath(ring, Qt::IntersectClip);
    painter.drawImage(bounds, gradient);
    painter.restore();
}

const QImage &MRKOColorButton::rainbowGradient(const QSizeF &size)
{
    // Kept per size: hovering repaints the selected button often, and the gradient only changes with the size.
    const QSize points(int(size.width()), int(size.height()));
    // Sizes are cut to whole points, so 31.6 and 31.2 share one gradient.
    if (m_gradient.isNull() || m_gradient.size() != points)
        m_gradient =
            KPAngularGradient::newImageGradientInRect(QRectF(QPointF(0, 0), size), MRKOUtils::rainbowColorsArray());
    return m_gradient;
}
