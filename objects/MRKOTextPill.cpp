/*
 * Models a text object, which is always tool type 3. It holds the styled text, an optional
 * background (an invalid colour means none, and a flag can turn it off), the corner style, the
 * badge and cut-out flags, and the stored insets. textContainerInsetsWithFont derives insets and a
 * corner radius from the font size. layerFrameWithInsets turns a text size and those insets into a
 * layer frame. Archiving runs the base class first and then this class's keyed fields. Decoding
 * forces the tool type back to 3 and clears the initial flag, as copying does.
 */
#include "objects/MRKOTextPill.h"

#include "objects/NSAttributedString+CIImage.h"
#include "objects/ObjectArchiving.h"
#include "objects/TextLayout.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <cmath>

namespace {

const QString kAttributedStringKey = QStringLiteral("attributedString");
const QString kBackgroundColorKey = QStringLiteral("backgroundColor");
const QString kCornerRadiusKey = QStringLiteral("cornerRadius");
const QString kBackgroundDisabledKey = QStringLiteral("backgroundDisabled");
const QString kCutOutBackgroundKey = QStringLiteral("cutOutBackground");
const QString kBadgeKey = QStringLiteral("badge");
const QString kCornerStyleKey = QStringLiteral("textBackgroundCornerStyle");
const QString kInsetsKey = QStringLiteral("textContainerInsets");

constexpr quint64 kTextToolType = 3;
constexpr double kTextThickness = 20.0;

} // namespace

MRKOTextPill::MRKOTextPill()
{
    // Only the tool type is set; the other base fields keep their defaults until a setter or
    // initWithCoder fills them.
    setToolType(kTextToolType);
}

MRKOTextPill::MRKOTextPill(const inkora::AttributedString &string, const inkora::SrgbColor &color1,
                           const inkora::SrgbColor &color2, quint64 colorType, quint64 direction,
                           const inkora::SrgbColor &backgroundColor)
    : m_attributedString(string), m_initialPill(true), m_backgroundColor(backgroundColor)
{
    // Text objects always get a thickness of 20, whatever the caller's tool settings are.
    setBaseFields(kTextToolType, color1, color2, colorType, direction, kTextThickness);
}

QFont MRKOTextPill::font() const
{
    return CIImage::effectiveFont(m_attributedString);
}

inkora::EdgeInsets MRKOTextPill::textContainerInsetsWithFont(const std::optional<QFont> &given,
                                                             double *cornerRadius) const
{
    // With no valid background colour, or with the background turned off, the insets and radius
    // are all zero.
    if (!wantsBackground()) {
        if (cornerRadius)
            *cornerRadius = 0;
        return {};
    }
    const QFont font = given.value_or(this->font());
    // The horizontal inset a is a quarter of the point size, rounded up, and the vertical base b
    // is 1.25 a, rounded down. For a 24 pt font, a = 6 and b = 7. Each vertical inset then loses
    // the font's own top or bottom space.
    const double a = std::ceil(font.pointSizeF() / kInsetFontDivider);
    const double b = std::floor(1.25 * a);
    const inkora::EdgeInsets fontInsets = inkora::topAndBottomInsetsOfFont(font);
    inkora::EdgeInsets insets{b - fontInsets.top, a, b - fontInsets.bottom, a};
    if (needsPillShapedCorners()) {
        // Pill corners add a third of a, rounded up, to every side. For 24 pt that is ceil(6 / 3)
        // = 2, so the sides become 8. The radius written below stays a (6) in either case.
        const double c = std::ceil(a / kInsetPillShapedScale);
        insets = {insets.top + c, insets.left + c, insets.bottom + c, insets.right + c};
    }
    if (cornerRadius)
        *cornerRadius = a;
    return insets;
}

QRectF MRKOTextPill::layerFrameWithInsets(const inkora::EdgeInsets &insets, const QRectF &previous, QSizeF container)
{
    // In y-up points the top edge is y + height, so y is set to keep the previous top. For
    // example, previous (10.6, 50, w, 20) has top 70. A container 30 high with insets 4 + 4 gives
    // y = floor(70 - 38) = 32 and height 38, and the top stays 70.
    const double x = std::floor(previous.x());
    const double y = std::floor(previous.y() + previous.height() - container.height() - (insets.top + insets.bottom));
    const double width = std::ceil(container.width() + insets.left + insets.right);
    const double height = std::ceil(container.height() + insets.top + insets.bottom);
    return {x, y, width, height};
}

