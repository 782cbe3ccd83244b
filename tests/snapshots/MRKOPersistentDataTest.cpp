/*
 * Tests of the shared roll and its two stores (the roll's Sequences.db and the bin's Trash.db),
 * driven through SnapshotsFixture, which gives the data folder, a log with expected warnings, fake
 * alerts and settleWrites. Each test lays files on disk by hand, touches the shared roll so that
 * it opens its stores, lets queued writes finish with settleWrites, and then reads the stores back
 * with the sqlite helper and the fake alerts. MRKOPersistentData::resetShared stands for a new
 * start wherever a test needs more than one. Warnings a test causes are named to the log
 * beforehand.
 */
#include "snapshots/MRKOPersistentData.h"

#include "platform/fake/FakeAlerts.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotCache.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreDatabase.h"
#include "tests/snapshots/FullDisk.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

class MRKOPersistentDataTest : public SnapshotsFixture
{
protected:
    // Every call reaches the one shared instance, so state made earlier in a test carries on until
    // resetShared.
    static MRKOPersistentData &roll() { return MRKOPersistentData::sharedData(); }
};

TEST_F(MRKOPersistentDataTest, TheFirstShotMakesOneSnapshotsSequenceInADeleteJournalStore)
{
    // The add returns its record at once; the shot's file and its row are only on disk after
    // settleWrites.
    const std::shared_ptr<SnapInfo> info =
        roll().addSnapshotForSequenceType(smallShot(QStringLiteral("Snapshot 1")), 0);
    ASSERT_TRUE(info);
    settleWrites();

    ASSERT_EQ(roll().sequences().size(), 1u);
    const std::shared_ptr<Sequence> sequence = roll().sequences().front();
    EXPECT_EQ(sequence->name(), QStringLiteral("Snapshots Sequence"));
    EXPECT_EQ(sequence->parentFolder(), QStringLiteral("Snapshots"));
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("/Snapshots/") + sequence->foldername()).isDir());
    EXPECT_TRUE(MRKOSnapshot::snapshotWithContentsOfFile(info->snapshotFileURL()));
    // A single first shot is enough to create both stores, each at user_version 1, and the roll's
    // store in delete journal mode.
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("PRAGMA journal_mode;")), QStringList{QStringLiteral("delete")});
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("PRAGMA user_version;")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("PRAGMA user_version;")), QStringList{QStringLiteral("1")});
    // The first shot of a sequence gets position 0.
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT s.name, i.name, i.position FROM snap_info i JOIN sequence s "
                                                "ON s.id = i.sequence_id;")),
              QStringList{QStringLiteral("Snapshots Sequence|Snapshot 1|0")});
}

TEST_F(MRKOPersistentDataTest, NewShotsStandFirstAndKeepTheirOrderInTheStore)
{
    roll().addSnapshotForSequenceType(smallShot(QStringLiteral("A")), 0);
    roll().addSnapshotForSequenceType(smallShot(QStringLiteral("B")), 0);
    // Kind 1 with the flag set puts the shot in the DazadUdizs list, not among the Snapshots
    // items.
    roll().addSnapshotForSequenceType(smallShot(QStringLiteral("C"), true), 1);
    settleWrites();

    // B was added after A, so it stands first in memory.
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(names(roll().dazadUdizsItems()), QStringList{QStringLiteral("C")});
    // The stored positions follow the order in memory: B at 0, A at 1.
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT i.name, i.position FROM snap_info i JOIN sequence s ON "
                                                "s.id = i.sequence_id WHERE s.parent_folder = 'Snapshots' ORDER BY "
                                                "position;")),
              (QStringList{QStringLiteral("B|0"), QStringLiteral("A|1")}));
}

