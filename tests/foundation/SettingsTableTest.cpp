/*
 * Checks the static settings table. Each row's key and live field must be unique and found again
 * by lookup, and listed rows must form a prefix. The counts of listed and registered-default rows
 * are pinned, along with the value types of registered defaults. copySettingToLive must write only
 * its own live field, with integers kept exact. The first two tests need no fixture; the copy test
 * uses InkoraFixture for its user defaults.
 */
#include "foundation/SettingsTable.h"

#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"

#include <QSet>

#include <vector>

using inkora::LiveSettings;
using inkora::SettingKind;
using inkora::SettingRow;

// Each key, each live field and each delegate copy is declared by one row: a second row would be found by no
// lookup and silently never copied.
TEST(SettingsTableTest, KeysAndLiveFieldsAreDeclaredOnceAndTheListedKeysComeFirst)
{
    QSet<QString> keys;
    std::vector<inkora::LiveField> fields;
    int registered = 0;
    // Stays true until the first unlisted row; after that, any listed row breaks the ordering
    // check.
    bool listedPart = true;
    for (const SettingRow &row : inkora::settingsTable()) {
        SCOPED_TRACE(row.key);
        EXPECT_FALSE(keys.contains(inkora::settingKey(row)));
        keys.insert(inkora::settingKey(row));
        // The lookup must return this very row's address, not an equal row elsewhere.
        EXPECT_EQ(inkora::settingRow(inkora::settingKey(row)), &row);
        // A live field holding std::monostate means the row has no live copy.
        if (!std::holds_alternative<std::monostate>(row.live.field)) {
            EXPECT_EQ(std::ranges::count(fields, row.live.field), 0);
            fields.push_back(row.live.field);
            EXPECT_EQ(inkora::settingRowForLiveField(row.live.field), &row);
        }
        // A registered default is never of the colour-string or font-name kind.
        if (row.registeredDefault) {
            ++registered;
            EXPECT_NE(row.kind, SettingKind::ColourString);
            EXPECT_NE(row.kind, SettingKind::FontName);
        }
        if (!row.listed)
            listedPart = false;
        // For rows listed, listed, unlisted, listed, the fourth fails here.
        EXPECT_TRUE(row.listed || !listedPart) << "a listed row after the others";
    }
    // These counts are pinned, so adding or removing a row must update them.
    EXPECT_EQ(inkora::listedSettings().size(), 104U);
    EXPECT_EQ(registered, 62);
    // The map's size equals the flagged rows, so no registered key is lost or merged.
    EXPECT_EQ(inkora::registeredSettingsDefaults().size(), 62);
    EXPECT_EQ(inkora::settingRow(QStringLiteral("NoSuchKey")), nullptr);
}

TEST(SettingsTableTest, RegisteredDefaultsKeepTheirNumberKinds)
{
    struct Row
    {
        const char *key;
        QMetaType::Type type;
    };
    // Each key with the QMetaType its registered default must carry.
    const Row rows[] = {
        {"activateToolsKey", QMetaType::Bool},       {"EraserSize", QMetaType::LongLong},
        {"ArrowHeadRatio", QMetaType::Float},        {"MagnifyToggleScale", QMetaType::Float},
        {"DrawingOpacity", QMetaType::Double},       {"KeyboardSoundVolume", QMetaType::Double},
        {"kLowerThirdSizeScale", QMetaType::Double}, {"runOnStartupKey", QMetaType::LongLong},
    };
    const QVariantMap defaults = inkora::registeredSettingsDefaults();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(defaults.value(QLatin1String(row.key)).typeId(), int(row.type));
    }
    // The ratio is held as a float, so widening float 0.33 gives 0.33000001311302185 rather than
    // 0.33.
    EXPECT_EQ(defaults.value(QStringLiteral("ArrowHeadRatio")).toDouble(), 0.33000001311302185);
    // PenPressure has no registered default.
    EXPECT_FALSE(defaults.contains(QStringLiteral("PenPressure")));
}

class SettingsTableCopyTest : public InkoraFixture
{
};

// The copy writes integers to integer fields untouched and leaves fields of other rows alone.
TEST_F(SettingsTableCopyTest, ACopyReachesOnlyItsOwnFieldInItsOwnKind)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(9007199254740993, QStringLiteral("CustomClearScreenMask")); // not exact as a double
    defaults.setInteger(1, QStringLiteral("PenPressure"));
    LiveSettings live;
    // A snapshot used to prove that fields of other rows stay untouched.
    const LiveSettings before = live;
    inkora::copySettingToLive(*inkora::settingRow(QStringLiteral("CustomClearScreenMask")), defaults, live);
    // A detour through double would round 2^53 + 1 to 9007199254740992 and fail here.
    EXPECT_EQ(live.customClearScreenMask, 9007199254740993);
    // Copying the mask row must not change penPressure, even though the defaults now hold 1 for
    // it.
    EXPECT_EQ(live.penPressure, before.penPressure);
    inkora::copySettingToLive(*inkora::settingRow(QStringLiteral("PenPressure")), defaults, live);
    EXPECT_TRUE(live.penPressure);
    // A row without a live copy changes nothing.
    inkora::copySettingToLive(*inkora::settingRow(QStringLiteral("UndoSteps")), defaults, live);
    // UndoSteps has no live field, so an unrelated field like eraserSize keeps its value.
    EXPECT_EQ(live.eraserSize, before.eraserSize);
}
