/*
 * Tests collecting and applying shortcut presets on the loaded pane. A preset is a dictionary of
 * six entries, one of which maps each field to its shortcut string, and collecting serializes it
 * as a property list that parses back to the same dictionary. Applying a full preset brings back
 * the undo shortcut, a badge control's string and the Fn ghost-mode option after they were
 * changed, once the main queue runs. Input that is no usable preset changes nothing and logs one
 * warning per call.
 */
#include "shortcuts/ShortcutsPanePresets.h"

#include "foundation/KQShortCut.h"
#include "platform/PropertyList.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/MRKOActionPopupButton.h"
#include "shortcuts/MRKOTextBadgeShortcutSegControl.h"
#include "tests/shortcuts/ShortcutsPaneFixture.h"

#include <QCheckBox>

namespace {

using inkora::ShortcutsPanePresets;

constexpr quint16 kU = 32;
constexpr quint64 kCommandShift = 0x120000;

/// Presets of their own on the loaded pane, beside the pane's own.
class ShortcutsPanePresetsTest : public ShortcutsPaneFixture
{
protected:
    // The undo field's shortcut as a string, the form the preset dictionary keeps under
    // PresetShortcuts.
    QString undo() { return field("ShortcutUndo").shortCut()->shortcutObjectStringValue(); }
};

TEST_F(ShortcutsPanePresetsTest, WhatIsCollectedAppliesBackOverLaterChanges)
{
    ShortcutsPanePresets presets(pane());
    const QString undoBefore = undo();
    const QVariantMap dict = presets.shortcutsPresetDict();
    EXPECT_EQ(dict.size(), 6);
    EXPECT_EQ(dict.value(QStringLiteral("PresetShortcuts")).toMap().value(QStringLiteral("ShortcutUndo")),
              QVariant(undoBefore));
    const std::optional<QByteArray> data = presets.collectShortcutPresetData();
    ASSERT_TRUE(data);
    const QVariant parsed = platform::PropertyList::parse(*data).value;
    ASSERT_EQ(parsed.toMap(), dict);

    // Changes three things a preset covers: the undo key, the first badge's string, and the Fn
    // checkbox, flipped from its preset value.
    field("ShortcutUndo").assignShortcut(KQShortCut::shortCutWithKeyCode(kU, kCommandShift, nullptr, QString()));
    pane().badgeSegControls()[0]->applyAdjustmentWithString(QStringLiteral("Hello"));
    pane().allowFnInGhostModeButton()->setChecked(
        !dict.value(QStringLiteral("PresetUseFnShortcutsInGhostMode")).toBool());
    ASSERT_NE(undo(), undoBefore);

    presets.applyShortcutsFromPreset(parsed, MRKOShortcutPresetLoadTypeFull);
    drainMainQueue();
    EXPECT_EQ(undo(), undoBefore);
    // The badge's string comes back empty, not "Hello".
    EXPECT_EQ(pane().badgeSegControls()[0]->string(), QString());
    EXPECT_EQ(pane().allowFnInGhostModeButton()->isChecked(),
              dict.value(QStringLiteral("PresetUseFnShortcutsInGhostMode")).toBool());
    EXPECT_EQ(presets.shortcutsPresetDict(), dict);
}

TEST_F(ShortcutsPanePresetsTest, NothingUsableChangesNothingAndSaysSoOnce)
{
    ShortcutsPanePresets presets(pane());
    const QVariantMap before = presets.shortcutsPresetDict();
    log().expectWarning(QStringLiteral("applyShortcutsFromPreset:"));
    // An invalid variant, a list, an empty map and a map whose shortcuts entry is a number each
    // count as unusable.
    for (const QVariant &preset : {QVariant(), QVariant(QVariantList{qint64(1)}), QVariant(QVariantMap()),
                                   QVariant(QVariantMap{{QStringLiteral("PresetShortcuts"), qint64(5)}})}) {
        // Counting before each call checks exactly one warning line per unusable preset.
        const int lines = log().count(QStringLiteral("applyShortcutsFromPreset:"));
        presets.applyShortcutsFromPreset(preset, MRKOShortcutPresetLoadTypeFull);
        EXPECT_EQ(log().count(QStringLiteral("applyShortcutsFromPreset:")), lines + 1) << preset.typeName();
        EXPECT_EQ(presets.shortcutsPresetDict(), before) << preset.typeName();
    }
}

} // namespace
