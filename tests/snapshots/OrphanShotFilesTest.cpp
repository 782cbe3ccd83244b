#include "snapshots/OrphanShotFiles.h"

#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace
