/*
 * Checks how MRKOSnapshotDoc opens files handed to the program: settings and shortcuts presets are
 * copied into their preset folders, and snapshots are shown on the canvas or, with Alt held, added
 * to the roll. The type comes from the extension alone. A refused file of a known type raises one
 * alert through the fake alerts, naming the file and a reason, while an unknown type or a missing
 * file is only logged. Each test starts a full AppDelegate on the fake clock, and an open finishes
 * its work after a short delay, so tests advance the clock before they look at the window, the
 * roll or openDocumentCount. The fixture installs the modifier-key source and removes it before
 * the delegate goes.
 */
#include "snapshots/MRKOSnapshotDoc.h"

#include "app/AppDelegate.h"
#include "canvas/DrawingFinisher.h"
#include "canvas/MRKODraw.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "platform/fake/FakeAlerts.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Modifier flags the tests set to mean Alt is held while a document opens.
constexpr quint64 kOptionKey = 0x80000;

class MRKOSnapshotDocTest : public SnapshotsFixture
{
protected:
    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        // Launching logs this warning, so it is declared expected before it happens.
        log().expectWarning(QStringLiteral("This plugin does not support"));
        m_delegate = std::make_unique<AppDelegate>();
        // The defaults are prepared first, so the flag written next lands in them before launch
        // reads it.
        m_delegate->prepareUserDefaults();
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun")); // no welcome window
        m_delegate->applicationDidFinishLaunching();
        // Runs the work launch queued on the main queue, so every test starts with the program up.
        drainMainQueue();
        // The lambda reads the member on each call, so a test can set modifiers at any point
        // before opening.
        MRKOSnapshotDoc::setModifierFlagsSource([this] { return modifiers; });
    }

    void TearDown() override
    {
        // Lets delayed open work run out while the delegate and the modifier source still exist.
        advance(1.0);
        // The source captures this, so it is cleared before the fixture goes away.
        MRKOSnapshotDoc::setModifierFlagsSource(nullptr);
        m_delegate.reset();
        SnapshotsFixture::TearDown();
    }

    AppDelegate &delegate() { return *m_delegate; }
    // Writes bytes to docs/name under home, overwriting any file there, and returns the path; the
    // QFile closes as it leaves scope, before the caller uses the path.
    QString document(const QString &name, const QByteArray &bytes) const
    {
        QDir(home()).mkpath(QStringLiteral("docs"));
        const QString path = home() + QStringLiteral("/docs/") + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Flags the modifier source returns; zero means no key is held.
    quint64 modifiers = 0;

private:
    std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(MRKOSnapshotDocTest, APresetDocumentOpenedTwiceIsStoredOnce)
{
    // EraserSize alone in a binary property list makes a valid settings preset.
    const QString path = document(QStringLiteral("x.iksettings"),
                                  *platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("EraserSize"), 90}}));
    EXPECT_TRUE(MRKOSnapshotDoc::openDocumentAtPath(path));
    // A second start hands the same document over to the running copy.
    EXPECT_TRUE(MRKOSnapshotDoc::openDocumentAtPath(path));

    // Opening the same file twice leaves one copy, though both opens are logged and counted.
    const QString presets = MRKOUtils::presetsDir();
    EXPECT_EQ(QDir(presets).entryList(QDir::Files), QStringList{QStringLiteral("x.iksettings")});
    EXPECT_EQ(log().count(QStringLiteral("Load Settings from iksettings file x.iksettings")), 2);
    EXPECT_EQ(MRKOSnapshotDoc::openDocumentCount(), 2);
    // The open count falls back to zero 0.1 s after opening.
    advance(0.1);
    EXPECT_EQ(MRKOSnapshotDoc::openDocumentCount(), 0);

    // Another preset of the same name takes the next free one.
    EXPECT_TRUE(MRKOSnapshotDoc::openDocumentAtPath(
        document(QStringLiteral("x.iksettings"), *platform::PropertyList::toBinary(QVariantMap{{"EraserSize", 91}}))));
    // The same name with other contents is stored beside the first as x (1).iksettings.
    EXPECT_TRUE(QFile::exists(presets + QStringLiteral("/x (1).iksettings")));
}

