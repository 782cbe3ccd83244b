/*
 * Changes fonts across a whole QTextDocument. It can grow every run's size within bounds set by
 * the first display, or give all text the first character's font and alignment. Each change runs
 * inside a single cursor edit block.
 */
#include "objects/TextDocumentFonts.h"

#include "objects/MRKOFontUtils.h"
#include "platform/Screens.h"
#include "platform/Services.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace inkora {

namespace {

constexpr double kSmallestFontSize = 10;  // points
constexpr double kLargestFontShare = 0.6; // of the first display's height

} // namespace

bool fontSizeFitsFirstDisplay(double size)
{
    const QList<platform::ScreenInfo> screens = platform::services().screens->screens();
    // With no screens the height is 0, so no size can pass. On a display 1080 high the accepted
    // sizes lie strictly between 10 and 648.
    const double height = screens.isEmpty() ? 0 : screens.first().frame.height();
    return size > kSmallestFontSize && size < kLargestFontShare * height;
}

void growFontsOfDocument(QTextDocument &document, double delta)
{
    // The runs' indexes are the document's positions: a line break between blocks takes one position in both.
    const AttributedString text = AttributedString::fromDocument(document);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    qsizetype at = 0;
    for (const TextRun &run : text.runs()) {
        // A run whose new size falls outside the bounds keeps its font. For example, +2 on a
        // 9-point run gives 11, which fits, while -2 on an 11-point run gives 9, which is skipped.
        if (const double size = run.font.pointSizeF() + delta; fontSizeFitsFirstDisplay(size)) {
            cursor.setPosition(int(at));
            cursor.setPosition(int(at + run.length), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setFont(MRKOFontUtils::fontWithNewSize(run.font, size), QTextCharFormat::FontPropertiesAll);
            cursor.mergeCharFormat(format);
        }
        // The position advances past skipped runs too, so later runs still start at their own
        // positions.
        at += run.length;
    }
    cursor.endEditBlock();
}

void applyFirstAttributesToDocument(QTextDocument &document, const AttributedString &string,
                                    const QTextCharFormat &base)
{
    // An empty string has no font at index 0, so the document is left untouched.
    const std::optional<QFont> font = string.fontAtIndex(0);
    if (!font)
        return;
    QTextCharFormat format = base;
    format.setFont(*font, QTextCharFormat::FontPropertiesAll);
    QTextBlockFormat block;
    block.setAlignment(qtAlignment(string.alignmentAtIndex(0)));
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.beginEditBlock();
    all.setCharFormat(format);
    all.mergeBlockFormat(block);
    all.endEditBlock();
}

} // namespace inkora