TEST_F(MRKOPersistentDataTest, KindsAndCurrentSequences)
{
    // Kind 2 has no list of its own, yet asking for its current sequence still gives a Snapshots
    // sequence.
    EXPECT_EQ(roll().arrayForSequenceType(2), nullptr);
    const std::shared_ptr<Sequence> snapshots = roll().currentSequenceWithSequenceType(2);
    ASSERT_TRUE(snapshots);
    EXPECT_EQ(snapshots->parentFolder(), QStringLiteral("Snapshots"));
    const std::shared_ptr<Sequence> second = roll().addNewSequenceWithType(0);
    // Index 1 chooses the second sequence of kind 0, made just above.
    roll().setSnapshotSequenceIndex(1);
    EXPECT_EQ(roll().currentSnapshotsSequence(), second);
    // With two sequences, index 2 lies past the end and falls back to the first.
    roll().setSnapshotSequenceIndex(2);
    EXPECT_EQ(roll().currentSnapshotsSequence(), snapshots) << "an index beyond the sequences gives the first";
}

TEST_F(MRKOPersistentDataTest, StoredRowsReadBackWithTheirKindOrderAndSafety)
{
    // Written by hand: a lower-case kind, a NULL name, duplicate and gapped positions, and names no path may use.
    QDir().mkpath(dataFolder());
    // Sequence 1 uses the lower-case kind, sequence 2 the folder '..' and sequence 3 a slash in
    // its parent folder; shots 10 and 11 share position 0, shot 12 leaves a gap at 5, shot 13
    // names '../x', and shot 14 belongs to sequence 2.
    makeStore(rollPath(),
              QStringLiteral("INSERT INTO sequence (id, name, date, foldername, parent_folder) VALUES "
                             "(1, 'Snapshots Sequence', 1000, 'F1', 'snapshots'), (2, 'Evil', 900, '..', 'Snapshots'),"
                             " (3, 'Evil too', 800, 'F3', 'Snap/shots');"
                             "INSERT INTO snap_info (id, sequence_id, position, name, filename) VALUES "
                             "(10, 1, 0, 'first', 'a'), (11, 1, 0, NULL, 'b'), (12, 1, 5, 'third', 'c'),"
                             " (13, 1, 6, 'escape', '../x'), (14, 2, 0, 'hidden', 'd');"));
    log().expectWarning(QStringLiteral("names no usable"));

    // Only sequence 1 is read; the lower-case kind still counts as Snapshots.
    ASSERT_EQ(roll().sequences().size(), 1u) << "the lower-case kind is a Snapshots sequence; unsafe folders skipped";
    // Shot 13 is dropped for its path, and shot 11's NULL name reads back as a null string; the
    // order is first, null, third.
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("first"), QString(), QStringLiteral("third")}));
    // The count is exact, so any change in which skipped rows log a line has to change it too.
    EXPECT_EQ(log().count(QStringLiteral("names no usable")), 3) << "one line per skipped row";

    // Saving renumbers the read shots 0, 1, 2, which removes both the duplicate 0 and the gap at
    // 5.
    ASSERT_TRUE(roll().saveAction());
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT id, position FROM snap_info WHERE sequence_id = 1 AND id < "
                                                "13 ORDER BY id;")),
              (QStringList{QStringLiteral("10|0"), QStringLiteral("11|1"), QStringLiteral("12|2")}))
        << "positions are written anew at the next save";
    // Shots 13 and 14 were not read, so the save leaves them in the table: all five rows remain.
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT count(*) FROM snap_info;")), QStringList{QStringLiteral("5")})
        << "skipped rows stay untouched";
}

