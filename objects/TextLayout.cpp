/*
 * Lays out attributed text in a QTextDocument and reads back its size, line count, wrapped text,
 * glyph outlines and emoji painting. TextLayout owns a document prepared with no margin, no undo
 * and the platform's text paint device. It writes the string into it and then sets a colour emoji
 * family on each emoji stretch. stretchesOfText splits each block into emoji and other text by
 * grapheme cluster. Outlines come only from the other stretches, through the shared glyph outline
 * cache, while drawEmoji paints only the emoji stretches. TextMetrics::shared returns an installed
 * instance, or else a built-in one that measures on the text paint device.
 */
#include "objects/TextLayout.h"

#include "objects/MRKOEmojiUtilities.h"
#include "objects/MRKOFontUtils.h"
#include "platform/TextDevice.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace inkora {

namespace {

bool isLineBreak(QChar c)
{
    // Line feed, carriage return, next line (U+0085), line separator (U+2028) and paragraph
    // separator (U+2029).
    return c == u'\n' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

// Holds the TextMetrics installed by setShared. When it is null, shared() falls back to its own
// instance.
std::shared_ptr<const TextMetrics> &metricsSlot()
{
    static std::shared_ptr<const TextMetrics> slot;
    return slot;
}

// [start, end) stretches of a block's text, each all emoji or all other characters, by grapheme cluster.
struct Stretch
{
    int start = 0;
    int end = 0;
    bool emoji = false;
};

// Adjacent clusters of the same kind merge into one stretch. For "ab", an emoji of two UTF-16
// units, then "c", with containsEmoji reporting the emoji, the result is [0,2) other, [2,4) emoji
// and [4,5) other.
std::vector<Stretch> stretchesOfText(const QString &text)
{
    std::vector<Stretch> stretches;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (start < text.size()) {
        int end = int(finder.toNextBoundary());
        // toNextBoundary returns -1 when no boundary is left. Ending the stretch at the text's end
        // keeps the loop finishing.
        if (end <= start)
            end = int(text.size());
        const bool emoji = MRKOEmojiUtilities::containsEmoji(text.mid(start, end - start)) != 0;
        if (!stretches.empty() && stretches.back().emoji == emoji)
            stretches.back().end = end;
        else
            stretches.push_back({start, end, emoji});
        start = end;
    }
    return stretches;
}

// Calls `visit` with each line of the document, its block's layout and its top-left offset in the document.
template <class Visit> void forEachLine(const QTextDocument &document, Visit visit)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        for (int i = 0; i < layout->lineCount(); ++i)
            visit(block, *layout, layout->lineAt(i));
    }
}

} // namespace

// Caches outlines for up to 16 fonts, each holding up to 8192 glyphs, behind one mutex. The caller
// receives its own QPainterPath value.
QPainterPath outlineOfGlyph(const QRawFont &font, quint32 index)
{
    // Few fonts at a time; a font's engine is shared by every layout that uses it, so fonts compare cheaply.
    struct Cached
    {
        QRawFont font;
        QHash<quint32, QPainterPath> outlines;
    };
    constexpr size_t kMostFonts = 16;
    constexpr qsizetype kMostOutlines = 8192;
    static std::mutex mutex;
    // Never destroyed: a font destroyed after the application would reach into its freed font database.
    static auto &cache = *new std::vector<Cached>;
    const std::lock_guard lock(mutex);
    auto it = std::find_if(cache.begin(), cache.end(), [&font](const Cached &c) { return c.font == font; });
    if (it == cache.end()) {
        // A lookup never reorders the list, so the font inserted first is evicted first, however
        // recently it was used.
        if (cache.size() >= kMostFonts)
            cache.erase(cache.begin());
        cache.push_back({font, {}});
        it = cache.end() - 1;
    }
    if (const auto found = it->outlines.constFind(index); found != it->outlines.cend())
        return *found;
    // A full font empties its whole map at once rather than dropping single glyphs.
    if (it->outlines.size() >= kMostOutlines)
        it->outlines.clear();
    const QPainterPath outline = font.pathForGlyph(index);
    it->outlines.insert(index, outline);
    return outline;
}

