/*
 * Exercises the shared presets controller, which keeps settings presets as property-list files in
 * one presets folder, lists them in a pull-down menu, saves the live settings into them, loads
 * them back, imports, exports, moves them to the trash and drives the save popover. Each test
 * starts from SetUp, which empties the folder, drops the stored eraser size so the registered 80
 * applies, and clears the open panel's recorded requests. Menus are checked through helpers that
 * flatten actions into title, tag and enabled rows. Panels are fakes that answer with preset paths
 * and record each request.
 */
#include "settings/MRKOPresetController.h"

#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "platform/PropertyList.h"
#include "platform/fake/FakeOpenPanel.h"
#include "platform/fake/FakeSavePanel.h"
#include "settings/MRKOSavePresetPopover.h"
#include "tests/settings/PreferencesFixture.h"
#include "tests/support/HangingFileSystem.h"
#include "tests/support/PythonReader.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using inkora::liveSettings;

namespace {

// One flattened menu row; the defaulted equality lets whole expected lists be compared, and the
// stream operator lets gtest print a mismatch.
struct Item
{
    QString title;
    int tag;
    bool enabled;
    friend bool operator==(const Item &, const Item &) = default;
    friend std::ostream &operator<<(std::ostream &out, const Item &item)
    {
        // Only disabled rows get a suffix, so a failure shows the enabled state without cluttering
        // every row.
        return out << '"' << item.title.toStdString() << "\" " << item.tag << (item.enabled ? "" : " disabled");
    }
};

// Separators become the row {"-", 0, true} so expected lists can place them; a missing "tag"
// property reads as 0 through toInt.
QList<Item> itemsOf(const QMenu &menu)
{
    QList<Item> items;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            items.append({QStringLiteral("-"), 0, true});
        else
            items.append({action->text(), action->property("tag").toInt(), action->isEnabled()});
    }
    return items;
}

// Returns the first action whose text matches exactly, or nullptr; tests that trigger the result
// directly rely on the item being there.
QAction *itemTitled(const QMenu &menu, const QString &title)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // ASSERT_TRUE in a void helper returns from the helper only, so the calling test goes on after
    // a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as an empty array, so a missing file compares equal to
    // empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MRKOPresetControllerTest : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        // Registered before the fixture's setup work below, which may log this warning.
        log().expectWarning(QStringLiteral("This plugin does not support"));
        folder = MRKOUtils::presetsDir();
        // The folder is made once per process: each test starts from an empty one and the registered eraser size.
        QDir(folder).removeRecursively();
        // The path is asked for again after the removal, and the tests write into this folder.
        folder = MRKOUtils::presetsDir();
        MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("EraserSize"));
        // Reapplies the defaults so the live settings drop any eraser size a previous test loaded.
        delegate().updateAllSettings();
        (void)pane(); // hands the presets controller its button and the pane
        openPanel = fakes().openPanel;
        // The fake open panel is reached through fakes(), so its requests are cleared here and
        // each test counts only its own.
        openPanel->requests.clear();
    }

    // A process-wide singleton, so its state outlives each test; SetUp resets the folder under it.
    static MRKOPresetController &presets() { return MRKOPresetController::sharedPresets(); }
    // Rebuilds the menu on each call, so files written straight into the folder since the last
    // call show up.
    QMenu &menu() { return *presets().updatePresetsMenu(); }
    QString file(const QString &name) const { return QDir(folder).filePath(name); }
    /// The submenu item of a preset.
    QAction *presetItem(const QString &name, int tag)
    {
        // Tags follow the submenu order checked in
        // SavingWritesABinaryPresetListedOnceWithItsSubmenu: 0 loads settings, 1 settings and
        // shortcuts, 2 shortcuts, 3 exports, 4 saves into it, 5 moves it to the bin.
        QAction *preset = itemTitled(menu(), name);
        if (!preset || !preset->menu())
            return nullptr;
        for (QAction *item : preset->menu()->actions()) {
            if (!item->isSeparator() && item->property("tag").toInt() == tag)
                return item;
        }
        return nullptr;
    }

    QString folder;
    // Borrowed from the fakes; the fixture owns nothing here.
    platform::FakeOpenPanel *openPanel = nullptr;
};

