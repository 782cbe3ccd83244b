#include "snapshots/MRKOPersistentTrash.h"

#include "platform/TrashMover.h"
#include "platform/fake/FakeAlerts.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>

class MRKOPersistentTrashTest : public SnapshotsFixture
{
protected:
    static MRKOPersistentData &roll() { return MRKOPersistentData::sharedData(); }
    static MRKOPersistentTrash &bin() { return MRKOPersistentTrash::sharedTrash(); }

    /// Shots named n1 ... nN in the Snapshots sequence, the last one first; their files, thumbnails and previews
    /// exist.
    std::vector<std::shared_ptr<SnapInfo>> addShots(int count, const QString &prefix = QStringLiteral("n"))
    {
        QStringList files;
        for (int i = 1; i <= count; ++i) {
            const auto info = roll().addSnapshotForSequenceType(smallShot(prefix + QString::number(i)), 0);
            (void)info->quickLookImage();
            files += info->cleanUpURLs();
        }
        settleWrites();
        // The thumbnails and previews are written in the background; what a test deletes must stay deleted.
        QDeadlineTimer deadline(10000);
        while (!allExist(files) && !deadline.hasExpired())
            QThread::msleep(5);
        EXPECT_TRUE(allExist(files));
        return roll().items();
    }
    void moveToBin(const std::shared_ptr<SnapInfo> &info)
    {
        ASSERT_TRUE(roll().moveSnapshotToTrash(info));
        roll().finalizeMoveToTrashOrPutBack();
    }
    /// The files of a record: archive, thumbnail, preview.
    static QStringList filesOf(const SnapInfo &info) { return info.cleanUpURLs(); }
    static bool allExist(const QStringList &paths)
    {
        return std::all_of(paths.begin(), paths.end(), [](const QString &p) { return QFileInfo::exists(p); });
    }
    static bool noneExists(const QStringList &paths)
    {
        return std::none_of(paths.begin(), paths.end(), [](const QString &p) { return QFileInfo::exists(p); });
    }
    [[nodiscard]] QString listPath() const { return dataFolder() + QStringLiteral("/Removed shot files.json"); }
    [[nodiscard]] QByteArray listed() const
    {
        QFile file(listPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    /// The stores opened again, as the next start opens them, and the moves that start finishes, finished.
    void nextStart()
    {
        MRKOPersistentData::resetShared();
        ASSERT_NE(roll().managedObjectContext(), nullptr);
        (void)bin();
        drainMainQueue();
        bin().waitForFileDeletions();
    }
};

TEST_F(MRKOPersistentTrashTest, DeletingOneOfFiveMakesOneBinSequenceDatedNowAndLeavesTheFile)
{
    const auto infos = addShots(5);
    const std::shared_ptr<SnapInfo> doomed = infos[2];
    const QString file = doomed->snapshotFileURL();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    moveToBin(doomed);

    ASSERT_EQ(bin().sequences().size(), 1u);
    const std::shared_ptr<Sequence> binSequence = bin().sequences().front();
    EXPECT_TRUE(binSequence->inTrash());
    EXPECT_GE(binSequence->date(), before);
    ASSERT_EQ(binSequence->snapInfos().size(), 1u);
    EXPECT_EQ(binSequence->firstInfoName(), QStringLiteral("n3"));
    EXPECT_EQ(roll().items().size(), 4u);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(binSequence->snapInfos().at(0)->snapshotFileURL(), file) << "the bin points at the same file";
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT count(*) FROM snap_info;")), QStringList{QStringLiteral("4")});
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT s.in_trash, i.name FROM snap_info i JOIN sequence s ON s.id = "
                                               "i.sequence_id;")),
              QStringList{QStringLiteral("1|n3")});
}