FontMeasures TextMetrics::measuresOfFont(const QFont &font) const
{
    // Measuring on the same paint device the layouts use keeps these values in line with laid-out
    // text.
    const QFontMetricsF metrics(font, textPaintDevice());
    return {metrics.ascent(), metrics.descent(), metrics.leading(), metrics.capHeight()};
}

const TextMetrics &TextMetrics::shared()
{
    static const TextMetrics own;
    const std::shared_ptr<const TextMetrics> &slot = metricsSlot();
    return slot ? *slot : own;
}

void TextMetrics::setShared(std::shared_ptr<const TextMetrics> metrics)
{
    metricsSlot() = std::move(metrics);
}

QPaintDevice *textPaintDevice()
{
    return platform::textPaintDevice();
}

void prepareTextDocument(QTextDocument &document)
{
    // A zero margin makes the document's size the text's own. Undo is off because these documents
    // are only laid out.
    document.setDocumentMargin(0);
    document.setUndoRedoEnabled(false);
    document.documentLayout()->setPaintDevice(textPaintDevice());
}

// The top inset works out to ceil(ascent - capHeight), and the bottom inset to ceil(descent +
// leading). For example, ascent 10, descent 3, leading 1 and cap height 7 give line height 14,
// below 4, top ceil(14 - 4 - 7) = 3 and bottom 4. An emoji font is measured as the system font of
// its size.
EdgeInsets topAndBottomInsetsOfFont(const std::optional<QFont> &font)
{
    if (!font)
        return {};
    QFont measured = *font;
    if (MRKOFontUtils::isEmojiFont(measured))
        measured = MRKOFontUtils::systemFontOfSize(measured.pointSizeF());
    const FontMeasures m = TextMetrics::shared().measuresOfFont(measured);
    const double lineHeight = m.ascent + m.descent + m.leading;
    const double baseline = m.ascent;
    const double below = lineHeight - baseline;
    EdgeInsets insets;
    insets.top = std::ceil(lineHeight - below - m.capHeight);
    insets.bottom = std::ceil(below);
    return insets;
}

EdgeInsets topAndBottomInsetsOfFontInString(const AttributedString &string)
{
    // An empty string gives zero insets.
    if (string.isEmpty())
        return {};
    return topAndBottomInsetsOfFont(string.fontAtIndex(0));
}

