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

double laidOutWidth(const inkora::AttributedString &string)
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
                                                                        qint64 alignment, const TextWidth &measure)
{
    const TextWidth widthOf = measure ? measure : TextWidth(&laidOutWidth);
    if (rect.width() == 0 || rect.height() == 0) {
        qCWarning(lcObjects) << "Fit rect should be with minimum non-zero size";
        return std::nullopt;
    }
    const double h = rect.height();
    const double start = std::ceil(1.4 * h);
    inkora::AttributedString string = attributedStringsWithFontSize(text, start, font, alignment);
    const double startWidth = widthOf(string);
    if (startWidth <= rect.width())
        return string;
    // The size steps down from the start until the text fits or the next step would go below the smallest size. A
    // width follows the size nearly in proportion, so the search starts at the step that proportion gives and walks
    // from there: a few layouts instead of one for every step, each of which loads the font at its size.
    // Sizes count in twentieths of a point, so that every step lands on its decimal size exactly.
    const double unit = h < 32 ? 2 : h < 64 ? 5 : 10; // 0.1, 0.25 or 0.5 points
    const auto sizeAt = [&](qint64 k) { return (start * 20 - double(k) * unit) / 20; };
    const double steps = std::floor((start - kSmallestFittedSize) * 20 / unit);
    const qint64 last = steps > 0 ? qint64(std::min(steps, 1e12)) : 0;
    if (last == 0)
        return string; // no step to take
    const auto fits = [&](qint64 k) {
        string.setFont(fontOfSize(font, sizeAt(k)));
        return widthOf(string) <= rect.width();
    };
    const double proportional = start * rect.width() / startWidth;
    qint64 k = last;
    if (std::isfinite(proportional) && proportional > kSmallestFittedSize)
        k = std::clamp<qint64>(qint64(std::ceil((start - proportional) * 20 / unit)), 1, last);
    if (fits(k)) {
        while (k > 1 && fits(k - 1))
            --k;
    } else {
        while (k < last && !fits(k + 1))
            ++k;
        if (k < last)
            ++k;
    }
    string.setFont(fontOfSize(font, sizeAt(k)));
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
