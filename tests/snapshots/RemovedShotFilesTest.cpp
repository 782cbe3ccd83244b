#include "snapshots/RemovedShotFiles.h"

#include "platform/fake/FakeAlerts.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

namespace {

class RemovedShotFilesTest : public SnapshotsFixture
{
protected:
    static MRKOPersistentData &roll() { return MRKOPersistentData::sharedData(); }
    static MRKOPersistentTrash &bin() { return MRKOPersistentTrash::sharedTrash(); }

    /// Shots of these names in the roll, saved with their files; the last one first.
    void addShots(const QStringList &names)
    {
        for (const QString &name : names)
            roll().addSnapshotForSequenceType(smallShot(name), 0);
        settleWrites();
    }
    /// The roll's shot of that name, moved to the bin; its file.
    QString moveToBin(const QString &name)
    {
        for (const std::shared_ptr<SnapInfo> &info : roll().items()) {
            if (info->name() != name)
                continue;
            const QString file = info->snapshotFileURL();
            EXPECT_TRUE(roll().moveSnapshotToTrash(info));
            roll().finalizeMoveToTrashOrPutBack();
            return file;
        }
        ADD_FAILURE() << "no shot " << qPrintable(name);
        return {};
    }
    static void setAge(const QString &path, qint64 age)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime));
    }
    [[nodiscard]] QString trash() const { return home() + QStringLiteral("/data/Trash"); }
    [[nodiscard]] QString listPath() const { return dataFolder() + QStringLiteral("/Removed shot files.json"); }
};

// A link to a list elsewhere, or another user's list, names a shot file whose record was lost: nothing is removed
// because of it, and the file comes back into the roll as any such file does. The link is set aside, once, with one
// line, and what it leads to keeps its text; another user's list is left as it is, with one line.
TEST_F(RemovedShotFilesTest, OnlyTheUsersOwnListIsRead)
{
    struct Row
    {
        const char *name;
        bool link; // else another user's file
        const char *why;
    };
    const Row rows[] = {{"ALinkToAListElsewhere", true, "is a symbolic link; moved aside to"},
                        {"AnotherUsersList", false, "belongs to another user"}};
    addShots({QStringLiteral("kept")});
    const QString folder = roll().currentSnapshotsSequence()->foldername();
    log().expectWarning(QStringLiteral("RemovedShotFiles"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString relative = QStringLiteral("Snapshots/%1/%2.iksnapshot").arg(folder, QLatin1String(row.name));
        const QString stray = writeFile(QDir(home()).relativeFilePath(dataFolder() + QLatin1Char('/') + relative),
                                        smallShot(QLatin1String(row.name))->encodedSnapshotData());
        setAge(stray, 60);
        const QByteArray list = QStringLiteral("{\"removed\":[{\"path\":\"%1\"}]}").arg(relative).toUtf8();
        const QString elsewhere = writeFile(QStringLiteral("elsewhere.json"), list);
        if (row.link) {
            ASSERT_TRUE(QFile::link(elsewhere, listPath()));
        } else {
            (void)writeFile(QDir(home()).relativeFilePath(listPath()), list);
            if (::chown(QFile::encodeName(listPath()).constData(), 65534, 65534) != 0) {
                ASSERT_TRUE(QFile::remove(listPath()));
                continue; // another user's file needs root
            }
        }
        log().clear();

        MRKOPersistentData::resetShared(); // the next start
        ASSERT_NE(roll().managedObjectContext(), nullptr);
        bin().waitForFileDeletions();

        EXPECT_TRUE(QFileInfo::exists(stray));
        EXPECT_TRUE(names(roll().items()).contains(QLatin1String(row.name)));
        EXPECT_EQ(log().count(QStringLiteral("Removed shot files.json")), 1) << qPrintable(log().lines().join('\n'));
        EXPECT_TRUE(log().contains(QLatin1String(row.why))) << qPrintable(log().lines().join('\n'));
        QFile left(row.link ? elsewhere : listPath());
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        EXPECT_EQ(left.readAll(), list);
        const QStringList aside =
            QDir(dataFolder())
                .entryList({QStringLiteral("Removed shot files.json.set-aside-*")}, QDir::AllEntries | QDir::System);
        EXPECT_EQ(aside.size(), row.link ? 1 : 0);
        EXPECT_FALSE(QFileInfo(listPath()).isSymLink());
        if (!row.link) {
            ASSERT_TRUE(QFile::remove(listPath()));
            continue;
        }
        EXPECT_EQ(QFile::symLinkTarget(QDir(dataFolder()).filePath(aside.value(0))), elsewhere);
        log().clear();
        MRKOPersistentData::resetShared(); // and the one after: nothing is there to tell of
        ASSERT_NE(roll().managedObjectContext(), nullptr);
        bin().waitForFileDeletions();
        EXPECT_EQ(log().count(QStringLiteral("Removed shot files.json")), 0) << qPrintable(log().lines().join('\n'));
        ASSERT_TRUE(QFile::remove(QDir(dataFolder()).filePath(aside.value(0))));
    }
}

// A backup tool's hard link gives the list a second name: it is still the user's list, used as ever, and written anew
// by renaming a new file into place, so that the backup's copy stays as it was.
TEST_F(RemovedShotFilesTest, AListWithASecondNameIsStillUsedAndWrittenAnew)
{
    addShots({QStringLiteral("kept")});
    const QString folder = roll().currentSnapshotsSequence()->foldername();
    const QString relative = QStringLiteral("Snapshots/%1/A1B2.iksnapshot").arg(folder);
    const QString removed = writeFile(QDir(home()).relativeFilePath(dataFolder() + QLatin1Char('/') + relative),
                                      smallShot(QStringLiteral("removed"))->encodedSnapshotData());
    setAge(removed, 60);
    const QByteArray list = QStringLiteral("{\"removed\":[{\"path\":\"%1\"}]}").arg(relative).toUtf8();
    (void)writeFile(QDir(home()).relativeFilePath(listPath()), list);
    const QString backup = home() + QStringLiteral("/backup.json");
    ASSERT_EQ(::link(QFile::encodeName(listPath()).constData(), QFile::encodeName(backup).constData()), 0);

    MRKOPersistentData::resetShared(); // the next start
    ASSERT_NE(roll().managedObjectContext(), nullptr);
    bin().waitForFileDeletions();

    EXPECT_FALSE(QFileInfo::exists(removed)) << "removed as the list asks";
    EXPECT_EQ(names(roll().items()), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(log().contains(QStringLiteral("Removed shot files.json")));
    QFile kept(backup);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), list) << "the backup's copy stays as it was";
    EXPECT_EQ(QFileInfo(backup).ownerId(), ::getuid());
}