TEST_F(MRKOPersistentTrashTest, PuttingBackLandsFirstInTheLiveSequenceOrInANewOneOfTheOldFolder)
{
    const auto infos = addShots(3);
    moveToBin(infos[1]);
    bin().putSequenceBack(bin().sequences().front());
    roll().finalizeMoveToTrashOrPutBack();

    ASSERT_EQ(roll().items().size(), 3u);
    EXPECT_EQ(roll().items().front()->name(), QStringLiteral("n2"));
    EXPECT_FALSE(bin().hasObjects());
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT count(*) FROM sequence;")), QStringList{QStringLiteral("0")});

    // The live sequence goes while its shot waits in the bin.
    const std::shared_ptr<Sequence> live = roll().currentSnapshotsSequence();
    const QString foldername = live->foldername();
    moveToBin(roll().items().front());
    roll().setSequences({});
    roll().managedObjectContext()->deleteObject(live);
    ASSERT_TRUE(roll().saveAction());

    bin().putSequenceBack(bin().sequences().front());
    roll().finalizeMoveToTrashOrPutBack();

    ASSERT_EQ(roll().sequences().size(), 1u);
    const std::shared_ptr<Sequence> reborn = roll().sequences().front();
    EXPECT_NE(reborn, live);
    EXPECT_EQ(reborn->foldername(), foldername);
    EXPECT_GE(reborn->date(), QDateTime::currentDateTimeUtc().addSecs(-5));
    ASSERT_EQ(reborn->snapInfos().size(), 1u);
    EXPECT_EQ(reborn->firstInfoName(), QStringLiteral("n2"));
    EXPECT_TRUE(reborn->snapshot()) << "its file is where it was";
}

