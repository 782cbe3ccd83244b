#pragma once

#include "objects/AttributedString.h"

#include <QTextCharFormat>

class QTextDocument;

namespace inkora {

// Font changes over a whole text document, as the in-place editor makes them.

/// Whether a text may take a font of this size (points): above 10 and below 0.6 of the first display's height.
[[nodiscard]] bool fontSizeFitsFirstDisplay(double size);
/// Every stretch of the document in one font grows by `delta` points where the new size fits the first display;
/// one step of the document's undo.
void growFontsOfDocument(QTextDocument &document, double delta);
/// Gives the whole document the attributes of the string's first character on top of `base`, in one step of the
/// document's undo; nothing for an empty string.
void applyFirstAttributesToDocument(QTextDocument &document, const AttributedString &string,
                                    const QTextCharFormat &base);

} // namespace inkora
