#include "snapshots/ShotsKeptAtQuit.h"

#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "foundation/NSString+Bezier.h"
#include "platform/OwnEntries.h"
#include "platform/PrivateFiles.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/SetAside.h"
#include "snapshots/ShotPlace.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

/// Renames the file, or across file systems copies it whole to its new place with its date and then removes it.
bool moveWhole(const QString &from, const QString &to, QString *why)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno != EXDEV) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QFile in(from);
    if (in.size() > kMostBytes) {
        *why = QStringLiteral("the file is too large to be a shot");
        return false;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    const QByteArray data = in.readAll();
    const QDateTime date = QFileInfo(from).lastModified();
    QSaveFile out(to);
    bool written = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && platform::makePrivate(out);
    for (qint64 done = 0; written && done < data.size();) {
        const qint64 n = out.write(data.constData() + done, data.size() - done);
        written = n > 0;
        done += std::max<qint64>(n, 0);
    }
    if (!written || !out.commit()) {
        *why = out.errorString();
        return false;
    }
    setDate(to, date);
    if (!QFile::remove(from))
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("ShotsKeptAtQuit: %1 is in its place and also stays at %2").arg(to, from);
    return true;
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

} // namespace

QString ShotsKeptAtQuit::folder()
{
    return QDir(AppFolders::cachesDir()).filePath(QStringLiteral("Kept at quit"));
}

ShotsKeptAtQuit::Kept ShotsKeptAtQuit::keep(const std::vector<Shot> &shots)
{
    Kept result;
    for (const Shot &shot : shots) {
        const std::optional<ShotPlace> place = ShotPlace::of(shot.path);
        const QString kept = place ? QDir(folder()).filePath(place->relativePath()) : QString();
        QString why;
        if (!place || !shot.snapshot)
            why = QStringLiteral("it has no place of its own");
        else if (platform::makePrivateFolder(folder(), true, &why) &&
                 platform::makePrivateFolder(QFileInfo(kept).path(), true, &why) &&
                 shot.snapshot->writeSnapshotToFile(kept, &why)) {
            setDate(kept, shot.date);
            ++result.kept;
            continue;
        }
        ++result.lost;
        result.why = why;
    }
    if (result.kept > 0)
        qCInfo(lcSnapshots).noquote() << QStringLiteral("ShotsKeptAtQuit: %1 shots whose files could not be written "
                                                        "are kept in %2 until the next start")
                                             .arg(result.kept)
                                             .arg(folder());
    if (result.lost > 0)
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("ShotsKeptAtQuit: %1 shots whose files could not be written cannot be kept in %2 either "
                              "(%3); they are lost")
                   .arg(result.lost)
                   .arg(folder(), result.why);
    return result;
}

ShotsKeptAtQuit::BroughtBack ShotsKeptAtQuit::bringBack()
{
    BroughtBack result;
    const QString root = folder();
    const QString support = AppFolders::applicationSupportDir();
    // Only what is the user's own comes back: a link may lead into any folder, and another user's file is theirs.
    const auto own = [](const QString &path, bool folder) {
        return platform::isOwnElseTold(path, folder, "ShotsKeptAtQuit");
    };
    if (support.isEmpty() || !own(root, true))
        return result;
    for (const qint64 type : {0, 1}) {
        const QString kind = AppFolders::sequenceNameWithType(type);
        const QDir kindFolder(QDir(root).filePath(kind));
        if (!own(kindFolder.path(), true))
            continue;
        const QFileInfoList sequences = kindFolder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo &sequence : sequences) {
            if (!isSafePathComponent(sequence.fileName()) || !own(sequence.filePath(), true))
                continue; // not a folder of ours
            const QFileInfoList files =
                QDir(sequence.filePath())
                    .entryInfoList({QLatin1String("*.") + SnapInfo::kExtension}, QDir::Files | QDir::Hidden);
            for (const QFileInfo &file : files) {
                if (!own(file.filePath(), false))
                    continue;
                QString place =
                    QDir(support).filePath(ShotPlace{type, sequence.fileName(), file.fileName()}.relativePath());
                const auto taken = [](const QString &path) {
                    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
                };
                if (taken(place) && sameBytes(file.filePath(), place)) {
                    if (QFile::remove(file.filePath()))
                        qCInfo(lcSnapshots).noquote()
                            << QStringLiteral("ShotsKeptAtQuit: %1 is in its place already; the kept copy is removed")
                                   .arg(place);
                    continue; // the roll takes the one in its place as it takes any file no record names
                }
                if (!MRKOSnapshot::snapshotWithContentsOfFile(file.filePath())) {
                    const QString aside = setAside(QStringLiteral("ShotsKeptAtQuit"), file.filePath(),
                                                   QStringLiteral("does not read as a shot"));
                    result.damaged.append(aside.isEmpty() ? file.filePath() : aside);
                    continue;
                }
                while (taken(place)) // someone else's: the shot comes back beside it
                    place = QDir(QFileInfo(place).path()).filePath(Bezier::nameWithFileExtention(SnapInfo::kExtension));
                QString why;
                if (platform::makePrivateFolder(QFileInfo(place).path(), true, &why) &&
                    moveWhole(file.filePath(), place, &why)) {
                    result.files.append(place);
                    continue;
                }
                qCWarning(lcSnapshots).noquote()
                    << QStringLiteral("ShotsKeptAtQuit: %1 stays where it is (%2)").arg(file.filePath(), why);
                ++result.left;
                result.why = why;
            }
            (void)kindFolder.rmdir(sequence.fileName()); // only once it is empty
        }
        (void)QDir(root).rmdir(kind);
    }
    (void)QDir(AppFolders::cachesDir()).rmdir(QFileInfo(root).fileName());
    if (!result.files.isEmpty())
        qCInfo(lcSnapshots).noquote() << QStringLiteral("ShotsKeptAtQuit: %1 shots kept at the last quit are in "
                                                        "their places again")
                                             .arg(result.files.size());
    return result;
}

} // namespace inkora