TEST_F(MRKOPersistentTrashTest, AShotWhoseFileIsGoneStillComesBack)
{
    const auto infos = addShots(2);
    const QString file = infos[1]->snapshotFileURL();
    moveToBin(infos[1]);
    ASSERT_TRUE(QFile::remove(file));

    bin().putSequenceBack(bin().sequences().front());
    roll().finalizeMoveToTrashOrPutBack();

    ASSERT_EQ(roll().items().size(), 2u);
    EXPECT_EQ(roll().items().front()->name(), QStringLiteral("n1"));
    EXPECT_FALSE(bin().hasObjects());
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT count(*) FROM snap_info;")), QStringList{QStringLiteral("2")});
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT count(*) FROM sequence;")), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(MRKOPersistentTrashTest, AMoveToTheBinIsOneTransactionOnBothStores)
{
    const auto infos = addShots(2);
    // The bin refuses every new record, as a full disk would.
    (void)sqlite(binPath(), QStringLiteral("CREATE TRIGGER no_room BEFORE INSERT ON snap_info BEGIN SELECT "
                                           "RAISE(ABORT, 'database or disk is full'); END;"));
    log().expectWarning(QStringLiteral("could not be saved"));

    moveToBin(infos[0]);
    drainMainQueue(); // the user is told once the move is done

    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT count(*) FROM snap_info;")), QStringList{QStringLiteral("2")})
        << "the roll keeps the record the bin could not take";
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT count(*) FROM sequence;")), QStringList{QStringLiteral("0")});
}

TEST_F(MRKOPersistentTrashTest, RemovingForGoodDeletesTheShotsFilesAndOnlyEmptyUnusedFolders)
{
    const auto infos = addShots(3);
    const std::shared_ptr<Sequence> live = roll().currentSnapshotsSequence();
    const QStringList first = filesOf(*infos[0]);
    const QStringList second = filesOf(*infos[1]);
    ASSERT_TRUE(allExist(first));
    moveToBin(infos[0]);
    moveToBin(infos[1]);

    // One of two bin entries of the folder, with the live sequence still there.
    bin().removeSequence(bin().sequences().back());
    bin().waitForFileDeletions();
    EXPECT_TRUE(noneExists(first));
    EXPECT_TRUE(allExist(second)) << "another bin entry of the folder keeps its files";
    EXPECT_TRUE(QFileInfo(live->folderPath()).isDir());

    // The live sequence goes; the folder still holds the third shot's file, which is no bin entry's.
    roll().setSequences({});
    roll().managedObjectContext()->deleteObject(live);
    ASSERT_TRUE(roll().saveAction());
    bin().removeAllSequencesAsync(false);
    EXPECT_TRUE(noneExists(second));
    EXPECT_TRUE(QFileInfo(live->folderPath()).isDir()) << "a folder with other files in it stays";
    EXPECT_TRUE(QFileInfo::exists(infos[2]->snapshotFileURL()));
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT count(*) FROM sequence;")), QStringList{QStringLiteral("0")});
}

// A folder holding a file of the user's lies in place of a shot's thumbnail, and a link to another of theirs in place
// of its preview: removing the shot for good removes the link, not what it leads to, and leaves the folder as it is.
TEST_F(MRKOPersistentTrashTest, RemovingForGoodLeavesAFolderInAPicturesPlaceAndWhatALinkLeadsTo)
{
    const auto infos = addShots(1);
    const QString thumbnail = infos[0]->snapshotImageURL();
    const QString preview = infos[0]->quickLookImageURL();
    ASSERT_FALSE(thumbnail.isEmpty() || preview.isEmpty());
    moveToBin(infos[0]);
    bin().waitForFileDeletions();
    for (const QString &picture : {thumbnail, preview})
        ASSERT_TRUE(!QFileInfo::exists(picture) || QFile::remove(picture)) << qPrintable(picture);
    ASSERT_TRUE(QDir().mkpath(thumbnail));
    const QString inside = writeFile(QDir(home()).relativeFilePath(thumbnail + QStringLiteral("/mine.txt")), "mine");
    const QString users = writeFile(QStringLiteral("notes.txt"), "the user's text");
    ASSERT_TRUE(QFile::link(users, preview));
    log().expectWarning(QStringLiteral("cannot be removed"));

    bin().removeSequence(bin().sequences().back());
    bin().waitForFileDeletions();

    EXPECT_TRUE(QFileInfo(inside).isFile()) << "the folder and what it holds stay";
    EXPECT_FALSE(QFileInfo::exists(preview) || QFileInfo(preview).isSymLink()) << "the link goes";
    QFile kept(users);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the user's text"));
}

TEST_F(MRKOPersistentTrashTest, RemovingTheLastEntryOfAGoneSequenceRemovesItsEmptyFolders)
{
    const auto infos = addShots(1);
    const std::shared_ptr<Sequence> live = roll().currentSnapshotsSequence();
    moveToBin(infos[0]);
    roll().setSequences({});
    roll().managedObjectContext()->deleteObject(live);
    ASSERT_TRUE(roll().saveAction());

    bin().removeSequencesAtIndexes({0});
    bin().waitForFileDeletions();

    EXPECT_FALSE(QFileInfo::exists(live->folderPath()));
    EXPECT_FALSE(QFileInfo::exists(live->folderCachePath()));
}

TEST_F(MRKOPersistentTrashTest, MovingToTheSystemTrashNamesTheFileAfterTheShot)
{
    struct Row
    {
        const char *name;
        QString shot;
        QString trashed;
        QString takenBeside;  // a file of that name lies beside the shot's, and stays
        QString takenInTrash; // the trash holds a file of that name already
    };
    const std::vector<Row> rows = {
        {"Plain", QStringLiteral("Snapshot 4"), QStringLiteral("Snapshot 4.iksnapshot"), {}, {}},
        {"PathLike", QStringLiteral("../../x"), QStringLiteral("-..-x.iksnapshot"), {}, {}},
        {"NameTakenBesideIt",
         QStringLiteral("Taken"),
         QStringLiteral("Taken.iksnapshot"),
         QStringLiteral("Taken.iksnapshot"),
         {}},
        {"NameTakenInTheTrash",
         QStringLiteral("Dup"),
         QStringLiteral("Dup.2.iksnapshot"),
         {},
         QStringLiteral("Dup.iksnapshot")},
    };
    const QString trashFiles = home() + QStringLiteral("/data/Trash/files/");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto infos = addShots(1, row.shot);
        const std::shared_ptr<SnapInfo> info = infos.front();
        info->setName(row.shot);
        const QString file = info->snapshotFileURL();
        const QString beside = QFileInfo(file).dir().filePath(row.takenBeside);
        if (!row.takenBeside.isEmpty())
            writeFile(QDir(home()).relativeFilePath(beside), "someone else's");
        if (!row.takenInTrash.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(trashFiles));
            writeFile(QStringLiteral("data/Trash/files/") + row.takenInTrash, "thrown away before");
        }
        moveToBin(info);

        bin().moveSequencesAtIndexesToBin({0});
        bin().waitForFileDeletions();

        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(QFileInfo::exists(trashFiles + row.trashed));
        EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/data/Trash/info/") + row.trashed +
                                      QStringLiteral(".trashinfo")));
        if (!row.takenBeside.isEmpty())
            EXPECT_TRUE(QFileInfo::exists(beside)) << "what lies beside stays";
        EXPECT_FALSE(bin().hasObjects());
    }
}

