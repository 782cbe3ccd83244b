#pragma once

#include "objects/AttributedString.h"

#include <QFont>
#include <QPainterPath>
#include <QRectF>

#include <functional>
#include <optional>

/// Attributed strings for new text objects.
namespace Bezier {

/// The text in the font at the size (the regular system font when no font is given) with the alignment.
[[nodiscard]] inkora::AttributedString
attributedStringsWithFontSize(const QString &text, double size, const std::optional<QFont> &font, qint64 alignment);
/// The width of a laid-out text in points, rounded up to a whole point.
using TextWidth = std::function<double(const inkora::AttributedString &)>;
/// The text sized to fit the rect's width, starting at 1.4 times its height and shrinking in steps; none, with a
/// log line, for a rect without size. The width is the laid-out text's unless another measure is given.
[[nodiscard]] std::optional<inkora::AttributedString>
fittedAttributedStringsWithRect(const QString &text, const QRectF &rect, const std::optional<QFont> &font,
                                qint64 alignment, const TextWidth &measure = {});

/// The glyph outlines of the text in the font, laid out on one line per paragraph from the top-left corner of its
/// used size, y up; emoji are left out.
[[nodiscard]] QPainterPath createPathForStringWithFont(const QString &text, const QFont &font);
/// That outline scaled, its proportions kept, to the largest size that fits the rect and centred in it; empty for
/// text without outline.
[[nodiscard]] QPainterPath bezierInRect(const QString &text, const QRectF &rect, const QFont &font);

} // namespace Bezier
