/*
 * Exercises the shared snapshot cache and the records built on it, under the fake clock and home
 * folder of SnapshotsFixture. The cache keys entries by file name without extension, keeps a
 * bounded count and total cost, and drops an entry a minute after its last use; snapshotWithURL
 * then reads the file again. SnapInfo and Sequence records reach their snapshots through that
 * cache and their thumbnails through a PNG file, so the tests remove cache entries to force the
 * path through disk. Files are written off the calling thread, so tests call settleWrites or poll
 * before they look at files.
 */
#include "snapshots/MRKOSnapshotCache.h"

#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <thread>

class MRKOSnapshotCacheTest : public SnapshotsFixture
{
protected:
    static MRKOSnapshotCache &cache() { return MRKOSnapshotCache::sharedCache(); }
    // Each path lies under the fixture's home folder, and its cache key is shotN, since keyWithURL
    // strips the folder and the extension.
    QString path(int n) const { return QDir(home()).filePath(QStringLiteral("shot%1.iksnapshot").arg(n)); }
    /// A snapshot whose screen image weighs `width` x `height` x 4 bytes; the pixels are not filled.
    static std::shared_ptr<MRKOSnapshot> weighing(int width, int height)
    {
        // A format with four bytes per pixel makes cost width x height x 4, so 4 x 4 gives 64.
        QImage screen(width, height, QImage::Format_RGBA8888_Premultiplied);
        return MRKOSnapshot::snapshotWithLayers({}, screen, QRectF(0, 0, width, height), 0);
    }
};

TEST_F(MRKOSnapshotCacheTest, KeysAreFileNamesWithoutExtension)
{
    EXPECT_EQ(MRKOSnapshotCache::keyWithURL(QStringLiteral("/a/b/ABC123.iksnapshot")), QStringLiteral("ABC123"));
}

TEST_F(MRKOSnapshotCacheTest, TheEleventhEntryOrASecondLargeScreenPushesOneOut)
{
    // Eleven entries of 64 bytes each stay far under the cost limit, so only the entry count can
    // push one out.
    for (int i = 0; i < 11; ++i)
        cache().addSnapshotForURL(weighing(4, 4), path(i));
    EXPECT_EQ(cache().count(), 10u);
    EXPECT_FALSE(cache().containsURL(path(0))) << "the least recently used goes";
    EXPECT_TRUE(cache().containsURL(path(10)));

    const std::shared_ptr<MRKOSnapshot> big = weighing(5120, 2880);
    // 5120 x 2880 x 4 = 58982400 bytes for one screen at this size.
    EXPECT_EQ(big->cost(), 58982400);
    cache().addSnapshotForURL(big, path(20));
    EXPECT_TRUE(cache().containsURL(path(20)));
    const size_t before = cache().count();
    // The test expects the limit to hold one such screen but not two, so the second evicts the
    // first, which is now the least recently used.
    cache().addSnapshotForURL(weighing(5120, 2880), path(21));
    EXPECT_LE(cache().totalCost(), MRKOSnapshotCache::kTotalCostLimit);
    EXPECT_FALSE(cache().containsURL(path(20)));
    EXPECT_TRUE(cache().containsURL(path(21)));
    // Fewer than before plus one means the new entry cost at least one eviction.
    EXPECT_LT(cache().count(), before + 1);
}

TEST_F(MRKOSnapshotCacheTest, AnEntryUnusedForSixtySecondsIsReadFromItsFileAgain)
{
    const std::shared_ptr<MRKOSnapshot> original = smallShot(QStringLiteral("on disk"));
    ASSERT_TRUE(original->writeSnapshotToFile(path(1)));
    cache().addSnapshotForURL(original, path(1));

    // 59 s after the add the entry is still there, and this use restarts its minute.
    advance(59);
    EXPECT_EQ(cache().snapshotWithURL(path(1)), original) << "a use restarts the minute";
    // 118 s after the add but only 59 after the last use, so it stays.
    advance(59);
    EXPECT_TRUE(cache().containsURL(path(1)));
    // 61 s after the last use it is gone from memory, though its file remains.
    advance(2);
    EXPECT_FALSE(cache().containsURL(path(1)));

    // Reading the file again gives a new object with the same contents.
    const std::shared_ptr<MRKOSnapshot> reread = cache().snapshotWithURL(path(1));
    ASSERT_TRUE(reread);
    EXPECT_NE(reread, original);
    EXPECT_EQ(reread->name(), QStringLiteral("on disk"));

    // Touched from a worker thread, the entry still expires on time.
    cache().removeObjectForURL(path(1));
    // A touch from another thread brings the entry back like one from the main thread, and the
    // fake clock still expires it 60 s later.
    std::thread worker([this] { (void)cache().snapshotWithURL(path(1)); });
    worker.join();
    EXPECT_TRUE(cache().containsURL(path(1)));
    advance(60);
    EXPECT_FALSE(cache().containsURL(path(1)));
    EXPECT_FALSE(cache().snapshotWithURL(path(2))) << "no file, no snapshot";
}

