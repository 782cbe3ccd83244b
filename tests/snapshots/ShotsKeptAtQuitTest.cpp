#include "snapshots/ShotsKeptAtQuit.h"

#include "platform/Dispatch.h"
#include "platform/fake/FakeAlerts.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/FullDisk.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A shot whose sequence folder is a file in the way cannot be written in its place, as on a full disk.
class ShotsKeptAtQuitTest : public SnapshotsFixture
{
protected:
    static MRKOPersistentData &roll() { return MRKOPersistentData::sharedData(); }

    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        roll().addSnapshotForSequenceType(smallShot(QStringLiteral("first")), 0);
        settleWrites();
        const QString folder = roll().currentSnapshotsSequence()->foldername();
        ASSERT_TRUE(QDir(dataFolder() + QStringLiteral("/Snapshots/") + folder).removeRecursively());
        m_blocker = writeFile(QStringLiteral("data/com.Inkora.Inkora/Snapshots/") + folder, "in the way");
        log().expectWarning(QStringLiteral("cannot write"));
        log().expectWarning(QStringLiteral("Error creating folder"));
        log().expectWarning(QStringLiteral("could not be written"));
        log().expectWarning(QStringLiteral("makePrivateFolder"));
        m_second = roll().addSnapshotForSequenceType(smallShot(QStringLiteral("second")), 0);
        settleWrites();
        ASSERT_EQ(roll().unwrittenShots().size(), 1u);
        fakes().alerts->alerts.clear();
    }

    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    /// Keeps the second shot at quit, frees its place's folder and puts `there` in its place, last changed a day ago;
    /// or, when empty, the kept file as the copy into its place leaves it. Then `beforeTheStart` and the next start.
    /// What is in the place.
    QByteArray startWithThePlaceTaken(QByteArray there, const std::function<void()> &beforeTheStart = {})
    {
        m_place = QStringLiteral("%1/Snapshots/%2/%3.iksnapshot")
                      .arg(dataFolder(), roll().currentSnapshotsSequence()->foldername(), m_second->filename());
        roll().saveAtQuit();
        EXPECT_EQ(keptFiles().size(), 1);
        EXPECT_TRUE(QFile::remove(m_blocker));
        EXPECT_TRUE(QDir().mkpath(QFileInfo(m_place).path()));
        QDateTime date = QDateTime::currentDateTimeUtc().addDays(-1);
        if (there.isEmpty()) {
            there = bytes(keptFiles().value(0));
            date = QFileInfo(keptFiles().value(0)).lastModified();
        }
        (void)writeFile(QDir(home()).relativeFilePath(m_place), there);
        QFile file(m_place);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
        file.close();
        if (beforeTheStart)
            beforeTheStart();
        MRKOPersistentData::resetShared(); // the next start
        settleWrites();
        return there;
    }

    QString m_blocker;
    std::shared_ptr<SnapInfo> m_second;
    QString m_place; // the second shot's
};

// Kept in the cache as soon as its write fails, dated as its record: a kill before any quit loses nothing, and the next
// start with room has it back in its place and in the roll.
TEST_F(ShotsKeptAtQuitTest, AShotIsKeptAsSoonAsItsWriteFailsAndAKillThenLosesNothing)
{
    const QStringList kept = keptFiles();
    ASSERT_EQ(kept.size(), 1) << "kept before any quit";
    const std::shared_ptr<MRKOSnapshot> read = MRKOSnapshot::snapshotWithContentsOfFile(kept.first());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), QStringLiteral("second"));
    EXPECT_LE(std::abs(QFileInfo(kept.first()).lastModified().secsTo(m_second->date())), 1);
    ASSERT_EQ(fakes().alerts->alerts.size(), 0);

    ASSERT_TRUE(QFile::remove(m_blocker)); // room again, after a kill: no quit ran
    MRKOPersistentData::resetShared();
    settleWrites();

    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(records(), 2);
    EXPECT_TRUE(keptFiles().isEmpty());
}

