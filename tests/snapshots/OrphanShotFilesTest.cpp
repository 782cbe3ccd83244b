#include "snapshots/OrphanShotFiles.h"

#include "platform/fake/FakeAlerts.h"
#include "snapshots/LeftOutShotFiles.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/RemovedShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreDatabase.h"
#include "tests/snapshots/FullDisk.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using inkora::OrphanShotFiles;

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
    /// The names of the roll's records of Snapshots, newest sequence first.
    static QStringList rollNames()
    {
        QStringList out;
        const std::vector<std::shared_ptr<Sequence>> &sequences = *roll().arrayForSequenceType(0);
        for (auto sequence = sequences.rbegin(); sequence != sequences.rend(); ++sequence)
            out += names((*sequence)->snapInfos().objects());
        return out;
    }
    /// The names of the bin's records, newest sequence first.
    static QStringList binNames()
    {
        QStringList out;
        for (const std::shared_ptr<Sequence> &sequence : MRKOPersistentTrash::sharedTrash().sequences())
            out += names(sequence->snapInfos().objects());
        return out;
    }
    /// The names of a store's records as the sqlite3 shell reads them, by sequence date (newest first) and place.
    static QStringList storedNames(const QString &store)
    {
        return sqlite(store, QStringLiteral("SELECT i.name FROM snap_info i JOIN sequence s ON s.id = i.sequence_id "
                                            "ORDER BY s.date DESC, i.position;"));
    }
    /// Takes "Snapshot 1" to "Snapshot <count>" into the roll, their files 1 to `count` hours old (the last the
    /// newest), and moves the last `binned` of them to the bin. The files, oldest first.
    QStringList shotsWithSomeInTheBin(int count, int binned)
    {
        std::vector<std::shared_ptr<SnapInfo>> infos;
        for (int i = 1; i <= count; ++i)
            infos.push_back(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("Snapshot %1").arg(i)), 0));
        settleWrites();
        QStringList files;
        for (int i = 0; i < count; ++i) {
            files << infos[size_t(i)]->snapshotFileURL();
            setAge(files.last(), (count - i) * 3600);
        }
        for (int i = count - binned; i < count; ++i)
            EXPECT_TRUE(roll().moveSnapshotToTrash(infos[size_t(i)]));
        roll().finalizeMoveToTrashOrPutBack();
        return files;
    }
    /// A shot file no record names, as a kill leaves it, in the folder of `file`, changed just before now.
    QString strayBeside(const QString &file, const QString &name)
    {
        const QString stray = strayShot(
            QDir(dataFolder()).relativeFilePath(QFileInfo(file).dir().filePath(QStringLiteral("A1B2.iksnapshot"))),
            name, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentDateTimeUtc() > QFileInfo(stray).lastModified(); }));
        return stray;
    }
    QStringList trashed() const { return QDir(home() + QStringLiteral("/data/Trash/files")).entryList(QDir::Files); }
    /// Random bytes in place of the store's file.
    void damage(const QString &store) const
    {
        QByteArray noise(4096, '\0');
        QRandomGenerator(80).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        (void)writeFile(QDir(home()).relativeFilePath(store), noise);
    }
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
// shot in its file: the next start takes it back at its place by date, also one dated after the start (a clock set
// back). What does not read as a shot is set aside, never deleted; what a record names stays as it is.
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

    const QStringList back = {QStringLiteral("fresh"), QStringLiteral("newer"), QStringLiteral("between"),
                              QStringLiteral("older")};
    EXPECT_EQ(names(roll().items()), back);
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT i.name FROM snap_info i JOIN sequence s ON s.id = "
                                                "i.sequence_id WHERE s.foldername = '%1' ORDER BY i.position;")
                                     .arg(folder)),
              back);
    EXPECT_EQ(roll().items().at(2)->snapshotFileURL(), between);
    EXPECT_EQ(roll().items().at(0)->snapshotFileURL(), fresh);
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT i.name, i.filename FROM snap_info i JOIN sequence s ON s.id = "
                                                "i.sequence_id WHERE s.foldername = 'F9';")),
              QStringList{QStringLiteral("alone|C3D4")})
        << "a folder the roll had no sequence for gets one";
    EXPECT_EQ(log().count(QStringLiteral("whose record was lost, is back in the roll")), 3);

    EXPECT_FALSE(QFileInfo::exists(damaged));
    const QStringList aside =
        QFileInfo(damaged).dir().entryList({QStringLiteral("E5F6.iksnapshot.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(bytes(QFileInfo(damaged).dir().filePath(aside.first())), garbage) << "set aside, byte for byte";

    EXPECT_EQ(bytes(newerFile), newerBytes);
    EXPECT_EQ(bytes(binnedFile), binnedBytes) << "a record of the bin names it";
    EXPECT_TRUE(trashed().isEmpty());

    // The start after takes nothing back twice.
    MRKOPersistentData::resetShared();
    EXPECT_EQ(names(roll().items()), back);
    EXPECT_EQ(log().count(QStringLiteral("is back in the roll")), 3);
    EXPECT_EQ(log().count(QStringLiteral("does not read as a shot")), 1);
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

// Another user's file, or one in another user's folder, is not the user's shot: only the user's own files, in folders
// of the user's own, come back. A link the user made in the place of a folder of the program's is their setup and is
// followed to a folder of theirs, but not to another user's. The shot folders are closed to others at start, as the
// data folder is.
TEST_F(OrphanShotFilesTest, OnlyTheUsersOwnFilesInTheUsersOwnFoldersComeBack)
{
    const QString own = strayShot(QStringLiteral("Snapshots/F1/A1B2.iksnapshot"), QStringLiteral("own"), 60);
    const QString planted = strayShot(QStringLiteral("Snapshots/F1/C3D4.iksnapshot"), QStringLiteral("planted"), 60);
    const QString inOthersFolder =
        strayShot(QStringLiteral("Snapshots/F2/E5F6.iksnapshot"), QStringLiteral("in another's folder"), 60);
    // A sequence folder kept on a bigger disk, linked in its place.
    const QString bigger = home() + QStringLiteral("/bigger/F3");
    ASSERT_TRUE(QDir().mkpath(bigger));
    (void)writeFile(QStringLiteral("bigger/F3/A9B0.iksnapshot"),
                    smallShot(QStringLiteral("on a bigger disk"), false)->encodedSnapshotData());
    setAge(bigger + QStringLiteral("/A9B0.iksnapshot"), 60);
    ASSERT_TRUE(QFile::link(bigger, dataFolder() + QStringLiteral("/Snapshots/F3")));
    // The kind folder of DazadUdizs leads into another user's folder.
    const QString elsewhere = home() + QStringLiteral("/elsewhere");
    const QString linked = elsewhere + QStringLiteral("/F4/A7B8.iksnapshot");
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
    if (!giveAway(planted) || !giveAway(QFileInfo(inOthersFolder).path()) || !giveAway(elsewhere))
        GTEST_SKIP() << "another user's file needs root: " << std::strerror(errno);
    log().expectWarning(QStringLiteral("belongs to another user"));

    ASSERT_NE(roll().managedObjectContext(), nullptr);

    QStringList taken;
    for (const qint64 type : {0, 1}) {
        for (const std::shared_ptr<Sequence> &sequence : *roll().arrayForSequenceType(type))
            taken += names(sequence->snapInfos().objects());
    }
    EXPECT_EQ(taken, (QStringList{QStringLiteral("own"), QStringLiteral("on a bigger disk")}));
    for (const QString &path : {planted, inOthersFolder, linked}) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_TRUE(QFileInfo::exists(path)) << "left where it is";
    }
    EXPECT_EQ(log().count(QStringLiteral("belongs to another user")), 3);
    EXPECT_EQ(log().count(QStringLiteral("DazadUdizs leads to %1, which belongs to another user").arg(elsewhere)), 1);
    EXPECT_EQ(modeOf(snapshots), 0700);
    EXPECT_EQ(modeOf(snapshots + QStringLiteral("/F1")), 0700);
    EXPECT_EQ(modeOf(QFileInfo(inOthersFolder).path()), othersFolderMode) << "another user's folder is left as it is";
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("/Snapshots/F3")).isSymLink());
    EXPECT_EQ(QFileInfo(own).ownerId(), ::getuid());
}

// A backup tool's hard links give each shot file a second name: in the data folder's folders, which are the user's and
// closed to others, nobody else can have named it, and it comes back. With the data folder open to others' writing it
// may be a file of elsewhere: it is left out, and the user is told once, with its folder and the count. Nor is a file
// swapped for a symbolic link once it was found taken in: what is read is what was checked.
TEST_F(OrphanShotFilesTest, AShotFileWithASecondNameComesBackFromClosedFoldersAndIsToldWhereItIsLeftOut)
{
    const QString backup = home() + QStringLiteral("/backup");
    ASSERT_TRUE(QDir().mkpath(backup));
    const auto linked = [&](const QString &relative, const QString &name) {
        const QString path = strayShot(relative, name, 60);
        EXPECT_EQ(::link(QFile::encodeName(path).constData(),
                         QFile::encodeName(backup + QLatin1Char('/') + QFileInfo(path).fileName()).constData()),
                  0)
            << std::strerror(errno);
        return path;
    };
    const QString first = linked(QStringLiteral("Snapshots/F1/A1B2.iksnapshot"), QStringLiteral("first"));
    MRKOPersistentData::resetShared(); // the next start

    ASSERT_NE(roll().managedObjectContext(), nullptr);
    drainMainQueue();

    EXPECT_EQ(rollNames(), QStringList{QStringLiteral("first")});
    EXPECT_FALSE(log().contains(QStringLiteral("is a hard link")));
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());

    // The data folder open to others' writing.
    const QString second = linked(QStringLiteral("Snapshots/F1/C3D4.iksnapshot"), QStringLiteral("second"));
    ASSERT_EQ(::chmod(QFile::encodeName(dataFolder()).constData(), 0777), 0);
    log().expectWarning(QStringLiteral("is open to others' writing"));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        MRKOPersistentData::resetShared();

        ASSERT_NE(roll().managedObjectContext(), nullptr);
        drainMainQueue();

        EXPECT_EQ(rollNames(), QStringList{QStringLiteral("first")});
        EXPECT_EQ(log().count(QStringLiteral("%1 is a hard link (2 links) and %2 is open to others' writing; it is "
                                             "not taken in")
                                  .arg(second, dataFolder())),
                  start + 1);
        EXPECT_TRUE(QFileInfo::exists(second)) << "left where it is";
        ASSERT_EQ(fakes().alerts->errors.size(), 1) << "told once";
        EXPECT_EQ(fakes().alerts->errors.front().description,
                  QStringLiteral("1 snapshot file was left out and is not among your snapshots."));
        EXPECT_TRUE(fakes().alerts->errors.front().failureReason.startsWith(
            QStringLiteral("It lies in \u201c%1\u201d.").arg(QFileInfo(second).path())));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dataFolder()).constData(), 0700), 0);
    MRKOPersistentData::resetShared(); // closed again: it comes back
    ASSERT_NE(roll().managedObjectContext(), nullptr);
    EXPECT_EQ(rollNames(), (QStringList{QStringLiteral("second"), QStringLiteral("first")})) << "by date";
    EXPECT_FALSE(QFileInfo::exists(inkora::LeftOutShotFiles::listPath()));

    // Found as the user's own file, then swapped before it is read.
    const QString elsewhere = home() + QStringLiteral("/elsewhere.iksnapshot");
    (void)writeFile(QStringLiteral("elsewhere.iksnapshot"),
                    smallShot(QStringLiteral("elsewhere"))->encodedSnapshotData());
    struct Row
    {
        const char *name;
        int (*swap)(const char *target, const char *path);
        const char *why; // empty: taken in
    };
    const Row rows[] = {
        {"ForASymbolicLink", &::symlink, "is a symbolic link"},
        {"ForASecondName", &::link, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = strayShot(QStringLiteral("Snapshots/F2/%1.iksnapshot").arg(QLatin1String(row.name)),
                                       QStringLiteral("found"), 60);
        ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0700), 0);
        const QStringList found = OrphanShotFiles::find({dataFolder() + QStringLiteral("/Snapshots")}, {});
        ASSERT_TRUE(found.contains(path));
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_EQ(row.swap(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()), 0);
        if (*row.why)
            log().expectWarning(QLatin1String(row.why));
        inkora::LeftOutShotFiles leftOut;

        EXPECT_EQ(OrphanShotFiles::takeBack({path}, roll(), &leftOut), *row.why ? 0 : 1);

        EXPECT_EQ(log().count(QStringLiteral("%1 %2; it is not taken in").arg(path, QLatin1String(row.why))),
                  *row.why ? 1 : 0);
        EXPECT_EQ(leftOut.count(), *row.why ? 1 : 0);
        ASSERT_TRUE(QFile::remove(path)); // the next row finds no second name of `elsewhere` here
    }
}

// A shot file another program holds for the moment (a lease it is asked to give up) is not left out: it stays where
// it is, nobody is told, and a later start takes it in.
TEST_F(OrphanShotFilesTest, AShotFileHeldForTheMomentIsNotLeftOutAndComesBackLater)
{
    const QString held = strayShot(QStringLiteral("Snapshots/F1/A1B2.iksnapshot"), QStringLiteral("held"), 60);
    MRKOPersistentData::resetShared();
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const sighandler_t before = std::signal(SIGIO, SIG_IGN); // the holder here needs no word of the break
    ASSERT_EQ(::fcntl(fd, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);
    log().expectWarning(QStringLiteral("is held by another program for the moment"));

    ASSERT_NE(roll().managedObjectContext(), nullptr);
    drainMainQueue();

    EXPECT_TRUE(rollNames().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_TRUE(fakes().alerts->errors.isEmpty()) << "nothing is left out";
    EXPECT_FALSE(QFileInfo::exists(inkora::LeftOutShotFiles::listPath()));
    EXPECT_EQ(::fcntl(fd, F_SETLEASE, F_UNLCK), 0);
    ::close(fd);
    std::signal(SIGIO, before);

    MRKOPersistentData::resetShared(); // the next start
    ASSERT_NE(roll().managedObjectContext(), nullptr);
    EXPECT_EQ(rollNames(), QStringList{QStringLiteral("held")});
}

/// Which store is damaged, and where the shots are after each start that follows.
struct MadeAnewRow
{
    const char *name;
    bool roll;
    bool bin;
    QStringList inRoll; // newest first
    QStringList inBin;  // newest first
    int backInRoll;     // files taken into the roll over the starts, one made after the first start among them
    int backInBin;
};

void PrintTo(const MadeAnewRow &row, std::ostream *os)
{
    *os << row.name;
}

class OrphanShotFilesMadeAnewTest : public OrphanShotFilesTest, public testing::WithParamInterface<MadeAnewRow>
{
};

// A store made anew lost its records: the shots' files are all that is left of them. With the bin whole, every file
// that neither store names is the roll's, and the roll takes it back from the start that makes it anew on. A bin made
// anew takes back every such file older than itself, where the user can put it back: nothing of the bin lands in the
// roll and nothing is hidden. A file left by a kill after the store was made anew goes to the roll.
TEST_P(OrphanShotFilesMadeAnewTest, TheShotFilesNoRecordNamesComeBackWhereTheyMayHaveBeen)
{
    const MadeAnewRow &row = GetParam();
    const QStringList files = shotsWithSomeInTheBin(4, 1);
    MRKOPersistentData::resetShared();
    QRandomGenerator random(80);
    QByteArray noise(4096, '\0');
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    if (row.roll) {
        (void)writeFile(QDir(home()).relativeFilePath(rollPath()), noise);
        log().expectWarning(QStringLiteral("Unresolved error of the Snapshots store"));
    }
    if (row.bin) {
        (void)writeFile(QDir(home()).relativeFilePath(binPath()), noise);
        log().expectWarning(QStringLiteral("Unresolved error of the Trash store"));
    }

    QStringList inRoll = row.inRoll;
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NE(roll().managedObjectContext(), nullptr);

        EXPECT_EQ(rollNames(), inRoll);
        EXPECT_EQ(binNames(), row.inBin);
        EXPECT_EQ(storedNames(rollPath()), inRoll);
        EXPECT_EQ(storedNames(binPath()), row.inBin);
        for (const QString &file : files)
            EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
        EXPECT_FALSE(log().contains(QStringLiteral("older than the store made anew")));
        MRKOPersistentData::resetShared();
        if (start == 0) {
            (void)strayBeside(files.first(), QStringLiteral("after"));
            inRoll.prepend(QStringLiteral("after"));
        }
    }
    EXPECT_EQ(log().count(QStringLiteral("is back in the roll")), row.backInRoll) << "each once";
    EXPECT_EQ(log().count(QStringLiteral("is back in Recently Deleted")), row.backInBin) << "each once";
}

const QStringList kThree = {QStringLiteral("Snapshot 3"), QStringLiteral("Snapshot 2"), QStringLiteral("Snapshot 1")};
const std::vector<MadeAnewRow> kMadeAnewRows = {
    {"Roll", true, false, kThree, {QStringLiteral("Snapshot 4")}, 4, 0},
    {"Bin", false, true, kThree, {QStringLiteral("Snapshot 4")}, 1, 1},
    {"Both", true, true, {}, QStringList{QStringLiteral("Snapshot 4")} + kThree, 1, 4},
};
INSTANTIATE_TEST_SUITE_P(All, OrphanShotFilesMadeAnewTest, testing::ValuesIn(kMadeAnewRows),
                         [](const auto &info) { return std::string(info.param.name); });

// A start that makes the bin anew and ends before it sorts the shot files (a kill before the roll takes them in) leaves
// the bin noting so: the next start sorts them as that one would have, the bin's lost shot back into Recently Deleted.
// Once they are sorted the note is gone, and a file a later kill leaves is the roll's.
TEST_F(OrphanShotFilesTest, ABinMadeAnewByAStartThatEndedBeforeSortingIsSortedByTheNextStart)
{
    const QStringList files = shotsWithSomeInTheBin(4, 1);
    MRKOPersistentData::resetShared();
    damage(binPath());
    log().expectWarning(QStringLiteral("Unresolved error of the Trash store"));
    (void)inkora::StoreDatabase::shared(); // makes the bin anew
    inkora::StoreDatabase::resetShared();  // killed there

    ASSERT_NE(roll().managedObjectContext(), nullptr); // the next start
    drainMainQueue();

    EXPECT_EQ(rollNames(), kThree);
    EXPECT_EQ(binNames(), QStringList{QStringLiteral("Snapshot 4")});
    EXPECT_EQ(storedNames(binPath()), QStringList{QStringLiteral("Snapshot 4")});
    EXPECT_EQ(log().count(QStringLiteral("is back in Recently Deleted")), 1);

    MRKOPersistentData::resetShared();
    (void)strayBeside(files.first(), QStringLiteral("after"));
    ASSERT_NE(roll().managedObjectContext(), nullptr);

    EXPECT_EQ(rollNames(), QStringList{QStringLiteral("after")} + kThree);
    EXPECT_EQ(binNames(), QStringList{QStringLiteral("Snapshot 4")});
    for (const QString &file : files)
        EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
}

// Both stores lost at a start that cannot make them anew (a full disk): a shot once there is room opens them again in
// the middle of the run, but makes neither anew, and waits, kept, for the next start. That start makes both anew and
// sorts every file that no record names: the bin's lost shot goes back into Recently Deleted, never into the roll.
TEST_F(OrphanShotFilesTest, StoresLostAtAStartAreMadeAnewOnlyByTheNextStartNeverByAShotMidRun)
{
    const QStringList files = shotsWithSomeInTheBin(4, 1);
    MRKOPersistentData::resetShared();
    damage(rollPath());
    damage(binPath());
    log().expectWarning(QStringLiteral("Unresolved error of the"));
    log().expectWarning(QStringLiteral("Sequence can't be nil"));
    {
        FullDisk disk;
        disk.setFull(true);
        ASSERT_EQ(roll().managedObjectContext(), nullptr);
        drainMainQueue(); // the shot after the failure tries the stores again
        disk.setFull(false);

        EXPECT_EQ(roll().addSnapshotForSequenceType(smallShot(QStringLiteral("later")), 0), nullptr);
        settleWrites();
        MRKOPersistentData::resetShared(); // the run ends; its connection goes before the full disk does
    }

    EXPECT_EQ(keptFiles().size(), 1);
    EXPECT_EQ(log().count(QStringLiteral("is made anew at the next start")), 2) << "one line a store";

    // The next start.
    ASSERT_NE(roll().managedObjectContext(), nullptr);
    settleWrites();

    EXPECT_EQ(rollNames(), QStringList{QStringLiteral("later")});
    QStringList binned = binNames();
    binned.sort();
    EXPECT_EQ(binned, (QStringList{QStringLiteral("Snapshot 1"), QStringLiteral("Snapshot 2"),
                                   QStringLiteral("Snapshot 3"), QStringLiteral("Snapshot 4")}));
    for (const QString &file : files)
        EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
}

// The shots a bin made anew takes back are the user's to see: an emptying of the bin at this run's quit leaves them,
// and takes what the user deleted in this run; the user is told once how many came back and where. A later quit
// empties them as any.
TEST_F(OrphanShotFilesTest, ShotsTheBinTakesBackOutliveThatRunsEmptyingAndAreToldOnce)
{
    const QStringList files = shotsWithSomeInTheBin(4, 1);
    MRKOPersistentData::resetShared();
    QByteArray noise(4096, '\0');
    QRandomGenerator(80).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    (void)writeFile(QDir(home()).relativeFilePath(binPath()), noise);
    log().expectWarning(QStringLiteral("Unresolved error of the Trash store"));
    const QString told = QStringLiteral("1 snapshot whose record was lost is back in Recently Deleted.");
    const auto toldCount = [&] {
        return std::count_if(fakes().alerts->errors.begin(), fakes().alerts->errors.end(),
                             [&](const platform::ErrorReport &error) { return error.description == told; });
    };

    ASSERT_NE(roll().managedObjectContext(), nullptr);
    drainMainQueue();

    EXPECT_EQ(toldCount(), 1);
    EXPECT_EQ(binNames(), QStringList{QStringLiteral("Snapshot 4")});
    // Deleted in this run, then the bin emptied as the quit empties it.
    const std::shared_ptr<SnapInfo> third = roll().items().front();
    ASSERT_EQ(third->name(), QStringLiteral("Snapshot 3"));
    ASSERT_TRUE(roll().moveSnapshotToTrash(third));
    roll().finalizeMoveToTrashOrPutBack();
    MRKOSnapshotManager::sharedSnapshotManager().cleanUpTrashIfNeeded();
    MRKOPersistentTrash::sharedTrash().waitForFileDeletions();

    EXPECT_EQ(binNames(), QStringList{QStringLiteral("Snapshot 4")});
    EXPECT_EQ(storedNames(binPath()), QStringList{QStringLiteral("Snapshot 4")});
    EXPECT_FALSE(QFileInfo::exists(files.at(2))) << "deleted in this run: emptied";
    EXPECT_TRUE(QFileInfo::exists(files.at(3)));

    MRKOPersistentData::resetShared(); // the next start, and its quit
    ASSERT_NE(roll().managedObjectContext(), nullptr);
    drainMainQueue();
    MRKOSnapshotManager::sharedSnapshotManager().cleanUpTrashIfNeeded();
    MRKOPersistentTrash::sharedTrash().waitForFileDeletions();

    EXPECT_EQ(toldCount(), 1) << "told once";
    EXPECT_TRUE(binNames().isEmpty());
    EXPECT_TRUE(storedNames(binPath()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(files.at(3)));
    EXPECT_EQ(rollNames(), (QStringList{QStringLiteral("Snapshot 2"), QStringLiteral("Snapshot 1")}));
}

/// A note of the bin made anew, as an earlier version kept it in the bin's store, and the roll's files' dates: an SQL
/// literal of seconds since 1970, or text.
struct OldNoteRow
{
    const char *name;
    const char *value;
};

void PrintTo(const OldNoteRow &row, std::ostream *os)
{
    *os << row.name;
}

class OrphanShotFilesOldNoteTest : public OrphanShotFilesTest, public testing::WithParamInterface<OldNoteRow>
{
};

// A bin made anew at some earlier start decides nothing later, whatever its old note says: with the bin whole, a roll
// made anew takes back every file that no record names, the bin keeps its own shot, and nothing is said of the note.
TEST_P(OrphanShotFilesOldNoteTest, ARollMadeAnewTakesBackItsShotsWhateverAnOldBinNoteSays)
{
    const QStringList files = shotsWithSomeInTheBin(3, 1);
    MRKOPersistentData::resetShared();
    (void)sqlite(binPath(), QStringLiteral("CREATE TABLE made_anew (date REAL NOT NULL); INSERT INTO made_anew (date) "
                                           "VALUES (%1);")
                                .arg(QLatin1String(GetParam().value)));
    QByteArray noise(4096, '\0');
    QRandomGenerator(80).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    (void)writeFile(QDir(home()).relativeFilePath(rollPath()), noise);
    log().expectWarning(QStringLiteral("Unresolved error of the Snapshots store"));

    const QStringList rollShots = {QStringLiteral("Snapshot 2"), QStringLiteral("Snapshot 1")};
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_NE(roll().managedObjectContext(), nullptr);

        EXPECT_EQ(rollNames(), rollShots);
        EXPECT_EQ(storedNames(rollPath()), rollShots);
        EXPECT_EQ(binNames(), QStringList{QStringLiteral("Snapshot 3")});
        for (const QString &file : files)
            EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
        MRKOPersistentData::resetShared();
    }
    EXPECT_EQ(log().count(QStringLiteral("is back in the roll")), 2) << "each once";
    EXPECT_FALSE(log().contains(QStringLiteral("Recently Deleted")));
}

const std::vector<OldNoteRow> kOldNoteRows = {
    {"InTheYear2100", "4102444800.0"},
    {"OfText", "'yesterday'"},
    {"AfterTheShotsAsAClockSetBackLeavesIt", "(julianday('now') - 2440587.5) * 86400.0"},
};
INSTANTIATE_TEST_SUITE_P(All, OrphanShotFilesOldNoteTest, testing::ValuesIn(kOldNoteRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