TEST_F(MRKOSnapshotCacheTest, ARecordShowsItsThumbnailFileWithoutReadingTheArchive)
{
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    // Adding to the roll writes the archive and returns the record whose file and thumbnail paths
    // the later steps use.
    const std::shared_ptr<SnapInfo> info = roll.addSnapshotForSequenceType(smallShot(QStringLiteral("Snapshot 1")), 0);
    settleWrites();
    // The first call renders the image; the second returns the same image data, as the equal
    // cacheKey shows.
    const QImage rendered = info->snapshotImage();
    ASSERT_FALSE(rendered.isNull());
    EXPECT_TRUE(info->isSnapshotImageReady());
    EXPECT_EQ(info->snapshotImage().cacheKey(), rendered.cacheKey()) << "asked twice, rendered once";
    // The thumbnail file is written in the background; wait up to ten seconds for it before it is
    // replaced.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(info->snapshotImageURL()) && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(QFileInfo::exists(info->snapshotImageURL()));

    // The thumbnail file stands for the shot; the archive is damaged and nothing of it is in memory.
    QImage marker(30, 20, QImage::Format_RGBA8888);
    // This colour marks the file, so seeing it at pixel 0,0 later shows the image came from disk
    // and not from rendering.
    marker.fill(QColor(1, 2, 3));
    ASSERT_TRUE(marker.save(info->snapshotImageURL(), "PNG"));
    QFile archive(info->snapshotFileURL());
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly | QIODevice::Truncate));
    archive.write("garbage");
    archive.close();
    // Dropping the cache entry leaves only the damaged archive, so any decode of it would fail.
    cache().removeObjectForURL(info->snapshotFileURL());
    // The bin's copy of the record knows only the files.
    ASSERT_TRUE(roll.moveSnapshotToTrash(info));
    const std::shared_ptr<Sequence> binSequence = MRKOPersistentTrash::sharedTrash().sequences().front();

    EXPECT_FALSE(binSequence->isSnapshotImageReady());
    // The bin's sequence shows the marker, read from the thumbnail file alone.
    EXPECT_EQ(binSequence->snapshotImage().pixelColor(0, 0), QColor(1, 2, 3));
    EXPECT_FALSE(cache().containsURL(info->snapshotFileURL())) << "no archive was decoded";

    // Asking for the snapshot does decode the archive, which logs this warning and gives null.
    log().expectWarning(QStringLiteral("not a snapshot"));
    EXPECT_FALSE(binSequence->snapshot()) << "a damaged file gives no snapshot and no crash";
    EXPECT_TRUE(binSequence->quickLookImage().isNull());
}

TEST_F(MRKOSnapshotCacheTest, ARetitledRecordGivesItsSnapshotUnderTheNewName)
{
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    const std::shared_ptr<SnapInfo> info = roll.addSnapshotForSequenceType(smallShot(QStringLiteral("Snapshot 1")), 0);
    settleWrites();
    // Renaming after the write and then dropping the cached copy makes snapshot() read the archive
    // from disk, and it must still carry the new name.
    info->setName(QStringLiteral("Quarterly figures"));
    cache().removeObjectForURL(info->snapshotFileURL());

    const std::shared_ptr<MRKOSnapshot> shot = info->snapshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->name(), QStringLiteral("Quarterly figures"));
    // writeToFolder returns the file name it wrote, built from the shot's name plus .png.
    const QString exported = shot->writeToFolder(home(), 1);
    EXPECT_EQ(exported, QStringLiteral("Quarterly figures.png"));
    EXPECT_TRUE(QFileInfo::exists(QDir(home()).filePath(exported)));
}

TEST_F(MRKOSnapshotCacheTest, RecordFilePlaces)
{
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    const std::shared_ptr<SnapInfo> info = roll.addSnapshotForSequenceType(smallShot(QStringLiteral("Snapshot 2")), 0);
    settleWrites();
    const std::shared_ptr<Sequence> sequence = info->sequence();
    const QString name = info->filename();

    // The archive sits under the data folder and the thumbnail under the cache folder, each in a
    // folder named after the sequence and a file named after the record.
    EXPECT_EQ(info->snapshotFileURL(),
              dataFolder() + QStringLiteral("/Snapshots/%1/%2.iksnapshot").arg(sequence->foldername(), name));
    EXPECT_EQ(info->snapshotImageURL(),
              home() +
                  QStringLiteral("/cache/com.Inkora.Inkora/Snapshots/%1/%2.png").arg(sequence->foldername(), name));
    EXPECT_TRUE(info->quickLookImageURL().endsWith(QStringLiteral("/%1_ql.png").arg(name)));
    EXPECT_TRUE(info->quickLookImageURL().startsWith(home() + QStringLiteral("/runtime/com.Inkora.Inkora/")));
    EXPECT_EQ(info->userFileName(), QStringLiteral("Snapshot 2.iksnapshot"));
    // With the plain name taken in home, the unique name adds (1) before the extension.
    writeFile(QStringLiteral("Snapshot 2.iksnapshot"), "taken");
    EXPECT_EQ(info->uniqueURLForUserSnapshotFileInDirectory(home()),
              QDir(home()).filePath(QStringLiteral("Snapshot 2 (1).iksnapshot")));

    // A sequence without a shot yields a null image, no snapshot and no ready image.
    const std::shared_ptr<Sequence> empty = roll.addNewSequenceWithType(0);
    EXPECT_TRUE(empty->snapshotImage().isNull());
    EXPECT_FALSE(empty->snapshot());
    EXPECT_FALSE(empty->isSnapshotImageReady());
}
