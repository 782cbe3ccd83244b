/*
 * Tests the paths that turn attributed text into glyph outlines, bitmaps and rendered layer
 * contents. The checks cover emoji detection, where top-floating outlines sit, the placeholder and
 * dashed outlines for emoji-only and empty text, background corner styles and cut-out text,
 * font-size fitting, and what happens when a bitmap cannot be made. A fixture supplies DejaVu Sans
 * strings, red text pills and layers rendered at one pixel per point. Tests compare path bounds,
 * opaque-pixel counts and expected log warnings. Two parametrized suites check fitting against a
 * step-down reference using a stubbed width measure, and reduce each outline or bitmap form to a
 * short string that is compared with its expected text.
 */
#include "foundation/LiveSettings.h"
#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOEmojiUtilities.h"
#include "objects/MRKOFontUtils.h"
#include "objects/MRKOTextPill.h"
#include "objects/MRKOTextView.h"
#include "objects/NSAttributedString+CIImage.h"
#include "objects/NSString+BezierText.h"
#include "objects/TextLayout.h"
#include "platform/BitmapContext.h"
#include "tests/objects/ObjectsFixture.h"

#include <QTextDocument>

namespace {

// One fixed family, so the widths, line heights and pixel counts asserted below all come from the
// same font.
QFont dejaVu(double size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(size);
    return font;
}

class TextRenderingTest : public ObjectsFixture
{
protected:
    // Alignment 0 for every string built here; 48 points unless a test asks otherwise.
    static inkora::AttributedString text(const QString &string, double size = 48) { return {string, dejaVu(size), 0}; }

    static std::shared_ptr<MRKOTextPill> model(const QString &string, const inkora::SrgbColor &background = {})
    {
        // Both colours are opaque red, so the glyphs come out red either way. The background
        // defaults to an empty colour, which the cut-out test treats as no background.
        return std::make_shared<MRKOTextPill>(text(string), inkora::SrgbColor(1, 0, 0, 1),
                                              inkora::SrgbColor(1, 0, 0, 1), 1, 12, background);
    }

    /// A text layer rendered at one pixel per point.
    static platform::LayerPtr renderedLayer(const std::shared_ptr<MRKOTextPill> &pill)
    {
        // Scale and frame are set before the pill is attached. The text is drawn first and the
        // emoji are laid over it afterwards, the same order a real update uses.
        auto layer = platform::Layer::create();
        layer->setContentsScale(1);
        layer->setFrame(QRectF(10, 300, 10, 10));
        OpaqueContent::setTextPill(*layer, pill);
        OpaqueContent::updateTextLayer(*layer);
        OpaqueContent::appendEmojiIfNeeded(*layer);
        return layer;
    }

    // Pixels with alpha of 128 or less, such as antialiased edges, are never passed to accept and
    // never counted.
    static int opaquePixels(const QImage &image, const std::function<bool(QColor)> &accept)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 128 && accept(image.pixelColor(x, y)))
                    ++count;
        return count;
    }
};

} // namespace

TEST_F(TextRenderingTest, DigitsSignsSpacesAndBreaksAreNoEmoji)
{
    for (const QString &c : {QStringLiteral("0"), QStringLiteral("9"), QStringLiteral("#"), QStringLiteral("*"),
                             QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\n"), QStringLiteral("\r"),
                             QStringLiteral("\u2028"), QStringLiteral("a")}) {
        // Names the failing character in the failure message, since one loop covers all ten cases.
        SCOPED_TRACE(qPrintable(c));
        EXPECT_EQ(MRKOEmojiUtilities::containsEmoji(c), 0);
    }
    EXPECT_EQ(MRKOEmojiUtilities::containsEmoji(QStringLiteral("ab😀")), 2);
    EXPECT_EQ(MRKOEmojiUtilities::containsEmoji(QStringLiteral("x\u2764")), 1);
}

