#pragma once

#include "objects/AttributedString.h"

#include <QFont>
#include <QRectF>

#include <optional>

/// Attributed strings for new text objects.
namespace Bezier {

/// The text in the font at the size (the regular system font when no font is given) with the alignment.
[[nodiscard]] inkora::AttributedString
attributedStringsWithFontSize(const QString &text, double size, const std::optional<QFont> &font, qint64 alignment);
/// The text sized to fit the rect's width, starting at 1.4 times its height and shrinking in steps; none, with a
/// log line, for a rect without size.
[[nodiscard]] std::optional<inkora::AttributedString> fittedAttributedStringsWithRect(const QString &text,
                                                                                      const QRectF &rect,
                                                                                      const std::optional<QFont> &font,
                                                                                      qint64 alignment);

} // namespace Bezier
