/*
 * Keeps one stored shot's archive path, its thumbnail and its preview image, loading each image
 * lazily and remembering it once made. The private `image` helper serves both pictures: it returns
 * the kept copy, else reads the PNG cache file, else renders from the decoded shot and writes that
 * PNG in the background. Archive and thumbnail paths come from the file name and the owning
 * sequence's folders, while the preview sits in the temporary folder and needs no sequence.
 * `m_textMutex` guards the file name and `m_imagesMutex` guards both images and the unwritten
 * shot. Removal drops the snapshot-cache entry first, then deletes the files.
 */
#include "snapshots/SnapInfo.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Dispatch.h"
#include "platform/ImageLoader.h"
#include "platform/OwnEntries.h"
#include "platform/OwnSaveFile.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotCache.h"
#include "snapshots/Sequence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

const QString SnapInfo::kExtension = QStringLiteral("iksnapshot");

namespace {

// The image and path are copied into a task on the global queue; a null image or an empty path
// writes nothing.
void writePNGInBackground(const QImage &image, const QString &path)
{
    if (image.isNull() || path.isEmpty())
        return;
    platform::DispatchQueue::global().async([image, path] {
        platform::OwnSaveFile file(path, "saveSnapshotImageToCache");
        QImage plain = image;
        // The file holds bare pixels at ratio 1; `readCachedImage` puts the display scale back on
        // load.
        plain.setDevicePixelRatio(1.0);
        // The chain short-circuits, so `commit` is reached only after the file opened and the PNG
        // was saved; any failure is only logged.
        if (!file.open() || !plain.save(&file.device(), "PNG") || !file.commit())
            qCWarning(lcSnapshots) << "saveSnapshotImageToCache: cannot write" << path << "-" << file.errorString();
    });
}

QImage readCachedImage(const QString &path)
{
    // 64 × 1024 × 1024 = 67,108,864 bytes.
    constexpr qint64 kMostBytes = 64LL * 1024 * 1024; // far more than a picture of a shot takes
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    // Only a cached picture of our own: a link, a FIFO or a huge file there is drawn anew, and the write replaces it.
    const std::optional<platform::OwnFile> file = platform::readOwnFile(path, kMostBytes);
    // A refused read gives a null image, so `image` falls back to rendering.
    if (!file)
        return {};
    QImage image = platform::ImageLoader::readImageData(file->data, "png");
    // The file keeps pixels only; the thumbnail is drawn at the display's scale.
    const double scale = MRKOSnapshot::displayScaleForRendering();
    // With a scale of zero or less the image keeps ratio 1.
    if (!image.isNull() && scale > 0)
        image.setDevicePixelRatio(scale);
    return image;
}

// Deletes a path if anything, even a dangling link, is there; errors go into `error` instead of
// throwing and are logged with the path.
void removeIfPresent(const QString &path)
{
    if (path.isEmpty())
        return;
    std::error_code error;
    // A link goes itself, a dangling one too; what it leads to stays.
    if (std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::path(path.toStdString()), error)) &&
        !std::filesystem::remove(std::filesystem::path(path.toStdString()), error))
        qCWarning(lcSnapshots).noquote() << QString::fromStdString(error.message()) << path;
}

} // namespace

SnapInfo::SnapInfo(inkora::StoreContext *context) : StoreRecord(context) {}

SnapInfo::~SnapInfo() = default;

QString SnapInfo::filename() const
{
    const std::lock_guard lock(m_textMutex);
    return m_filename;
}

void SnapInfo::setFilename(const QString &filename)
{
    {
        // The lock is scoped so `noteChange` runs with `m_textMutex` released.
        const std::lock_guard lock(m_textMutex);
        m_filename = filename;
    }
    noteChange();
}

qint64 SnapInfo::sequenceType() const
{
    const std::shared_ptr<Sequence> owner = sequence();
    // 0 while the record belongs to no sequence.
    return owner ? owner->sequenceType() : 0;
}

bool SnapInfo::isSnapshotImageReady() const
{
    const std::lock_guard lock(m_imagesMutex);
    // Checks only the kept thumbnail; it neither loads nor renders.
    return !m_snapshotImage.isNull();
}

QImage SnapInfo::image(QImage &kept, const QString &cachePath, const std::function<QImage(MRKOSnapshot &)> &render)
{
    {
        const std::lock_guard lock(m_imagesMutex);
        // First check under the lock; reading or rendering then runs unlocked, since either can be
        // slow.
        if (!kept.isNull())
            return kept;
    }
    QImage image = readCachedImage(cachePath);
    const bool fromFile = !image.isNull();
    if (!fromFile) {
        const std::shared_ptr<MRKOSnapshot> shot = snapshot();
        // Without a shot nothing is kept, so a later call tries again.
        if (!shot)
            return {};
        image = render(*shot);
        if (image.isNull())
            return {};
    }
    {
        const std::lock_guard lock(m_imagesMutex);
        // The second check decides the race: the loser returns the winner's image, drops its own
        // and writes no file.
        if (!kept.isNull())
            return kept; // another thread was quicker
        kept = image;
    }
    // Only a rendered image is written; one read from the cache file is already there.
    if (!fromFile)
        writePNGInBackground(image, cachePath);
    return image;
}

