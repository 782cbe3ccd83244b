/*
 * Tests that a TextPicture redrawn after an edit, reusing the tiles of the image shown before, has
 * exactly the pixels of a full render, and that a layer updated keystroke by keystroke matches one
 * built fresh. Pictures are made from 32-point DejaVu text, a pill styled by a Style, a size in
 * points and a pixel size of points times scale. sharedTiles measures reuse by whether tile images
 * share their data buffers. Which edits may reuse tiles depends on the style: gradients move with
 * the text's bounds.
 */
#include "objects/TextPicture.h"

#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOTextPill.h"
#include "tests/objects/ObjectsFixture.h"

#include <set>

namespace {

class TextPictureTest : public ObjectsFixture
{
protected:
    struct Style
    {
        const char *name;
        quint64 colorType; // 1: one colour; 0: a gradient
        // Adds a half-transparent black background with insets and a 12-point corner radius.
        bool background;
        // Whether the glyphs are cut out of the background.
        bool cutOut;
        double scale;
    };

    static inkora::AttributedString text(const QString &string, qint64 alignment = 0)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(32);
        return {string, font, alignment};
    }

    static std::shared_ptr<MRKOTextPill> model(const inkora::AttributedString &string, const Style &style)
    {
        auto pill = std::make_shared<MRKOTextPill>(
            string, inkora::SrgbColor(1, 0, 0, 1), inkora::SrgbColor(0, 0, 1, 1), style.colorType, 12,
            style.background ? inkora::SrgbColor(0, 0, 0, 0.5) : inkora::SrgbColor());
        pill->setCutOutBackground(style.cutOut);
        if (style.background) {
            // Insets and radius are set only when there is a background to shape.
            pill->setTextContainerInsets({9, 12, 11, 12});
            pill->setCornerRadius(12);
        }
        return pill;
    }

    static inkora::TextPicture picture(const inkora::AttributedString &string, const Style &style, QSizeF size)
    {
        // Truncated toward zero: 470 × 175 at scale 1.5 gives 705 × 262 pixels.
        const QSize pixels(int(size.width() * style.scale), int(size.height() * style.scale));
        return {string, *model(string, style), size, pixels, style.scale};
    }

    /// The tiles of `after` that are the very images of `before`'s.
    static int sharedTiles(const platform::Contents &before, const platform::Contents &after)
    {
        // Buffer identity, not equal pixels: a tile counts as shared only if it is the very image
        // that was shown before.
        std::set<const uchar *> old;
        for (const platform::Contents::Tile &tile : before.tiles())
            old.insert(tile.image.constBits());
        int shared = 0;
        for (const platform::Contents::Tile &tile : after.tiles())
            shared += old.count(tile.image.constBits()) ? 1 : 0;
        return shared;
    }
};

} // namespace