// The quit tries each shot that could not be written once: a shot that lands during its wait starts no other try, and
// the quit itself tries none again.
TEST_F(ShotsKeptAtQuitTest, TheQuitWritesAShotThatCannotBeWrittenOnlyOnce)
{
    // A DazadUdiz in a folder of its own, blocked too, whose room comes back just before the quit.
    const QString dazadUdizs = roll().currentDazadUdizsFolderURL();
    ASSERT_TRUE(QDir(dazadUdizs).removeRecursively());
    const QString blocker = writeFile(QDir(home()).relativeFilePath(dazadUdizs), "in the way");
    (void)roll().addSnapshotForSequenceType(smallShot(QStringLiteral("third"), true), 1);
    settleWrites();
    ASSERT_EQ(roll().unwrittenShots().size(), 2u);
    ASSERT_TRUE(QFile::remove(blocker));
    const QString place = QStringLiteral("%1/Snapshots/%2/%3.iksnapshot")
                              .arg(dataFolder(), roll().currentSnapshotsSequence()->foldername(), m_second->filename());
    const qsizetype before = log().count(QStringLiteral("cannot write ") + place);
    fakes().alerts->answer = platform::Alerts::kFirstButton; // Quit anyway
    // While the question is open the DazadUdiz lands, and what the main queue holds runs.
    fakes().alerts->whileOpen = [this] {
        platform::waitForGlobalQueue();
        drainMainQueue();
    };

    ASSERT_TRUE(roll().applicationShouldTerminate());
    roll().saveAtQuit();

    EXPECT_EQ(log().count(QStringLiteral("cannot write ") + place) - before, 1);
    EXPECT_EQ(names(roll().dazadUdizsItems()), QStringList{QStringLiteral("third")});
    EXPECT_EQ(keptFiles().size(), 1) << "the DazadUdiz's kept copy goes once its record is saved";
}

// Kept in the cache at quit, dated as its record; back in its place, and in the roll, at the next start with room.
TEST_F(ShotsKeptAtQuitTest, AShotKeptAtQuitComesBackAtItsPlaceAtTheNextStart)
{
    const QString place = QStringLiteral("%1/Snapshots/%2/%3.iksnapshot")
                              .arg(dataFolder(), roll().currentSnapshotsSequence()->foldername(), m_second->filename());
    const QDateTime date = m_second->date();

    roll().saveAtQuit();

    EXPECT_TRUE(fakes().alerts->errors.isEmpty());
    EXPECT_TRUE(fakes().alerts->alerts.isEmpty());
    const QStringList kept = keptFiles();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first(), keptFolder() + place.mid(dataFolder().size()));
    const std::shared_ptr<MRKOSnapshot> read = MRKOSnapshot::snapshotWithContentsOfFile(kept.first());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), QStringLiteral("second"));
    EXPECT_LE(std::abs(QFileInfo(kept.first()).lastModified().secsTo(date)), 1);

    ASSERT_TRUE(QFile::remove(m_blocker)); // room again
    MRKOPersistentData::resetShared();     // the next start
    settleWrites();

    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info ORDER BY position;")),
              (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_TRUE(MRKOSnapshot::snapshotWithContentsOfFile(place));
    EXPECT_FALSE(QFileInfo::exists(keptFolder())) << "emptied, it goes";
    EXPECT_EQ(log().count(QStringLiteral("1 shot kept at the last run is back in the roll")), 1);
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());
}

// Where its place still has no room, the kept shot stays kept, and the start says where it is.
TEST_F(ShotsKeptAtQuitTest, AKeptShotWithNoRoomInItsPlaceStaysKeptAndTheStartSaysWhere)
{
    roll().saveAtQuit();
    ASSERT_EQ(keptFiles().size(), 1);
    log().expectWarning(QStringLiteral("stays where it is"));

    MRKOPersistentData::resetShared(); // the next start, its place still blocked
    settleWrites();

    EXPECT_EQ(names(roll().items()), QStringList{QStringLiteral("first")});
    EXPECT_EQ(keptFiles().size(), 1);
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    const platform::ErrorReport &told = fakes().alerts->errors.first();
    EXPECT_EQ(told.description, QStringLiteral("1 snapshot saved elsewhere when Inkora last quit is not back among "
                                               "your snapshots yet."));
    EXPECT_TRUE(told.underlyingDescription.contains(keptFolder())) << told.underlyingDescription.toStdString();
}

// A start cut short between the copy of a kept shot into its place and the removal of the kept file leaves the shot
// twice: the kept copy goes, the one in its place is the shot, and nothing is told.
TEST_F(ShotsKeptAtQuitTest, AKeptShotAlreadyInItsPlaceComesBackOnceAndItsKeptCopyGoes)
{
    const QByteArray there = startWithThePlaceTaken({});

    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(bytes(m_place), there);
    EXPECT_FALSE(QFileInfo::exists(keptFolder())) << "nothing stays kept";
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());
}