TEST_F(MRKOPresetControllerTest, AnEmptyFolderShowsTheFixedItemsAndNoHeader)
{
    // The title item is the pull-down button's title, hidden in the menu itself.
    const QList<Item> expected = {{QStringLiteral("Save or Load Settings Preset"), -2, false},
                                  {QStringLiteral("Export All Presets"), 3, false},
                                  {QStringLiteral("-"), 0, true},
                                  {QStringLiteral("Import Presets"), 4, true},
                                  {QStringLiteral("-"), 0, true},
                                  {QStringLiteral("There are no saved presets yet"), 0, false}};
    // Export All is disabled with nothing to export; the title item has tag -2 and is disabled.
    EXPECT_EQ(itemsOf(menu()), expected);
    EXPECT_EQ(menu().title(), QStringLiteral("Manage Presets"));
    ASSERT_NE(presets().prefPreset(), nullptr);
    // The preference pane's preset control uses the controller's own menu object.
    EXPECT_EQ(presets().prefPreset()->menu(), presets().presetsMenu());

    // A lone shortcuts folder brings the header, still with nothing to list or export.
    QDir(folder).mkpath(QStringLiteral("Shortcuts"));
    const QList<Item> items = itemsOf(menu());
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[5], (Item{QStringLiteral("Presets"), -2, false}));
    EXPECT_EQ(items[6], (Item{QStringLiteral("There are no saved presets yet"), 0, false}));
    // Index 1 is Export All, still disabled because the subfolder is no preset.
    EXPECT_FALSE(items[1].enabled);
}

TEST_F(MRKOPresetControllerTest, SavingWritesABinaryPresetListedOnceWithItsSubmenu)
{
    ASSERT_TRUE(presets().savePresetWithName(QStringLiteral("Work")));
    // Saving the same name twice must succeed and still leave one entry in presetNames.
    ASSERT_TRUE(presets().savePresetWithName(QStringLiteral("Work")));

    const QByteArray data = readFile(file(QStringLiteral("Work.iksettings")));
    // "bplist00" is the binary property-list magic, so the save writes the binary form.
    EXPECT_TRUE(data.startsWith("bplist00"));
    // Python's plistlib reads the file independently of the platform's property-list code; 80 is
    // the eraser size reset in SetUp.
    const PythonResult result = runPythonOnData(data, home() + QStringLiteral("/read.iksettings"), QStringLiteral(R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    print(plistlib.load(f)['EraserSize'])
)"));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.lines, QStringList{QStringLiteral("80")});
    EXPECT_EQ(presets().presetNames(), QStringList{QStringLiteral("Work")});
    EXPECT_TRUE(presets().presetNameExists(QStringLiteral("Work")));
    // Name lookup is case-sensitive: "work" does not match "Work".
    EXPECT_FALSE(presets().presetNameExists(QStringLiteral("work")));

    QAction *preset = itemTitled(menu(), QStringLiteral("Work"));
    ASSERT_NE(preset, nullptr);
    ASSERT_NE(preset->menu(), nullptr);
    const QList<Item> expected = {{QStringLiteral("Load Settings"), 0, true},
                                  {QStringLiteral("Load Settings and Shortcuts"), 1, true},
                                  {QStringLiteral("Load Shortcuts"), 2, true},
                                  {QStringLiteral("-"), 0, true},
                                  {QStringLiteral("Export Preset"), 3, true},
                                  {QStringLiteral("Save to this Preset"), 4, true},
                                  {QStringLiteral("-"), 0, true},
                                  {QStringLiteral("Move to Bin"), 5, true}};
    EXPECT_EQ(itemsOf(*preset->menu()), expected);
    // Export All becomes enabled once one preset exists.
    EXPECT_TRUE(itemsOf(menu())[1].enabled); // Export All
}

TEST_F(MRKOPresetControllerTest, NamesThatLeaveTheFolderWriteNothing)
{
    log().expectWarning(QStringLiteral("savePresetWithName: not saved"));
    // Seven names: parent escape, empty, dot, dot-dot, a slash, an embedded NUL and 250
    // characters; each must be refused.
    for (const QString &name : {QStringLiteral("../x"), QString(), QStringLiteral("."), QStringLiteral(".."),
                                QStringLiteral("a/b"), QStringLiteral("a") + QChar(0), QString(250, QLatin1Char('n'))})
        EXPECT_FALSE(presets().savePresetWithName(name)) << name.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // The escape attempt must not land in the parent folder either.
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("../x.iksettings"))));
    // One warning line per refused name, so seven in all.
    EXPECT_EQ(log().count(QStringLiteral("savePresetWithName: not saved")), 7);
}