TEST_F(TextPictureTest, AnEditDrawsOnlyTheTilesItTouchesWithThePixelsOfAWholeDrawing)
{
    const std::vector<Style> styles = {
        {"OneColour", 1, false, false, 2},
        {"OneColourOnABackground", 1, true, false, 2},
        {"GradientOnABackground", 0, true, false, 2},
        {"CutOutGradient", 0, true, true, 2},
        {"OneColourAtOneAndAHalf", 1, true, false, 1.5},
        {"OneColourAtOne", 1, true, false, 1},
    };
    const QString lines = QStringLiteral("The quick brown fox\njumps over the lazy dog\nagain and again");
    // What each edit may reuse. Nothing is reused when the text is emptied to the placeholder
    // line; a gradient that moves forces a full redraw.
    enum class Shares { Tiles, UnlessTheGradientMoves, Nothing };
    struct Edit
    {
        const char *name;
        QString before, after;
        QSizeF sizeBefore, sizeAfter;
        Shares shares;
    };
    const QSizeF size(470, 175);
    const QSizeF taller(470, 220), wider(600, 175);
    // A gradient runs along the glyphs' bounds (cut out, along the picture's): where they move, it is drawn again.
    const std::vector<Edit> edits = {
        {"ALetterTypedAtTheEnd", lines, lines + QStringLiteral("s"), size, size, Shares::Tiles},
        {"ALetterDeleted", lines + QStringLiteral("s"), lines, size, size, Shares::Tiles},
        {"ALetterInsertedInTheFirstLine", lines, QStringLiteral("The quick brown fox!") + lines.mid(19), size, size,
         Shares::Tiles},
        {"ANewLineMakesTheTextTaller", lines, lines + QStringLiteral("\nand"), size, taller,
         Shares::UnlessTheGradientMoves},
        {"ALongerLineMakesItWider", lines, lines + QStringLiteral(" and again"), size, wider,
         Shares::UnlessTheGradientMoves},
        {"HebrewAndRussian", QStringLiteral("שלום\nПривет"), QStringLiteral("שלום!\nПривет"), size, size,
         Shares::UnlessTheGradientMoves},
        {"EmptiedToThePlaceholderLine", QStringLiteral("a"), QString(), size, size, Shares::Nothing},
    };
    // Emptying the text makes the placeholder path, which warns.
    log().expectWarning(QStringLiteral("BezierPath Is Empty. Make a placeholder path."));
    for (const Style &style : styles) {
        for (const Edit &edit : edits) {
            const inkora::TextPicture before = picture(text(edit.before), style, edit.sizeBefore);
            const platform::ImagePtr shown = before.render();
            ASSERT_TRUE(shown);
            const inkora::TextPicture after = picture(text(edit.after), style, edit.sizeAfter);
            // Redrawn from the earlier picture and the image it produced; whole is drawn with no
            // earlier state.
            const platform::ImagePtr drawn = after.render(&before, shown);
            const platform::ImagePtr whole = after.render();
            ASSERT_TRUE(drawn && whole);
            EXPECT_TRUE(*drawn == *whole) << style.name << ", " << edit.name;
            const int shared = sharedTiles(*shown, *drawn);
            // Cut out, the gradient follows the picture's bounds, so it moves only when the size
            // changes. Otherwise it follows the glyphs and moves with any edit marked this way.
            const bool gradientMoves = style.colorType == 0 && edit.shares == Shares::UnlessTheGradientMoves &&
                                       (!style.cutOut || edit.sizeBefore != edit.sizeAfter);
            if (edit.shares == Shares::Nothing || gradientMoves)
                EXPECT_EQ(shared, 0) << style.name << ", " << edit.name;
            else
                EXPECT_GE(shared, int(drawn->tiles().size()) / 3) << style.name << ", " << edit.name;
        }
    }
}

TEST_F(TextPictureTest, ALayerRedrawnAfterEachKeystrokeShowsWhatAFreshLayerShows)
{
    for (const Style &style :
         {Style{"OneColourOnABackground", 1, true, false, 2}, Style{"OneColourAtOneAndAHalf", 1, true, false, 1.5},
          Style{"CutOutGradient", 0, true, true, 2}}) {
        auto layer = platform::Layer::create();
        layer->setContentsScale(style.scale);
        layer->setFrame(QRectF(40, 50, 10, 10));
        const auto pill = model(text(QString()), style);
        OpaqueContent::setTextPill(*layer, pill);
        QString typed;
        // Each keystroke grows the text, including the newline and the longer second line, and the
        // layer is updated in place.
        for (const QChar c : QStringLiteral("Hi there,\nyou! Wider")) {
            typed += c;
            pill->setAttributedString(text(typed));
            OpaqueContent::updateTextLayer(*layer);

            auto fresh = platform::Layer::create();
            fresh->setContentsScale(style.scale);
            fresh->setFrame(layer->frame());
            // The fresh layer gets a copy of the pill, so it shares no state with the layer being
            // edited.
            OpaqueContent::setTextPill(*fresh, std::static_pointer_cast<MRKOTextPill>(pill->copy()));
            OpaqueContent::updateTextLayer(*fresh);
            ASSERT_TRUE(layer->contents() && fresh->contents());
            EXPECT_EQ(layer->frame(), fresh->frame()) << style.name << ": " << typed.toStdString();
            // The frame and every pixel must match what a fresh layer shows after the same text.
            EXPECT_TRUE(*layer->contents() == *fresh->contents()) << style.name << ": " << typed.toStdString();
        }
    }
}
