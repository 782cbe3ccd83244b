/*
 * Checks the text pill model: the insets and corner radius it puts around its text, the frame of
 * its layer, copying and comparing, its keyed archive as read back by the app and by Python's
 * plistlib, the refusal of damaged attributed strings, font fallback on decode, and its resize
 * handle. SetUp installs fixed font metrics for every test and TearDown removes them, so inset
 * results do not depend on the fonts installed. Round trips go through a layer, since archiving
 * and decoding act on layers rather than on bare models.
 */
#include "objects/MRKOTextPill.h"

#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKOFontUtils.h"
#include "objects/ObjectArchiving.h"
#include "objects/TextLayout.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "tests/objects/ObjectsFixture.h"
#include "tests/support/PythonReader.h"

#include <QFontInfo>

#include <cmath>
#include <limits>

namespace {

// 48-point measures whose inset rule gives 9 above the capitals and 11 below the baseline.
class FixedMetrics final : public inkora::TextMetrics
{
public:
    [[nodiscard]] inkora::FontMeasures measuresOfFont(const QFont &) const override { return {40, 10, 1, 31}; }
};

class MRKOTextPillTest : public ObjectsFixture
{
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        inkora::TextMetrics::setShared(std::make_shared<FixedMetrics>());
    }
    void TearDown() override
    {
        inkora::TextMetrics::setShared(nullptr);
        ObjectsFixture::TearDown();
    }

    static QFont font48()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(48);
        return font;
    }

    // Builds a one-run 48-point text with red and blue colours; the background argument decides
    // whether the pill gets insets at all, as the inset test shows.
    static std::shared_ptr<MRKOTextPill> makeText(const QString &text, const inkora::SrgbColor &background)
    {
        return std::make_shared<MRKOTextPill>(inkora::AttributedString(text, font48(), 0),
                                              inkora::SrgbColor(1, 0, 0, 1), inkora::SrgbColor(0, 0, 1, 1), 1, 12,
                                              background);
    }

    // Archives a copy attached to a fresh layer, so the pill under test is never attached itself,
    // and decodes it again; nullptr means either step failed, which callers catch with
    // ASSERT_TRUE.
    static std::shared_ptr<MRKOTextPill> roundTrip(const MRKOTextPill &pill)
    {
        auto layer = platform::Layer::create();
        OpaqueContent::setTextPill(*layer, std::static_pointer_cast<MRKOTextPill>(pill.copy()));
        const std::optional<QByteArray> data = OpaqueContent::layerDataToSave(*layer);
        if (!data)
            return nullptr;
        const platform::LayerPtr back = OpaqueContent::layerWithData(*data);
        return back ? OpaqueContent::textPill(*back) : nullptr;
    }
};

// Half-transparent black: a valid background colour, which is what turns the insets on.
const inkora::SrgbColor kBlackHalf(0, 0, 0, 0.5);

// An attributed string as a damaged or hostile archive might hold it.
class ForgedText final : public platform::Archivable
{
public:
    ForgedText(QString text, QVariantList lengths, QVariantList sizes)
        : m_text(std::move(text)), m_lengths(std::move(lengths)), m_sizes(std::move(sizes))
    {}
    // Giving the class name of an attributed string makes the decoder read this object as one,
    // with text, run lengths and font sizes as the row gives them; only one font name and one
    // alignment are written.
    [[nodiscard]] QString archiveClassName() const override { return QStringLiteral("NSAttributedString"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        coder.encodeString(m_text, QStringLiteral("string"));
        coder.encodeArray(m_lengths, QStringLiteral("runLengths"));
        coder.encodeArray({QStringLiteral("DejaVuSans")}, QStringLiteral("fontNames"));
        coder.encodeArray(m_sizes, QStringLiteral("fontSizes"));
        coder.encodeArray({qint64(0)}, QStringLiteral("alignments"));
    }

private:
    QString m_text;
    QVariantList m_lengths;
    QVariantList m_sizes;
};

} // namespace

