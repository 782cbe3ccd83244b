#include "snapshots/ShotsKeptAtQuit.h"

#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "foundation/NSString+Bezier.h"
#include "platform/OwnEntries.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/SetAside.h"
#include "snapshots/ShotPlace.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inkora {

namespace {

constexpr qint64 kMostBytes = 512LL * 1024 * 1024; // no shot's archive is larger

void setDate(const QString &path, const QDateTime &date)
{
    QFile file(path);
    if (!date.isValid() || !file.open(QIODevice::ReadOnly) ||
        !file.setFileTime(date, QFileDevice::FileModificationTime))
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("ShotsKeptAtQuit: %1 keeps the date of its writing (%2)").arg(path, file.errorString());
}

bool taken(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

/// A free name beside `place` while `place` is taken.
QString freePlace(QString place)
{
    while (taken(place))
        place = QDir(QFileInfo(place).path()).filePath(Bezier::nameWithFileExtention(SnapInfo::kExtension));
    return place;
}

/// Whether the two paths are regular files of the same bytes; links are not followed.
bool sameBytes(const QString &one, const QString &other)
{
    const QFileInfo a(one);
    const QFileInfo b(other);
    if (a.isSymLink() || b.isSymLink() || !a.isFile() || !b.isFile() || a.size() != b.size())
        return false;
    QFile first(one);
    QFile second(other);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1024 * 1024; // bytes
    while (!first.atEnd()) {
        const QByteArray chunk = first.read(kChunk);
        if (chunk.isEmpty() || chunk != second.read(kChunk))
            return false;
    }
    return second.atEnd();
}

/// A file beside `place` with the kept file's bytes and date: the shot, brought back beside its taken place by an
/// earlier start that did not get to remove the kept file. Empty when there is none. The date tells it from another
/// shot of the same bytes (an unchanged screen taken twice under one name).
QString alreadyBeside(const QString &kept, const QString &place)
{
    const QFileInfo keptInfo(kept);
    const QFileInfoList files =
        QDir(QFileInfo(place).path())
            .entryInfoList({QLatin1String("*.") + SnapInfo::kExtension}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        if (file.size() == keptInfo.size() && file.lastModified() == keptInfo.lastModified() &&
            file.filePath() != place && sameBytes(kept, file.filePath()))
            return file.filePath();
    }
    return {};
}

/// Whether the two paths lie on one file system, so that a rename moves the one to the other.
bool sameFileSystem(const QString &file, const QString &folder)
{
    struct stat a = {};
    struct stat b = {};
    return ::lstat(QFile::encodeName(file).constData(), &a) == 0 &&
           ::stat(QFile::encodeName(folder).constData(), &b) == 0 && a.st_dev == b.st_dev;
}

/// Removes the folder and its parents up to `root`, each only once it is empty.
void removeEmptyFolders(QString folder, const QString &root)
{
    while (folder.startsWith(root) && QDir().rmdir(folder) && folder != root)
        folder = QFileInfo(folder).path();
}

} // namespace

QString ShotsKeptAtQuit::folder()
{
    return QDir(AppFolders::cachesDir()).filePath(QStringLiteral("Kept at quit"));
}

QString ShotsKeptAtQuit::keptPathOf(const QString &place)
{
    const std::optional<ShotPlace> shot = ShotPlace::of(place);
    return shot ? QDir(folder()).filePath(shot->relativePath()) : QString();
}

bool ShotsKeptAtQuit::keep(const QString &place, const QByteArray &archive, const QDateTime &date, QString *why)
{
    const QString kept = keptPathOf(place);
    if (kept.isEmpty()) {
        *why = QStringLiteral("it has no place of its own");
        return false;
    }
    // Twice: a take-back that emptied the folder may remove it between its making and the write.
    for (int tries = 0; tries < 2; ++tries) {
        if (!platform::makePrivateFolder(folder(), true, why) ||
            !platform::makePrivateFolder(QFileInfo(kept).path(), true, why))
            return false;
        if (MRKOSnapshot::writeArchiveToFile(archive, kept, why)) {
            setDate(kept, date);
            return true;
        }
        if (QFileInfo(QFileInfo(kept).path()).isDir())
            break;
    }
    return false;
}

void ShotsKeptAtQuit::release(const QString &kept)
{
    QFile file(kept);
    if (taken(kept) && !file.remove()) {
        qCWarning(lcSnapshots).noquote() << QStringLiteral(
                                                "ShotsKeptAtQuit: %1 is in its place and also stays kept (%2)")
                                                .arg(kept, file.errorString());
        return;
    }
    removeEmptyFolders(QFileInfo(kept).path(), folder());
}

QStringList ShotsKeptAtQuit::list()
{
    QStringList found;
    const QString root = folder();
    // Only what is the user's own comes back: a link may lead into any folder, and another user's file is theirs.
    const auto own = [](const QString &path, bool folder) {
        return platform::isOwnElseTold(path, folder, "ShotsKeptAtQuit");
    };
    if (AppFolders::applicationSupportDir().isEmpty() || !taken(root) || !own(root, true))
        return found;
    for (const qint64 type : {0, 1}) {
        const QDir kindFolder(QDir(root).filePath(AppFolders::sequenceNameWithType(type)));
        if (!taken(kindFolder.path()) || !own(kindFolder.path(), true))
            continue;
        const QFileInfoList sequences =
            kindFolder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo &sequence : sequences) {
            if (!isSafePathComponent(sequence.fileName()) || !own(sequence.filePath(), true))
                continue; // not a folder of ours
            const QFileInfoList files = QDir(sequence.filePath())
                                            .entryInfoList({QLatin1String("*.") + SnapInfo::kExtension},
                                                           QDir::Files | QDir::Hidden, QDir::Name);
            for (const QFileInfo &file : files) {
                if (own(file.filePath(), false))
                    found.append(file.filePath());
            }
            (void)kindFolder.rmdir(sequence.fileName()); // only once it is empty
        }
    }
    return found;
}