TEST_F(MRKOPersistentDataTest, ADamagedStoreIsSetAsideByteForByteAndANewOneStarts)
{
    QDir().mkpath(dataFolder());
    // 200 rows padded with 60 characters each make the store span several 4096-byte pages.
    QString values;
    for (int i = 0; i < 200; ++i)
        values += QStringLiteral("%1(%2, 1, %2, 'shot %2 %3', 'f%2')").arg(i ? "," : "").arg(i).arg(QString(60, 'x'));
    // The sequence row gives all ten columns by position, so it has to match the store's column
    // order.
    makeStore(rollPath(), QStringLiteral("INSERT INTO sequence VALUES (1, 'S', 1, 'F', 'Snapshots', 0, 0, NULL, NULL, "
                                         "0); INSERT INTO snap_info (id, sequence_id, position, name, filename) "
                                         "VALUES %1;")
                              .arg(values));
    QFile file(rollPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // There has to be more after the page that gets overwritten, or the damage would fall at the
    // end of the file.
    ASSERT_GT(file.size(), 3 * 4096);
    file.seek(4096);
    // A fixed filler byte over the second page spoils the store while keeping its header.
    file.write(QByteArray(4096, char(0xA5)));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The damaged bytes are read after the damage, so the set-aside copy can be compared with
    // them.
    const QByteArray damaged = file.readAll();
    file.close();
    log().expectWarning(QStringLiteral("Unresolved error"));

    // The first add is what opens the damaged store.
    const std::shared_ptr<SnapInfo> info = roll().addSnapshotForSequenceType(smallShot(QStringLiteral("new")), 0);
    settleWrites();

    // Exactly one copy is set aside, under the store's name with a damaged- suffix.
    const QStringList aside = QDir(dataFolder()).entryList({QStringLiteral("Sequences.db.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(dataFolder()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged) << "byte for byte";
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    const platform::ErrorReport &error = fakes().alerts->errors.first();
    // One error reaches the user, naming both the store's path and the copy's.
    EXPECT_EQ(error.code, 9999);
    EXPECT_EQ(error.description, QStringLiteral("Failed to initialize the application's saved data"));
    EXPECT_EQ(
        error.failureReason,
        QStringLiteral("The saved data in “%1” is damaged and was moved to “%2”.").arg(rollPath(), kept.fileName()));
    ASSERT_TRUE(info);
    // A new store has started and holds nothing but the shot added after the damage.
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info;")), QStringList{QStringLiteral("new")});
}

// The records are lost with the file, but the shots' files are not: the user is told where they are.
struct LostRollRow
{
    // Also the test's name, through the lambda in the instantiation.
    const char *name;
    // Bytes written as Sequences.db before the store opens.
    QByteArray roll;
    // Whether a shot file lies in Snapshots/F1 beside the store.
    bool shotFiles;
    // Whether a set-up error is expected, and with it a damaged copy.
    bool told;
};

class LostRollTest : public MRKOPersistentDataTest, public testing::WithParamInterface<LostRollRow>
{
};

TEST_P(LostRollTest, ALostRollNamesTheFolderThatKeepsTheShotFiles)
{
    const LostRollRow &row = GetParam();
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    (void)writeFile(QStringLiteral("data/com.Inkora.Inkora/Sequences.db"), row.roll);
    if (row.shotFiles) {
        ASSERT_TRUE(QDir().mkpath(dataFolder() + QStringLiteral("/Snapshots/F1")));
        (void)writeFile(QStringLiteral("data/com.Inkora.Inkora/Snapshots/F1/a.iksnapshot"), "shot");
    }
    // The warning is logged only in rows where the user is told.
    if (row.told)
        log().expectWarning(QStringLiteral("Unresolved error"));

    inkora::StoreDatabase &database = inkora::StoreDatabase::shared();
    // The set-up error is taken from the shared database directly, without going through the roll.
    const std::optional<platform::ErrorReport> error = database.takeSetUpError(inkora::StoreDatabase::Store::Roll);

    // In every row, whatever was lost, a store opens.
    EXPECT_NE(database.context(inkora::StoreDatabase::Store::Roll), nullptr);
    ASSERT_EQ(error.has_value(), row.told);
    // The error ends with the folder that still holds the shot files.
    if (error)
        EXPECT_TRUE(error->failureReason.endsWith(
            QStringLiteral(" The files of its shots are kept in \u201c%1/Snapshots\u201d.").arg(dataFolder())))
            << error->failureReason.toStdString();
    // An empty file with no shot files beside it is neither told of nor set aside.
    EXPECT_EQ(QDir(dataFolder()).entryList({QStringLiteral("Sequences.db.damaged-*")}).size(), row.told ? 1 : 0);
}

// Three rows: 3600 bytes of text that is no database, an empty file with shot files, and an empty
// file without any.
INSTANTIATE_TEST_SUITE_P(All, LostRollTest,
                         testing::Values(LostRollRow{"NoDatabase", QByteArray("no database ").repeated(300), true,
                                                     true},
                                         LostRollRow{"EmptyFileWithShotFiles", QByteArray(), true, true},
                                         LostRollRow{"EmptyFileAndNoShots", QByteArray(), false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The bin's shots keep their files in the roll's folders: an empty bin file beside them lost its records as an empty
// roll does, and is set aside and told of the same way.
TEST_F(MRKOPersistentDataTest, AnEmptyBinFileIsToldAndSetAsideWhileShotFilesRemain)
{
    // The folder is made once; the shot file is only written in the second pass and is never
    // removed.
    ASSERT_TRUE(QDir().mkpath(dataFolder() + QStringLiteral("/Snapshots/F1")));
    // The pass without shot files has to come first, since the other pass leaves its file behind.
    for (const bool shotFiles : {false, true}) {
        SCOPED_TRACE(shotFiles ? "shot files" : "no shot files");
        // Each pass starts afresh with nothing but an empty Trash.db.
        MRKOPersistentData::resetShared(); // as a new start
        QFile::remove(rollPath());
        QFile::remove(binPath());
        (void)writeFile(QStringLiteral("data/com.Inkora.Inkora/Trash.db"), QByteArray());
        if (shotFiles) {
            (void)writeFile(QStringLiteral("data/com.Inkora.Inkora/Snapshots/F1/a.iksnapshot"), "shot");
            log().expectWarning(QStringLiteral("Unresolved error"));
        }

        inkora::StoreDatabase &database = inkora::StoreDatabase::shared();
        const std::optional<platform::ErrorReport> error = database.takeSetUpError(inkora::StoreDatabase::Store::Bin);

        EXPECT_NE(database.context(inkora::StoreDatabase::Store::Bin), nullptr);
        // An empty bin is an error only when shot files remain beside it.
        ASSERT_EQ(error.has_value(), shotFiles);
        if (error)
            EXPECT_TRUE(error->failureReason.contains(QStringLiteral("\u201c%1/Snapshots\u201d").arg(dataFolder())))
                << error->failureReason.toStdString();
        // It is set aside under the same condition.
        EXPECT_EQ(QDir(dataFolder()).entryList({QStringLiteral("Trash.db.damaged-*")}).size(), shotFiles ? 1 : 0);
    }
}

// SQLite opens a store, and any journal beside it, by name: a FIFO there would hold the start for ever (a FIFO as the
// journal does) and a device would be read without end. What is no regular file is set aside with a line, and the
// roll opens; its records stay when only the journal was wrong.
TEST_F(MRKOPersistentDataTest, AFifoOrADeviceInAStoresPlaceOrItsJournalsIsSetAsideAndTheStoreOpens)
{
    const auto fifo = [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; };
    // A link to /dev/zero puts a device where the store looks, by name.
    const auto zero = [](const QString &path) { return QFile::link(QStringLiteral("/dev/zero"), path); };
    const struct
    {
        const char *name;
        const char *file;
        std::function<bool(const QString &)> make;
        // True where only the journal was replaced, so the store's sequence row stays readable.
        bool recordsKept;
    } rows[] = {
        {"FifoAsJournal", "Sequences.db-journal", fifo, true},
        {"DevZeroAsJournal", "Sequences.db-journal", zero, true},
        {"FifoAsStore", "Sequences.db", fifo, false},
        {"DevZeroAsStore", "Sequences.db", zero, false},
    };
    // Named once for all four rows.
    log().expectWarning(QStringLiteral("moved aside"));
    log().expectWarning(QStringLiteral("Unresolved error"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MRKOPersistentData::resetShared(); // as a new start
        // Each row starts from an empty data folder, free of what the row before set aside.
        QDir(dataFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        // One sequence row, so the records kept can be counted below.
        makeStore(rollPath(), QStringLiteral("INSERT INTO sequence VALUES (1, 'S', 1, 'F', 'Snapshots', 0, 0, NULL, "
                                             "NULL, 0);"));
        const QString thing = QDir(dataFolder()).filePath(QLatin1String(row.file));
        // mkfifo and QFile::link both fail when the path already exists.
        QFile::remove(thing);
        ASSERT_TRUE(row.make(thing));

        inkora::StoreDatabase &database = inkora::StoreDatabase::shared();

        EXPECT_NE(database.context(inkora::StoreDatabase::Store::Roll), nullptr);
        // QDir::System is needed for entryList to list a FIFO or a link to a device at all.
        EXPECT_EQ(
            QDir(dataFolder())
                .entryList({QLatin1String(row.file) + QStringLiteral(".damaged-*")}, QDir::AllEntries | QDir::System)
                .size(),
            1);
        // One sequence when only the journal was wrong; none when the store itself was replaced.
        EXPECT_EQ(roll().sequences().size(), row.recordsKept ? 1u : 0u);
        (void)database.takeSetUpError(inkora::StoreDatabase::Store::Roll);
    }
}

// What setting a store up found is logged under the store's name, and told in sentences.
TEST_F(MRKOPersistentDataTest, ASetUpErrorNamesItsStoreAndIsToldInSentences)
{
    struct Row
    {
        const char *name;
        const char *file;
        QByteArray bytes;
        inkora::StoreDatabase::Store store;
        // The store's name as the log line gives it.
        const char *storeName;
        // Both the report's exact underlyingDescription and the end of the log line.
        const char *underlying;
    };
    const Row rows[] = {
        {"EmptyBin", "Trash.db", QByteArray(), inkora::StoreDatabase::Store::Bin, "Trash",
         "The file is empty, yet shot files remain."},
        {"NoDatabase", "Sequences.db", QByteArray("no database ").repeated(300), inkora::StoreDatabase::Store::Roll,
         "Snapshots", "File is not a database."},
    };
    // The shot file is shared by both rows; without it an empty bin would not be reported.
    ASSERT_TRUE(QDir().mkpath(dataFolder() + QStringLiteral("/Snapshots/F1")));
    (void)writeFile(QStringLiteral("data/com.Inkora.Inkora/Snapshots/F1/a.iksnapshot"), "shot");
    log().expectWarning(QStringLiteral("Unresolved error"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MRKOPersistentData::resetShared(); // as a new start
        QFile::remove(rollPath());
        QFile::remove(binPath());
        (void)writeFile(QStringLiteral("data/com.Inkora.Inkora/") + QLatin1String(row.file), row.bytes);
        // Cleared, so that the filter below finds only this row's line.
        log().clear();

        const std::optional<platform::ErrorReport> error = inkora::StoreDatabase::shared().takeSetUpError(row.store);

        ASSERT_TRUE(error);
        EXPECT_EQ(error->underlyingDescription, QString::fromUtf8(row.underlying));
        const QStringList lines = log().lines().filter(QStringLiteral("Unresolved error"));
        // Exactly one line is expected per failed set-up.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().contains(
            QStringLiteral("Unresolved error of the %1 store: The saved data in").arg(QLatin1String(row.storeName))))
            << qPrintable(lines.first());
        EXPECT_TRUE(lines.first().endsWith(QString::fromUtf8(row.underlying))) << qPrintable(lines.first());
        // The log line carries neither the literal domain text nor the code 9999 that the alert
        // holds.
        EXPECT_FALSE(lines.first().contains(QStringLiteral("YOUR_ERROR_DOMAIN")));
        EXPECT_FALSE(lines.first().contains(QStringLiteral("9999")));
    }
}

// A save over both stores killed after its last journal went leaves the roll's super-journal behind for good.
TEST_F(MRKOPersistentDataTest, ALeftoverSuperJournalGoesOnlyWhenNoJournalCanNeedIt)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    const QString orphan =
        writeFile(QStringLiteral("data/com.Inkora.Inkora/Sequences.db-mj1A2B3C4D"), "Trash.db-journal");
    EXPECT_NE(roll().managedObjectContext(), nullptr);
    // Opening the roll removes it.
    EXPECT_FALSE(QFileInfo::exists(orphan));
}

TEST_F(MRKOPersistentDataTest, ASuperJournalBesideAJournalIsLeftToTheDatabase)
{
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    const QString super = writeFile(QStringLiteral("data/com.Inkora.Inkora/Sequences.db-mj1A2B3C4D"), "x");
    (void)writeFile(QStringLiteral("data/com.Inkora.Inkora/Trash.db-journal"), QByteArray());
    EXPECT_NE(roll().managedObjectContext(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(super));
}

TEST_F(MRKOPersistentDataTest, AFileThatIsNoDatabaseIsSetAsideToo)
{
    QDir().mkpath(dataFolder());
    // 300 repeats give over 6000 bytes that are not a database.
    const QByteArray noise = QByteArray("not a database at all ").repeated(300);
    writeFile(QStringLiteral("data/com.Inkora.Inkora/Trash.db"), noise);
    log().expectWarning(QStringLiteral("Unresolved error"));

    // The bin starts empty, but with a usable context.
    EXPECT_FALSE(MRKOPersistentTrash::sharedTrash().hasObjects());
    ASSERT_NE(MRKOPersistentTrash::sharedTrash().managedObjectContext(), nullptr);

    const QStringList aside = QDir(dataFolder()).entryList({QStringLiteral("Trash.db.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(dataFolder()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Set aside byte for byte, like a damaged roll.
    EXPECT_EQ(kept.readAll(), noise);
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors.first().code, 9999);
}

TEST_F(MRKOPersistentDataTest, AStoreOfANewerVersionIsLeftUntouched)
{
    QDir().mkpath(dataFolder());
    // A user_version above the 1 this code writes.
    makeStore(rollPath(), QStringLiteral("PRAGMA user_version = 7;"));
    QFile file(rollPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    log().expectWarning(QStringLiteral("Unresolved error"));
    log().expectWarning(QStringLiteral("addSnapshot: Sequence can't be nil"));

    // No context at all, unlike a damaged store: the file is left alone and nothing is set aside.
    EXPECT_EQ(roll().managedObjectContext(), nullptr);
    // With no store there is no sequence, so the add fails and logs that.
    EXPECT_FALSE(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("lost?")), 0));

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(QDir(dataFolder()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors.first().code, 9999);
    // One error, which says why.
    EXPECT_TRUE(fakes().alerts->errors.first().failureReason.contains(QStringLiteral("newer version")));
}

TEST_F(MRKOPersistentDataTest, AFailedSaveAtQuitAsksWhetherToQuitAnyway)
{
    roll().addSnapshotForSequenceType(smallShot(QStringLiteral("kept")), 0);
    settleWrites();
    // Another writer makes every new record fail, as a full disk would.
    (void)sqlite(rollPath(), QStringLiteral("CREATE TRIGGER no_room BEFORE INSERT ON snap_info BEGIN SELECT "
                                            "RAISE(ABORT, 'database or disk is full'); END;"));
    log().expectWarning(QStringLiteral("could not be saved"));
    roll().addSnapshotForSequenceType(smallShot(QStringLiteral("unsaved")), 0);
    settleWrites();
    // Cleared, so that the loop sees only the alerts raised at quit.
    fakes().alerts->errors.clear();
    fakes().alerts->alerts.clear();

    struct Row
    {
        const char *name;
        int answer;
        bool quits;
    };
    // The buttons are Quit anyway, then Cancel: kFirstButton quits, and the next one cancels.
    for (const Row row : {Row{"Cancel", platform::Alerts::kFirstButton + 1, false},
                          Row{"QuitAnyway", platform::Alerts::kFirstButton, true}}) {
        SCOPED_TRACE(row.name);
        fakes().alerts->answer = row.answer;
        EXPECT_EQ(roll().applicationShouldTerminate(), row.quits);
        ASSERT_FALSE(fakes().alerts->alerts.isEmpty());
        const platform::AlertContent &alert = fakes().alerts->alerts.last();
        EXPECT_EQ(alert.message, QStringLiteral("Could not save changes while quitting. Quit anyway?"));
        EXPECT_EQ(alert.informativeText,
                  QStringLiteral("Quitting now will lose any changes you have made since the last successful save"));
        EXPECT_EQ(alert.buttons, (QStringList{QStringLiteral("Quit anyway"), QStringLiteral("Cancel")}));
        // The failed save at quit reports the trigger's message as its reason.
        EXPECT_TRUE(fakes().alerts->errors.last().failureReason.contains(QStringLiteral("disk is full")));
    }
    // With the error marked as dealt with, the quit is cancelled and no new alert is added.
    fakes().alerts->errorDealtWith = true;
    const int alerts = int(fakes().alerts->alerts.size());
    EXPECT_FALSE(roll().applicationShouldTerminate()) << "an error dealt with cancels the quit without asking";
    EXPECT_EQ(fakes().alerts->alerts.size(), alerts);
}

// A write that runs out of room (here a file-size limit, which fails the same write with its own cause) is told once
// with its cause, in the alert and in the log; the shot stays in memory and is saved once there is room again.
TEST_F(MRKOPersistentDataTest, AShotThatRunsOutOfRoomIsKeptAndSavedWhenThereIsRoomAgain)
{
    roll().addSnapshotForSequenceType(smallShot(QStringLiteral("first")), 0);
    settleWrites();
    const std::shared_ptr<MRKOSnapshot> big = makeSnapshot(true, 1);
    big->setName(QStringLiteral("big"));
    // The limit lets half the shot's file be written, so the write fails partway through.
    const rlim_t room = rlim_t(big->encodedSnapshotData().size() / 2); // half the shot's file fits
    // The shot has to be large enough that half its file is over 8192 bytes.
    ASSERT_GT(room, 8192u);
    log().expectWarning(QStringLiteral("cannot write"));
    log().expectWarning(QStringLiteral("could not be written"));

    rlimit before = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Ignoring SIGXFSZ keeps the process alive, so the write itself fails with File too large.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN); // the failed write answers, not the signal
    rlimit limited = before;
    limited.rlim_cur = room;
    // The limit holds for the whole process until it is restored below.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::shared_ptr<SnapInfo> info = roll().addSnapshotForSequenceType(big, 0);
    settleWrites();
    // The save succeeds while the shot's record waits for its file; the store still holds only
    // first.
    ASSERT_TRUE(roll().saveAction()) << "the record waits for its file";
    settleWrites();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);

    // The add and the save both tried, but the alert came only once.
    ASSERT_EQ(fakes().alerts->alerts.size(), 1) << "told once, not at every try";
    EXPECT_EQ(fakes().alerts->alerts.first().message, QStringLiteral("The snapshot “big” could not be saved."));
    EXPECT_TRUE(fakes().alerts->alerts.first().informativeText.startsWith(QStringLiteral("File too large. ")));
    // At least two lines: the failed write's and the kept shot's.
    EXPECT_GE(log().count(QStringLiteral("(File too large)")), 2) << "the write's line and the kept shot's";
    EXPECT_FALSE(log().contains(QStringLiteral("Unknown error")));
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("big"), QStringLiteral("first")}));
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info;")), QStringList{QStringLiteral("first")});
    // Past the cache's time to live, the cache lets go of the file's URL.
    advance(MRKOSnapshotCache::kTimeToLive + 1);
    EXPECT_FALSE(MRKOSnapshotCache::sharedCache().containsURL(info->snapshotFileURL()));
    // The record still holds the shot itself, so nothing is lost.
    EXPECT_EQ(info->snapshot(), big) << "kept in memory, whatever the cache let go";

    // With the limit gone, this save writes the file and then its record.
    EXPECT_TRUE(roll().saveAction());
    settleWrites();

    const std::shared_ptr<MRKOSnapshot> written = MRKOSnapshot::snapshotWithContentsOfFile(info->snapshotFileURL());
    ASSERT_TRUE(written);
    // Read back from disk, the shot has the same bitmap size as the one in memory.
    EXPECT_EQ(written->screenBitmap().size(), big->screenBitmap().size());
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info ORDER BY position;")),
              (QStringList{QStringLiteral("big"), QStringLiteral("first")}));
    EXPECT_TRUE(roll().unwrittenShots().empty());
    // The later success adds no alert.
    EXPECT_EQ(fakes().alerts->alerts.size(), 1);
}

// While its file cannot be written, the shot stays: it is not moved to the bin, and quitting asks first.
TEST_F(MRKOPersistentDataTest, AShotWhoseFileCannotBeWrittenStaysUntilItCanBe)
{
    roll().addSnapshotForSequenceType(smallShot(QStringLiteral("first")), 0);
    settleWrites();
    const std::shared_ptr<Sequence> sequence = roll().currentSnapshotsSequence();
    const QString folder = dataFolder() + QStringLiteral("/Snapshots/") + sequence->foldername();
    // The folder turns into a file: nothing can be written into it.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const QString blocker =
        writeFile(QStringLiteral("data/com.Inkora.Inkora/Snapshots/") + sequence->foldername(), "in the way");
    log().expectWarning(QStringLiteral("cannot write"));
    log().expectWarning(QStringLiteral("Error creating folder"));
    log().expectWarning(QStringLiteral("could not be written"));
    log().expectWarning(QStringLiteral("is not written yet"));
    log().expectWarning(QStringLiteral("makePrivateFolder"));

    const std::shared_ptr<SnapInfo> info = roll().addSnapshotForSequenceType(smallShot(QStringLiteral("second")), 0);
    ASSERT_TRUE(info);
    settleWrites();

    ASSERT_EQ(fakes().alerts->alerts.size(), 1);
    EXPECT_EQ(fakes().alerts->alerts.first().message, QStringLiteral("The snapshot “second” could not be saved."));
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info;")), QStringList{QStringLiteral("first")});
    // A shot whose file is unwritten cannot go to the bin, and stays in the roll.
    EXPECT_FALSE(roll().moveSnapshotToTrash(info));
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    // Cancel at the quit question.
    fakes().alerts->answer = platform::Alerts::kFirstButton + 1; // Cancel
    EXPECT_FALSE(roll().applicationShouldTerminate());
    // Only the quit question is new; the shot's own alert is not shown again.
    ASSERT_EQ(fakes().alerts->alerts.size(), 2) << "the kept shot's alert is not shown again";
    EXPECT_EQ(fakes().alerts->alerts.last().message, QStringLiteral("1 snapshot is not saved yet. Quit anyway?"));
    EXPECT_EQ(fakes().alerts->alerts.last().buttons,
              (QStringList{QStringLiteral("Quit anyway"), QStringLiteral("Cancel")}));

    // Room again: the quit below writes the shot first, then returns true without asking.
    ASSERT_TRUE(QFile::remove(blocker));
    EXPECT_TRUE(roll().applicationShouldTerminate());

    EXPECT_TRUE(MRKOSnapshot::snapshotWithContentsOfFile(info->snapshotFileURL()));
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info ORDER BY position;")),
              (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    // No further alert once the write succeeds.
    EXPECT_EQ(fakes().alerts->alerts.size(), 2);
}

// A store on a full disk names the cause as a file's write does, in the alert and in the log.
TEST_F(MRKOPersistentDataTest, AStoreOnAFullDiskSaysNoSpaceIsLeft)
{
    // The fixture's full disk; nothing is full until setFull(true).
    FullDisk disk;
    roll().addSnapshotForSequenceType(smallShot(QStringLiteral("first")), 0);
    settleWrites();
    log().expectWarning(QStringLiteral("could not be saved"));
    disk.setFull(true);

    // A rename gives the save something to write.
    roll().currentSnapshotsSequence()->setName(QStringLiteral("renamed"));
    // The save fails while the disk is full.
    EXPECT_FALSE(roll().saveAction());

    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    // The reason gives the cause in a sentence, as a file's failed write does.
    EXPECT_EQ(fakes().alerts->errors.first().failureReason, QStringLiteral("No space left on device."));
    EXPECT_TRUE(log().contains(QStringLiteral("the Snapshots store could not be saved: No space left on device")));
    disk.setFull(false);
    // Once the disk has room, the same change saves.
    EXPECT_TRUE(roll().saveAction()) << "saved once there is room";
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM sequence WHERE parent_folder = 'Snapshots';")),
              QStringList{QStringLiteral("renamed")});
    // The roll's connection has to close before the disk's fixture ends.
    MRKOPersistentData::resetShared(); // its connection goes before the full disk does
}