TextLayout::TextLayout(const AttributedString &string, double width)
    : m_document(std::make_unique<QTextDocument>()), m_empty(string.isEmpty())
{
    prepareTextDocument(*m_document);
    if (const std::optional<QFont> font = string.fontAtIndex(0))
        m_document->setDefaultFont(*font);
    // A width of 0 or less becomes -1, which lays text out without wrapping.
    m_document->setTextWidth(width > 0 ? width : -1);
    string.writeToDocument(*m_document);
    // Font fallback would give emoji the first font that has them, often one without colour: they take the colour
    // emoji font explicitly. One edit block, so that the document is laid out once and not after every stretch.
    QTextCursor cursor(m_document.get());
    cursor.beginEditBlock();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        // Stretch offsets are relative to the block, so the block's position is added to reach
        // document positions.
        for (const Stretch &stretch : stretchesOfText(block.text())) {
            if (!stretch.emoji)
                continue;
            cursor.setPosition(block.position() + stretch.start);
            cursor.setPosition(block.position() + stretch.end, QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setFontFamilies(QStringList{QStringLiteral("Noto Color Emoji")});
            cursor.mergeCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

TextLayout::~TextLayout() = default;

QSizeF TextLayout::usedSize() const
{
    // An empty string reports zero size, even though the empty document still has a line's height.
    if (m_empty)
        return {};
    // Rounded in single precision, as the container measures are floats.
    const double width = m_document->textWidth() > 0 ? m_document->size().width() : m_document->idealWidth();
    return {std::ceil(double(float(width))), std::ceil(double(float(m_document->size().height())))};
}

int TextLayout::numberOfLines() const
{
    if (m_empty)
        return 0;
    int lines = 0;
    // Counts wrapped lines across all blocks, not paragraphs.
    forEachLine(*m_document, [&lines](const QTextBlock &, const QTextLayout &, const QTextLine &) { ++lines; });
    return lines;
}

QPainterPath TextLayout::outlineInFitRect(const QRectF &fit) const
{
    QPainterPath outline;
    // Flips y within the fit rect, mapping (x, y) to (fit.x + x, fit.y + fit.height - y). In a
    // rect at (0, 0) sized 100 × 20, a glyph point at y = 15 lands at y = 5.
    const QTransform toFit(1, 0, 0, -1, fit.x(), fit.y() + fit.height());
    for (const PlacedGlyph &placed : glyphsInFitRect(fit)) {
        QPainterPath glyph = outlineOfGlyph(placed.font, placed.index);
        glyph.translate(placed.position);
        outline.addPath(toFit.map(glyph));
    }
    return outline;
}

std::vector<PlacedGlyph> TextLayout::glyphsInFitRect(const QRectF &fit) const
{
    std::vector<PlacedGlyph> placed;
    // Lines are tested against the fit's size placed at the origin. A line lying wholly outside
    // contributes no glyphs.
    const QRectF area(0, 0, fit.width(), fit.height());
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const std::vector<Stretch> stretches = stretchesOfText(block.text());
        const QPointF origin = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            if (!line.rect().translated(origin).intersects(area))
                continue;
            const int lineStart = line.textStart(), lineEnd = line.textStart() + line.textLength();
            for (const Stretch &stretch : stretches) {
                // Narrows each stretch to the part inside this line. An empty overlap, and any
                // emoji stretch, is skipped.
                const int from = std::max(stretch.start, lineStart), to = std::min(stretch.end, lineEnd);
                if (stretch.emoji || from >= to)
                    continue;
                for (const QGlyphRun &run : line.glyphRuns(from, to - from)) {
                    const QRawFont font = run.rawFont();
                    const QList<quint32> glyphs = run.glyphIndexes();
                    const QList<QPointF> positions = run.positions();
                    // Stops at the shorter of the two lists, so a run with unequal counts cannot
                    // index past either.
                    for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
                        placed.push_back({font, glyphs[g], positions[g] + origin});
                }
            }
        }
    }
    return placed;
}

void TextLayout::drawEmoji(QPainter &painter) const
{
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const std::vector<Stretch> stretches = stretchesOfText(block.text());
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = line.textStart(), lineEnd = line.textStart() + line.textLength();
            for (const Stretch &stretch : stretches) {
                const int from = std::max(stretch.start, lineStart), to = std::min(stretch.end, lineEnd);
                if (!stretch.emoji || from >= to)
                    continue;
                for (const QGlyphRun &run : line.glyphRuns(from, to - from))
                    painter.drawGlyphRun(layout->position(), run);
            }
        }
    }
}

// The [start, end) offsets of each emoji stretch in the text, in UTF-16 units.
std::vector<std::pair<int, int>> emojiRangesOfText(const QString &text)
{
    std::vector<std::pair<int, int>> ranges;
    for (const Stretch &stretch : stretchesOfText(text))
        if (stretch.emoji)
            ranges.emplace_back(stretch.start, stretch.end);
    return ranges;
}

QString TextLayout::wrappedString() const
{
    return wrappedStringOfDocument(*m_document);
}

// Joins blocks with '\n' and adds '\n' at each soft wrap. For example, a block wrapped as "hello "
// and "world" gives "hello \nworld".
QString wrappedStringOfDocument(const QTextDocument &document)
{
    QString result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            result += QLatin1Char('\n');
        const QString text = block.text();
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() == 0) {
            result += text;
            continue;
        }
        bool brokeLine = true;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString piece = text.mid(line.textStart(), line.textLength());
            // A wrapped line keeps its trailing space; the break is added after it.
            if (!brokeLine)
                result += QLatin1Char('\n');
            result += piece;
            // A line that ends in a line separator already breaks there, because the separator
            // becomes '\n' below, so no second break is added.
            brokeLine = piece.endsWith(QChar::LineSeparator);
        }
    }
    result.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return result;
}

// Counts lines split by any isLineBreak character, with CR followed by LF taken as one break. A
// trailing break adds no empty line. So "" gives 0, "a\n" gives 1, "a\r\nb" gives 2 and "\n\n"
// gives 2.
int numberOfLinesOfString(const QString &text)
{
    int lines = 0;
    for (qsizetype i = 0; i < text.size(); ++lines) {
        while (i < text.size() && !isLineBreak(text.at(i)))
            ++i;
        if (i < text.size())
            i += text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
    }
    return lines;
}

} // namespace inkora