// A start cut short after a kept shot was copied into its place comes back to it however the roll's store was made
// since: the shot is taken in from its place directly, once, and its kept copy goes.
TEST_F(ShotsKeptAtQuitTest, AKeptShotAlreadyInItsPlaceComesBackToTheRollWhereverTheStoreWasMadeAnew)
{
    const QByteArray there = startWithThePlaceTaken({}, [&] {
        (void)sqlite(
            rollPath(),
            QStringLiteral(
                "CREATE TABLE made_anew (date REAL NOT NULL); INSERT INTO made_anew (date) VALUES ((julianday('now') - "
                "2440587.5) * 86400.0);"));
    });

    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info ORDER BY position;")),
              (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_EQ(bytes(m_place), there);
    EXPECT_FALSE(QFileInfo::exists(keptFolder()));

    MRKOPersistentData::resetShared(); // the start after: once is once
    settleWrites();
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
}

// Another file in a kept shot's place: the shot comes back beside it under a new name, and both are in the roll.
TEST_F(ShotsKeptAtQuitTest, AKeptShotWhosePlaceAnotherFileTookComesBackBesideIt)
{
    const QByteArray there = startWithThePlaceTaken(smallShot(QStringLiteral("other"))->encodedSnapshotData());

    const QStringList expected{QStringLiteral("second"), QStringLiteral("first"), QStringLiteral("other")};
    EXPECT_EQ(names(roll().items()), expected);
    EXPECT_EQ(bytes(m_place), there) << "what is in the place stays as it is";
    EXPECT_EQ(QFileInfo(roll().items().front()->snapshotFileURL()).path(), QFileInfo(m_place).path());
    EXPECT_FALSE(QFileInfo::exists(keptFolder())) << "nothing stays kept";
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());

    MRKOPersistentData::resetShared(); // the start after
    settleWrites();
    EXPECT_EQ(names(roll().items()), expected);
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());
}

// A kept shot whose place another file took, kept in a cache that does not let it go (a read-only file system of its
// own): it comes back beside that file once, said once and in good grammar, and no later start brings it back again.
TEST_F(ShotsKeptAtQuitTest, AKeptShotThatCannotLeaveTheCacheComesBackBesideItsTakenPlaceOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file system of its own needs root";
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    const QByteArray folder = QFile::encodeName(keptFolder());
    bool mounted = false;
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(folder.constData(), MNT_DETACH);
    });
    log().expectWarning(QStringLiteral("also stays"));

    (void)startWithThePlaceTaken(smallShot(QStringLiteral("other"))->encodedSnapshotData(), [&] {
        const QString kept = keptFiles().value(0);
        const QByteArray keptBytes = bytes(kept);
        const QDateTime date = QFileInfo(kept).lastModified();
        ASSERT_TRUE(QDir(keptFolder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(keptFolder()));
        ASSERT_EQ(::mount("tmpfs", folder.constData(), "tmpfs", 0, "mode=0700,size=4m"), 0) << std::strerror(errno);
        mounted = true;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).path()));
        (void)writeFile(QDir(home()).relativeFilePath(kept), keptBytes);
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
        file.close();
        ASSERT_EQ(::mount("tmpfs", folder.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "mode=0700,size=4m"), 0)
            << std::strerror(errno);
    });
    MRKOPersistentData::resetShared(); // the start after
    settleWrites();

    const QStringList expected{QStringLiteral("second"), QStringLiteral("first"), QStringLiteral("other")};
    EXPECT_EQ(names(roll().items()), expected);
    EXPECT_EQ(records(), 3);
    EXPECT_EQ(log().count(QStringLiteral("1 shot kept at the last run is back in the roll")), 1);
    EXPECT_FALSE(log().contains(QStringLiteral("1 shots")));
}

// A kept shot that does not read is set aside where it was kept, and the start tells where, once.
TEST_F(ShotsKeptAtQuitTest, AKeptShotThatDoesNotReadIsToldOnceWithWhereItIs)
{
    roll().saveAtQuit();
    ASSERT_EQ(keptFiles().size(), 1);
    const QString kept = keptFiles().first();
    const QByteArray garbage = "cut short";
    (void)writeFile(QDir(home()).relativeFilePath(kept), garbage);
    ASSERT_TRUE(QFile::remove(m_blocker));
    log().expectWarning(QStringLiteral("does not read as a shot"));
    log().expectWarning(QStringLiteral("not a snapshot"));

    MRKOPersistentData::resetShared(); // the next start
    settleWrites();

    EXPECT_EQ(names(roll().items()), QStringList{QStringLiteral("first")});
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    const platform::ErrorReport &told = fakes().alerts->errors.first();
    EXPECT_EQ(told.description, QStringLiteral("1 snapshot saved elsewhere when Inkora last quit could not be read."));
    const QString aside = told.failureReason.section(QChar(0x201c), 1).section(QChar(0x201d), 0, 0);
    EXPECT_TRUE(aside.startsWith(kept + QStringLiteral(".damaged-"))) << told.failureReason.toStdString();
    EXPECT_EQ(bytes(aside), garbage) << "set aside as it was";

    MRKOPersistentData::resetShared(); // the start after
    settleWrites();
    EXPECT_EQ(fakes().alerts->errors.size(), 1) << "told once";
    EXPECT_EQ(bytes(aside), garbage);
}