// A trash that cannot take the files (here a file where its info folder should be) refuses at once: each shot comes
// back into Recently Deleted as it was there, the user is told once for the whole move, and nothing is left to finish.
// Once the trash takes files again, the same move goes through.
TEST_F(MRKOPersistentTrashTest, ShotsTheTrashRefusesStayInRecentlyDeletedAndTheUserIsToldOnce)
{
    const auto infos = addShots(3);
    infos[0]->setName(QStringLiteral("Board"));
    const QString board = infos[0]->snapshotFileURL();
    const QString second = infos[1]->snapshotFileURL();
    moveToBin(infos[0]);
    moveToBin(infos[1]);
    const auto shown = [] {
        QStringList names;
        for (const std::shared_ptr<Sequence> &sequence : bin().sequences())
            names << sequence->firstInfoName();
        return names;
    };
    const QStringList before = shown();
    ASSERT_EQ(before, (QStringList{QStringLiteral("n2"), QStringLiteral("Board")}));
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/data/Trash")));
    writeFile(QStringLiteral("data/Trash/info"), "not a folder");
    log().expectWarning(QStringLiteral("cannot move"));

    bin().moveSequencesAtIndexesToBin({1});
    bin().waitForFileDeletions();

    EXPECT_EQ(shown(), before) << "back in its place";
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors.front().description,
              QStringLiteral("\u201cBoard\u201d could not be moved to the Bin and stays in Recently Deleted."));
    EXPECT_TRUE(
        fakes().alerts->errors.front().failureReason.contains(QStringLiteral("/data/Trash/info\u201d is no folder.")))
        << qPrintable(fakes().alerts->errors.front().failureReason);

    bin().moveSequencesAtIndexesToBin({0, 1});
    bin().waitForFileDeletions();

    EXPECT_EQ(shown(), before);
    ASSERT_EQ(fakes().alerts->errors.size(), 2);
    EXPECT_EQ(fakes().alerts->errors.back().description,
              QStringLiteral("2 snapshots could not be moved to the Bin and stay in Recently Deleted."));
    EXPECT_TRUE(QFileInfo::exists(board));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Removed shot files.json"))) << "nothing to finish";

    // As the next start finds them: where they were, and nothing is told again.
    MRKOPersistentData::resetShared();
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT name FROM snap_info ORDER BY name;")),
              (QStringList{QStringLiteral("Board"), QStringLiteral("n2")}));
    bin().waitForFileDeletions();
    EXPECT_EQ(fakes().alerts->errors.size(), 2);

    ASSERT_TRUE(QFile::remove(home() + QStringLiteral("/data/Trash/info")));
    bin().moveSequencesAtIndexesToBin({0, 1});
    bin().waitForFileDeletions();
    EXPECT_FALSE(bin().hasObjects());
    EXPECT_FALSE(QFileInfo::exists(board));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/data/Trash/files/Board.iksnapshot")));
}