TEST_F(TextRenderingTest, EveryScriptFillsAsOutlines)
{
    for (const QString &s : {QStringLiteral("Привет"), QStringLiteral("שלום"), QStringLiteral("Text")}) {
        SCOPED_TRACE(qPrintable(s));
        // The fit rect is wide enough that each of the three words must leave an outline over 60
        // points wide, whatever the script and direction.
        const QPainterPath path = CIImage::pathTopFloatInFitRect(text(s), QRectF(0, 0, 400, 100));
        EXPECT_GT(path.boundingRect().width(), 60);
        // Lines hang from the top of the fit rect: y up, so the glyphs sit in its upper part.
        EXPECT_GT(path.boundingRect().bottom(), 60);
    }
}

TEST_F(TextRenderingTest, SecondLineLiesOneLineBelowTheFirst)
{
    // One line and two lines outlined in the same 400 by 400 rect, so only the second line's
    // position differs.
    const QPainterPath one = CIImage::pathTopFloatInFitRect(text(QStringLiteral("H")), QRectF(0, 0, 400, 400));
    const QPainterPath two = CIImage::pathTopFloatInFitRect(text(QStringLiteral("H\nH")), QRectF(0, 0, 400, 400));
    const double lineHeight = inkora::TextLayout(text(QStringLiteral("H"))).usedSize().height();
    // Outlines use y up, so the lower line has the smaller y. The two-line outline's top is
    // therefore about one line height below the one-line outline's top.
    EXPECT_NEAR(two.boundingRect().top(), one.boundingRect().top() - lineHeight, 1.0);
    EXPECT_EQ(inkora::TextLayout(text(QStringLiteral("a"))).numberOfLines(), 1);
    // A trailing newline opens a second, empty line.
    EXPECT_EQ(inkora::TextLayout(text(QStringLiteral("a\n"))).numberOfLines(), 2);
}

TEST_F(TextRenderingTest, EmojiOnlyTextOutlinesAPlaceholderLine)
{
    // The warning is declared before the call that emits it.
    log().expectWarning(QStringLiteral("BezierPath Is Empty. Make a placeholder path."));
    const QPainterPath path = CIImage::pathTopFloatInFitRect(text(QStringLiteral("😀😀")), QRectF(0, 0, 200, 100));
    EXPECT_TRUE(log().contains(QStringLiteral("BezierPath Is Empty. Make a placeholder path.")));
    // Emoji are not outlined, so nothing is left and the placeholder path's bounds are a
    // zero-height rect at (-4, -3) one point wide.
    EXPECT_EQ(path.boundingRect(), QRectF(-4, -3, 1, 0));
}

TEST_F(TextRenderingTest, EmojiShowInColourWithNoEditorOpen)
{
    // Built without any editor view registered, so the emoji colours come only from
    // appendEmojiIfNeeded.
    const platform::LayerPtr layer = renderedLayer(model(QStringLiteral("A😀")));
    ASSERT_TRUE(layer->contents());
    // The letter is filled red; the emoji brings colours of its own.
    const int other =
        opaquePixels(layer->contents()->toImage(), [](QColor c) { return c.green() > 100 || c.blue() > 100; });
    EXPECT_GT(other, 50);
}

TEST_F(TextRenderingTest, EmptyTextShowsTheEditorsDashedPlaceholder)
{
    auto pill = model(QString());
    auto layer = platform::Layer::create();
    layer->setFrame(QRectF(0, 0, 10, 10));
    OpaqueContent::setTextPill(*layer, pill);
    QWidget parent;
    parent.resize(800, 600);
    // The editor is attached to the same layer and pill, which makes its placeholder string and
    // view font available.
    std::unique_ptr<MRKOTextView> editor = MRKOTextView::textViewWithLayer(layer, nullptr, &parent);
    ASSERT_TRUE(editor);
    // While this editor is the common text view, an empty string outlines the editor's placeholder
    // dashed. It is cleared at once so no later test sees it.
    MRKOTextView::setCommonTextView(editor.get());
    const QPainterPath dashed = CIImage::pathTopFloatInFitRect(inkora::AttributedString(), QRectF(0, 0, 400, 100));
    const QPainterPath solid =
        CIImage::pathTopFloatInFitRect(editor->matchedPlaceholderString(), QRectF(0, 0, 400, 100));
    MRKOTextView::setCommonTextView(nullptr);
    EXPECT_EQ(editor->matchedPlaceholderString().string(), QStringLiteral("Text"));
    EXPECT_EQ(editor->viewFont().pointSizeF(), inkora::liveSettings().fontSize);
    // Dashes of 3 on, 1 off at 48 points: the outline of the letters broken into many short pieces.
    EXPECT_GT(dashed.toSubpathPolygons().size(), 4 * solid.toSubpathPolygons().size());
    // Both outlines start within a point of each other on the left: the dashes follow the same
    // letters.
    EXPECT_NEAR(dashed.boundingRect().left(), solid.boundingRect().left(), 1.0);
}