TEST_F(MRKOTextPillTest, InsetsFollowTheFontAndTheBackgroundStyle)
{
    struct Row
    {
        const char *name;
        inkora::SrgbColor background;
        bool disabled;
        qint64 style;
        inkora::EdgeInsets insets;
        double radius;
    };
    // The pill style adds 4 to each edge of the round and sharp insets; no background colour, or a
    // disabled one, gives zero insets and a zero radius.
    const std::vector<Row> rows = {
        {"RoundCorners", kBlackHalf, false, MRKOTextBackgroundCornerStyleRound, {6, 12, 4, 12}, 12},
        {"SharpCorners", kBlackHalf, false, MRKOTextBackgroundCornerStyleSharp, {6, 12, 4, 12}, 12},
        {"PillShaped", kBlackHalf, false, MRKOTextBackgroundCornerStylePill, {10, 16, 8, 16}, 12},
        {"NoBackground", {}, false, MRKOTextBackgroundCornerStylePill, {0, 0, 0, 0}, 0},
        {"BackgroundDisabled", kBlackHalf, true, MRKOTextBackgroundCornerStyleRound, {0, 0, 0, 0}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto pill = makeText(QStringLiteral("Hello"), row.background);
        pill->setBackgroundDisabled(row.disabled);
        pill->setTextBackgroundCornerStyle(row.style);
        // Starts at -1 so the test also proves the radius is written when the insets are zero.
        double radius = -1;
        EXPECT_EQ(pill->textContainerInsetsWithFont(std::nullopt, &radius), row.insets);
        EXPECT_EQ(radius, row.radius);
    }
}

TEST_F(MRKOTextPillTest, LayerFrameKeepsTheLeftAndTopEdgesRoundedOutwards)
{
    // With no insets, x and y are floored to 10 and 20 while the right and top edges, 110 and
    // 50.75, are rounded up, giving 100 by 31; in the second frame the width is 50 + 12 + 12 = 74,
    // the height 40 + 6 + 4 = 50 and y = 100 + 20 - 50 = 70.
    EXPECT_EQ(MRKOTextPill::layerFrameWithInsets({}, QRectF(10.5, 20.25, 99.5, 30.5), QSizeF(99.5, 30.5)),
              QRectF(10, 20, 100, 31));
    // Taller text grows downwards: the top edge (y + height) stays.
    EXPECT_EQ(MRKOTextPill::layerFrameWithInsets({6, 12, 4, 12}, QRectF(0, 100, 50, 20), QSizeF(50, 40)),
              QRectF(0, 70, 74, 50));
}

TEST_F(MRKOTextPillTest, CopiesAndDecodedModelsAreNeverInitialAndCompareWithoutIt)
{
    auto pill = makeText(QStringLiteral("Hello"), kBlackHalf);
    pill->setBadge(true);
    pill->setTextContainerInsets({1, 2, 3, 4});
    pill->setCornerRadius(7);
    // A pill from the constructor starts as the initial pill; the flag must be set here to show
    // that copying and decoding clear it.
    ASSERT_TRUE(pill->initialPill());
    const auto copy = std::static_pointer_cast<MRKOTextPill>(pill->copy());
    EXPECT_FALSE(copy->initialPill());
    // Equality ignores the initial flag, since only the copy has lost it.
    EXPECT_TRUE(pill->isEqualToPill(copy.get()));

    const std::shared_ptr<MRKOTextPill> decoded = roundTrip(*pill);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->initialPill());
    EXPECT_TRUE(pill->isEqualToPill(decoded.get()));
    EXPECT_EQ(decoded->attributedString().string(), QStringLiteral("Hello"));
    // The 48-point size survives the archive.
    EXPECT_EQ(decoded->attributedString().fontAtIndex(0)->pointSizeF(), 48.0);

    // Without a background colour a text is not even equal to its own copy.
    auto plain = makeText(QStringLiteral("Hi"), {});
    EXPECT_FALSE(plain->isEqualToPill(plain->copy().get()));
}

TEST_F(MRKOTextPillTest, ArchiveReadsAsATextObjectWhateverItsToolType)
{
    auto pill = makeText(QStringLiteral("Hi"), kBlackHalf);
    pill->setToolType(5);
    auto layer = platform::Layer::create();
    layer->setModel(pill);
    const std::optional<QByteArray> data = OpaqueContent::layerDataToSave(*layer);
    ASSERT_TRUE(data);
    // A model of tool type 5 is no text layer for the archive: it goes under "pill" and still reads as text.
    const platform::LayerPtr back = OpaqueContent::layerWithData(*data);
    ASSERT_TRUE(back);
    const auto model = std::dynamic_pointer_cast<MRKOTextPill>(back->model());
    ASSERT_TRUE(model);
    // Decoding gives tool type 3 whatever tool type was archived.
    EXPECT_EQ(model->toolType(), 3u);
    EXPECT_TRUE(OpaqueContent::textPill(*back));
}

