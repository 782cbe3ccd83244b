/*
 * Tests the text-badge segmented control for badge index 3, whose text is stored under kKey.
 * Segment 0 holds custom text edited in a popover, and segment 1 removes the stored text. The
 * tests cover trimming to whole characters, storing the default at once and the typed text on
 * close, clearing back to the default, and choosing a segment from preset text. Results are
 * checked both in user defaults and in the shared badge controller.
 */
#include "shortcuts/MRKOTextBadgeShortcutSegControl.h"

#include "foundation/MRKOUtils.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "shortcuts/ShortcutsTextFields.h"
#include "tests/support/InkoraFixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

// kKey has to name the same index as kIndex, because the control stores its text under that key.
constexpr qint64 kIndex = 3;
const QString kKey = QStringLiteral("TextBadge3");

// Returns an invalid QVariant when the key is absent, and the tests use that to detect removal.
QVariant storedText()
{
    return MRKOUtils::userDefaults().objectForKey(kKey);
}

class MRKOTextBadgeShortcutSegControlTest : public InkoraFixture
{
protected:
    // Gives the control a size and shows it before use. The caller owns the result.
    std::unique_ptr<MRKOTextBadgeShortcutSegControl> makeControl()
    {
        auto control = std::make_unique<MRKOTextBadgeShortcutSegControl>(kIndex);
        control->resize(200, 24);
        control->show();
        return control;
    }
};

TEST_F(MRKOTextBadgeShortcutSegControlTest, TrimsToWholeCharactersCoveringTwentyUnits)
{
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCD");
    // Thirty one-unit characters are cut to their first 20.
    EXPECT_EQ(MRKOTextBadgeShortcutSegControl::trimStringIfNeeded(thirty), thirty.left(20));

    // The 20th unit is the first half of an emoji: the emoji stays whole.
    const QString emoji = QStringLiteral("\U0001F600");
    // Nineteen x's take units 1 to 19, and the emoji takes units 20 and 21. The trim keeps all 21
    // units and drops "yz".
    const QString straddling = QString(19, QLatin1Char('x')) + emoji + QStringLiteral("yz");
    EXPECT_EQ(MRKOTextBadgeShortcutSegControl::trimStringIfNeeded(straddling), QString(19, QLatin1Char('x')) + emoji);

    // A long paste of emoji with combining marks: never more than the characters over the first 20 units, none
    // of them broken.
    QString paste;
    // Repeats the joined, combining and flag sequences until the paste reaches at least 4000
    // units.
    while (paste.size() < 4000)
        paste += QStringLiteral("\U0001F469\u200D\U0001F4BBe\u0301\u0302\U0001F1E9\U0001F1EA");
    const QString trimmed = MRKOTextBadgeShortcutSegControl::trimStringIfNeeded(paste);
    EXPECT_TRUE(paste.startsWith(trimmed));
    // The trim keeps at least the 20 units plus whatever finishes the last character, and stays
    // under 30.
    EXPECT_GE(trimmed.size(), 20);
    EXPECT_LT(trimmed.size(), 30);
    // Neither end of the cut may split a surrogate pair.
    EXPECT_FALSE(trimmed.back().isHighSurrogate());
    EXPECT_TRUE(QString(paste.at(trimmed.size())).isEmpty() || !paste.at(trimmed.size()).isLowSurrogate());
}

TEST_F(MRKOTextBadgeShortcutSegControlTest, ChoosingTheCustomSegmentStoresTextAtOnceAndOpensTheEditor)
{
    auto control = makeControl();
    // With nothing stored, segment 1 is selected and segment 0 shows its placeholder label.
    EXPECT_EQ(control->selectedSegment(), 1);
    EXPECT_EQ(control->labelForSegment(0), QStringLiteral("Custom Badge"));

    // Choosing segment 0 stores the default text at once. The editor popover only appears after
    // the queue drains.
    control->segmentHasSeleted(0);
    EXPECT_EQ(storedText().toString(), QStringLiteral("Text"));
    EXPECT_EQ(MRKOTextBadgeController::textBadgeController().stringWithTextBadgeIndex(kIndex), QStringLiteral("Text"));
    drainMainQueue();
    ASSERT_TRUE(control->popover());
    EXPECT_TRUE(control->popover()->isShown());

    // Typed text is kept only when the editor closes, trimmed.
    control->customTextField()->setText(QString(30, QLatin1Char('w')));
    EXPECT_EQ(storedText().toString(), QStringLiteral("Text"));
    QTest::keyClick(control->customTextField(), Qt::Key_Return);
    EXPECT_EQ(storedText().toString(), QString(20, QLatin1Char('w')));
    EXPECT_EQ(control->labelForSegment(0), QString(20, QLatin1Char('w')));
    EXPECT_FALSE(control->customTextField());
}

TEST_F(MRKOTextBadgeShortcutSegControlTest, ClearedTextStoresTheDefaultAndSegmentOneRemovesTheKey)
{
    // Text stored beforehand selects segment 0 and becomes its label.
    MRKOUtils::userDefaults().setObject(QStringLiteral("Hi"), kKey);
    auto control = makeControl();
    EXPECT_EQ(control->selectedSegment(), 0);
    EXPECT_EQ(control->labelForSegment(0), QStringLiteral("Hi"));

    control->segmentHasSeleted(0);
    drainMainQueue();
    ASSERT_TRUE(control->customTextField());
    // Clearing the field and closing the popover stores the default text, not an empty string.
    control->customTextField()->clear();
    control->popover()->close();
    EXPECT_EQ(storedText().toString(), QStringLiteral("Text"));

    // Segment 1 removes the key, restores the placeholder label and leaves the controller with no
    // text for the index.
    control->segmentHasSeleted(1);
    EXPECT_FALSE(storedText().isValid());
    EXPECT_EQ(control->labelForSegment(0), QStringLiteral("Custom Badge"));
    EXPECT_FALSE(MRKOTextBadgeController::textBadgeController().stringWithTextBadgeIndex(kIndex).has_value());
}

TEST_F(MRKOTextBadgeShortcutSegControlTest, PresetTextChoosesTheSegment)
{
    auto control = makeControl();
    // Non-empty preset text selects segment 0 and stores the text. A null string selects segment 1
    // and removes the key.
    control->applyAdjustmentWithString(QStringLiteral("Step"));
    EXPECT_EQ(control->selectedSegment(), 0);
    EXPECT_EQ(storedText().toString(), QStringLiteral("Step"));

    control->applyAdjustmentWithString(QString());
    EXPECT_EQ(control->selectedSegment(), 1);
    EXPECT_FALSE(storedText().isValid());
}

} // namespace