TEST_F(TextRenderingTest, BackgroundsFollowTheCornerStyle)
{
    auto pill = model(QStringLiteral("x"), inkora::SrgbColor(0, 0, 1, 1));
    // With the sharp style the corner radius of 12 must be ignored: pixel (0, 0) is solid blue
    // background.
    pill->setTextBackgroundCornerStyle(MRKOTextBackgroundCornerStyleSharp);
    pill->setCornerRadius(12);
    const QImage sharp = renderedLayer(pill)->contents()->toImage();
    EXPECT_EQ(sharp.pixelColor(0, 0), QColor(0, 0, 255));

    pill->setTextBackgroundCornerStyle(MRKOTextBackgroundCornerStyleRound);
    const QImage round = renderedLayer(pill)->contents()->toImage();
    // With the round style the 12-point radius clears the corner, while row 1 at the middle of the
    // top edge stays blue.
    EXPECT_EQ(round.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(round.pixelColor(round.width() / 2, 1), QColor(0, 0, 255));
}

TEST_F(TextRenderingTest, CutOutTextIsAHoleInABackgroundOfTheTextColour)
{
    auto pill = model(QStringLiteral("I"), inkora::SrgbColor(0, 0, 1, 1));
    // A cut-out fills the background in the text colour and punches the glyphs out of it, so pixel
    // (1, 1) is red and no blue pixel remains.
    pill->setCutOutBackground(true);
    pill->setTextBackgroundCornerStyle(MRKOTextBackgroundCornerStyleSharp);
    const QImage image = renderedLayer(pill)->contents()->toImage();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(opaquePixels(image, [](QColor c) { return c.blue() > 100; }), 0);
    int holes = 0;
    // Scanning the middle row finds fully transparent pixels where the stem of the "I" is cut
    // through the red.
    for (int x = 0; x < image.width(); ++x)
        holes += image.pixelColor(x, image.height() / 2).alpha() == 0 ? 1 : 0;
    EXPECT_GT(holes, 2);

    // Without a background the same model is plain filled text.
    pill->setBackgroundColor({});
    // Clearing the background turns the cut-out off: the corner is transparent because only the
    // glyphs are painted.
    const QImage plain = renderedLayer(pill)->contents()->toImage();
    EXPECT_EQ(plain.pixelColor(0, 0).alpha(), 0);
}

TEST_F(TextRenderingTest, FittingStartsAtOnePointFourTimesTheHeightAndStopsAtOnePoint)
{
    // Height 20 gives a start size of ceil(1.4 × 20) = 28 points. In a 1000-wide rect "Text" fits
    // at that size without stepping down.
    const std::optional<inkora::AttributedString> wide =
        Bezier::fittedAttributedStringsWithRect(QStringLiteral("Text"), QRectF(0, 0, 1000, 20), std::nullopt, 0);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->fontAtIndex(0)->pointSizeF(), 28.0);

    const std::optional<inkora::AttributedString> narrow =
        Bezier::fittedAttributedStringsWithRect(QStringLiteral("Text"), QRectF(0, 0, 30, 20), std::nullopt, 0);
    ASSERT_TRUE(narrow);
    EXPECT_LT(narrow->fontAtIndex(0)->pointSizeF(), 28.0);
    // The narrow result may exceed the 30-point width by at most one point.
    EXPECT_LE(inkora::TextLayout(*narrow).usedSize().width(), 31);

    const std::optional<inkora::AttributedString> never =
        Bezier::fittedAttributedStringsWithRect(QStringLiteral("Text"), QRectF(0, 0, 0.01, 20), std::nullopt, 0);
    ASSERT_TRUE(never);
    EXPECT_GE(never->fontAtIndex(0)->pointSizeF(), 1.0);

    log().expectWarning(QStringLiteral("Fit rect should be with minimum non-zero size"));
    // A zero width is rejected outright with a warning and no string.
    EXPECT_FALSE(Bezier::fittedAttributedStringsWithRect(QStringLiteral("Text"), QRectF(0, 0, 0, 20), std::nullopt, 0));
}