QImage SnapInfo::snapshotImage()
{
    return image(m_snapshotImage, snapshotImageURL(), [](MRKOSnapshot &shot) { return shot.snapshotImage(); });
}

QImage SnapInfo::quickLookImage()
{
    return image(m_quickLookImage, quickLookImageURL(), [](MRKOSnapshot &shot) { return shot.quickLookImage(); });
}

void SnapInfo::setUnwrittenSnapshot(const std::shared_ptr<MRKOSnapshot> &snapshot)
{
    const std::lock_guard lock(m_imagesMutex);
    m_unwrittenSnapshot = snapshot;
}

std::shared_ptr<MRKOSnapshot> SnapInfo::snapshot()
{
    std::shared_ptr<MRKOSnapshot> shot;
    {
        const std::lock_guard lock(m_imagesMutex);
        // An unwritten shot wins over the cache, so a shot whose archive is still being written is
        // found.
        shot = m_unwrittenSnapshot;
    }
    if (shot) {
        shot->setName(name());
        return shot;
    }
    // Without a file name or a sequence there is no archive path to look up.
    if (filename().isEmpty() || !sequence())
        return nullptr;
    shot = MRKOSnapshotCache::sharedCache().snapshotWithURL(snapshotFileURL());
    if (shot)
        shot->setName(name()); // a retitled shot applies and exports under its new name
    return shot;
}

bool SnapInfo::tryLoadSnapshotImageFromCache()
{
    // The file is read outside the lock; a failed read leaves any kept thumbnail as it was.
    QImage loaded = readCachedImage(snapshotImageURL());
    const std::lock_guard lock(m_imagesMutex);
    if (!loaded.isNull())
        m_snapshotImage = loaded;
    return !loaded.isNull();
}

bool SnapInfo::tryLoadQuickLookImageFromCache()
{
    QImage loaded = readCachedImage(quickLookImageURL());
    const std::lock_guard lock(m_imagesMutex);
    if (!loaded.isNull())
        m_quickLookImage = loaded;
    return !loaded.isNull();
}

void SnapInfo::saveSnapshotImageToCache()
{
    // The lock covers taking the image's copy into the background task; the write itself runs
    // later.
    const std::lock_guard lock(m_imagesMutex);
    writePNGInBackground(m_snapshotImage, snapshotImageURL());
}

void SnapInfo::saveQuickLookImageToCache()
{
    const std::lock_guard lock(m_imagesMutex);
    writePNGInBackground(m_quickLookImage, quickLookImageURL());
}

QString SnapInfo::snapshotFileURL() const
{
    const std::shared_ptr<Sequence> owner = sequence();
    if (!owner)
        return {};
    const QString folder = owner->folderDir();
    // For example, folder "/r/roll" and file name "a1" give "/r/roll/a1.iksnapshot"; empty when
    // the folder is empty.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(filename() + QLatin1Char('.') + kExtension);
}

QString SnapInfo::snapshotImageURL() const
{
    const std::shared_ptr<Sequence> owner = sequence();
    if (!owner)
        return {};
    const QString folder = owner->folderCacheDir();
    // The thumbnail sits in the sequence's cache folder as the file name plus ".png", for example
    // "a1.png".
    return folder.isEmpty() ? QString() : QDir(folder).filePath(filename() + QStringLiteral(".png"));
}

QString SnapInfo::quickLookFilename() const
{
    return filename() + QStringLiteral("_ql");
}

QString SnapInfo::quickLookImageURL() const
{
    const QString folder = MRKOUtils::tempDir();
    // The preview uses the temporary folder, so its path exists even with no sequence, as
    // "a1_ql.png".
    return folder.isEmpty() ? QString() : QDir(folder).filePath(quickLookFilename() + QStringLiteral(".png"));
}

QString SnapInfo::userFileName() const
{
    // Records of sequence type 1 get the first fallback name and all others "Snapshot"; the
    // fallback is used by `safeFileName` when the name gives none.
    const QString fallback = sequenceType() == 1 ? QStringLiteral("DazadUdiz") : QStringLiteral("Snapshot");
    return MRKOUtils::safeFileName(name(), kExtension, fallback);
}

QStringList SnapInfo::cleanUpURLs() const
{
    // Entries can be empty strings when there is no sequence or folder; `removeIfPresent` skips
    // those.
    return {snapshotFileURL(), snapshotImageURL(), quickLookImageURL()};
}

QStringList SnapInfo::cleanUpURLsNoSnapshotFile() const
{
    return {snapshotImageURL(), quickLookImageURL()};
}

QString SnapInfo::uniqueURLForUserSnapshotFileInDirectory(const QString &folder) const
{
    return MRKOUtils::uniqueFilePathWithPathFolder(QDir(folder).filePath(userFileName()), folder);
}

void SnapInfo::cleanUpCache()
{
    MRKOSnapshotCache::sharedCache().removeObjectForURL(snapshotFileURL());
}

void SnapInfo::cleanUpOriginalAndCachesBeforeCompleteRemove()
{
    // The cache entry goes before the archive it was read from is deleted.
    cleanUpCache();
    for (const QString &path : cleanUpURLs())
        removeIfPresent(path);
}
