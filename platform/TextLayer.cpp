/*
 * A layer that draws a string. The string, font, alignment, truncation and wrap setters report a
 * change with no key. Font size and colour go through setAnimatableMember under keys that
 * modelValue answers. displayedString and preferredSizeInWidth measure with the model font size on
 * the 72 dpi device. drawInContext paints with the values for the drawing, which with presentation
 * may be animated ones, in a frame flipped to run y down.
 */
#include "platform/TextLayer.h"

#include "platform/TextDevice.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace platform {

namespace {
const QString kFontSize = QStringLiteral("fontSize");
const QString kForegroundColor = QStringLiteral("foregroundColor");
} // namespace

void TextLayer::setString(const QString &string)
{
    propertyWillChange();
    m_string = string;
    propertyDidChange({}, {});
}

void TextLayer::setFont(const QFont &font)
{
    propertyWillChange();
    m_font = font;
    propertyDidChange({}, {});
}

void TextLayer::setFontSize(double size)
{
    setAnimatableMember(m_fontSize, size, kFontSize);
}

void TextLayer::setForegroundColor(const QColor &color)
{
    setAnimatableMember(m_foregroundColor, color, kForegroundColor);
}

void TextLayer::setAlignmentMode(Alignment alignment)
{
    propertyWillChange();
    m_alignment = alignment;
    propertyDidChange({}, {});
}

void TextLayer::setTruncationMode(Truncation truncation)
{
    propertyWillChange();
    m_truncation = truncation;
    propertyDidChange({}, {});
}

QString TextLayer::displayedString() const
{
    // Wrapped text is never elided; text with no truncation or a non-positive size comes back
    // unchanged.
    if (m_truncation == Truncation::None || m_wrapped || m_fontSize <= 0)
        return m_string;
    QFont font = m_font;
    font.setPointSizeF(m_fontSize);
    const Qt::TextElideMode mode = m_truncation == Truncation::Start    ? Qt::ElideLeft
                                   : m_truncation == Truncation::Middle ? Qt::ElideMiddle
                                                                        : Qt::ElideRight;
    // The width is clamped at 0, and it is the model bounds and model font size, not animated
    // ones, that decide the elision.
    return QFontMetricsF(font, textPaintDevice()).elidedText(m_string, mode, std::max(0.0, bounds().width()));
}

QSizeF TextLayer::preferredSizeInWidth(double width) const
{
    if (m_string.isEmpty() || m_fontSize <= 0)
        return {};
    QFont font = m_font;
    font.setPointSizeF(m_fontSize);
    // The height of 1e6 leaves only the width to limit wrapping. An empty string or a non-positive
    // size gives an empty size earlier on.
    const int flags = Qt::AlignTop | Qt::AlignLeft | (m_wrapped ? Qt::TextWordWrap : 0);
    return QFontMetricsF(font, textPaintDevice())
        .boundingRect(QRectF(0, 0, std::max(0.0, width), 1e6), flags, m_string)
        .size();
}

void TextLayer::setWrapped(bool wrapped)
{
    propertyWillChange();
    m_wrapped = wrapped;
    propertyDidChange({}, {});
}

QVariant TextLayer::modelValue(const QString &key) const
{
    // These are the same keys the setters pass to setAnimatableMember; every other key goes to
    // Layer.
    if (key == kFontSize)
        return m_fontSize;
    if (key == kForegroundColor)
        return m_foregroundColor;
    return Layer::modelValue(key);
}

void TextLayer::drawInContext(QPainter &painter, bool presentation) const
{
    Layer::drawInContext(painter, presentation);
    const double size = drawingValue(m_fontSize, kFontSize, presentation);
    const QColor color = drawingValue(m_foregroundColor, kForegroundColor, presentation);
    // An invalid colour, like an empty string or a size of 0 or less, draws nothing beyond what
    // Layer drew.
    if (m_string.isEmpty() || size <= 0 || !color.isValid())
        return;
    const QRectF b = drawingValue(bounds(), QStringLiteral("bounds"), presentation);
    int flags = Qt::AlignTop;
    switch (m_alignment) {
    case Alignment::Natural:
    // Natural lays text out from the left, the same as Left.
    case Alignment::Left:
        flags |= Qt::AlignLeft;
        break;
    case Alignment::Right:
        flags |= Qt::AlignRight;
        break;
    case Alignment::Center:
        flags |= Qt::AlignHCenter;
        break;
    case Alignment::Justified:
        flags |= Qt::AlignJustify;
        break;
    }
    if (m_wrapped)
        flags |= Qt::TextWordWrap;
    painter.save();
    // Text runs top-down: draw it in a y-down frame whose origin is the bounds' top-left corner.
    painter.translate(b.left(), b.top() + b.height());
    painter.scale(1, -1);
    // The size is rescaled for the painter's device, so the painted text matches what was measured
    // on textPaintDevice.
    painter.setFont(fontOfSizeForDevice(m_font, size, *painter.device()));
    painter.setPen(color);
    // displayedString elides to the model bounds' width, while b may be an animated presentation
    // value.
    painter.drawText(QRectF(0, 0, b.width(), b.height()), flags, displayedString());
    painter.restore();
}

} // namespace platform
