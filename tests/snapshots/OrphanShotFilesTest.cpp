#include "snapshots/OrphanShotFiles.h"

#include "snapshots/MRKOPersistentData.h"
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

    /// A shot file no record names, last changed `age` seconds ago (negative: after now).
    QString strayFile(const QString &relative, qint64 age) const
    {
        const QString path = dataFolder() + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        (void)writeFile(QDir(home()).relativeFilePath(path), "left by a killed save");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime));
        return path;
    }
    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList trashed() const { return QDir(home() + QStringLiteral("/data/Trash/files")).entryList(QDir::Files); }
};

// A process killed between a shot's file and its record leaves the file behind: the next start clears it away.
TEST_F(OrphanShotFilesTest, AtStartShotFilesNoRecordNamesGoAndNamedOnesStay)
{
    const std::shared_ptr<SnapInfo> kept = roll().addSnapshotForSequenceType(smallShot(QStringLiteral("kept")), 0);
    const std::shared_ptr<SnapInfo> binned =
        roll().addSnapshotForSequenceType(smallShot(QStringLiteral("binned"), true), 1);
    settleWrites();
    const QString keptFile = kept->snapshotFileURL();
    const QString binnedFile = binned->snapshotFileURL();
    ASSERT_TRUE(roll().moveSnapshotToTrash(binned));
    roll().finalizeMoveToTrashOrPutBack();
    const QByteArray keptBytes = bytes(keptFile);
    const QByteArray binnedBytes = bytes(binnedFile);
    ASSERT_FALSE(keptBytes.isEmpty());
    ASSERT_FALSE(binnedBytes.isEmpty());
    const QString folder = QFileInfo(keptFile).dir().dirName();
    const QString beside = strayFile(QStringLiteral("Snapshots/%1/A1B2.iksnapshot").arg(folder), 3600);
    const QString elsewhere = strayFile(QStringLiteral("DazadUdizs/F9/C3D4.iksnapshot"), 60);
    const QString fresh = strayFile(QStringLiteral("Snapshots/%1/E5F6.iksnapshot").arg(folder), -3600);
    MRKOPersistentData::resetShared(); // as the next start

    ASSERT_NE(roll().managedObjectContext(), nullptr);

    EXPECT_FALSE(QFileInfo::exists(beside));
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_TRUE(trashed().contains(QStringLiteral("A1B2.iksnapshot"))) << qPrintable(trashed().join(' '));
    EXPECT_TRUE(QFileInfo::exists(fresh)) << "changed since this start: its record may be on its way";
    EXPECT_EQ(bytes(keptFile), keptBytes);
    EXPECT_EQ(bytes(binnedFile), binnedBytes) << "a record of the bin names it";
    EXPECT_EQ(log().count(QStringLiteral("shot files that no record names")), 1);
    EXPECT_EQ(roll().items().size(), 1u);
}

// Without the records of a store, the shots' files are all that is left of them: nothing is swept.
TEST_F(OrphanShotFilesTest, AStoreMadeAnewSweepsNothing)
{
    const std::shared_ptr<SnapInfo> kept = roll().addSnapshotForSequenceType(smallShot(QStringLiteral("kept")), 0);
    settleWrites();
    const QString keptFile = kept->snapshotFileURL();
    const QString stray = strayFile(QStringLiteral("Snapshots/F9/A1B2.iksnapshot"), 3600);
    for (const bool roll : {true, false}) {
        SCOPED_TRACE(roll ? "roll" : "bin");
        MRKOPersistentData::resetShared();
        ASSERT_TRUE(QFile::remove(roll ? rollPath() : binPath()));

        ASSERT_NE(MRKOPersistentData::sharedData().managedObjectContext(), nullptr);

        EXPECT_TRUE(QFileInfo::exists(keptFile));
        EXPECT_TRUE(QFileInfo::exists(stray));
    }
    EXPECT_FALSE(log().contains(QStringLiteral("shot files that no record names")));
}

} // namespace
