#include "snapshots/OrphanShotFiles.h"

#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/RemovedShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class OrphanShotFilesTest : public SnapshotsFixture
{
protected:
    static MRKOPersistentData &roll() { return MRKOPersistentData::sharedData(); }

    /// A file no record names, holding `bytes`, last changed `age` seconds ago (negative: after now).
    QString strayFile(const QString &relative, const QByteArray &bytes, qint64 age) const
    {
        const QString path = dataFolder() + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        (void)writeFile(QDir(home()).relativeFilePath(path), bytes);
        setAge(path, age);
        return path;
    }
    /// A whole shot's file no record names, as a kill between the file and its record leaves it.
    QString strayShot(const QString &relative, const QString &name, qint64 age) const
    {
        return strayFile(relative, smallShot(name)->encodedSnapshotData(), age);
    }
    static void setAge(const QString &path, qint64 age)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime));
    }
    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QStringList names(const std::vector<std::shared_ptr<SnapInfo>> &infos)
    {
        QStringList out;
        for (const auto &info : infos)
            out << info->name();
        return out;
    }
    QStringList trashed() const { return QDir(home() + QStringLiteral("/data/Trash/files")).entryList(QDir::Files); }
    static int modeOf(const QString &path)
    {
        struct stat status = {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    }
    /// Hands the file or folder to the user nobody, as another user's; false when only root could.
    static bool giveAway(const QString &path)
    {
        return ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
    }
};

// A process killed between a shot's file and its record, or a quit whose store could not be saved, leaves the whole
// shot in its file: the next start takes it back at its place by date. What does not read as a shot is set aside,
// never deleted; what a record names, and what changed since the start, stays as it is.
TEST_F(OrphanShotFilesTest, AtStartShotFilesNoRecordNamesComeBackByDateAndDamagedOnesAreSetAside)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const std::shared_ptr<SnapInfo> older = roll().addSnapshotForSequenceType(smallShot(QStringLiteral("older")), 0);
    const std::shared_ptr<SnapInfo> newer = roll().addSnapshotForSequenceType(smallShot(QStringLiteral("newer")), 0);
    const std::shared_ptr<SnapInfo> binned =
        roll().addSnapshotForSequenceType(smallShot(QStringLiteral("binned"), true), 1);
    settleWrites();
    older->setDate(now.addSecs(-3 * 3600));
    newer->setDate(now.addSecs(-3600));
    ASSERT_TRUE(roll().saveAction());
    const QString binnedFile = binned->snapshotFileURL(); // read before the record moves
    ASSERT_TRUE(roll().moveSnapshotToTrash(binned));
    roll().finalizeMoveToTrashOrPutBack();
    const QByteArray binnedBytes = bytes(binnedFile);
    const QString newerFile = newer->snapshotFileURL();
    const QByteArray newerBytes = bytes(newerFile);
    ASSERT_FALSE(binnedBytes.isEmpty());
    const QString folder = roll().currentSnapshotsSequence()->foldername();
    const QString between =
        strayShot(QStringLiteral("Snapshots/%1/A1B2.iksnapshot").arg(folder), QStringLiteral("between"), 2 * 3600);
    const QString alone = strayShot(QStringLiteral("Snapshots/F9/C3D4.iksnapshot"), QStringLiteral("alone"), 60);
    const QByteArray garbage = "left by a killed write";
    const QString damaged = strayFile(QStringLiteral("Snapshots/%1/E5F6.iksnapshot").arg(folder), garbage, 600);
    const QString fresh =
        strayShot(QStringLiteral("Snapshots/%1/A7B8.iksnapshot").arg(folder), QStringLiteral("fresh"), -3600);
    MRKOPersistentData::resetShared(); // as the next start
    log().expectWarning(QStringLiteral("does not read as a shot"));
    log().expectWarning(QStringLiteral("not a snapshot"));

    ASSERT_NE(roll().managedObjectContext(), nullptr);

    EXPECT_EQ(names(roll().items()),
              (QStringList{QStringLiteral("newer"), QStringLiteral("between"), QStringLiteral("older")}));
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT i.name FROM snap_info i JOIN sequence s ON s.id = "
                                                "i.sequence_id WHERE s.foldername = '%1' ORDER BY i.position;")
                                     .arg(folder)),
              (QStringList{QStringLiteral("newer"), QStringLiteral("between"), QStringLiteral("older")}));
    EXPECT_EQ(roll().items().at(1)->snapshotFileURL(), between);
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT i.name, i.filename FROM snap_info i JOIN sequence s ON s.id = "
                                                "i.sequence_id WHERE s.foldername = 'F9';")),
              QStringList{QStringLiteral("alone|C3D4")})
        << "a folder the roll had no sequence for gets one";
    EXPECT_EQ(log().count(QStringLiteral("whose record was lost, is back in the roll")), 2);

    EXPECT_FALSE(QFileInfo::exists(damaged));
    const QStringList aside =
        QFileInfo(damaged).dir().entryList({QStringLiteral("E5F6.iksnapshot.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(bytes(QFileInfo(damaged).dir().filePath(aside.first())), garbage) << "set aside, byte for byte";

    EXPECT_TRUE(QFileInfo::exists(fresh)) << "changed since this start: its record may be on its way";
    EXPECT_FALSE(names(roll().items()).contains(QStringLiteral("fresh")));
    EXPECT_EQ(bytes(newerFile), newerBytes);
    EXPECT_EQ(bytes(binnedFile), binnedBytes) << "a record of the bin names it";
    EXPECT_TRUE(trashed().isEmpty());

    // The start after takes nothing back twice.
    MRKOPersistentData::resetShared();
    EXPECT_EQ(names(roll().items()),
              (QStringList{QStringLiteral("newer"), QStringLiteral("between"), QStringLiteral("older")}));
    EXPECT_EQ(log().count(QStringLiteral("is back in the roll")), 2);
    EXPECT_EQ(log().count(QStringLiteral("does not read as a shot")), 1);
}

// Without the records of a store, the shots' files are all that is left of them: nothing is taken back or moved.
TEST_F(OrphanShotFilesTest, AStoreMadeAnewTakesNothingBack)
{
    const std::shared_ptr<SnapInfo> kept = roll().addSnapshotForSequenceType(smallShot(QStringLiteral("kept")), 0);
    settleWrites();
    const QString keptFile = kept->snapshotFileURL();
    const QString stray = strayShot(QStringLiteral("Snapshots/F9/A1B2.iksnapshot"), QStringLiteral("stray"), 3600);
    for (const bool roll : {true, false}) {
        SCOPED_TRACE(roll ? "roll" : "bin");
        MRKOPersistentData::resetShared();
        ASSERT_TRUE(QFile::remove(roll ? rollPath() : binPath()));

        ASSERT_NE(MRKOPersistentData::sharedData().managedObjectContext(), nullptr);

        EXPECT_TRUE(QFileInfo::exists(keptFile));
        EXPECT_TRUE(QFileInfo::exists(stray));
    }
    EXPECT_FALSE(log().contains(QStringLiteral("is back in the roll")));
}

// A shot removed from the bin for good, or sent to the system's trash, has no record left; its file, still there after
// a kill, never comes back into the roll. The next start finishes the removal, off the main thread.
TEST_F(OrphanShotFilesTest, AShotRemovedFromTheBinNeverComesBackIntoTheRoll)
{
    struct Row
    {
        const char *name;
        bool toTrash; // else removed for good
    };
    const Row rows[] = {
        {"RemovedForGoodThenKilled", false},
        {"MovedToTheTrashThenKilled", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<SnapInfo> kept =
            roll().addSnapshotForSequenceType(smallShot(QStringLiteral("kept %1").arg(row.name)), 0);
        const std::shared_ptr<SnapInfo> removed =
            roll().addSnapshotForSequenceType(smallShot(QStringLiteral("gone %1").arg(row.name)), 0);
        settleWrites();
        const QString file = removed->snapshotFileURL();
        const QByteArray shot = bytes(file);
        const QString trashName = QStringLiteral("gone %1.iksnapshot").arg(row.name);
        ASSERT_TRUE(roll().moveSnapshotToTrash(removed));
        roll().finalizeMoveToTrashOrPutBack();
        MRKOPersistentTrash &bin = MRKOPersistentTrash::sharedTrash();
        ASSERT_EQ(bin.sequences().size(), 1u);
        if (row.toTrash)
            bin.moveSequencesAtIndexesToBin({0});
        else
            bin.removeSequencesAtIndexes({0});
        bin.waitForFileDeletions();
        // As if the process had died after the records went and before the file did: still there, and listed.
        ASSERT_FALSE(QFileInfo::exists(file));
        (void)writeFile(QDir(home()).relativeFilePath(file), shot);
        ASSERT_TRUE(inkora::RemovedShotFiles::note({{file, row.toTrash ? trashName : QString()}}));
        setAge(file, 60);

        MRKOPersistentData::resetShared(); // the next start

        EXPECT_EQ(names(roll().items()), QStringList{QStringLiteral("kept %1").arg(row.name)});
        MRKOPersistentTrash::sharedTrash().waitForFileDeletions();
        EXPECT_FALSE(log().contains(QStringLiteral("is back in the roll")));
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(trashed().filter(QStringLiteral("gone %1").arg(row.name)).size(), row.toTrash ? 2 : 0)
            << qPrintable(trashed().join(QLatin1Char('|')));
        EXPECT_FALSE(QFileInfo::exists(inkora::RemovedShotFiles::listPath())) << "nothing is left to finish";
        // Each row begins with an empty roll.
        for (const std::shared_ptr<SnapInfo> &info : roll().items())
            ASSERT_TRUE(roll().moveSnapshotToTrash(info));
        roll().finalizeMoveToTrashOrPutBack();
        MRKOPersistentTrash::sharedTrash().removeAllSequencesAsync(false);
    }
}

// The bin's store made anew lost its records; its shots' files still lie in the roll's folders. No later start takes
// them into the roll, while a file left by a kill after the store was made anew still comes back.
TEST_F(OrphanShotFilesTest, ShotsOfABinMadeAnewNeverLandInTheRoll)
{
    for (const char *name : {"Snapshot 1", "Snapshot 2", "Snapshot 3"})
        roll().addSnapshotForSequenceType(smallShot(QLatin1String(name)), 0);
    settleWrites();
    const std::shared_ptr<SnapInfo> third = roll().items().front();
    const QString binned = third->snapshotFileURL();
    ASSERT_TRUE(roll().moveSnapshotToTrash(third));
    roll().finalizeMoveToTrashOrPutBack();
    MRKOPersistentData::resetShared();
    (void)writeFile(QDir(home()).relativeFilePath(binPath()), QByteArray(4096, 'x')); // damaged
    log().expectWarning(QStringLiteral("Unresolved error of the Trash store"));
    ASSERT_NE(roll().managedObjectContext(), nullptr); // the start that makes the bin anew
    const QString folder = roll().currentSnapshotsSequence()->foldername();
    MRKOPersistentData::resetShared();
    const QString stray =
        strayShot(QStringLiteral("Snapshots/%1/A1B2.iksnapshot").arg(folder), QStringLiteral("after"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentDateTimeUtc() > QFileInfo(stray).lastModified(); }));

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NE(roll().managedObjectContext(), nullptr);

        EXPECT_EQ(names(roll().items()),
                  (QStringList{QStringLiteral("after"), QStringLiteral("Snapshot 2"), QStringLiteral("Snapshot 1")}));
        EXPECT_TRUE(QFileInfo::exists(binned)) << "left where it is";
        EXPECT_EQ(log().count(QStringLiteral("is back in the roll")), 1);
        EXPECT_EQ(log().count(QStringLiteral("older than the store made anew")), start + 1);
        MRKOPersistentData::resetShared();
    }
}

// Another user's file, or one reached through a link, is not the user's shot: only the user's own files, in folders of
// the user's own, come back. The shot folders are closed to others at start, as the data folder is.
TEST_F(OrphanShotFilesTest, OnlyTheUsersOwnFilesInTheUsersOwnFoldersComeBack)
{
    const QString own = strayShot(QStringLiteral("Snapshots/F1/A1B2.iksnapshot"), QStringLiteral("own"), 60);
    const QString planted = strayShot(QStringLiteral("Snapshots/F1/C3D4.iksnapshot"), QStringLiteral("planted"), 60);
    const QString inOthersFolder =
        strayShot(QStringLiteral("Snapshots/F2/E5F6.iksnapshot"), QStringLiteral("in another's folder"), 60);
    // The kind folder of DazadUdizs leads into a folder elsewhere.
    const QString elsewhere = home() + QStringLiteral("/elsewhere");
    const QString linked = elsewhere + QStringLiteral("/F3/A7B8.iksnapshot");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).path()));
    (void)writeFile(QDir(home()).relativeFilePath(linked),
                    smallShot(QStringLiteral("linked"), true)->encodedSnapshotData());
    setAge(linked, 60);
    MRKOPersistentData::resetShared();
    ASSERT_TRUE(QDir(dataFolder() + QStringLiteral("/DazadUdizs")).removeRecursively()); // an empty sequence's
    ASSERT_TRUE(QFile::link(elsewhere, dataFolder() + QStringLiteral("/DazadUdizs")));
    const int othersFolderMode = modeOf(QFileInfo(inOthersFolder).path());
    const QString snapshots = dataFolder() + QStringLiteral("/Snapshots");
    for (const QString &folder : {snapshots, snapshots + QStringLiteral("/F1")})
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    if (!giveAway(planted) || !giveAway(QFileInfo(inOthersFolder).path()))
        GTEST_SKIP() << "another user's file needs root: " << std::strerror(errno);
    log().expectWarning(QStringLiteral("belongs to another user"));
    log().expectWarning(QStringLiteral("is a symbolic link"));

    ASSERT_NE(roll().managedObjectContext(), nullptr);

    QStringList taken;
    for (const qint64 type : {0, 1}) {
        for (const std::shared_ptr<Sequence> &sequence : *roll().arrayForSequenceType(type))
            taken += names(sequence->snapInfos().objects());
    }
    EXPECT_EQ(taken, QStringList{QStringLiteral("own")});
    for (const QString &path : {planted, inOthersFolder, linked}) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_TRUE(QFileInfo::exists(path)) << "left where it is";
    }
    EXPECT_EQ(log().count(QStringLiteral("belongs to another user")), 2);
    EXPECT_EQ(log().count(QStringLiteral("is a symbolic link")), 1);
    EXPECT_EQ(modeOf(snapshots), 0700);
    EXPECT_EQ(modeOf(snapshots + QStringLiteral("/F1")), 0700);
    EXPECT_EQ(modeOf(QFileInfo(inOthersFolder).path()), othersFolderMode) << "another user's folder is left as it is";
    EXPECT_EQ(QFileInfo(own).ownerId(), ::getuid());
}

} // namespace
