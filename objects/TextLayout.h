#pragma once

#include "foundation/EdgeInsets.h"
#include "objects/AttributedString.h"

#include <QPainterPath>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPaintDevice;
class QPainter;
class QTextDocument;

namespace inkora {

/// A font's vertical measures in points.
struct FontMeasures
{
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    double capHeight = 0;
};

/// Where the inset rule reads a font's measures; tests put fixed measures in its place.
class TextMetrics
{
public:
    virtual ~TextMetrics() = default;
    /// The font's measures on the 72-dpi text device.
    [[nodiscard]] virtual FontMeasures measuresOfFont(const QFont &font) const;

    [[nodiscard]] static const TextMetrics &shared();
    /// Null brings back the font's own measures.
    static void setShared(std::shared_ptr<const TextMetrics> metrics);
};

/// The device every text is laid out on (platform::textPaintDevice): one point of type is one unit.
[[nodiscard]] QPaintDevice *textPaintDevice();
/// Prepares a document for text objects: no margin, laid out on the text device.
void prepareTextDocument(QTextDocument &document);

/// Space above the capitals and below the baseline, each rounded up to whole points (left and right 0). None for
/// no font; the emoji font is measured as the system font of its size.
[[nodiscard]] EdgeInsets topAndBottomInsetsOfFont(const std::optional<QFont> &font);
[[nodiscard]] EdgeInsets topAndBottomInsetsOfFontInString(const AttributedString &string);

/// A glyph of a laid-out text and where it sits: its origin in layout coordinates (y down from the container's
/// top-left corner).
struct PlacedGlyph
{
    QRawFont font;
    quint32 index = 0;
    QPointF position;
};

/// The outline of a glyph at its font's size, origin at the glyph's origin, y down. Kept once read: reading an
/// outline from the font file costs far more than the copy.
[[nodiscard]] QPainterPath outlineOfGlyph(const QRawFont &font, quint32 index);

/// An attributed string laid out in a container of a width (points; unlimited when not positive). Coordinates of
/// the layout run downwards from the container's top-left corner.
class TextLayout
{
public:
    explicit TextLayout(const AttributedString &string, double width = 0);
    ~TextLayout();
    TextLayout(const TextLayout &) = delete;
    TextLayout &operator=(const TextLayout &) = delete;

    /// The size of the laid-out text, each side rounded up to a whole point.
    [[nodiscard]] QSizeF usedSize() const;
    /// Line fragments, counting an empty last line after a final line break; 0 for no text.
    [[nodiscard]] int numberOfLines() const;
    /// The glyph outlines of every character that is not an emoji, lines running down from the top of the fit rect
    /// (y up); lines wholly outside the fit rect are left out.
    [[nodiscard]] QPainterPath outlineInFitRect(const QRectF &fit) const;
    /// The glyphs whose outlines `outlineInFitRect` fills, in the same order.
    [[nodiscard]] std::vector<PlacedGlyph> glyphsInFitRect(const QRectF &fit) const;
    /// Draws the emoji in their own colours into a painter whose coordinates are the layout's (y down).
    void drawEmoji(QPainter &painter) const;
    /// The text with every soft wrap written as a line break; no trailing break after the last line.
    [[nodiscard]] QString wrappedString() const;
    [[nodiscard]] QTextDocument &document() const { return *m_document; }

private:
    std::unique_ptr<QTextDocument> m_document;
    bool m_empty = true;
};

/// The [start, end) ranges of a text that are emoji, whole grapheme clusters; neighbouring emoji make one range.
[[nodiscard]] std::vector<std::pair<int, int>> emojiRangesOfText(const QString &text);

/// Lines of a plain text, each ended by a line break (LF, CR, CR LF, U+0085, U+2028 or U+2029) or by the end; 0 for
/// no text.
[[nodiscard]] int numberOfLinesOfString(const QString &text);

/// Soft wraps of a laid-out document turned into line breaks (see TextLayout::wrappedString).
[[nodiscard]] QString wrappedStringOfDocument(const QTextDocument &document);

} // namespace inkora