TEST_F(MRKOSnapshotDocTest, ADamagedPresetDocumentIsRefusedWithAnAlertNamingIt)
{
    // Each failure logs its own warning, declared before it happens.
    log().expectWarning(QStringLiteral("addPresetWithData:"));
    log().expectWarning(QStringLiteral("presetWithPath:"));
    log().expectWarning(QStringLiteral("PresetShortcuts"));
    // PresetShortcuts holding the number 3 gives a readable property list that is still refused as
    // a shortcuts preset.
    const QByteArray damagedShortcuts =
        *platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("PresetShortcuts"), qint64(3)}});
    // bplist00 cut starts like a binary property list but breaks off, so it cannot be parsed.
    EXPECT_FALSE(MRKOSnapshotDoc::openDocumentAtPath(document(QStringLiteral("Mine.iksettings"), "bplist00 cut")));
    EXPECT_FALSE(MRKOSnapshotDoc::openDocumentAtPath(document(QStringLiteral("Keys.ikshortcuts"), damagedShortcuts)));

    // Each refused file gives exactly one alert, with its name in curly quotes.
    ASSERT_EQ(fakes().alerts->errors.size(), 2);
    EXPECT_TRUE(fakes().alerts->errors[0].description.contains(QStringLiteral("\u201cMine.iksettings\u201d")));
    EXPECT_EQ(fakes().alerts->errors[0].failureReason,
              QStringLiteral("It is no settings preset of Inkora, or it is damaged."));
    EXPECT_TRUE(fakes().alerts->errors[1].description.contains(QStringLiteral("\u201cKeys.ikshortcuts\u201d")));
    // Neither preset folder gets a file.
    EXPECT_TRUE(QDir(MRKOUtils::presetsDir()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(MRKOUtils::shortcutPresetsDir()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(MRKOSnapshotDoc::openDocumentCount(), 0);
}

TEST_F(MRKOSnapshotDocTest, TypesGoByExtensionWhateverItsCase)
{
    // Extensions match regardless of case; a name that is only the extension, with no dot, counts
    // as having none.
    EXPECT_EQ(MRKOSnapshotDoc::typeForPath(QStringLiteral("/a/B.IKSETTINGS")), MRKOSnapshotDoc::Type::SettingsPreset);
    EXPECT_EQ(MRKOSnapshotDoc::typeForPath(QStringLiteral("b.IkShortcuts")), MRKOSnapshotDoc::Type::ShortcutsPreset);
    EXPECT_EQ(MRKOSnapshotDoc::typeForPath(QStringLiteral("c.iksnapshot")), MRKOSnapshotDoc::Type::Snapshot);
    EXPECT_EQ(MRKOSnapshotDoc::typeForPath(QStringLiteral("iksnapshot")), MRKOSnapshotDoc::Type::Unknown);
}

TEST_F(MRKOSnapshotDocTest, BadDocumentsGetOneLineAndABadSnapshotAnAlert)
{
    log().expectWarning(QStringLiteral("MRKOSnapshotDoc"));
    log().expectWarning(QStringLiteral("snapshotWithData"));
    log().expectWarning(QStringLiteral("not a snapshot"));
    // An unknown type is only logged, with no alert.
    EXPECT_FALSE(MRKOSnapshotDoc::openDocumentAtPath(document(QStringLiteral("x.txt"), "text")));
    EXPECT_TRUE(log().contains(QStringLiteral("MRKOSnapshotDoc can't be loaded. File Type")));
    // A missing file also gives no alert.
    EXPECT_FALSE(MRKOSnapshotDoc::openDocumentAtPath(home() + QStringLiteral("/docs/missing.iksnapshot")));
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());

    // A .iksnapshot file that is no archive is the one case here that raises an alert, with code
    // -4 and the file name.
    EXPECT_FALSE(MRKOSnapshotDoc::openDocumentAtPath(document(QStringLiteral("Bad.iksnapshot"), "no archive")));
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors[0].code, -4);
    EXPECT_TRUE(fakes().alerts->errors[0].description.contains(QStringLiteral("Bad.iksnapshot")));
    EXPECT_EQ(MRKOSnapshotDoc::openDocumentCount(), 0);
    // No window is shown for a refused snapshot.
    EXPECT_FALSE(delegate().isActiveAndShown());
}