// A shot file the user took back out of the desktop's trash lies where it was: no list sends it there again, and the
// next start takes it back into the roll as a file whose record is gone.
TEST_F(RemovedShotFilesTest, AShotFileTakenBackOutOfTheTrashIsNotTrashedAgain)
{
    addShots({QStringLiteral("kept"), QStringLiteral("restored")});
    (void)moveToBin(QStringLiteral("restored"));
    bin().moveSequencesAtIndexesToBin({0});
    bin().waitForFileDeletions();
    // As the desktop's trash restores it: to the place its record names.
    const QStringList records = QDir(trash() + QStringLiteral("/info")).entryList(QDir::Files);
    ASSERT_EQ(records.size(), 1);
    QFile record(trash() + QStringLiteral("/info/") + records.first());
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    QString place;
    for (const QByteArray &line : record.readAll().split('\n')) {
        if (line.startsWith("Path="))
            place = QUrl::fromPercentEncoding(line.mid(5));
    }
    ASSERT_FALSE(place.isEmpty());
    const QString inTrash = trash() + QStringLiteral("/files/") + records.first().chopped(10);
    ASSERT_TRUE(QFile::rename(inTrash, place));
    ASSERT_TRUE(record.remove());
    setAge(place, 60);

    MRKOPersistentData::resetShared(); // the next start
    ASSERT_NE(roll().managedObjectContext(), nullptr);
    bin().waitForFileDeletions();

    EXPECT_TRUE(QFileInfo::exists(place));
    EXPECT_TRUE(QDir(trash() + QStringLiteral("/files")).isEmpty());
    EXPECT_EQ(names(roll().items()), (QStringList{QStringLiteral("kept"), QStringLiteral("restored")}))
        << "back at its place by date";
}

