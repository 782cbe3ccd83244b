#pragma once

#include <QFont>
#include <QString>

#include <optional>
#include <vector>

class QTextDocument;

namespace inkora {

/// A paragraph alignment (0 left, 1 right, 2 centre; others left) as the text document's.
[[nodiscard]] Qt::Alignment qtAlignment(qint64 alignment);
/// Same family, weight, slant and point size.
[[nodiscard]] bool sameFont(const QFont &a, const QFont &b);

/// One stretch of an attributed string: its length in UTF-16 units, its font (sizes in points) and its paragraph
/// alignment (0 left, 1 right, 2 centre).
struct TextRun
{
    qsizetype length = 0;
    QFont font;
    qint64 alignment = 0;

    bool operator==(const TextRun &other) const;
};

/// The text of a text object: a string with runs of font and alignment that tile it. The foreground colour is not
/// kept: rendering fills the glyph outlines with the model's colours.
class AttributedString
{
public:
    AttributedString() = default;
    /// One run over the whole text.
    AttributedString(const QString &string, const QFont &font, qint64 alignment);

    [[nodiscard]] const QString &string() const { return m_string; }
    [[nodiscard]] qsizetype length() const { return m_string.size(); }
    [[nodiscard]] bool isEmpty() const { return m_string.isEmpty(); }
    [[nodiscard]] const std::vector<TextRun> &runs() const { return m_runs; }

    /// The font at a UTF-16 index; none outside the text.
    [[nodiscard]] std::optional<QFont> fontAtIndex(qsizetype index) const;
    [[nodiscard]] qint64 alignmentAtIndex(qsizetype index) const;

    /// Sets the font over the whole text, which then has one font.
    void setFont(const QFont &font);
    /// Replaces every character; the new text takes the attributes of the old first character.
    void replaceAllCharacters(const QString &string);
    /// Appends a stretch with its own attributes; neighbouring equal runs merge.
    void append(const QString &string, const QFont &font, qint64 alignment);
    /// Adopts runs after checking that they tile the string; false (and nothing changes) when they do not.
    bool setRuns(const QString &string, std::vector<TextRun> runs);

    /// Fills an empty document: one block per paragraph, char formats with the fonts, block alignment.
    void writeToDocument(QTextDocument &document) const;
    /// The text and fonts of a document; a paragraph separator between blocks becomes a line feed.
    [[nodiscard]] static AttributedString fromDocument(const QTextDocument &document);

    bool operator==(const AttributedString &other) const = default;

private:
    QString m_string;
    std::vector<TextRun> m_runs;
};

/// The string's longest accepted length in UTF-16 units, for text from outside.
inline constexpr qsizetype kMaxAttributedStringLength = 100000;

} // namespace inkora