TEST_F(MRKOPresetControllerTest, LoadingSettingsAppliesTheFileAndAnXmlOneAfterALine)
{
    // XML, not binary: it still loads, with one warning line about the format.
    const std::optional<QByteArray> xml =
        platform::PropertyList::toXml(QVariantMap{{QStringLiteral("EraserSize"), qint64(150)}});
    ASSERT_TRUE(xml);
    writeFile(file(QStringLiteral("Big.iksettings")), *xml);

    QAction *load = presetItem(QStringLiteral("Big"), 0);
    ASSERT_NE(load, nullptr);
    load->trigger();

    EXPECT_TRUE(log().contains(QStringLiteral("iksettings Plist format does not match")));
    EXPECT_EQ(liveSettings().eraserSize, 150);
    // A load writes both the live value and the stored default.
    EXPECT_EQ(stored(QStringLiteral("EraserSize")).toLongLong(), 150);
}

TEST_F(MRKOPresetControllerTest, WithoutShortcutsInTheFileTheShortcutItemsAreInert)
{
    const std::optional<QByteArray> data =
        platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("EraserSize"), qint64(150)}});
    ASSERT_TRUE(data);
    writeFile(file(QStringLiteral("Plain.iksettings")), *data);

    // Tags 2 and 1 involve shortcuts, which this file lacks, so neither applies the 150 from it,
    // and the eraser stays at 80.
    presetItem(QStringLiteral("Plain"), 2)->trigger();
    presetItem(QStringLiteral("Plain"), 1)->trigger();
    EXPECT_EQ(liveSettings().eraserSize, 80);

    // Tag 0 loads settings alone and applies 150.
    presetItem(QStringLiteral("Plain"), 0)->trigger();
    EXPECT_EQ(liveSettings().eraserSize, 150);
}

