/*
 * Keeps a string together with runs of font and alignment that cover it end to end, and moves it
 * to and from a QTextDocument. Every mutator keeps that tiling: the runs add up to the string's
 * length, none is empty, and an empty string holds no runs. writeToDocument turns line feeds into
 * blocks that carry their run's alignment. fromDocument walks blocks and fragments back through
 * append, which merges neighbours equal by sameFont and alignment, so a round trip can return
 * fewer runs than it started with.
 */
#include "objects/AttributedString.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace inkora {

Qt::Alignment qtAlignment(qint64 alignment)
{
    // Codes 1 and 2 get their own alignment; 0 and any other value fall to left. Left and right
    // carry AlignAbsolute so that right-to-left text does not mirror them.
    switch (alignment) {
    case 1:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case 2:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

namespace {

qint64 alignmentOf(Qt::Alignment alignment)
{
    // Centre is tested first, so an alignment holding both bits reads as 2; justified or unset
    // alignment reads as 0.
    if (alignment & Qt::AlignHCenter)
        return 2;
    if (alignment & Qt::AlignRight)
        return 1;
    return 0;
}

} // namespace

bool sameFont(const QFont &a, const QFont &b)
{
    // What a font is to a text: QFont's own comparison also weighs how the font was asked for.
    return a.family() == b.family() && a.weight() == b.weight() && a.italic() == b.italic() &&
           a.pointSizeF() == b.pointSizeF();
}

bool TextRun::operator==(const TextRun &other) const
{
    return length == other.length && alignment == other.alignment && sameFont(font, other.font);
}

AttributedString::AttributedString(const QString &string, const QFont &font, qint64 alignment) : m_string(string)
{
    if (!string.isEmpty())
        m_runs.push_back({string.size(), font, alignment});
}

std::optional<QFont> AttributedString::fontAtIndex(qsizetype index) const
{
    if (index < 0)
        return std::nullopt;
    // Walks the runs subtracting each length: with runs of 3 and 5, index 4 leaves 1 inside the
    // second run and gets its font, while index 8 runs out and gets none.
    for (const TextRun &run : m_runs) {
        if (index < run.length)
            return run.font;
        index -= run.length;
    }
    return std::nullopt;
}

qint64 AttributedString::alignmentAtIndex(qsizetype index) const
{
    // Unlike fontAtIndex, an index at or past the end, such as a caret after the last character,
    // gets the last run's alignment, and an empty string gets 0.
    for (const TextRun &run : m_runs) {
        if (index < run.length)
            return run.alignment;
        index -= run.length;
    }
    return m_runs.empty() ? 0 : m_runs.back().alignment;
}

void AttributedString::setFont(const QFont &font)
{
    const qint64 alignment = m_runs.empty() ? 0 : m_runs.front().alignment;
    m_runs.clear();
    if (!m_string.isEmpty())
        m_runs.push_back({m_string.size(), font, alignment});
}

void AttributedString::replaceAllCharacters(const QString &string)
{
    // An empty string has no run, so the new text then takes a default font and alignment 0.
    const TextRun first = m_runs.empty() ? TextRun{} : m_runs.front();
    m_string = string;
    m_runs.clear();
    if (!string.isEmpty())
        m_runs.push_back({string.size(), first.font, first.alignment});
}

void AttributedString::append(const QString &string, const QFont &font, qint64 alignment)
{
    if (string.isEmpty())
        return;
    m_string += string;
    if (!m_runs.empty() && m_runs.back().alignment == alignment && sameFont(m_runs.back().font, font))
        m_runs.back().length += string.size();
    else
        m_runs.push_back({string.size(), font, alignment});
}

bool AttributedString::setRuns(const QString &string, std::vector<TextRun> runs)
{
    qsizetype total = 0;
    for (const TextRun &run : runs) {
        // Comparing against the room left, rather than adding first, keeps total from overflowing;
        // zero or negative lengths are refused, so every run covers at least one unit.
        if (run.length <= 0 || run.length > string.size() - total)
            return false;
        total += run.length;
    }
    if (total != string.size())
        return false;
    m_string = string;
    m_runs = std::move(runs);
    return true;
}

void AttributedString::writeToDocument(QTextDocument &document) const
{
    QTextCursor cursor(&document);
    qsizetype start = 0;
    bool firstBlock = true;
    for (const TextRun &run : m_runs) {
        QTextCharFormat format;
        format.setFont(run.font, QTextCharFormat::FontPropertiesAll);
        const QString piece = m_string.mid(start, run.length);
        start += run.length;
        // Line feeds start blocks, so that each paragraph carries its alignment.
        const QStringList lines = piece.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock();
            // Only the document's first block and blocks opened by a line feed get an alignment,
            // so a run that continues a paragraph leaves the alignment of the run that opened it.
            if (firstBlock || i > 0) {
                QTextBlockFormat block = cursor.blockFormat();
                block.setAlignment(qtAlignment(run.alignment));
                cursor.setBlockFormat(block);
                firstBlock = false;
            }
            // An empty line inserts nothing but still sets the cursor's char format, so an empty
            // paragraph keeps the run's font.
            if (!lines[i].isEmpty())
                cursor.insertText(lines[i], format);
            else
                cursor.setCharFormat(format);
        }
    }
}

AttributedString AttributedString::fromDocument(const QTextDocument &document)
{
    AttributedString result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const qint64 alignment = alignmentOf(block.blockFormat().alignment());
        // The line feed between blocks takes the new block's char format font and the new block's
        // alignment.
        if (block != document.begin())
            result.append(QStringLiteral("\n"), block.charFormat().font(), alignment);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                result.append(fragment.text(), fragment.charFormat().font(), alignment);
        }
    }
    // Soft line separators of the editor are line breaks of the text.
    result.m_string.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return result;
}

} // namespace inkora