// A text box dragged open is fitted at every step of the drag: the size is found by measuring a few sizes, not every
// step down from the start, and it is the size that stepping down would find. Widths in proportion to the size, as
// a font's are, with whole points and the overhead of a margin.
struct FitCase
{
    const char *name;
    QRectF rect;
    double perPoint; // width for each point of size
    // Added to the width before rounding up, like the padding around real text.
    double margin;
};

class TextFittingTest : public ObjectsFixture, public testing::WithParamInterface<FitCase>
{
};

TEST_P(TextFittingTest, MeasuresAFewSizesAndFindsTheLargestStepThatFits)
{
    const FitCase &c = GetParam();
    const auto width = [&](double size) { return std::ceil(c.margin + c.perPoint * size); };
    int measured = 0;
    const std::optional<inkora::AttributedString> fitted = Bezier::fittedAttributedStringsWithRect(
        QStringLiteral("Type here"), c.rect, std::nullopt, 0, [&](const inkora::AttributedString &string) {
            ++measured;
            return width(string.fontAtIndex(0)->pointSizeF());
        });
    ASSERT_TRUE(fitted);

    // Stepping down from 1.4 times the height until it fits, never below one point.
    const double h = c.rect.height();
    // The step size grows with the box height: below 32 it is 0.1, below 64 it is 0.25, otherwise
    // 0.5.
    const double step = h < 32 ? 0.1 : h < 64 ? 0.25 : 0.5;
    double expected = std::ceil(1.4 * h);
    // For MiddleBox (h = 50) the start is 70 and ceil(2 + 4.7 × 70) = 331 > 220. Stepping by 0.25
    // reaches 46.25, where ceil(219.375) = 220 fits, after 95 steps. NeverFits and NegativeWidth
    // never fit and stop at exactly 1.0.
    for (int k = 1; width(expected) > c.rect.width() && std::ceil(1.4 * h) - k * step >= 1.0 - 1e-9; ++k)
        expected = std::ceil(1.4 * h) - k * step;
    // The 1e-9 tolerance absorbs the rounding error of subtracting hundreds of steps.
    EXPECT_NEAR(fitted->fontAtIndex(0)->pointSizeF(), expected, 1e-9);
    // Five measurements at most, where the linear walk would take 95 or more steps, so the fitting
    // must search rather than step.
    EXPECT_LE(measured, 5);
}