TEST_F(MRKOPresetControllerTest, BadFilesLoadNothingWithOneLine)
{
    log().expectWarning(QStringLiteral("presetWithPath:"));
    // Four kinds of bad file: a top-level array, a damaged binary, valid XML padded past
    // kMaxPresetBytes, and 40 levels of nesting.
    const std::optional<QByteArray> array = platform::PropertyList::toBinary(QVariantList{qint64(1)});
    writeFile(file(QStringLiteral("Array.iksettings")), *array);
    writeFile(file(QStringLiteral("Damaged.iksettings")), QByteArray("bplist00 damaged"));
    QByteArray huge = *platform::PropertyList::toXml(QVariantMap{{QStringLiteral("EraserSize"), qint64(150)}});
    huge.append(QByteArray(MRKOPresetController::kMaxPresetBytes, ' '));
    writeFile(file(QStringLiteral("Huge.iksettings")), huge);
    QByteArray deep = "<plist><dict><key>EraserSize</key>";
    for (int i = 0; i < 40; ++i)
        deep += "<array>";
    for (int i = 0; i < 40; ++i)
        deep += "</array>";
    writeFile(file(QStringLiteral("Deep.iksettings")), deep + "</dict></plist>");
    // The stored defaults are captured so the test can prove that no bad load writes them.
    const QByteArray settingsBefore = readFile(MRKOUtils::userDefaults().filePath());

    for (const QString &name :
         {QStringLiteral("Array"), QStringLiteral("Damaged"), QStringLiteral("Huge"), QStringLiteral("Deep")}) {
        log().clear();
        EXPECT_FALSE(MRKOPresetController::presetWithPath(file(name + QStringLiteral(".iksettings"))));
        // Each bad file gives exactly one warning line; triggering its Load item afterwards must
        // also change nothing.
        EXPECT_EQ(log().count(QStringLiteral("presetWithPath:")), 1) << name.toStdString();
        presetItem(name, 0)->trigger();
    }
    EXPECT_EQ(liveSettings().eraserSize, 80);
    EXPECT_EQ(readFile(MRKOUtils::userDefaults().filePath()), settingsBefore);
    EXPECT_FALSE(MRKOPresetController::presetWithPath(file(QStringLiteral("Missing.iksettings"))));

    // Neither a FIFO, which an open for reading would wait on for ever, nor a device is read, by the menu or a load.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file(QStringLiteral("Pipe.iksettings"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file(QStringLiteral("Zero.iksettings"))));
    (void)menu();
    for (const QString &name : {QStringLiteral("Pipe"), QStringLiteral("Zero")}) {
        log().clear();
        EXPECT_FALSE(MRKOPresetController::presetWithPath(file(name + QStringLiteral(".iksettings"))));
        EXPECT_EQ(log().count(QStringLiteral("is no regular file")), 1) << name.toStdString();
    }
}

// The first free name is x, then "x (1)".
TEST_F(MRKOPresetControllerTest, DocumentsTakeTheFirstFreeNameAndAreStoredOnce)
{
    const QByteArray first = *platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("EraserSize"), 40}});
    const QByteArray second = *platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("EraserSize"), 50}});
    EXPECT_EQ(presets().addPresetWithData(first, QStringLiteral("x.iksettings")), file(QStringLiteral("x.iksettings")));
    EXPECT_EQ(presets().addPresetWithData(second, QStringLiteral("x.iksettings")),
              file(QStringLiteral("x (1).iksettings")));
    EXPECT_EQ(readFile(file(QStringLiteral("x (1).iksettings"))), second);
    EXPECT_TRUE(presets().presetNames().contains(QStringLiteral("x (1)")));

    // The same document again, as a second start hands it over, is the preset stored before.
    EXPECT_EQ(presets().addPresetWithData(second, QStringLiteral("x.iksettings")),
              file(QStringLiteral("x (1).iksettings")));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("x (2).iksettings"))));
}

