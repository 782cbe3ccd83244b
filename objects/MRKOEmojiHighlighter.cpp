#include "objects/MRKOEmojiHighlighter.h"

#include "objects/TextLayout.h"

MRKOEmojiHighlighter::MRKOEmojiHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

void MRKOEmojiHighlighter::highlightBlock(const QString &text)
{
    // A clear pen would skip the glyphs altogether; colour glyphs ignore the pen's colour.
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("Noto Color Emoji")});
    format.setForeground(QColor(Qt::black));
    for (const auto &[start, end] : inkora::emojiRangesOfText(text))
        setFormat(start, end - start, format);
}
