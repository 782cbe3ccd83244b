#include "foundation/InkoraLog.h"
#include "objects/MRKOFontUtils.h"
#include "objects/NSString+BezierText.h"
#include "objects/TextLayout.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace Bezier {

namespace {

// The smallest size the fitting loop tries: below it a text is no longer readable, and a size of 0 or less is no
// font at all.
constexpr double kSmallestFittedSize = 1.0;

QFont fontOfSize(const std::optional<QFont> &font, double size)
{
    return font ? MRKOFontUtils::fontWithSize(*font, size) : MRKOFontUtils::systemFontOfSize(size);
}

double widthOf(const inkora::AttributedString &string)
{
    return inkora::TextLayout(string).usedSize().width();
}

} // namespace

inkora::AttributedString attributedStringsWithFontSize(const QString &text, double size,
                                                       const std::optional<QFont> &font, qint64 alignment)
{
    return {text, fontOfSize(font, size), alignment == 1 || alignment == 2 ? alignment : 0};
}

std::optional<inkora::AttributedString> fittedAttributedStringsWithRect(const QString &text, const QRectF &rect,
                                                                        const std::optional<QFont> &font,
                                                                        qint64 alignment)
{
    if (rect.width() == 0 || rect.height() == 0) {
        qCWarning(lcObjects) << "Fit rect should be with minimum non-zero size";
        return std::nullopt;
    }
    const double h = rect.height();
    double size = std::ceil(1.4 * h);
    inkora::AttributedString string = attributedStringsWithFontSize(text, size, font, alignment);
    if (widthOf(string) <= rect.width())
        return string;
    const double step = h < 32 ? 0.1 : h < 64 ? 0.25 : 0.5;
    while (widthOf(string) > rect.width() && size - step >= kSmallestFittedSize) {
        size -= step;
        string.setFont(fontOfSize(font, size));
    }
    return string;
}

QPainterPath createPathForStringWithFont(const QString &text, const QFont &font)
{
    const inkora::TextLayout layout(inkora::AttributedString(text, font, 0));
    return layout.outlineInFitRect(QRectF(QPointF(), layout.usedSize()));
}

QPainterPath bezierInRect(const QString &text, const QRectF &rect, const QFont &font)
{
    const QPainterPath path = createPathForStringWithFont(text, font);
    const QRectF bounds = path.boundingRect();
    if (path.isEmpty() || bounds.width() <= 0 || bounds.height() <= 0)
        return {};
    const double scale = std::min(rect.width() / bounds.width(), rect.height() / bounds.height());
    QTransform transform;
    transform.translate(rect.center().x(), rect.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

} // namespace Bezier