TEST_F(MRKOPresetControllerTest, DamagedDocumentsAreNotStored)
{
    // Each row is refused: an empty path, the refused flag set, and exactly one "is damaged" line
    // more than before.
    struct Row
    {
        const char *name;
        QByteArray data;
    };
    const std::vector<Row> rows = {
        {"NoPropertyList", "any bytes"},
        {"NoDictionary", *platform::PropertyList::toBinary(QVariantList{qint64(1)})},
        {"Empty", *platform::PropertyList::toBinary(QVariantMap{})},
        {"SettingOfTheWrongKind", *platform::PropertyList::toBinary(QVariantMap{{"EraserSize", QByteArray("x")}})},
        {"DamagedShortcuts", *platform::PropertyList::toBinary(
                                 QVariantMap{{"ShortcutsPresetDict", QVariantMap{{"PresetShortcuts", qint64(5)}}}})},
    };
    log().expectWarning(QStringLiteral("presetWithPath:"));
    log().expectWarning(QStringLiteral("addPresetWithData:"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const int before = log().count(QStringLiteral("is damaged"));
        bool refused = false;
        EXPECT_EQ(presets().addPresetWithData(row.data, QStringLiteral("x.iksettings"), &refused), QString());
        EXPECT_TRUE(refused);
        EXPECT_EQ(log().count(QStringLiteral("addPresetWithData: \"x.iksettings\" is damaged")), before + 1);
    }
    // None of the five refusals leaves a file in the presets folder.
    EXPECT_TRUE(QDir(MRKOUtils::presetsDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(MRKOPresetControllerTest, ImportKeepsAnExistingPresetAndExportNeverReplaces)
{
    log().expectWarning(QStringLiteral("already exists"));
    log().expectWarning(QStringLiteral("presetWithPath:")); // the imported files hold no presets
    ASSERT_TRUE(presets().savePresetWithName(QStringLiteral("Work")));
    const QByteArray mine = readFile(file(QStringLiteral("Work.iksettings")));
    QDir(home()).mkpath(QStringLiteral("in"));
    // The imported contents are no property lists; import copies them by name and extension
    // without checking them.
    writeFile(home() + QStringLiteral("/in/Work.iksettings"), "other");
    writeFile(home() + QStringLiteral("/in/New.iksettings"), "new");
    writeFile(home() + QStringLiteral("/in/notes.txt"), "text");
    openPanel->answer = {home() + QStringLiteral("/in/Work.iksettings"), home() + QStringLiteral("/in/New.iksettings"),
                         home() + QStringLiteral("/in/notes.txt")};

    itemTitled(menu(), QStringLiteral("Import Presets"))->trigger();

    ASSERT_EQ(openPanel->requests.size(), 1);
    EXPECT_EQ(openPanel->requests[0].message, QStringLiteral("Choose one or few settings presets to import"));
    // An existing preset of the same name keeps its own bytes, and the .txt file is skipped.
    EXPECT_EQ(readFile(file(QStringLiteral("Work.iksettings"))), mine);
    EXPECT_EQ(readFile(file(QStringLiteral("New.iksettings"))), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("notes.txt"))));
    EXPECT_TRUE(presets().presetNames().contains(QStringLiteral("New")));

    // Export one to where a file lies already: it stays; to a free place the preset is copied.
    fakes().savePanel->answer = home() + QStringLiteral("/in/Work.iksettings");
    // The save panel points at an existing file, which export leaves untouched.
    presetItem(QStringLiteral("Work"), 3)->trigger();
    EXPECT_EQ(readFile(home() + QStringLiteral("/in/Work.iksettings")), QByteArray("other"));
    fakes().savePanel->answer = home() + QStringLiteral("/out.iksettings");
    presetItem(QStringLiteral("Work"), 3)->trigger();
    EXPECT_EQ(readFile(home() + QStringLiteral("/out.iksettings")), mine);
    // The proposed name is the preset name without its extension.
    EXPECT_EQ(fakes().savePanel->requests.last().proposedName, QStringLiteral("Work"));

    // Export all into a folder: every listed preset, nothing else.
    QDir(home()).mkpath(QStringLiteral("all"));
    openPanel->answer = {home() + QStringLiteral("/all")};
    // The open panel is asked for a folder only, and the folder receives every listed preset.
    itemTitled(menu(), QStringLiteral("Export All Presets"))->trigger();
    QStringList exported = QDir(home() + QStringLiteral("/all")).entryList(QDir::Files);
    exported.sort();
    EXPECT_EQ(exported, (QStringList{QStringLiteral("New.iksettings"), QStringLiteral("Work.iksettings")}));
    EXPECT_TRUE(openPanel->requests.last().canChooseDirectories);
    EXPECT_FALSE(openPanel->requests.last().canChooseFiles);
}

TEST_F(MRKOPresetControllerTest, MoveToBinPutsThePresetIntoTheTrash)
{
    ASSERT_TRUE(presets().savePresetWithName(QStringLiteral("Old")));

    // The move runs asynchronously, so the test waits for the rebuilt menu to drop the preset.
    presetItem(QStringLiteral("Old"), 5)->trigger();

    ASSERT_TRUE(waitFor([] { return presets().presetNames().isEmpty(); })) << "the menu is built anew";
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("Old.iksettings"))));
    // The trash follows the freedesktop layout under XDG_DATA_HOME, with a files entry and a
    // .trashinfo record.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("/files/Old.iksettings")));
    EXPECT_TRUE(QFile::exists(trash + QStringLiteral("/info/Old.iksettings.trashinfo")));
    EXPECT_TRUE(presets().presetNames().isEmpty());
}