TEST_F(MRKOTextPillTest, PythonReadsTheTextPillUnderItsOwnKey)
{
    auto layer = platform::Layer::create();
    OpaqueContent::setTextPill(*layer, makeText(QStringLiteral("Hi"), kBlackHalf));
    const std::optional<QByteArray> data = OpaqueContent::layerDataToSave(*layer);
    ASSERT_TRUE(data);
    // The script follows the archive's UID references from $top to the pill and its attributed
    // string and prints three lines: which top keys exist, the text with its font sizes, and the
    // pill's keys in the order the archive holds them, so the expected list also pins the encoding
    // order.
    const QString script = QStringLiteral(R"(
import plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
top, objs = a['$top'], a['$objects']
print('textPill' in top, 'pill' in top)
pill = objs[top['textPill'].data]
text = objs[pill['attributedString'].data]
print(objs[text['string'].data], [objs[u.data] for u in objs[text['fontSizes'].data]['NS.objects']])
print(' '.join(k for k in pill.keys() if k != '$class'))
)");
    // The script opens the file at this path as sys.argv[1].
    const PythonResult python = runPythonOnData(*data, home() + QStringLiteral("/text.archive"), script);
    ASSERT_TRUE(python.ok) << qPrintable(python.error);
    const QStringList expected{
        QStringLiteral("True False"),
        QStringLiteral("Hi [48.0]"),
        QStringLiteral("toolType color1 color2 colorType startDirection thickness attributedString backgroundColor "
                       "cornerRadius backgroundDisabled cutOutBackground badge textBackgroundCornerStyle "
                       "textContainerInsets"),
    };
    EXPECT_EQ(python.lines, expected);
}

TEST_F(MRKOTextPillTest, DamagedTextRefusesTheLayer)
{
    struct Row
    {
        const char *name;
        QString text;
        QVariantList lengths;
        QVariantList sizes;
        const char *reason;
    };
    // A run of 3 neither covers the five-letter text nor fits the two-letter one; sizes of -1 and
    // 5000 are out of range; 100001 characters are refused even though the run covers them
    // exactly.
    const std::vector<Row> rows = {
        {"RunsTooShort", QStringLiteral("Hello"), {qint64(3)}, {48.0}, "tile"},
        {"RunsTooLong", QStringLiteral("Hi"), {qint64(3)}, {48.0}, "tile"},
        {"SizeNegative", QStringLiteral("Hi"), {qint64(2)}, {-1.0}, "font size"},
        {"SizeTooLarge", QStringLiteral("Hi"), {qint64(2)}, {5000.0}, "font size"},
        {"TextTooLong", QString(100001, QLatin1Char('a')), {qint64(100001)}, {48.0}, "longer"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        platform::KeyedArchiver archiver;
        archiver.encodeObject(std::make_shared<ForgedText>(row.text, row.lengths, row.sizes), QStringLiteral("text"));
        const std::optional<QByteArray> data = archiver.encodedData();
        ASSERT_TRUE(data);
        // Each row must log a warning matching its reason.
        log().expectWarning(QString::fromLatin1(row.reason));
        std::optional<inkora::AttributedString> decoded;
        // The decode fails inside the top-level read, so the whole read reports failure and no
        // string is produced.
        const bool read = platform::KeyedUnarchiver::unarchiveTopLevel(*data, [&decoded](platform::KeyedUnarchiver &c) {
            decoded = inkora::decodeAttributedString(c, QStringLiteral("text"));
        });
        EXPECT_FALSE(read);
        EXPECT_FALSE(decoded);
    }
}

TEST_F(MRKOTextPillTest, UnknownFontsReadAsTheSystemFont)
{
    auto pill = makeText(QStringLiteral("Hi"), kBlackHalf);
    QFont missing(QStringLiteral("No Such Family Anywhere"));
    missing.setPointSizeF(30);
    pill->setAttributedString(inkora::AttributedString(QStringLiteral("Hi"), missing, 0));
    const std::shared_ptr<MRKOTextPill> decoded = roundTrip(*pill);
    ASSERT_TRUE(decoded);
    const QFont font = *decoded->attributedString().fontAtIndex(0);
    EXPECT_EQ(font.pointSizeF(), 30.0);
    // QFontInfo compares the families actually resolved, since QFont::family would just return the
    // requested names.
    EXPECT_EQ(QFontInfo(font).family(), QFontInfo(MRKOFontUtils::systemFontOfSize(30)).family());
}

TEST_F(MRKOTextPillTest, OneHandleAtTheBottomRight)
{
    auto pill = makeText(QStringLiteral("Hi"), {});
    const QRectF frame(0, 0, 100, 50);
    // The top is at y + height here, so (100, 0) is the bottom-right corner and the only handle;
    // the top-left corner and the middle of the top edge hit nothing.
    EXPECT_EQ(pill->handleAtPoint(QPointF(100, 0), frame), MRKOPillHandleBottomRight);
    EXPECT_EQ(pill->handleAtPoint(QPointF(0, 50), frame), MRKOPillHandleNone);
    EXPECT_EQ(pill->handleAtPoint(QPointF(50, 50), frame), MRKOPillHandleNone);
}
