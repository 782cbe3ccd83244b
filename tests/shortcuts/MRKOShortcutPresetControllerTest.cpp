/*
 * Tests the shortcut preset controller and the pane's loading of presets. Saved presets are binary
 * property lists, checked here by a plistlib script. applyShortcutsFromPreset applies everything,
 * only shortcuts or only the other options, depending on the load type. It refuses a whole preset
 * when any key has the wrong type, and refuses files in other formats, too large or nested too
 * deep. The controller's menu drives loading, exporting, saving and moving to the bin, and the bin
 * move runs off the main thread. The fixture supplies the pane, its fields, fake panels, a log and
 * a presets folder.
 */
#include "shortcuts/MRKOShortcutPresetController.h"

#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "platform/PropertyList.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeOpenPanel.h"
#include "platform/fake/FakeSavePanel.h"
#include "settings/MRKOSavePresetPopover.h"
#include "shortcuts/KQTextField.h"
#include "shortcuts/MRKOActionPopupButton.h"
#include "shortcuts/MRKOTextBadgeShortcutSegControl.h"
#include "shortcuts/ShortcutPreset.h"
#include "tests/shortcuts/ShortcutsPaneFixture.h"
#include "tests/support/HangingFileSystem.h"
#include "tests/support/PythonReader.h"
#include "tests/support/WaitFor.h"
#include "tools/MRKOColorSegmentedControl.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// Key code and flags used to record Ctrl+Shift+U for undo. The two strings are undo's stored forms
// for that recording and for its default.
constexpr quint16 kU = 32;
constexpr quint64 kCommandShift = 0x120000;
const QString kUndoCtrlShiftU = QStringLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OCwzMiww");
const QString kUndoDefault = QStringLiteral("dW5kb1dpdGhFdmVudDosMTA0ODU3Niw2LDA=");

} // namespace

class MRKOShortcutPresetControllerTest : public ShortcutsPaneFixture
{
protected:
    // The shared controller; its menu is the one set on the pane's presets button.
    MRKOShortcutPresetController &presets() { return MRKOShortcutPresetController::sharedPresets(); }