// A FIFO opened as a document would wait for a writer, holding the program up: what is no regular file is refused
// unread, as is a file larger than a document can be, each with the alert of a damaged document.
TEST_F(MRKOSnapshotDocTest, WhatIsNoFileOrTooLargeIsRefusedUnreadWithAnAlert)
{
    log().expectWarning(QStringLiteral("MRKOSnapshotDoc"));
    const QString docs = home() + QStringLiteral("/docs/");
    // A folder named like a shortcuts preset is no regular file.
    ASSERT_TRUE(QDir(home()).mkpath(QStringLiteral("docs/Folder.ikshortcuts")));
    for (const char *pipe : {"Pipe.iksnapshot", "Pipe.iksettings"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(docs + QLatin1String(pipe)).constData(), 0600), 0);
    const QString damaged = QStringLiteral("It is no %1 of Inkora, or it is damaged.");
    const struct
    {
        QString name;
        QString reason;
    } cases[] = {
        {QStringLiteral("Pipe.iksnapshot"), damaged.arg(QStringLiteral("snapshot"))},
        {QStringLiteral("Pipe.iksettings"), damaged.arg(QStringLiteral("settings preset"))},
        {QStringLiteral("Folder.ikshortcuts"), damaged.arg(QStringLiteral("shortcuts preset"))},
        {QFileInfo(document(QStringLiteral("Big.iksettings"), QByteArray(MRKOSnapshotDoc::kMaxPresetBytes + 1, 'x')))
             .fileName(),
         QStringLiteral("It is larger than 1 MB, more than a settings preset of Inkora can be.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Cleared for each case so that every case is counted on its own.
        fakes().alerts->errors.clear();
        EXPECT_FALSE(MRKOSnapshotDoc::openDocumentAtPath(docs + c.name));
        ASSERT_EQ(fakes().alerts->errors.size(), 1);
        EXPECT_EQ(fakes().alerts->errors[0].description,
                  QStringLiteral("The document \u201c%1\u201d could not be opened.").arg(c.name));
        EXPECT_EQ(fakes().alerts->errors[0].failureReason, c.reason);
    }
    EXPECT_EQ(MRKOSnapshotDoc::openDocumentCount(), 0);
    EXPECT_TRUE(QDir(MRKOUtils::presetsDir()).entryList(QDir::Files).isEmpty());
}

// A snapshot whose screen image cannot be read would open as an empty canvas; it is refused like any damaged one.
TEST_F(MRKOSnapshotDocTest, ASnapshotWhoseScreenImageIsDamagedIsRefusedWithAnAlert)
{
    log().expectWarning(QStringLiteral("MRKOSnapshotDoc"));
    const QByteArray whole = smallShot(QStringLiteral("x"), true)->encodedSnapshotData(); // one picture: the screen
    // The screen picture is stored as PNG inside the archive; find its signature and then its
    // first IDAT chunk tag.
    const qsizetype png = whole.indexOf("\x89PNG\r\n");
    const qsizetype pixels = whole.indexOf("IDAT", png);
    // Greater than zero means found and not at the very start of the data.
    ASSERT_GT(png, 0);
    ASSERT_GT(pixels, png);
    // Pixels overwrites 24 bytes just past the IDAT tag, leaving the header whole but the pixel
    // data unreadable; NoPng replaces the first four signature bytes, so the picture is no PNG at
    // all.
    const struct
    {
        const char *name;
        qsizetype at;
        QByteArray bytes;
    } cases[] = {
        {"Pixels.iksnapshot", pixels + 4, QByteArray(24, '\xff')}, // the header still gives a size
        {"NoPng.iksnapshot", png, QByteArray("JPEG")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fakes().alerts->errors.clear();
        // Replacing exactly as many bytes as are put in keeps the length, so only the picture is
        // damaged and the archive around it stays intact.
        const QByteArray damaged = QByteArray(whole).replace(c.at, c.bytes.size(), c.bytes);
        ASSERT_EQ(damaged.size(), whole.size());

        EXPECT_FALSE(MRKOSnapshotDoc::openDocumentAtPath(document(QString::fromLatin1(c.name), damaged)));
        ASSERT_EQ(fakes().alerts->errors.size(), 1);
        EXPECT_EQ(fakes().alerts->errors[0].failureReason,
                  QStringLiteral("It is no snapshot of Inkora, or it is damaged."));
    }
    // Past the 0.1 s after which opens are done, so a late showing would be seen.
    advance(0.2);
    EXPECT_EQ(MRKOSnapshotDoc::openDocumentCount(), 0);
    EXPECT_FALSE(delegate().isActiveAndShown());
}

// A drawing whose picture cannot be read would be left out without a word; the document is refused as a damaged one
// and its file left as it is.
TEST_F(MRKOSnapshotDocTest, ASnapshotWithADamagedDrawingIsRefusedWithAnAlertAndLeftAsItIs)
{
    log().expectWarning(QStringLiteral("MRKOSnapshotDoc"));
    log().expectWarning(QStringLiteral("readImageData"));
    // Two drawings in different colours; each damage below reaches only the first.
    const QByteArray whole = MRKOSnapshot::snapshotWithLayers({drawing(QRectF(10, 10, 30, 20), 2, QColor(200, 30, 30)),
                                                               drawing(QRectF(40, 20, 20, 20), 2, QColor(30, 30, 200))},
                                                              QImage(), QRectF(0, 0, 80, 50), 0)
                                 ->encodedSnapshotData(); // no screen image: the first picture is the first drawing's
    const qsizetype png = whole.indexOf("\x89PNG\r\n");
    const qsizetype pixels = whole.indexOf("IDAT", png);
    ASSERT_GT(png, 0);
    ASSERT_GT(pixels, png);
    // Eight bytes starting 8 into the IDAT data, each XORed with a fixed value, so the chunk keeps
    // its length while its content changes.
    QByteArray flipped = whole.mid(pixels + 12, 8);
    for (char &byte : flipped)
        byte = char(byte ^ 0x5A);
    const struct
    {
        const char *name;
        qsizetype at;
        QByteArray bytes;
    } cases[] = {
        {"Pixels.iksnapshot", pixels + 4, QByteArray(24, '\xff')},
        {"NoPng.iksnapshot", png, QByteArray("JPEG")},
        {"Flipped.iksnapshot", pixels + 12, flipped},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fakes().alerts->errors.clear();
        const QByteArray damaged = QByteArray(whole).replace(c.at, c.bytes.size(), c.bytes);
        ASSERT_EQ(damaged.size(), whole.size());
        // Reading the data alone still gives both layers and counts the one whose picture failed;
        // only opening it as a document refuses it.
        const std::shared_ptr<MRKOSnapshot> read = MRKOSnapshot::snapshotWithData(damaged);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->layers().size(), 2u);
        EXPECT_EQ(read->damagedDrawingCount(), 1);
        const QString path = document(QString::fromLatin1(c.name), damaged);

        EXPECT_FALSE(MRKOSnapshotDoc::openDocumentAtPath(path));

        ASSERT_EQ(fakes().alerts->errors.size(), 1);
        EXPECT_EQ(fakes().alerts->errors[0].description,
                  QStringLiteral("The document \u201c%1\u201d could not be opened.").arg(QString::fromLatin1(c.name)));
        EXPECT_EQ(fakes().alerts->errors[0].failureReason,
                  QStringLiteral("It is no snapshot of Inkora, or it is damaged."));
        // The refused file keeps every byte it had.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), damaged);
    }
    // The log names the file of the first case.
    EXPECT_TRUE(log().contains(QStringLiteral("the picture of a drawing in Pixels.iksnapshot is damaged")));
    advance(0.2);
    EXPECT_EQ(MRKOSnapshotDoc::openDocumentCount(), 0);
    EXPECT_FALSE(delegate().isActiveAndShown());
}

TEST_F(MRKOSnapshotDocTest, ASnapshotOpenedBeforeTheFirstShowingShowsTheOverlayThenApplies)
{
    const QString path =
        document(QStringLiteral("Meeting.iksnapshot"), smallShot(QStringLiteral("x"))->encodedSnapshotData());
    // This open comes before the window was ever shown.
    ASSERT_FALSE(delegate().wasActiveAndShown());

    ASSERT_TRUE(MRKOSnapshotDoc::openDocumentAtPath(path));
    // 0.09 s after opening nothing shows; by 0.10 s the window is up with the shot's layers on the
    // canvas.
    advance(0.09);
    EXPECT_FALSE(delegate().isActiveAndShown());
    advance(0.01);

    ASSERT_TRUE(delegate().isActiveAndShown());
    ASSERT_NE(delegate().activeDrawView(), nullptr);
    EXPECT_TRUE(delegate().activeDrawView()->finishing().layerContainerHasLayers());
    // Without Alt the shot is only shown, never added to the roll.
    EXPECT_TRUE(MRKOPersistentData::sharedData().items().empty());
}

TEST_F(MRKOSnapshotDocTest, WithAltHeldASnapshotJoinsTheRollUnderItsFileName)
{
    modifiers = kOptionKey;
    ASSERT_TRUE(MRKOSnapshotDoc::openDocumentAtPath(
        document(QStringLiteral("Meeting.iksnapshot"), smallShot(QStringLiteral("x"))->encodedSnapshotData())));
    // This second shot has a screen image, the first has none.
    ASSERT_TRUE(MRKOSnapshotDoc::openDocumentAtPath(
        document(QStringLiteral("Screen.iksnapshot"), smallShot(QStringLiteral("y"), true)->encodedSnapshotData())));
    advance(0.1);
    settleWrites();

    // Names come from the file names, not from the shots' own names x and y; the shot without a
    // screen goes to items and the one with a screen to dazadUdizsItems.
    ASSERT_EQ(MRKOPersistentData::sharedData().items().size(), 1u);
    EXPECT_EQ(MRKOPersistentData::sharedData().items().front()->name(), QStringLiteral("Meeting"));
    ASSERT_EQ(MRKOPersistentData::sharedData().dazadUdizsItems().size(), 1u);
    EXPECT_EQ(MRKOPersistentData::sharedData().dazadUdizsItems().front()->name(), QStringLiteral("Screen"));
}

TEST_F(MRKOSnapshotDocTest, ArgumentsBecomeAbsolutePaths)
{
    // A relative name is joined to the given folder, a file URL becomes a path with %20 decoded,
    // an absolute path is kept, and an empty argument is dropped.
    EXPECT_EQ(MRKOSnapshotDoc::documentPathsFromArguments({QStringLiteral("a.iksnapshot"),
                                                           QStringLiteral("file:///tmp/b%20c.iksettings"),
                                                           QStringLiteral("/abs/d.ikshortcuts"), QString()},
                                                          QStringLiteral("/work/dir")),
              (QStringList{QStringLiteral("/work/dir/a.iksnapshot"), QStringLiteral("/tmp/b c.iksettings"),
                           QStringLiteral("/abs/d.ikshortcuts")}));
}

} // namespace
