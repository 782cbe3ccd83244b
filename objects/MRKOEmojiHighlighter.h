#pragma once

#include <QSyntaxHighlighter>

/// Shows the emoji of the editor's text in their own colours while the rest of its glyphs stay clear: it gives them
/// the colour emoji font and an opaque pen as a display format, which enters neither the text nor its undo steps.
/// The layer lays emoji out in the same font, so the editor's caret keeps its place over the rendered text.
class MRKOEmojiHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit MRKOEmojiHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};