// Each case is named after its row, so a failure shows which box it was.
INSTANTIATE_TEST_SUITE_P(All, TextFittingTest,
                         testing::Values(FitCase{"FitsAtTheStart", QRectF(0, 0, 1000, 20), 4.0, 0},
                                         FitCase{"LowBox", QRectF(0, 0, 300, 30), 5.3, 0},
                                         FitCase{"MiddleBox", QRectF(10, 10, 220, 50), 4.7, 2},
                                         FitCase{"TallNarrowBox", QRectF(0, 0, 120, 400), 5.1, 1},
                                         FitCase{"WiderThanTallStepsOfAHalf", QRectF(0, 0, 700, 180), 4.9, 0},
                                         FitCase{"NeverFits", QRectF(0, 0, 0.01, 20), 4.0, 0},
                                         FitCase{"NegativeWidth", QRectF(0, 0, -50, 90), 4.0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// With a real font the size found is the one stepping down finds.
TEST_F(TextRenderingTest, AFittedTextIsTheLargestStepThatFits)
{
    // All three rects are too narrow for "Type here" at 1.4 times their height, so each result
    // comes from stepping down.
    for (const QRectF &rect : {QRectF(0, 0, 120, 30), QRectF(0, 0, 90, 60), QRectF(0, 0, 200, 150)}) {
        SCOPED_TRACE(rect.width());
        const auto widthAt = [&](double size) {
            return inkora::TextLayout(
                       Bezier::attributedStringsWithFontSize(QStringLiteral("Type here"), size, dejaVu(12), 0))
                .usedSize()
                .width();
        };
        const std::optional<inkora::AttributedString> fitted =
            Bezier::fittedAttributedStringsWithRect(QStringLiteral("Type here"), rect, dejaVu(12), 0);
        ASSERT_TRUE(fitted);
        const double size = fitted->fontAtIndex(0)->pointSizeF();
        const double step = rect.height() < 32 ? 0.1 : rect.height() < 64 ? 0.25 : 0.5;
        EXPECT_LT(size, std::ceil(1.4 * rect.height())) << "a box it does not fit at the start";
        EXPECT_LE(widthAt(size), rect.width());
        // One step larger must overflow the rect, so the size found is the largest step that fits.
        EXPECT_GT(widthAt(size + step), rect.width());
    }
}

TEST_F(TextRenderingTest, AHugePasteNeitherCrashesNorTakesAHugeBitmap)
{
    QString huge;
    // Mixes Latin, Cyrillic, Hebrew, an emoji and stacked combining accents, repeated up to 100000
    // UTF-16 units.
    const QString piece = QStringLiteral("abc Привет שלום 😀 e\u0301\u0302 ");
    while (huge.size() < 100000)
        huge += piece;
    huge.truncate(100000);
    auto pill = model(huge);
    auto layer = platform::Layer::create();
    layer->setContentsScale(2);
    layer->setFrame(QRectF(0, 0, 10, 10));
    OpaqueContent::setTextPill(*layer, pill);
    const auto before = layer->contents();
    // Both drawing steps fail to get a bitmap context and warn, instead of allocating one.
    log().expectWarning(QStringLiteral("updateTextLayer CGContextRef Create Failed"));
    log().expectWarning(QStringLiteral("appendEmojiIfNeeded CGContextRef Create Failed"));
    OpaqueContent::updateTextLayer(*layer);
    OpaqueContent::appendEmojiIfNeeded(*layer);
    // The layer keeps the contents it had before the failed draws.
    EXPECT_EQ(layer->contents(), before);
    EXPECT_TRUE(log().contains(QStringLiteral("updateTextLayer CGContextRef Create Failed")));
}

namespace {

// Where a bitmap's painted pixels lie (pixels, y up) and whether all of them are white; "clear" when none is.
QString inkOf(const QImage &bitmap, const QRectF &within)
{
    // Grows to the union of every non-transparent pixel. White requires each channel to be at
    // least 240 on every such pixel.
    QRect ink;
    bool white = true;
    for (int row = 0; row < bitmap.height(); ++row) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QColor color = bitmap.pixelColor(x, row);
            if (color.alpha() == 0)
                continue;
            // Rows are flipped so y runs up like the fit rect: in a 100-row bitmap, row 0 becomes
            // y 99.
            ink |= QRect(x, bitmap.height() - 1 - row, 1, 1);
            white = white && std::min({color.red(), color.green(), color.blue()}) >= 240;
        }
    }
    if (ink.isEmpty())
        return QStringLiteral("clear");
    return QStringLiteral("%1 ink %2")
        .arg(white ? "white" : "coloured", within.contains(QRectF(ink)) ? "inside" : "outside");
}

// The fit rect of the bitmap rows lowered by the descent of the font.
QRectF lowered(const QRectF &fit, const QFont &font)
{
    // The bitmap's text sits lower than the fit rect by the font's descent, so the rect is moved
    // down by that amount before comparing.
    return fit.translated(0, -inkora::TextMetrics::shared().measuresOfFont(font).descent);
}

struct OutlineRow
{
    const char *name;
    // Computed when the test runs, not when the table is built, so the fixture is set up first.
    std::function<QString()> result;
    const char *expected;

    // Prints only the name, since a std::function has no readable form in test output.
    friend void PrintTo(const OutlineRow &row, std::ostream *out) { *out << row.name; }
};

const QRectF kFit(10, 10, 180, 80);

const std::vector<OutlineRow> kOutlineRows = {
    {"FullRangeCoversEveryUnitOfTheText",
     [] {
         // "a" plus one emoji is 1 + 2 UTF-16 units, so the range starts at 0 with length 3.
         const auto [location, length] = CIImage::makeFullRange({QStringLiteral("a\U0001F600"), dejaVu(12), 0});
         return QStringLiteral("%1 %2").arg(location).arg(length);
     },
     "0 3"},
    {"OneLineOutlineKeepsToTheUsedSize",
     [] {
         const QPainterPath path = Bezier::createPathForStringWithFont(QStringLiteral("Hi"), dejaVu(40));
         const QSizeF used = inkora::TextLayout({QStringLiteral("Hi"), dejaVu(40), 0}).usedSize();
         // The outline must lie within the rectangle from the origin sized by the layout's used
         // size.
         return QString(path.isEmpty()                                          ? "empty"
                        : QRectF(QPointF(), used).contains(path.boundingRect()) ? "inside"
                                                                                : "outside");
     },
     "inside"},
    {"OutlineInARectFillsItsHeightCentred",
     [] {
         const QRectF rect(10, 20, 300, 40);
         const QRectF bounds = Bezier::bezierInRect(QStringLiteral("Hi"), rect, dejaVu(40)).boundingRect();
         // The outline is scaled so its height equals the rect's 40 exactly, stays narrower than
         // 300, and is centred on the rect.
         const bool fills = std::abs(bounds.height() - rect.height()) < 1e-6 && bounds.width() < rect.width();
         const bool centred = QLineF(bounds.center(), rect.center()).length() < 1e-6;
         return QString(fills && centred ? "fills the height, centred" : "elsewhere");
     },
     "fills the height, centred"},
    {"OutlineInARectOfNoGlyphsIsEmpty",
     [] {
         // A space has no glyph contours, so even scaled into a rect the path stays empty.
         return QString(Bezier::bezierInRect(QStringLiteral(" "), {0, 0, 50, 50}, dejaVu(40)).isEmpty() ? "empty"
                                                                                                        : "drawn");
     },
     "empty"},
    {"EarlierOutlineIsTheTopFloatOutline",
     [] {
         const inkora::AttributedString string(QStringLiteral("Ab"), dejaVu(30), 0);
         // Both outline functions must give equal paths for the same string and rect.
         return QString(CIImage::createPathWithFitRect(string, kFit) == CIImage::pathTopFloatInFitRect(string, kFit)
                            ? "same"
                            : "differs");
     },
     "same"},
    {"BitmapShowsWhiteTextInTheLoweredFitRect",
     [] {
         // Text drawn into a 200 × 100 bitmap is white and lies inside the fit rect lowered by the
         // descent.
         return inkOf(CIImage::bitmapInRect({QStringLiteral("Hi"), dejaVu(40), 0}, {200, 100}, kFit),
                      lowered(kFit, dejaVu(40)));
     },
     "white ink inside"},
    {"TextFieldBitmapShowsTheSameText",
     [] {
         // Alignment 2 here; the text-field drawing must still land inside the same lowered rect.
         return inkOf(CIImage::repWithTextFieldInRect({QStringLiteral("Hi"), dejaVu(40), 2}, {200, 100}, kFit),
                      lowered(kFit, dejaVu(40)));
     },
     "white ink inside"},
    {"BitmapOfNoTextIsClear",
     [] {
         // With no text there are no painted pixels at all.
         return inkOf(CIImage::bitmapInRect({}, {200, 100}, kFit), kFit);
     },
     "clear"},
};

class TextOutlineFormsTest : public ObjectsFixture, public testing::WithParamInterface<OutlineRow>
{
};

TEST_P(TextOutlineFormsTest, GivesTheOutlineOrBitmapOfItsForm)
{
    EXPECT_EQ(GetParam().result(), QString::fromUtf8(GetParam().expected));
}

// Each row runs as its own test, named after the row.
INSTANTIATE_TEST_SUITE_P(All, TextOutlineFormsTest, testing::ValuesIn(kOutlineRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