ShotsKeptAtQuit::Ready ShotsKeptAtQuit::prepare(const QString &kept)
{
    Ready ready;
    ready.kept = kept;
    const QString support = AppFolders::applicationSupportDir();
    const QString relative = QDir(folder()).relativeFilePath(kept);
    const std::optional<ShotPlace> place = ShotPlace::of(QDir(support).filePath(relative));
    if (support.isEmpty() || !place) {
        ready.why = QStringLiteral("it has no place of ours");
        return ready;
    }
    ready.place = QDir(support).filePath(place->relativePath());
    ready.date = QFileInfo(kept).lastModified().toUTC();
    const platform::RegularFile file = platform::RegularFile::read(kept, kMostBytes);
    if (file.outcome == platform::RegularFile::Outcome::Unreadable ||
        file.outcome == platform::RegularFile::Outcome::Missing) {
        ready.why = file.refusal(); // perhaps for a moment only: it stays kept for the next start
        return ready;
    }
    const std::shared_ptr<MRKOSnapshot> shot = file.isRead() ? MRKOSnapshot::snapshotWithData(file.data) : nullptr;
    if (!shot) {
        ready.kind = Ready::Kind::Damaged;
        ready.why = setAside(QStringLiteral("ShotsKeptAtQuit"), kept,
                             file.isRead() ? QStringLiteral("does not read as a shot") : file.refusal());
        return ready;
    }
    ready.name = shot->name();
    if (taken(ready.place) && sameBytes(kept, ready.place)) {
        ready.kind = Ready::Kind::InPlace;
        return ready;
    }
    // Also where its place is free again: a start cut short after the copy beside it, whose taken place went since.
    if (const QString beside = alreadyBeside(kept, ready.place); !beside.isEmpty()) {
        ready.place = beside;
        ready.kind = Ready::Kind::InPlace;
        return ready;
    }
    ready.place = freePlace(ready.place); // someone else's is in its place: the shot comes back beside it
    if (!platform::makePrivateFolder(QFileInfo(ready.place).path(), true, &ready.why))
        return ready;
    // A kept file that cannot go (a read-only cache) is copied: renamed it would stay kept.
    if (sameFileSystem(kept, QFileInfo(ready.place).path()) &&
        ::access(QFile::encodeName(QFileInfo(kept).path()).constData(), W_OK) == 0) {
        ready.kind = Ready::Kind::ToMove; // a rename, on the main thread with its record
        return ready;
    }
    // Copied whole, with its date; the kept file goes only once the record is saved, so that a start cut short
    // finds it twice and takes it in once.
    if (!MRKOSnapshot::writeArchiveToFile(file.data, ready.place, &ready.why))
        return ready;
    setDate(ready.place, ready.date);
    ready.kind = Ready::Kind::InPlace;
    return ready;
}

bool ShotsKeptAtQuit::moveIn(Ready &ready, QString *why)
{
    for (int tries = 0; tries < 8; ++tries) {
        const QByteArray from = QFile::encodeName(ready.kept);
        const QByteArray to = QFile::encodeName(ready.place);
        // Never over a file that came meanwhile; a file system that cannot refuse that is looked at first.
        int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && errno == EINVAL) {
            errno = EEXIST;
            rc = taken(ready.place) ? -1 : std::rename(from.constData(), to.constData());
        }
        if (rc == 0) {
            removeEmptyFolders(QFileInfo(ready.kept).path(), folder());
            return true;
        }
        if (errno != EEXIST)
            break;
        ready.place = freePlace(ready.place);
    }
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace inkora
