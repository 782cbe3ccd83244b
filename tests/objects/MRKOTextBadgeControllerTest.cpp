/*
 * Checks the shared text badge controller: its counter, the writing of a number as decimal, Roman
 * or letter text, fixed badges whose text may replace their number, and the storing of both
 * numeral formats in user defaults. The controller is one shared instance, so each test first sets
 * the counter or formats it relies on.
 */
#include "objects/MRKOTextBadgeController.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/objects/ObjectsFixture.h"

namespace {

class MRKOTextBadgeControllerTest : public ObjectsFixture
{
protected:
    static MRKOTextBadgeController &badges() { return MRKOTextBadgeController::textBadgeController(); }
};

} // namespace

TEST_F(MRKOTextBadgeControllerTest, CounterGoesUpAndDownButNeverBelowOne)
{
    badges().resetCounter();
    badges().setNumeralFormat(MRKOBadgeNumeralFormatDecimal);
    EXPECT_EQ(badges().stringByIncrementingCounter(), QStringLiteral("1"));
    EXPECT_EQ(badges().stringByIncrementingCounter(), QStringLiteral("2"));
    EXPECT_EQ(badges().stringByDecrementingCounter(), QStringLiteral("1"));
    // At 1 a decrement stays at 1 instead of reaching 0.
    EXPECT_EQ(badges().stringByDecrementingCounter(), QStringLiteral("1"));
    badges().resetCounter();
    // Right after a reset a decrement still yields 1, the same text as a first increment.
    EXPECT_EQ(badges().stringByDecrementingCounter(), QStringLiteral("1"));
}

TEST_F(MRKOTextBadgeControllerTest, NumbersInEachFormat)
{
    struct Row
    {
        const char *name;
        quint64 number;
        qint64 format;
        const char *text;
    };
    // Roman covers subtractive pairs (4, 9, 1994) and writes 4000 as four Ms; 0 gives an empty
    // text; letters wrap, so 27 comes back to A; the unknown format 3 gives "0".
    const std::vector<Row> rows = {
        {"Decimal", 12, MRKOBadgeNumeralFormatDecimal, "12"},
        {"RomanFour", 4, MRKOBadgeNumeralFormatRoman, "IV"},
        {"RomanNine", 9, MRKOBadgeNumeralFormatRoman, "IX"},
        {"RomanFourteen", 14, MRKOBadgeNumeralFormatRoman, "XIV"},
        {"Roman1994", 1994, MRKOBadgeNumeralFormatRoman, "MCMXCIV"},
        {"Roman4000", 4000, MRKOBadgeNumeralFormatRoman, "MMMM"},
        {"RomanZero", 0, MRKOBadgeNumeralFormatRoman, ""},
        {"LetterA", 1, MRKOBadgeNumeralFormatLetters, "A"},
        {"LetterZ", 26, MRKOBadgeNumeralFormatLetters, "Z"},
        {"Letter27", 27, MRKOBadgeNumeralFormatLetters, "A"},
        {"UnknownFormat", 5, 3, "0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(badges().stringWithNumber(row.number, row.format), QString::fromLatin1(row.text));
    }
}

TEST_F(MRKOTextBadgeControllerTest, FixedBadgesShowTheirNumberUnlessTheyHaveAText)
{
    badges().setStaticNumeralFormat(MRKOBadgeNumeralFormatRoman);
    badges().updateStringForTextBadgeIndex(std::nullopt, 4);
    // Index 4 shows the number 5, as V, so fixed badges count from one while their indices count
    // from zero.
    EXPECT_EQ(badges().effectiveStringWithTextBadgeIndex(4), QStringLiteral("V"));
    badges().updateStringForTextBadgeIndex(QStringLiteral("Go"), 4);
    EXPECT_EQ(badges().effectiveStringWithTextBadgeIndex(4), QStringLiteral("Go"));
    // Index 10 lies outside the fixed badges, so the text is dropped and nothing is stored for it.
    badges().updateStringForTextBadgeIndex(QStringLiteral("Ignored"), 10);
    EXPECT_FALSE(badges().stringWithTextBadgeIndex(10));
    // The key uses the index itself, not the shown number.
    EXPECT_EQ(MRKOTextBadgeController::keyWithTextBadgeIndex(3), QStringLiteral("TextBadge3"));
}

TEST_F(MRKOTextBadgeControllerTest, FormatsAreStoredOnlyWhenTheyChange)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    badges().setNumeralFormat(MRKOBadgeNumeralFormatLetters);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("BadgeNumeralFormat")), 2);
    defaults.removeObjectForKey(QStringLiteral("BadgeNumeralFormat"));
    // The format already equals Letters, so nothing is written even though the stored key was
    // removed.
    badges().setNumeralFormat(MRKOBadgeNumeralFormatLetters);
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("BadgeNumeralFormat")).isValid());

    defaults.setInteger(1, QStringLiteral("BadgeStaticNumeralFormat"));
    // Rereads both formats: the static one picks up the 1 written here, the plain one falls back
    // to 0 because its key is gone.
    badges().updateNumeralFormat();
    EXPECT_EQ(badges().staticNumeralFormat(), 1);
    EXPECT_EQ(badges().numeralFormat(), 0);
}
