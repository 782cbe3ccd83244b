/*
 * Checks how the preferences pane collects and applies presets, reading the written settings file
 * after a flush. A fresh collection is parsed by a Python script to check its key count and its
 * values. Applying a preset depends on its load type: settings, shortcuts, or both. Keys a preset
 * leaves out are reset to their defaults, and per-display whiteboard keys the preset doesn't list
 * are removed. Malformed presets are refused with a warning and change nothing, and keys that are
 * not the pane's settings are logged and left out.
 */
#include "foundation/KQShortCut.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "platform/fake/FakeScreens.h"
#include "settings/MRKOPreferencesViewController.h"
#include "tests/settings/PreferencesFixture.h"
#include "tests/support/PythonReader.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>
#include <vector>

using inkora::liveSettings;

namespace {

QByteArray fileBytes()
{
    // Pending writes are flushed first, so the bytes match the defaults; a file that can't be read
    // gives empty bytes.
    InkoraFixture::writeScheduledSettings();
    QFile file(MRKOUtils::userDefaults().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The key under which a preset carries its shortcuts.
const QString kShortcuts = QStringLiteral("ShortcutsPresetDict");

} // namespace

class PreferencesPresetsTest : public PreferencesFixture
{
};

TEST_F(PreferencesPresetsTest, FreshSettingsCollectTheListedKeysWithDefaults)
{
    const std::optional<QByteArray> data = pane().collectAllPreferences();
    ASSERT_TRUE(data);
    // Reading the file with Python's plistlib checks that the data is a property list that other
    // tools can read, not only Qt.
    const PythonResult result = runPythonOnData(*data, home() + QStringLiteral("/preset.iksettings"), QStringLiteral(R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    p = plistlib.load(f)
print(len(p))
print(p['EraserSize'])
print(repr(p['ArrowHeadRatio']))
print(any(k.startswith('wb_') for k in p))
)"));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The ratio's digits show that 0.33 went through single precision before being stored as a
    // real. Without displays, no wb_ keys are collected.
    EXPECT_EQ(result.lines, (QStringList{QStringLiteral("45"), QStringLiteral("80"),
                                         QStringLiteral("0.33000001311302185"), QStringLiteral("False")}));
}

TEST_F(PreferencesPresetsTest, TwoDisplaysAddTheirWhiteboardKeys)
{
    fakes().screens->setScreens({{QRectF(0, 0, 800, 600), 1.0, 1, QStringLiteral("A")},
                                 {QRectF(800, 0, 800, 600), 1.0, 2, QStringLiteral("B")}});
    showOverlay();
    const QStringList keys = pane().settingsKeys();
    // Two displays add two keys each, at indices 0 and 1, at the end of the 104 keys.
    ASSERT_EQ(keys.size(), 108);
    EXPECT_EQ(keys.mid(104), (QStringList{QStringLiteral("wb_0"), QStringLiteral("wbHidden_0"), QStringLiteral("wb_1"),
                                          QStringLiteral("wbHidden_1")}));

    // A preset made without displays removes theirs.
    MRKOUtils::userDefaults().setInteger(2, QStringLiteral("wb_1"));
    // Load type 0 loads settings only, and the preset has no wb_ keys, so the stored wb_1 is
    // removed.
    ASSERT_TRUE(pane().applySettingsWithPresetLoadType(QVariantMap{{QStringLiteral("EraserSize"), qint64(40)}}, 0));
    EXPECT_FALSE(MRKOUtils::userDefaults().persistentDomain().contains(QStringLiteral("wb_1")));
}

TEST_F(PreferencesPresetsTest, SettingsOnlyLoadKeepsShortcutsAndFillsMissingKeysWithDefaults)
{
    platform::Defaults &store = MRKOUtils::userDefaults();
    store.setInteger(1, QStringLiteral("HidePointingDot"));
    // Neither key is in the preset, so loading resets both to their defaults.
    store.setInteger(150, QStringLiteral("EraserSize"));
    const QVariantMap preset = {
        {QStringLiteral("FadeOutTimeKey"), qint64(5)},
        {QStringLiteral("CursorHaloOpacity"), QStringLiteral("0.25")}, // old files give numbers as text
        {kShortcuts, QVariantMap{{QStringLiteral("a"), qint64(1)}}},
    };

    ASSERT_TRUE(pane().applySettingsWithPresetLoadType(preset, MRKOPresetLoadTypeSettings));

    const QVariantMap file = platform::PropertyList::parse(fileBytes()).value.toMap();
    EXPECT_EQ(file.value(QStringLiteral("FadeOutTimeKey")), QVariant(qint64(5)));
    // The text "0.25" is stored as a real, not as a string.
    EXPECT_EQ(file.value(QStringLiteral("CursorHaloOpacity")), QVariant(0.25));
    // The shortcuts entry is neither stored as a key of its own nor applied by a settings-only
    // load.
    EXPECT_FALSE(file.contains(kShortcuts));
    EXPECT_FALSE(file.contains(QStringLiteral("HidePointingDot")));
    // Left out of the preset, EraserSize falls back to its default of 80 rather than keeping 150.
    EXPECT_EQ(store.integerForKey(QStringLiteral("EraserSize")), 80);
    EXPECT_EQ(liveSettings().fadeTime, 5.0);
    EXPECT_EQ(liveSettings().eraserSize, 80);
    EXPECT_EQ(liveSettings().cursorHaloOpacity, 0.25);
}

TEST_F(PreferencesPresetsTest, ShortcutsOnlyLoadChangesNoSettingsByte)
{
    MRKOUtils::userDefaults().setInteger(150, QStringLiteral("EraserSize"));
    MRKOUtils::userDefaults().synchronize();
    // The live settings are brought up to date with the stored 150 before the baseline bytes are
    // taken.
    delegate().updateAllSettings();
    const QByteArray before = fileBytes();
    const QVariantMap preset = {{QStringLiteral("EraserSize"), qint64(40)},
                                {kShortcuts, QVariantMap{{QStringLiteral("a"), qint64(1)}}}};

    ASSERT_TRUE(pane().applySettingsWithPresetLoadType(preset, MRKOPresetLoadTypeShortcuts));

    // The file is unchanged byte for byte, so the EraserSize in the preset was not applied.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(liveSettings().eraserSize, 150);

    // Without shortcuts in it, the same load type loads the settings.
    ASSERT_TRUE(pane().applySettingsWithPresetLoadType(QVariantMap{{QStringLiteral("EraserSize"), qint64(40)}},
                                                       MRKOPresetLoadTypeShortcuts));
    // Without a shortcuts entry, the shortcuts load type falls back to loading the preset's
    // settings.
    EXPECT_EQ(liveSettings().eraserSize, 40);
}

TEST_F(PreferencesPresetsTest, SettingsAndShortcutsLoadAppliesBoth)
{
    showOverlay();
    const QString undo = QStringLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OCwzMiww"); // ctrl+shift+u
    const QVariantMap preset = {
        {QStringLiteral("EraserSize"), qint64(40)},
        {kShortcuts,
         QVariantMap{{QStringLiteral("PresetShortcuts"), QVariantMap{{QStringLiteral("ShortcutUndo"), undo}}}}},
    };

    ASSERT_TRUE(pane().applySettingsWithPresetLoadType(preset, MRKOPresetLoadTypeSettingsAndShortcuts));

    const QVariantMap file = platform::PropertyList::parse(fileBytes()).value.toMap();
    // The loaded shortcut is stored under its own key, and the preset's nesting is not kept.
    EXPECT_EQ(file.value(QStringLiteral("ShortcutUndo")).toString(), undo);
    EXPECT_FALSE(file.contains(kShortcuts));
    EXPECT_EQ(liveSettings().eraserSize, 40);
    // The delegate's undo shortcut is rebuilt from the loaded value.
    EXPECT_EQ(delegate().shortCutForProperty(QStringLiteral("undoShortCut"))->keyCode(), 32);

    // A collected preset now carries the shortcuts of the shown overlay's pane.
    const QVariantMap collected = platform::PropertyList::fromData(pane().collectAllPreferences().value()).toMap();
    // The collected shortcuts come back nested the same way they were loaded.
    EXPECT_EQ(collected.value(kShortcuts)
                  .toMap()
                  .value(QStringLiteral("PresetShortcuts"))
                  .toMap()
                  .value(QStringLiteral("ShortcutUndo")),
              undo);
}

TEST_F(PreferencesPresetsTest, RefusedPresetsChangeNothing)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char *name;
        QVariant preset;
        int loadType;
    };
    // Each row pairs a malformed preset with the load type that makes it fail: a wrong root, a
    // value of the wrong kind or NaN, or a bad shortcuts entry for load types 1 and 2.
    const std::vector<Row> rows = {
        {"RootIsNoDictionary", QVariantList{qint64(1)}, 0},
        {"IntegerKeyHoldsText", QVariantMap{{QStringLiteral("EraserSize"), QStringLiteral("big")}}, 0},
        {"DoubleKeyHoldsNaN", QVariantMap{{QStringLiteral("ArrowHeadRatio"), kNaN}}, 0},
        {"BoolKeyHoldsArray", QVariantMap{{QStringLiteral("StartGhostModeAtLaunch"), QVariantList{}}}, 0},
        {"ColourKeyHoldsNumber", QVariantMap{{QStringLiteral("TextBackgroundColor"), qint64(3)}}, 0},
        {"FontKeyHoldsData", QVariantMap{{QStringLiteral("DefaultFont"), QByteArray("x")}}, 0},
        {"ShortcutsAreNoDictionary",
         QVariantMap{{QStringLiteral("EraserSize"), qint64(40)}, {kShortcuts, QStringLiteral("x")}}, 1},
        {"ShortcutsThePaneRefuses",
         QVariantMap{{QStringLiteral("EraserSize"), qint64(40)},
                     {kShortcuts, QVariantMap{{QStringLiteral("PresetShortcuts"), qint64(5)}}}},
         2},
    };
    platform::Defaults &store = MRKOUtils::userDefaults();
    store.setInteger(150, QStringLiteral("EraserSize"));
    store.synchronize();
    const QByteArray bytes = fileBytes();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each refusal must log exactly one warning, so every row is counted on its own.
        log().expectWarning(QStringLiteral("applySettingsWithPresetLoadType: "));
        const int before = log().count(QStringLiteral("the preset is refused"));
        EXPECT_FALSE(pane().applySettingsWithPresetLoadType(row.preset, row.loadType));
        EXPECT_EQ(log().count(QStringLiteral("the preset is refused")), before + 1);
        // A refused preset leaves the file byte for byte as it was, and EraserSize stays at 150.
        EXPECT_EQ(fileBytes(), bytes);
        EXPECT_EQ(store.integerForKey(QStringLiteral("EraserSize")), 150);
    }
    // Settings-only loads ignore the shortcut entry, whatever it holds.
    EXPECT_TRUE(pane().applySettingsWithPresetLoadType(
        QVariantMap{{kShortcuts, QStringLiteral("x")}, {QStringLiteral("EraserSize"), qint64(40)}}, 0));
    EXPECT_EQ(store.integerForKey(QStringLiteral("EraserSize")), 40);
}