// A trash on a file system that never answers: the move waits there off the main thread, which the trash never holds
// up, and the menu is built anew once the trash has answered.
TEST_F(MRKOPresetControllerTest, MoveToBinNeverHoldsTheMainThreadOnTheTrash)
{
    ASSERT_TRUE(presets().savePresetWithName(QStringLiteral("Old")));
    QString why;
    // Needs private mounts; the hanging file system holds every request made to the trash until
    // end().
    ASSERT_TRUE(HangingFileSystem::privateMounts(&why)) << qPrintable(why);
    HangingFileSystem trash(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash"));
    ASSERT_TRUE(trash.isMounted()) << qPrintable(trash.failure());
    log().expectWarning(QStringLiteral("couldn't be moved"));

    presetItem(QStringLiteral("Old"), 5)->trigger();

    // The move reaches the trash and is held there while the main thread makes no request to it.
    EXPECT_TRUE(waitFor([&] { return trash.heldRequests() > 0; })) << "the move waits on the trash";
    EXPECT_EQ(trash.mainThreadRequests(), 0) << "and the main thread does not";
    trash.end(); // the trash answers, with an error
    EXPECT_TRUE(waitFor([&] { return log().contains(QStringLiteral("couldn't be moved")); }));
    // The failed move keeps both the file and its menu entry.
    EXPECT_EQ(presets().presetNames(), QStringList{QStringLiteral("Old")});
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("Old.iksettings"))));
}

TEST_F(MRKOPresetControllerTest, ThePopoverWarnsBeforeReplacingAndRefusesBadNames)
{
    ASSERT_TRUE(presets().savePresetWithName(QStringLiteral("Work")));
    presets().savePresetAs();
    MRKOSavePresetPopover &popover = presets().savePresetPopover();
    QLineEdit &field = *popover.nameField();
    // The field opens with the placeholder name "Preset Name".
    EXPECT_EQ(field.text(), QStringLiteral("Preset Name"));

    field.setText(QString());
    popover.save();
    EXPECT_EQ(popover.titleField()->text(), QStringLiteral("Preset name is too short"));

    // The field was emptied above, so the clicks type exactly "../x".
    QTest::keyClicks(&field, QStringLiteral("../x"));
    popover.save();
    EXPECT_EQ(popover.titleField()->text(), QStringLiteral("Preset name is not allowed"));

    field.clear();
    QTest::keyClicks(&field, QStringLiteral("Work"));
    popover.save();
    // An existing name does not write; it warns and turns the button into Rewrite.
    EXPECT_EQ(popover.titleField()->text(), QStringLiteral("Preset name already exists"));
    EXPECT_EQ(popover.saveButton()->text(), QStringLiteral("Rewrite"));
    // An edit asks again.
    QTest::keyClick(&field, Qt::Key_A);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(popover.saveButton()->text(), QStringLiteral("Save"));
    popover.save();
    EXPECT_EQ(popover.saveButton()->text(), QStringLiteral("Rewrite"));
    // The file is removed, so its presence afterwards proves that the second press wrote it.
    QFile::remove(file(QStringLiteral("Work.iksettings")));
    popover.save(); // the second press writes
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("Work.iksettings"))));
    // Queued work and deferred deletions run first, so the popover is gone once the save has
    // finished.
    drainMainQueue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(presets().hasSavePresetPopover());
}

} // namespace