// With no room for it anywhere (its kept copy gone with the cache, which the cache then refuses) the shot is lost,
// and said to be, with why.
TEST_F(ShotsKeptAtQuitTest, AShotThatCannotBeKeptAnywhereIsToldAsLost)
{
    ASSERT_TRUE(QDir(keptFolder()).removeRecursively());
    (void)writeFile(QStringLiteral("cache/com.Inkora.Inkora/Kept at quit"), "in the way");
    log().expectWarning(QStringLiteral("it is lost"));

    roll().saveAtQuit();

    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    const platform::ErrorReport &told = fakes().alerts->errors.first();
    EXPECT_EQ(told.description, QStringLiteral("1 snapshot could not be saved before Inkora quit and is lost."));
    EXPECT_FALSE(told.failureReason.isEmpty());
    EXPECT_TRUE(told.failureReason.endsWith(QLatin1Char('.')));
    EXPECT_TRUE(roll().unwrittenShots().empty());
}

// On a disk too full even for the stores' journals, the quit writes no record it need not write: what it tells is
// what became of the shot, not a failed save of nothing.
TEST_F(ShotsKeptAtQuitTest, OnADiskTooFullForTheStoresTheQuitTellsOnlyOfTheShot)
{
    FullDisk disk;
    log().expectWarning(QStringLiteral("stays where it is"));
    MRKOPersistentData::resetShared(); // a connection through the full disk, the kept shot's place still blocked
    roll().addSnapshotForSequenceType(smallShot(QStringLiteral("third")), 0);
    settleWrites();
    ASSERT_EQ(fakes().alerts->errors.size(), 1) << "the start says the kept shot is not back yet";
    fakes().alerts->errors.clear();
    disk.setFull(true);

    EXPECT_TRUE(roll().saveAction());
    roll().saveAtQuit();

    EXPECT_TRUE(fakes().alerts->errors.isEmpty());
    EXPECT_EQ(keptFiles().size(), 2) << "both kept as their writes failed";
    disk.setFull(false);
    MRKOPersistentData::resetShared(); // its connection goes before the full disk does
}

// A kept file in another user's folder, or another user's, is not the user's kept shot: it stays where it is, and only
// the user's own file in the user's own folders comes back. A link the user made in the place of a folder of the
// program's is their setup and is followed to a folder of theirs, but not to another user's.
TEST_F(ShotsKeptAtQuitTest, OnlyTheUsersOwnKeptFilesComeBack)
{
    roll().saveAtQuit();
    ASSERT_EQ(keptFiles().size(), 1);
    const QString kept = keptFiles().first();
    ASSERT_TRUE(QFile::remove(m_blocker)); // room again
    const QString kind = keptFolder() + QStringLiteral("/Snapshots");
    const QString elsewhere = home() + QStringLiteral("/elsewhere");
    const QString other = elsewhere + kept.mid(kind.size());
    log().expectWarning(QStringLiteral("belongs to another user"));

    // The kind folder leads into another user's folder.
    ASSERT_TRUE(QDir().rename(kind, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, kind));
    if (::chown(QFile::encodeName(elsewhere).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "another user's folder needs root: " << std::strerror(errno);
    MRKOPersistentData::resetShared(); // the next start
    settleWrites();
    EXPECT_EQ(names(roll().items()), QStringList{QStringLiteral("first")});
    EXPECT_TRUE(QFileInfo::exists(other)) << "not moved out of the other folder";
    EXPECT_EQ(log().count(QStringLiteral("Snapshots leads to %1, which belongs to another user").arg(elsewhere)), 1);

    // The folder is the user's again; the file in it is another user's.
    ASSERT_EQ(::chown(QFile::encodeName(elsewhere).constData(), ::getuid(), ::getgid()), 0);
    ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 65534, 65534), 0);
    MRKOPersistentData::resetShared();
    settleWrites();
    EXPECT_EQ(names(roll().items()), QStringList{QStringLiteral("first")});
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(log().count(QStringLiteral("belongs to another user")), 2);

    // The user's own comes back through the user's link.
    ASSERT_EQ(::chown(QFile::encodeName(other).constData(), ::getuid(), ::getgid()), 0);
    MRKOPersistentData::resetShared();
    settleWrites();
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo(kind).isSymLink());
}

} // namespace