    /// The menu's top-level item titled so; null when none.
    QAction *item(const QString &title)
    {
        for (QAction *action : presets().menu()->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }
    /// The item of a preset's submenu.
    QAction *presetItem(const QString &preset, const QString &title)
    {
        // Null when the preset has no item or the item has no submenu.
        QAction *entry = item(preset);
        if (!entry || !entry->menu())
            return nullptr;
        for (QAction *action : entry->menu()->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }
    // Undo's current shortcut in stored string form, compared with the two constants.
    QString undo() { return field("ShortcutUndo").shortCut()->shortcutObjectStringValue(); }
    void recordCtrlShiftUForUndo()
    {
        field("ShortcutUndo").assignShortcut(KQShortCut::shortCutWithKeyCode(kU, kCommandShift, nullptr, QString()));
        ASSERT_EQ(undo(), kUndoCtrlShiftU);
    }
    /// A preset of ctrl+shift+u for undo, nothing on slot 0, a badge text, a swatch and Fn not allowed (the
    /// registered default allows it).
    QVariantMap fullPreset()
    {
        return {
            {QStringLiteral("PresetShortcuts"), QVariantMap{{QStringLiteral("ShortcutUndo"), kUndoCtrlShiftU}}},
            {QStringLiteral("PresetSingleKeyActions"), QVariantList{qint64(0)}},
            {QStringLiteral("PresetCustomTextBadges"), QVariantList{QStringLiteral("Hello")}},
            {QStringLiteral("PresetCustomColorSwatches"),
             QVariantList{QStringLiteral("0.100000+0.200000+0.300000+1.000000")}},
            {QStringLiteral("PresetUseFnShortcutsInGhostMode"), qint64(0)},
        };
    }
    // True when fullPreset's other options have been applied: slot 0 action 0, badge "Hello", a
    // valid swatch colour and Fn unchecked.
    bool otherOptionsApplied()
    {
        return pane().actionSlots()[0]->extraAction() == 0 && pane().badgeSegControls()[0]->string() == "Hello" &&
               pane().colorSegControls()[0]->color().isValid() && !pane().allowFnInGhostModeButton()->isChecked();
    }
    // True when the options are still at the values restoreAllAdjustment gives: slot 0 action 27,
    // no badge text, no swatch colour and Fn checked.
    bool otherOptionsUntouched()
    {
        return pane().actionSlots()[0]->extraAction() == 27 && pane().badgeSegControls()[0]->string().isNull() &&
               !pane().colorSegControls()[0]->color().isValid() && pane().allowFnInGhostModeButton()->isChecked();
    }
};

// The saved file must start with the bplist00 header and hold six sorted keys. It has 30 integer
// slot actions, slot 25 being 47, ten empty badges and 10 swatches. It holds 63 shortcuts with
// undo at its default, and the Fn flag is 1.
TEST_F(MRKOShortcutPresetControllerTest, SavedPresetIsABinaryListOfTheSixKeys)
{
    presets().savePresetWithName(QStringLiteral("Mine"));

    QFile file(QDir(presetsFolder()).filePath(QStringLiteral("Mine.ikshortcuts")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The script is given a file path as its first argument and prints one line per check.
    const PythonResult result =
        runPythonOnData(file.readAll(), home() + QStringLiteral("/check.plist"), QStringLiteral(R"(
import plistlib, sys
data = open(sys.argv[1], 'rb').read()
p = plistlib.loads(data)
print(data[:8].decode())
print(','.join(sorted(p)))
s = p['PresetSingleKeyActions']
print(len(s), all(type(v) is int for v in s), s[25])
print(p['PresetCustomTextBadges'] == [''] * 10, len(p['PresetCustomColorSwatches']))
print(p['PresetShortcuts']['ShortcutUndo'], len(p['PresetShortcuts']), p['PresetUseFnShortcutsInGhostMode'])
)"));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Output lines are joined with "|" so a mismatch shows the whole output in one message.
    EXPECT_EQ(result.lines.join(QLatin1Char('|')).toStdString(),
              QStringList({QStringLiteral("bplist00"),
                           QStringLiteral("AppVersion,PresetCustomColorSwatches,PresetCustomTextBadges,PresetShortcuts,"
                                          "PresetSingleKeyActions,PresetUseFnShortcutsInGhostMode"),
                           QStringLiteral("30 True 47"), QStringLiteral("True 10"), kUndoDefault + " 63 1"})
                  .join(QLatin1Char('|'))
                  .toStdString());
}

// Load type 0 applies both parts, 1 only the shortcuts and 2 only the other options. The unknown
// type 3 applies nothing. Each row starts from restoreAllAdjustment, and the Ctrl+Shift+U hot key
// is grabbed only when shortcuts were applied.
TEST_F(MRKOShortcutPresetControllerTest, EachLoadTypeAppliesItsPartOnly)
{
    const struct
    {
        const char *name;
        int loadType;
        bool shortcuts;
        bool others;
    } rows[] = {
        {"Full", 0, true, true},
        {"ShortcutsOnly", 1, true, false},
        {"OtherOptionsOnly", 2, false, true},
        {"Unknown", 3, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        pane().restoreAllAdjustment();
        ASSERT_EQ(undo(), kUndoDefault);
        ASSERT_TRUE(otherOptionsUntouched());

        pane().applyShortcutsFromPreset(fullPreset(), row.loadType);
        // The checks run only after the main queue is drained.
        drainMainQueue();

        EXPECT_EQ(undo(), row.shortcuts ? kUndoCtrlShiftU : kUndoDefault);
        EXPECT_EQ(hotKeys().isGrabbed(kU, 0x300), row.shortcuts);
        EXPECT_EQ(row.others ? otherOptionsApplied() : otherOptionsUntouched(), true);
    }
}

// With an empty shortcut map, a full load changes no shortcut and makes no hot-key call, yet still
// applies the other options.
TEST_F(MRKOShortcutPresetControllerTest, EmptyShortcutsLoadedFullyChangeNoShortcut)
{
    recordCtrlShiftUForUndo();
    // Clearing the calls leaves only those the load makes.
    hotKeys().clearCalls();
    QVariantMap preset = fullPreset();
    preset.insert(QStringLiteral("PresetShortcuts"), QVariantMap());

    pane().applyShortcutsFromPreset(preset, 0);

    EXPECT_EQ(undo(), kUndoCtrlShiftU);
    EXPECT_TRUE(hotKeys().calls().empty());
    EXPECT_TRUE(otherOptionsApplied());
}

// Each row gives one key a wrong type. The load logs exactly one warning naming the key path,
// dotted for an entry inside PresetShortcuts. It changes nothing: the settings file stays byte for
// byte the same, undo stays default and the options stay untouched. So every key is checked before
// any part is applied.
TEST_F(MRKOShortcutPresetControllerTest, WronglyTypedPresetsChangeNothingAndSayWhichKey)
{
    const auto with = [this](const QString &key, const QVariant &value) {
        QVariantMap preset = fullPreset();
        preset.insert(key, value);
        return preset;
    };
    const struct
    {
        const char *name;
        QVariantMap preset;
        const char *line;
    } rows[] = {
        {"NumberForShortcuts", with(QStringLiteral("PresetShortcuts"), qint64(5)), "\"PresetShortcuts\" holds"},
        {"UnreadableShortcut",
         with(QStringLiteral("PresetShortcuts"), QVariantMap{{QStringLiteral("ShortcutRedo"), QStringLiteral("x")}}),
         "\"PresetShortcuts.ShortcutRedo\" holds"},
        {"TextForSlot", with(QStringLiteral("PresetSingleKeyActions"), QVariantList{QStringLiteral("brush")}),
         "\"PresetSingleKeyActions\" holds"},
        {"SlotsNotAnArray", with(QStringLiteral("PresetSingleKeyActions"), qint64(3)),
         "\"PresetSingleKeyActions\" holds"},
        {"NumberForBadge", with(QStringLiteral("PresetCustomTextBadges"), QVariantList{qint64(1)}),
         "\"PresetCustomTextBadges\" holds"},
        {"DataForSwatch", with(QStringLiteral("PresetCustomColorSwatches"), QVariantList{QByteArray("x")}),
         "\"PresetCustomColorSwatches\" holds"},
        {"DictionaryForFn", with(QStringLiteral("PresetUseFnShortcutsInGhostMode"), QVariantMap()),
         "\"PresetUseFnShortcutsInGhostMode\" holds"},
    };
    // Synchronizing writes the settings to disk so the file can be compared byte for byte.
    MRKOUtils::userDefaults().synchronize();
    const QByteArray before = settingsFile();
    ASSERT_FALSE(before.isEmpty());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing per row makes the warning count belong to this row.
        log().clear();
        log().expectWarning(QStringLiteral("applyShortcutsFromPreset:"));

        pane().applyShortcutsFromPreset(row.preset, 0);

        EXPECT_EQ(log().count(QStringLiteral("applyShortcutsFromPreset:")), 1);
        EXPECT_TRUE(log().contains(QLatin1String(row.line))) << log().lines().join('\n').toStdString();
        EXPECT_EQ(settingsFile(), before);
        EXPECT_EQ(undo(), kUndoDefault);
        EXPECT_TRUE(otherOptionsUntouched());
    }
}

// Slot 0 asks for action 99, which no item carries, so slot 0 keeps 27 and one warning is logged.
// Slots 1 and 3 take 41 and 5, and slot 1's value is stored under SingleKeyActionSlot1.
TEST_F(MRKOShortcutPresetControllerTest, ASlotActionNoItemCarriesLeavesThatSlot)
{
    log().expectWarning(QStringLiteral("no single-key action 99"));
    pane().applyShortcutsFromPreset(QVariantMap{{QStringLiteral("PresetSingleKeyActions"),
                                                 QVariantList{qint64(99), qint64(41), qint64(28), qint64(5)}}},
                                    2);

    EXPECT_EQ(pane().actionSlots()[0]->extraAction(), 27u);
    EXPECT_EQ(pane().actionSlots()[1]->extraAction(), 41u);
    EXPECT_EQ(MRKOUtils::userDefaults().integerForKey(QStringLiteral("SingleKeyActionSlot1")), 41);
    EXPECT_EQ(pane().actionSlots()[3]->extraAction(), 5u);
    EXPECT_EQ(log().count(QStringLiteral("no single-key action")), 1);
}

// Plain-text and XML presets load after a line saying the binary format does not match. A file
// whose top level is an array loads nothing and logs that the preset has no content.
TEST_F(MRKOShortcutPresetControllerTest, OtherFormatsLoadAfterTheirLineAndBadOnesSayNoContent)
{
    // The old plain-text format holds every scalar as text: numbers arrive as decimal strings.
    QDir(presetsFolder()).mkpath(QStringLiteral("."));
    QFile plain(QDir(presetsFolder()).filePath(QStringLiteral("Plain.ikshortcuts")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // The old format is written by hand, with every number as text.
    plain.write("{ PresetShortcuts = { ShortcutUndo = \"" + kUndoCtrlShiftU.toLatin1() +
                "\"; }; PresetSingleKeyActions = ( 0 ); PresetCustomTextBadges = ( Hello ); "
                "PresetCustomColorSwatches = ( \"0.100000+0.200000+0.300000+1.000000\" ); "
                "PresetUseFnShortcutsInGhostMode = 0; }");
    plain.close();
    writePreset(QStringLiteral("Xml"), fullPreset(), true);
    writePreset(QStringLiteral("Array"), QVariantList{qint64(1)});
    // Rebuilding the menu lists the files just written.
    presets().updatePresetsMenu();

    for (const char *name : {"Plain", "Xml"}) {
        SCOPED_TRACE(name);
        pane().restoreAllAdjustment();
        log().clear();
        presetItem(QLatin1String(name), QStringLiteral("Load Full Preset"))->trigger();
        EXPECT_TRUE(log().contains(QStringLiteral("ikshortcuts Plist format does not match")));
        EXPECT_EQ(undo(), kUndoCtrlShiftU);
        EXPECT_TRUE(otherOptionsApplied());
    }

    log().expectWarning(QStringLiteral("applyShortcutsFromPreset: Preset has no content"));
    presetItem(QStringLiteral("Array"), QStringLiteral("Load Full Preset"))->trigger();
    EXPECT_TRUE(log().contains(QStringLiteral("applyShortcutsFromPreset: Preset has no content")));
}

TEST_F(MRKOShortcutPresetControllerTest, FilesTooLargeOrTooDeepAreNotRead)
{
    QVariant deep = QVariantList{qint64(1)};
    // After the loop the single number sits inside 21 nested lists.
    for (int i = 0; i < 20; ++i)
        deep = QVariantList{deep};
    const QString deepPath =
        writePreset(QStringLiteral("Deep"), QVariantMap{{QStringLiteral("PresetSingleKeyActions"), deep}});
    const QString largePath = writePreset(
        QStringLiteral("Large"), QVariantMap{{QStringLiteral("AppVersion"), QString(600 * 1024, QChar(0xE9))}});
    ASSERT_GT(QFileInfo(largePath).size(), 1024 * 1024);
    log().expectWarning(QStringLiteral("is larger than 1048576 bytes"));
    log().expectWarning(QStringLiteral("depth"));
    log().expectWarning(QStringLiteral("nest"));
    log().expectWarning(QStringLiteral("Preset has no content"));

    // presetWithPath reads neither file, so each apply logs "no content", two in all.
    for (const QString &path : {deepPath, largePath})
        pane().applyShortcutsFromPreset(MRKOShortcutPresetController::presetWithPath(path), 0);

    EXPECT_EQ(log().count(QStringLiteral("Preset has no content")), 2);
    EXPECT_TRUE(log().contains(QStringLiteral("is larger than 1048576 bytes")));
    EXPECT_TRUE(otherOptionsUntouched());
}

// An empty folder shows a disabled placeholder and a disabled Export All. Saving "Mine" twice
// leaves one preset whose submenu carries tags 0 to 5. The second save replaced the first, so
// loading its shortcuts after restoreDefaults gives Ctrl+Shift+U.
TEST_F(MRKOShortcutPresetControllerTest, MenuListsThePresetsWithTheirItems)
{
    presets().updatePresetsMenu();
    EXPECT_EQ(presets().menu()->title(), QStringLiteral("Manage Shortcuts Presets"));
    ASSERT_NE(item(QStringLiteral("There are no saved presets yet")), nullptr);
    EXPECT_FALSE(item(QStringLiteral("There are no saved presets yet"))->isEnabled());
    EXPECT_FALSE(item(QStringLiteral("Export All Presets"))->isEnabled());
    EXPECT_EQ(pane().shortcutPresetsButton()->menu(), presets().menu());

    presets().savePresetWithName(QStringLiteral("Mine"));
    recordCtrlShiftUForUndo();
    presets().savePresetWithName(QStringLiteral("Mine"));

    EXPECT_EQ(presets().presetNames(), QStringList{QStringLiteral("Mine")});
    EXPECT_TRUE(item(QStringLiteral("Export All Presets"))->isEnabled());
    EXPECT_EQ(item(QStringLiteral("There are no saved presets yet")), nullptr);
    QStringList titles;
    // Separators are skipped; the tag property gives each item's number, the first three matching
    // the load types above.
    for (const QAction *action : item(QStringLiteral("Mine"))->menu()->actions()) {
        if (!action->isSeparator())
            titles << action->text() + QLatin1Char(':') + action->property("tag").toString();
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Load Full Preset:0"), QStringLiteral("Load Shortcuts:1"),
                                   QStringLiteral("Load Other Options:2"), QStringLiteral("Export Preset:3"),
                                   QStringLiteral("Save to this Preset:4"), MRKOUtils::moveToBinName() + ":5"}));
    // The second save replaced the first.
    pane().restoreDefaults();
    presetItem(QStringLiteral("Mine"), QStringLiteral("Load Shortcuts"))->trigger();
    EXPECT_EQ(undo(), kUndoCtrlShiftU);
}

// Adding the same bytes as a stored preset returns that preset's path, while different bytes get
// the next free name, "Mine (1)". A damaged document is refused with the flag set and no file.
// Export proposes the name without extension, and Export All asks for a folder and writes both
// files. The bin move finishes later. Import allows several files and ignores the one that is not
// a preset.
TEST_F(MRKOShortcutPresetControllerTest, BinAddExportAndImportWorkOnFiles)
{
    presets().savePresetWithName(QStringLiteral("Mine"));
    const QString mine = QDir(presetsFolder()).filePath(QStringLiteral("Mine.ikshortcuts"));
    QFile file(mine);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    file.close();

    // The same bytes are the preset stored already; others of that name take the next free one.
    EXPECT_EQ(presets().addPresetWithDataName(data, QStringLiteral("Mine.ikshortcuts")), mine);
    QVariantMap changed = platform::PropertyList::fromData(data).toMap();
    // Changing the version makes the bytes differ from the stored preset.
    changed.insert(inkora::kPresetAppVersion, QStringLiteral("0.1"));
    presets().addPresetWithDataName(*platform::PropertyList::toBinary(changed), QStringLiteral("Mine.ikshortcuts"));
    EXPECT_TRUE(QFileInfo::exists(QDir(presetsFolder()).filePath(QStringLiteral("Mine (1).ikshortcuts"))));
    EXPECT_EQ(presets().presetNames().size(), 2);

    // A damaged document is not stored.
    log().expectWarning(QStringLiteral("addPresetWithData:"));
    log().expectWarning(QStringLiteral("PresetShortcuts"));
    bool refused = false;
    const QByteArray damaged =
        *platform::PropertyList::toBinary(QVariantMap{{inkora::kPresetShortcuts, QStringLiteral("x")}});
    // A refusal returns an empty path and sets the flag.
    EXPECT_EQ(presets().addPresetWithDataName(damaged, QStringLiteral("Bad.ikshortcuts"), &refused), QString());
    EXPECT_TRUE(refused);
    EXPECT_FALSE(QFileInfo::exists(QDir(presetsFolder()).filePath(QStringLiteral("Bad.ikshortcuts"))));

    fakes().savePanel->answer = home() + QStringLiteral("/Out.ikshortcuts");
    presetItem(QStringLiteral("Mine"), QStringLiteral("Export Preset"))->trigger();
    EXPECT_EQ(fakes().savePanel->requests.last().proposedName, QStringLiteral("Mine"));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/Out.ikshortcuts")));

    QDir(home()).mkdir(QStringLiteral("all"));
    fakes().openPanel->answer = {home() + QStringLiteral("/all")};
    item(QStringLiteral("Export All Presets"))->trigger();
    EXPECT_FALSE(fakes().openPanel->requests.last().canChooseFiles);
    EXPECT_TRUE(fakes().openPanel->requests.last().canChooseDirectories);
    EXPECT_EQ(fakes().openPanel->requests.last().message, QStringLiteral("Choose a location for shortcut presets"));
    EXPECT_EQ(QDir(home() + QStringLiteral("/all")).entryList(QDir::Files).size(), 2);

    presetItem(QStringLiteral("Mine"), MRKOUtils::moveToBinName())->trigger();
    // The move finishes after the trigger returns, and the menu is rebuilt then, so the test waits
    // for it.
    ASSERT_TRUE(waitFor([&] { return presets().presetNames().size() == 1; })) << "the menu is built anew";
    EXPECT_FALSE(QFileInfo::exists(mine));
    // The moved file lands in the trash folder under the test home.
    EXPECT_EQ(QDir(home() + QStringLiteral("/data/Trash/files")).entryList(QDir::Files),
              QStringList{QStringLiteral("Mine.ikshortcuts")});
    EXPECT_EQ(presets().presetNames(), QStringList{QStringLiteral("Mine (1)")});

    fakes().openPanel->answer = {home() + QStringLiteral("/Out.ikshortcuts"), home() + QStringLiteral("/notes.txt")};
    presets().importPresets();
    EXPECT_TRUE(fakes().openPanel->requests.last().allowsMultipleSelection);
    // notes.txt adds nothing; Out.ikshortcuts is added as "Out".
    EXPECT_EQ(presets().presetNames(), QStringList({QStringLiteral("Mine (1)"), QStringLiteral("Out")}));
}

// A trash on a file system that never answers: the move waits there off the main thread, which the trash never holds
// up, and the menu is built anew once the trash has answered.
TEST_F(MRKOShortcutPresetControllerTest, MoveToBinNeverHoldsTheMainThreadOnTheTrash)
{
    presets().savePresetWithName(QStringLiteral("Mine"));
    QString why;
    // The test needs private mounts to place a file system that never answers at the trash.
    ASSERT_TRUE(HangingFileSystem::privateMounts(&why)) << qPrintable(why);
    HangingFileSystem trash(home() + QStringLiteral("/data/Trash"));
    ASSERT_TRUE(trash.isMounted()) << qPrintable(trash.failure());
    log().expectWarning(QStringLiteral("couldn't be moved"));

    presetItem(QStringLiteral("Mine"), MRKOUtils::moveToBinName())->trigger();

    // The move's request is held in the trash, and none of the trash's requests comes from the
    // main thread.
    EXPECT_TRUE(waitFor([&] { return trash.heldRequests() > 0; })) << "the move waits on the trash";
    EXPECT_EQ(trash.mainThreadRequests(), 0) << "and the main thread does not";
    // Once the trash answers with an error, a warning is logged and the preset stays in place.
    trash.end(); // the trash answers, with an error
    EXPECT_TRUE(waitFor([&] { return log().contains(QStringLiteral("couldn't be moved")); }));
    EXPECT_EQ(presets().presetNames(), QStringList{QStringLiteral("Mine")});
    EXPECT_TRUE(QFileInfo::exists(QDir(presetsFolder()).filePath(QStringLiteral("Mine.ikshortcuts"))));
}

// Saving under an existing name first turns the button into "Rewrite" instead of saving. A new
// name, checked again through the text-change handler, saves, and the popover is released, leaving
// both presets.
TEST_F(MRKOShortcutPresetControllerTest, NamePopoverAsksAboutShortcutPresetNamesAndSaves)
{
    log().expectWarning(QStringLiteral("propagateSizeHints"));
    pane().show();
    presets().savePresetWithName(QStringLiteral("Mine"));
    presets().savePresetAs();
    MRKOSavePresetPopover *popover = presets().savePresetPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->popover().isShown());

    popover->nameField()->setText(QStringLiteral("Mine"));
    popover->save();
    EXPECT_EQ(popover->saveButton()->text(), QStringLiteral("Rewrite"));
    popover->nameField()->setText(QStringLiteral("Other"));
    // Called directly after setText so the popover checks the new name before saving.
    popover->controlTextDidChange();
    popover->save();
    drainMainQueue();

    EXPECT_EQ(presets().presetNames(), QStringList({QStringLiteral("Mine"), QStringLiteral("Other")}));
    EXPECT_EQ(presets().savePresetPopover(), nullptr);
}