// The mover ends before it moves the file, as one the system kills may: the shot stays in Recently Deleted, the user is
// told it is not in the trash yet, and the next start moves it there.
TEST_F(MRKOPersistentTrashTest, AShotWhoseMoverEndedBeforeTheMoveIsMovedAtTheNextStart)
{
    const auto infos = addShots(1);
    infos[0]->setName(QStringLiteral("Board"));
    const QString file = infos[0]->snapshotFileURL();
    moveToBin(infos[0]);
    qputenv(platform::TrashMover::kEndsEnvironment, "before-move");
    const auto unset = qScopeGuard([] { qunsetenv(platform::TrashMover::kEndsEnvironment); });
    log().expectWarning(QStringLiteral("is not in the trash yet"));

    bin().moveSequencesAtIndexesToBin({0});
    bin().waitForFileDeletions();

    ASSERT_EQ(bin().sequences().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors.front().description,
              QStringLiteral("\u201cBoard\u201d is not in the Bin yet and stays in Recently Deleted."));
    EXPECT_TRUE(fakes().alerts->errors.front().failureReason.contains(QStringLiteral("ended unexpectedly")))
        << qPrintable(fakes().alerts->errors.front().failureReason);
    EXPECT_TRUE(listed().contains(QDir(dataFolder()).relativeFilePath(file).toUtf8())) << listed().constData();

    qunsetenv(platform::TrashMover::kEndsEnvironment);
    nextStart();

    EXPECT_FALSE(bin().hasObjects());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(home() + QStringLiteral("/data/Trash/files/Board.iksnapshot")));
    EXPECT_FALSE(QFileInfo::exists(listPath())) << "nothing is left to finish";
}

// Shots leave Recently Deleted while the bin cannot be saved, as a kill before its save would leave them: removed for
// good, each keeps its file, which goes only once no saved record names it; moved to the trash, each stays listed
// until its record has left the saved bin. The next start brings neither back as a record without its file.
TEST_F(MRKOPersistentTrashTest, ShotsLeavingABinThatCannotBeSavedNeverLeaveRecordsWithoutFiles)
{
    const auto infos = addShots(2);
    const QString deleted = infos[0]->snapshotFileURL();
    const QString moved = infos[1]->snapshotFileURL();
    moveToBin(infos[0]);
    moveToBin(infos[1]);
    ASSERT_EQ(bin().sequences().front()->firstInfoName(), QStringLiteral("n1"));
    (void)sqlite(binPath(), QStringLiteral("CREATE TRIGGER no_room BEFORE DELETE ON snap_info BEGIN SELECT "
                                           "RAISE(ABORT, 'database or disk is full'); END;"));
    log().expectWarning(QStringLiteral("could not be saved"));

    bin().removeSequencesAtIndexes({1});
    bin().moveSequencesAtIndexesToBin({0});
    bin().waitForFileDeletions();

    EXPECT_TRUE(QFileInfo::exists(deleted)) << "a saved record names it still";
    EXPECT_FALSE(QFileInfo::exists(moved));
    EXPECT_TRUE(listed().contains(QDir(dataFolder()).relativeFilePath(moved).toUtf8())) << listed().constData();
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT count(*) FROM snap_info;")), QStringList{QStringLiteral("2")});

    (void)sqlite(binPath(), QStringLiteral("DROP TRIGGER no_room;"));
    nextStart();

    ASSERT_EQ(bin().sequences().size(), 1u);
    EXPECT_EQ(bin().sequences().front()->firstInfo()->snapshotFileURL(), deleted);
    EXPECT_TRUE(QFileInfo::exists(deleted));
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT count(*) FROM snap_info;")), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(QFileInfo::exists(listPath())) << "nothing is left to finish";
}