// A kill after the records of shots sent to the trash went, before their files did, leaves the files listed. The next
// start finishes that in the background; a trash that refuses them puts them back into Recently Deleted, named as
// they were, and the user is told once.
TEST_F(RemovedShotFilesTest, AStartFinishesListedRemovalsAndWhatTheTrashRefusesComesBackIntoRecentlyDeleted)
{
    addShots({QStringLiteral("kept"), QStringLiteral("Board")});
    const QString file = moveToBin(QStringLiteral("Board"));
    ASSERT_TRUE(inkora::RemovedShotFiles::note({{file, QStringLiteral("Board.iksnapshot")}}));
    ASSERT_EQ(bin().sequences().size(), 1u);
    bin().managedObjectContext()->deleteObject(bin().sequences().front());
    bin().setSequences({});
    ASSERT_TRUE(bin().saveAction());
    setAge(file, 60);
    ASSERT_TRUE(QDir().mkpath(trash()));
    writeFile(QStringLiteral("data/Trash/info"), "not a folder");
    log().expectWarning(QStringLiteral("cannot move"));

    MRKOPersistentData::resetShared(); // the next start
    ASSERT_NE(roll().managedObjectContext(), nullptr);
    bin().waitForFileDeletions();

    EXPECT_EQ(names(roll().items()), QStringList{QStringLiteral("kept")});
    ASSERT_EQ(bin().sequences().size(), 1u);
    EXPECT_EQ(bin().sequences().front()->firstInfoName(), QStringLiteral("Board"));
    EXPECT_EQ(bin().sequences().front()->snapInfos().at(0)->snapshotFileURL(), file);
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors.front().description,
              QStringLiteral("\u201cBoard\u201d could not be moved to the Bin and stays in Recently Deleted."));
    EXPECT_FALSE(QFileInfo::exists(listPath()));

    MRKOPersistentData::resetShared(); // and the start after
    ASSERT_NE(roll().managedObjectContext(), nullptr);
    bin().waitForFileDeletions();
    EXPECT_EQ(bin().sequences().size(), 1u);
    EXPECT_EQ(fakes().alerts->errors.size(), 1) << "told once";
    EXPECT_FALSE(log().contains(QStringLiteral("is back in the roll")));
}

// The trash has taken a shot's file and its record waits to leave Recently Deleted, when another removal is listed; a
// kill then leaves the listed move to the next start, which takes the record out of the bin. A listed move whose
// record has left the bin already is over.
TEST_F(RemovedShotFilesTest, AMoveWhoseFileWentStaysListedUntilItsRecordHasLeftTheBin)
{
    addShots({QStringLiteral("kept"), QStringLiteral("Board")});
    const QString file = moveToBin(QStringLiteral("Board"));
    const QString gone = QFileInfo(file).dir().filePath(QStringLiteral("A0B0.iksnapshot")); // no record names it
    ASSERT_TRUE(inkora::RemovedShotFiles::note(
        {{file, QStringLiteral("Board.iksnapshot"), true}, {gone, QStringLiteral("Gone.iksnapshot"), true}}));
    ASSERT_TRUE(QFile::remove(file)); // as the trash took it

    ASSERT_TRUE(inkora::RemovedShotFiles::note({{dataFolder() + QStringLiteral("/Snapshots/F9/Z9.iksnapshot"), {}}}));
    QFile list(listPath());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray listed = list.readAll();
    EXPECT_TRUE(listed.contains(QDir(dataFolder()).relativeFilePath(file).toUtf8())) << listed.constData();

    MRKOPersistentData::resetShared(); // the next start
    ASSERT_NE(roll().managedObjectContext(), nullptr);
    (void)bin();
    drainMainQueue();
    bin().waitForFileDeletions();

    EXPECT_FALSE(bin().hasObjects());
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT count(*) FROM snap_info;")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(names(roll().items()), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(QFileInfo::exists(listPath())) << "nothing is left to finish";
}

} // namespace
