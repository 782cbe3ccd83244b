/*
 * Checks the text editor's static measuring and font helpers and, through a real editor opened
 * over a text layer, how it rewrites its text: collapsing it to the first character's attributes,
 * hard-wrapping soft line breaks, and stepping font sizes within bounds. Each case is a Row whose
 * lambda returns one string compared with the expected one, so a failure prints both texts under
 * the row's name. withEditor builds a fresh layer, client and canvas for each case, and the editor
 * is destroyed before the client and canvas it was given.
 */
#include "objects/MRKOTextView.h"

#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOTextPill.h"
#include "tests/objects/ObjectsFixture.h"

#include <QTextCursor>
#include <QWidget>

#include <functional>

namespace {

QFont dejaVu(double size, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// A text of one letter per size, each letter in DejaVu Sans at its size.
inkora::AttributedString lettersAtSizes(const std::vector<double> &sizes)
{
    inkora::AttributedString string;
    for (size_t i = 0; i < sizes.size(); ++i)
        string.append(QString(QChar(u'a' + int(i))), dejaVu(sizes[i]), 0);
    return string;
}

QString sizesOf(const inkora::AttributedString &string)
{
    QStringList sizes;
    for (const inkora::TextRun &run : string.runs())
        sizes << QString::number(run.font.pointSizeF());
    return sizes.join(u' ');
}

class CountingClient final : public MRKOTextViewClient
{
public:
    int changes = 0;
    // Counts change notices, so a case can check that the canvas was told of an edit.
    void textDidChange() override { ++changes; }
    void textDidEndEditing() override {}
    void textViewDidChangeSelection() override {}
    // These bounds give the height of 900 that the largest font size is checked against.
    [[nodiscard]] QRectF textViewClientBounds() const override { return {0, 0, 1440, 900}; }
};

// The editor over a text layer of the string (the first display is 1440 x 900 points); what `look` reads of it.
QString withEditor(const inkora::AttributedString &string,
                   const std::function<QString(MRKOTextView &, const CountingClient &)> &look)
{
    auto layer = platform::Layer::create();
    layer->setFrame(QRectF(100, 100, 400, 200));
    OpaqueContent::setTextPill(*layer, std::make_shared<MRKOTextPill>(string, inkora::SrgbColor(1, 0, 0, 1),
                                                                      inkora::SrgbColor(1, 0, 0, 1), 1, 12,
                                                                      inkora::SrgbColor()));
    QWidget canvas;
    canvas.resize(1440, 900);
    CountingClient client;
    const std::unique_ptr<MRKOTextView> editor = MRKOTextView::textViewWithLayer(layer, &client, &canvas);
    // If no editor can be opened, the case yields a text that matches no expected value.
    return editor ? look(*editor, client) : QStringLiteral("no editor");
}

struct Row
{
    const char *name;
    std::function<QString()> result;
    const char *expected;

    // Lets googletest print the row's name instead of its bytes when a case fails.
    friend void PrintTo(const Row &row, std::ostream *out) { *out << row.name; }
};

const std::vector<Row> kRows = {
    {"LinesOfAStringAreEndedByAnyLineBreak",
     [] {
         QStringList counts;
         // A trailing break adds no line, CRLF counts as one break, and U+2028 or a lone CR ends a
         // line as well.
         for (const char16_t *text : {u"", u"a", u"a\n", u"a\nb", u"a\r\nb", u"\n\n", u"a\u2028b", u"a\rb\n"})
             counts << QString::number(MRKOTextView::numberOfLinesOfString(QString::fromUtf16(text)));
         return counts.join(u' ');
     },
     "0 1 1 2 2 2 2 2"},
    {"LLetterWidthIsTheWidthOfLInTheFirstFontRoundedUp",
     [] {
         const double width = MRKOTextView::ensuredLLetterWidthOfString(lettersAtSizes({48, 12}));
         const double l = MRKOTextView::ensuredSizeOfString({QStringLiteral("l"), dejaVu(48), 0}).width();
         // Only the first run's 48-point font is measured; the 12-point letter plays no part.
         return QString(width == l && width == std::ceil(width) && width > 10 ? "rounded width of l" : "other");
     },
     "rounded width of l"},
    {"LLetterIsMatchedToTheViewFont",
     [] {
         return withEditor(lettersAtSizes({30}), [](MRKOTextView &editor, const CountingClient &) {
             const inkora::AttributedString l = editor.matchedPlaceholderLLetter();
             const QRectF used = editor.ensuredUsedTextContainerRectOfLLetter();
             const bool matched =
                 l.string() == QStringLiteral("l") && inkora::sameFont(*l.fontAtIndex(0), editor.viewFont());
             // The placeholder's used rect must be its measured size placed at the origin.
             return QString(matched && used == QRectF(QPointF(), MRKOTextView::ensuredSizeOfString(l)) ? "matched l"
                                                                                                       : "other");
         });
     },
     "matched l"},
    {"NewSizeKeepsTheFontsFace",
     [] {
         const QFont font = MRKOTextView::fontWithNewSize(dejaVu(20, true), 31);
         return QStringLiteral("%1 %2 %3")
             .arg(font.family())
             .arg(font.pointSizeF())
             .arg(font.bold() ? "bold" : "regular");
     },
     "DejaVu Sans 31 bold"},
    {"ProcessedTextTakesTheFirstCharactersAttributes",
     [] {
         return withEditor(lettersAtSizes({20, 30, 40}), [](MRKOTextView &editor, const CountingClient &) {
             // Only the processed copy collapses to 20 points; the editor's own text keeps its
             // three sizes.
             return sizesOf(editor.processedAttributedString()) + u'/' + sizesOf(editor.attributedString());
         });
     },
     "20/20 30 40"},
    {"SoftWrapsBecomeBreaksInACopyThatKeepsEveryFont",
     // Three lines at 20 points wide; a break takes the font of the letter before it.
     [] {
         inkora::AttributedString text = lettersAtSizes({12, 12});
         text.append(QStringLiteral("cd"), dejaVu(24, true), 0);
         return withEditor(text, [](MRKOTextView &editor, const CountingClient &) {
             editor.setLineWrapColumnOrWidth(20);
             // The copy reads "ab\nc\nd": the break after b takes b's 12 points, making a first
             // run of 3, and the break after c takes 24 bold, joining c, the break and d into one
             // run of 3; the editor's own string keeps no breaks.
             const inkora::AttributedString wrapped = editor.wrappedAttributedString();
             QStringList runs;
             for (const inkora::TextRun &run : wrapped.runs())
                 runs << QStringLiteral("%1:%2%3")
                             .arg(run.length)
                             .arg(run.font.pointSizeF())
                             .arg(run.font.bold() ? "b" : "");
             return QStringLiteral("%1 %2 / %3")
                 .arg(QString(wrapped.string()).replace(u'\n', u'|'), runs.join(u' '), editor.string());
         });
     },
     "ab|c|d 3:12 3:24b / abcd"},
    {"LiveProcessedTextGoesIntoTheEditorKeepingTheSelection",
     [] {
         return withEditor(lettersAtSizes({20, 30, 40}), [](MRKOTextView &editor, const CountingClient &) {
             // Selects one character from index 1; the result writes the selection as start * 10 +
             // end, so 12 means it still runs from 1 to 2 after the text is replaced by its
             // all-20-point form.
             editor.setSelectedRange(1, 1);
             editor.liveProcessedStringToTextStorage();
             const QTextCursor cursor = editor.textCursor();
             return QStringLiteral("%1 %2 %3")
                 .arg(sizesOf(editor.attributedString()), editor.string())
                 .arg(cursor.selectionStart() * 10 + cursor.selectionEnd());
         });
     },
     "20 abc 12"},
    {"FontSizesGrowOnlyWithinTheBounds",
     // 8 + 2 is not above 10, 539 + 2 is not below 0.6 of 900
     [] {
         return withEditor(lettersAtSizes({8, 20, 539}), [](MRKOTextView &editor, const CountingClient &client) {
             // A size grows only if the result stays above 10 and below 0.6 of the client's
             // 900-point height: 8 and 539 stay, 20 becomes 22, and the view font stays 8 as the
             // first letter did not grow.
             editor.changeFontSizeWithDelta(2);
             return QStringLiteral("%1 view %2, canvas %3")
                 .arg(sizesOf(editor.attributedString()))
                 .arg(editor.viewFont().pointSizeF())
                 .arg(client.changes > 0 ? "told" : "not told");
         });
     },
     "8 22 539 view 8, canvas told"},
    {"TheTypingFontGrowsWithTheText",
     [] {
         return withEditor(lettersAtSizes({20, 20}), [](MRKOTextView &editor, const CountingClient &) {
             // Fractional deltas are kept, and the view font grows with the text.
             editor.changeFontSizeWithDelta(2.5);
             return QStringLiteral("%1 view %2")
                 .arg(sizesOf(editor.attributedString()))
                 .arg(editor.viewFont().pointSizeF());
         });
     },
     "22.5 view 22.5"},
    {"ShrinkingToTheSmallestSizeChangesNothing",
     [] {
         return withEditor(lettersAtSizes({11}), [](MRKOTextView &editor, const CountingClient &) {
             // 10 is not above the lower bound of 10, so the only letter and the view font keep
             // 11.
             editor.changeFontSizeWithDelta(-1);
             return QStringLiteral("%1 view %2")
                 .arg(sizesOf(editor.attributedString()))
                 .arg(editor.viewFont().pointSizeF());
         });
     },
     "11 view 11"},
};

class MRKOTextViewTest : public ObjectsFixture, public testing::WithParamInterface<Row>
{
};

TEST_P(MRKOTextViewTest, MeasuresAndResizesTheText)
{
    EXPECT_EQ(GetParam().result(), QString::fromUtf8(GetParam().expected));
}

// Row names become test names, so they must stay made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, MRKOTextViewTest, testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