// A preset is a file from anyone: it must not pair the remote with another phone or rebind the activation keys.
TEST_F(PreferencesPresetsTest, APresetSetsOnlyThePanesSettingsOfTheirKind)
{
    platform::Defaults &store = MRKOUtils::userDefaults();
    // The stored service name must survive a preset that names another one.
    store.setObject(QStringLiteral("My Phone"), QStringLiteral("CurrentServiceName"));
    store.synchronize();
    const QString quit = QStringLiteral("dGVybWluYXRlOiw3ODY0MzIsMiww"); // terminate: on Super+Alt+D
    const QVariantMap preset = {
        {QStringLiteral("ConnectAutomatically"), qint64(1)},
        {QStringLiteral("CurrentServiceName"), QStringLiteral("Their Phone")},
        {QStringLiteral("WantsMouseTracking"), qint64(1)},
        {QStringLiteral("ShortcutActivate"), quit},
        {QStringLiteral("UndoSteps"), qint64(0)},
        {QStringLiteral("wb_x"), qint64(1)},
        {QStringLiteral("EraserSize"), 40.75},                 // an integer setting given as a real
        {QStringLiteral("StartGhostModeAtLaunch"), qint64(1)}, // a bool setting given as an integer
        {QStringLiteral("MouseFPSFreq"), 1e300},
        {QStringLiteral("wb_3"), qint64(2)},
        {QStringLiteral("wbHidden_3"), QStringLiteral("1")},
    };
    // Six of the preset's keys are not settings of the pane, and each must log one warning.
    for (int i = 0; i < 6; ++i)
        log().expectWarning(QStringLiteral("is no setting of the pane; left out"));

    ASSERT_TRUE(pane().applySettingsWithPresetLoadType(preset, MRKOPresetLoadTypeSettings));

    for (const char *key : {"ConnectAutomatically", "CurrentServiceName", "WantsMouseTracking", "ShortcutActivate",
                            "UndoSteps", "wb_x"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(log().count(QStringLiteral("\"%1\" is no setting of the pane; left out").arg(QLatin1String(key))), 1);
    }
    const QVariantMap file = platform::PropertyList::parse(fileBytes()).value.toMap();
    EXPECT_EQ(file.value(QStringLiteral("CurrentServiceName")), QVariant(QStringLiteral("My Phone")));
    for (const char *key : {"ConnectAutomatically", "WantsMouseTracking", "ShortcutActivate", "UndoSteps", "wb_x"})
        EXPECT_FALSE(file.contains(QLatin1String(key))) << key;
    // The real 40.75 is stored as the integer 40, so the fraction is dropped rather than rounded
    // up.
    EXPECT_EQ(file.value(QStringLiteral("EraserSize")), QVariant(qint64(40)));
    EXPECT_EQ(file.value(QStringLiteral("StartGhostModeAtLaunch")), QVariant(true));
    // A huge real given for an integer setting is still stored as an integer, not as a real.
    EXPECT_EQ(file.value(QStringLiteral("MouseFPSFreq")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(file.value(QStringLiteral("wb_3")), QVariant(qint64(2)));
    // Per-display keys with a numeric index are kept, and the text "1" is stored as a bool.
    EXPECT_EQ(file.value(QStringLiteral("wbHidden_3")), QVariant(true));
}