bool MRKOTextPill::isEqualToPill(const MRKOPill *other) const
{
    // The base fields must match first; then the other object must itself be a text object.
    if (!MRKOPill::isEqualToPill(other))
        return false;
    const auto *text = dynamic_cast<const MRKOTextPill *>(other);
    if (!text)
        return false;
    // A receiver without a background colour never compares equal, as a nil colour answers no to everything.
    return m_attributedString == text->m_attributedString && m_backgroundColor.isValid() &&
           m_backgroundColor == text->m_backgroundColor && m_cornerRadius == text->m_cornerRadius &&
           m_backgroundDisabled == text->m_backgroundDisabled && m_cutOutBackground == text->m_cutOutBackground &&
           m_badge == text->m_badge && m_cornerStyle == text->m_cornerStyle &&
           m_textContainerInsets == text->m_textContainerInsets;
}

std::shared_ptr<MRKOPill> MRKOTextPill::copy() const
{
    // The copy constructor carries every field over; only the initial flag is reset, so a copy
    // never counts as just created.
    auto copy = std::shared_ptr<MRKOTextPill>(new MRKOTextPill(*this));
    copy->m_initialPill = false;
    return copy;
}

bool MRKOTextPill::isKindOfReceiverClass(const MRKOPill &other) const
{
    return dynamic_cast<const MRKOTextPill *>(&other) != nullptr;
}

QString MRKOTextPill::archiveClassName() const
{
    return QStringLiteral("MRKOTextPill");
}

void MRKOTextPill::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    // The base class writes its fields first; each field of this class then goes under its own
    // key.
    MRKOPill::encodeWithCoder(coder);
    inkora::encodeAttributedString(coder, m_attributedString, kAttributedStringKey);
    inkora::encodeColor(coder, m_backgroundColor, kBackgroundColorKey);
    coder.encodeDouble(m_cornerRadius, kCornerRadiusKey);
    coder.encodeBool(m_backgroundDisabled, kBackgroundDisabledKey);
    coder.encodeBool(m_cutOutBackground, kCutOutBackgroundKey);
    coder.encodeBool(m_badge, kBadgeKey);
    coder.encodeInt(m_cornerStyle, kCornerStyleKey);
    inkora::encodeEdgeInsets(coder, m_textContainerInsets, kInsetsKey);
}

void MRKOTextPill::initWithCoder(platform::KeyedUnarchiver &coder)
{
    MRKOPill::initWithCoder(coder);
    // Set after the base decoding, which may have read some other tool type.
    setToolType(kTextToolType);
    // A missing or unreadable string or inset value becomes an empty string or zero insets rather
    // than failing the decode.
    m_attributedString =
        inkora::decodeAttributedString(coder, kAttributedStringKey).value_or(inkora::AttributedString());
    m_backgroundColor = inkora::decodeColor(coder, kBackgroundColorKey);
    m_cornerRadius = coder.decodeDouble(kCornerRadiusKey);
    m_backgroundDisabled = coder.decodeBool(kBackgroundDisabledKey);
    m_cutOutBackground = coder.decodeBool(kCutOutBackgroundKey);
    m_badge = coder.decodeBool(kBadgeKey);
    m_cornerStyle = coder.decodeInt(kCornerStyleKey);
    m_textContainerInsets = inkora::decodeEdgeInsets(coder, kInsetsKey).value_or(inkora::EdgeInsets());
    m_initialPill = false;
}

void MRKOTextPill::drawHandlesInView(const inkora::HandlesSurface *view) const
{
    if (!view)
        return;
    // The handles frame is derived from the view's own bounds placed at the origin, not from its
    // position in the parent.
    const QRectF frame = handlesFrameFromHandlesViewFrame(QRectF(QPointF(), view->frame.size()));
    drawHandleInViewAtPoint(view, QPointF(frame.right(), frame.top()));
}

MRKOPillHandle MRKOTextPill::handleAtPoint(QPointF point, const QRectF &handlesFrame) const
{
    // Tests the same corner point that drawHandlesInView draws at, so the handle that is hit is
    // the one drawn. Any other point is no handle.
    return isHandleAtPoint(QPointF(handlesFrame.right(), handlesFrame.top()), point) ? MRKOPillHandleBottomRight
                                                                                     : MRKOPillHandleNone;
}
