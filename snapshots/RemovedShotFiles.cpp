#include "snapshots/RemovedShotFiles.h"

#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "platform/OwnEntries.h"
#include "platform/OwnSaveFile.h"
#include "platform/RegularFile.h"
#include "platform/TrashMove.h"
#include "platform/TrashMover.h"
#include "snapshots/BinFileWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <mutex>
#include <optional>

namespace inkora {

namespace {

constexpr qint64 kMostBytes = 64LL * 1024 * 1024; // far more than any bin's worth of names

const QString kRemoved = QStringLiteral("removed");
const QString kPath = QStringLiteral("path");
const QString kTrashName = QStringLiteral("trashName");
const QString kRecordKept = QStringLiteral("recordKept");

std::mutex s_listMutex; // the list is read and written again by the main thread and the bin's

bool isThere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString renamed(const RemovedShotFiles::Removal &removal)
{
    return removal.trashName.isEmpty() ? QString() : QFileInfo(removal.path).dir().filePath(removal.trashName);
}

/// Still to be removed: under its own name or, on its way to the trash, under the new one.
bool isLeft(const RemovedShotFiles::Removal &removal)
{
    return isThere(removal.path) || (!removal.trashName.isEmpty() && isThere(renamed(removal)));
}

/// Whether the list may be read and written: the user's own regular file, or none yet. A link, a FIFO or a folder in
/// its place is no list of the program's and is set aside, as in the place of its other files, leaving none; anything
/// else stays as it is, told when `tell`. A second name of it, as a backup's, leaves it the user's list; its next
/// writing renames a new file into place.
bool isTrusted(bool tell)
{
    const QString path = RemovedShotFiles::listPath();
    (void)platform::OwnSaveFile::setAsideUnlessFile(path, "RemovedShotFiles");
    QString why;
    if (!isThere(path) || platform::isOwnFile(path, &why, AppFolders::applicationSupportDir()))
        return true;
    if (tell)
        qCWarning(lcSnapshots).noquote() << QStringLiteral(
                                                "RemovedShotFiles: %1 %2; it is left as it is, and nothing is "
                                                "listed in it nor removed because of it")
                                                .arg(path, why);
    return false;
}

/// The listed removals, the paths made absolute; none, with a log line, when the list does not read.
std::vector<RemovedShotFiles::Removal> readList(const QString &support)
{
    const platform::RegularFile file = platform::RegularFile::read(RemovedShotFiles::listPath(), kMostBytes);
    if (file.outcome == platform::RegularFile::Outcome::Missing)
        return {};
    QJsonParseError error{};
    const QJsonDocument document = file.isRead() ? QJsonDocument::fromJson(file.data, &error) : QJsonDocument();
    if (!document.isObject()) {
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("RemovedShotFiles: %1 %2; it is written anew")
                   .arg(RemovedShotFiles::listPath(),
                        file.isRead() ? QStringLiteral("does not read as a list (%1)").arg(error.errorString())
                                      : file.refusal());
        return {};
    }
    std::vector<RemovedShotFiles::Removal> list;
    const QDir folder(support);
    for (const QJsonValue &entry : document.object().value(kRemoved).toArray()) {
        const QString path = entry.toObject().value(kPath).toString();
        const QString trashName = entry.toObject().value(kTrashName).toString();
        const bool recordKept = !trashName.isEmpty() && entry.toObject().value(kRecordKept).toBool();
        // Only files below the data folder, named as the program names them.
        if (path.isEmpty() || QDir::isAbsolutePath(path) ||
            path.split(QLatin1Char('/')).contains(QStringLiteral("..")) || trashName.contains(QLatin1Char('/')) ||
            trashName == QStringLiteral("..") || trashName == QStringLiteral("."))
            continue;
        list.push_back({QDir::cleanPath(folder.filePath(path)), trashName, recordKept});
    }
    return list;
}

bool writeList(const QString &support, const std::vector<RemovedShotFiles::Removal> &list)
{
    QJsonArray entries;
    const QDir folder(support);
    for (const RemovedShotFiles::Removal &removal : list) {
        QJsonObject entry{{kPath, folder.relativeFilePath(removal.path)}};
        if (!removal.trashName.isEmpty())
            entry.insert(kTrashName, removal.trashName);
        if (removal.recordKept)
            entry.insert(kRecordKept, true);
        entries.append(entry);
    }
    platform::OwnSaveFile out(RemovedShotFiles::listPath(), "RemovedShotFiles");
    if (list.empty()) {
        if (!isThere(out.fileName()) || QFile::remove(out.fileName()))
            return true;
    } else if (out.open() &&
               out.write(QJsonDocument(QJsonObject{{kRemoved, entries}}).toJson(QJsonDocument::Compact)) &&
               out.commit()) {
        return true;
    }
    qCWarning(lcSnapshots).noquote()
        << QStringLiteral("RemovedShotFiles: the list of removed shot files cannot be written to %1 (%2); files "
                          "left by a kill could come back")
               .arg(out.fileName(), out.errorString());
    return false;
}

} // namespace

QString RemovedShotFiles::listPath()
{
    const QString support = AppFolders::applicationSupportDir();
    return support.isEmpty() ? QString() : QDir(support).filePath(QStringLiteral("Removed shot files.json"));
}

bool RemovedShotFiles::note(const std::vector<Removal> &removals)
{
    const QString support = AppFolders::applicationSupportDir();
    if (support.isEmpty() || removals.empty())
        return false;
    const std::lock_guard lock(s_listMutex);
    if (!isTrusted(true))
        return false;
    std::vector<Removal> list;
    QSet<QString> noted;
    for (const Removal &removal : removals) {
        if (!removal.path.isEmpty())
            noted.insert(QDir::cleanPath(removal.path));
    }
    for (const Removal &removal : readList(support)) {
        // A move whose record the bin keeps leaves the list only after its record has left the bin: its file may be
        // gone while the record still waits.
        if ((removal.recordKept || isLeft(removal)) && !noted.contains(removal.path))
            list.push_back(removal);
    }
    for (const Removal &removal : removals) {
        if (!removal.path.isEmpty())
            list.push_back({QDir::cleanPath(removal.path), removal.trashName, removal.recordKept});
    }
    return writeList(support, list);
}

RemovedShotFiles::Outcome RemovedShotFiles::carryOut(const Removal &removal, platform::TrashMover *mover)
{
    Outcome outcome;
    if (removal.trashName.isEmpty()) {
        QFile file(removal.path);
        if (!isThere(removal.path) || file.remove())
            return outcome;
        outcome.kind = Outcome::Kind::Failed;
        outcome.file = removal.path;
        outcome.why = file.errorString();
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("RemovedShotFiles: cannot delete %1 (%2); the file stays").arg(removal.path, outcome.why);
        return outcome;
    }
    // A list of an earlier run may have it renamed after the shot already, beside itself.
    const QString renamedOne = renamed(removal);
    const QString source = isThere(removal.path) ? removal.path : isThere(renamedOne) ? renamedOne : QString();
    if (source.isEmpty())
        return outcome;
    const std::optional<platform::TrashMove> answered =
        mover ? mover->move(source, removal.trashName, kTrashAnswersWithin)
              : std::optional(platform::TrashMove::move(source, removal.trashName));
    if (!answered || answered->outcome == platform::TrashMove::Outcome::Interrupted) {
        outcome.kind = Outcome::Kind::NotDone;
        outcome.file = source;
        outcome.why =
            answered ? answered->failure
                     : QStringLiteral("the trash did not answer within %1 seconds").arg(kTrashAnswersWithin.count());
        qCWarning(lcSnapshots).noquote() << QStringLiteral(
                                                "RemovedShotFiles: %1 is not in the trash yet (%2); it stays listed")
                                                .arg(source, outcome.why);
        return outcome;
    }
    const platform::TrashMove &move = *answered;
    if (move.outcome != platform::TrashMove::Outcome::Refused)
        return outcome;
    outcome.kind = Outcome::Kind::Refused;
    outcome.why = move.failure;
    outcome.file = source;
    if (source != removal.path && QFile::rename(source, removal.path))
        outcome.file = removal.path;
    qCWarning(lcSnapshots).noquote() << QStringLiteral(
                                            "RemovedShotFiles: cannot move %1 to the trash (%2); the file stays")
                                            .arg(source, move.failure);
    return outcome;
}

void RemovedShotFiles::drop(const QString &path)
{
    drop(QStringList{path});
}

void RemovedShotFiles::drop(const QStringList &paths)
{
    const QString support = AppFolders::applicationSupportDir();
    if (support.isEmpty() || paths.isEmpty())
        return;
    QSet<QString> clean;
    for (const QString &path : paths)
        clean.insert(QDir::cleanPath(path));
    const std::lock_guard lock(s_listMutex);
    if (!isThere(listPath()) || !isTrusted(false))
        return;
    std::vector<Removal> list = readList(support);
    if (std::erase_if(list, [&](const Removal &removal) { return clean.contains(removal.path); }) > 0)
        (void)writeList(support, list);
}

QStringList RemovedShotFiles::settle(const QStringList &unnamed)
{
    const QString support = AppFolders::applicationSupportDir();
    std::vector<Removal> handed;
    QSet<QString> listed;
    {
        const std::lock_guard lock(s_listMutex);
        if (support.isEmpty() || !isThere(listPath()) || !isTrusted(true))
            return unnamed;
        const QSet<QString> orphans(unnamed.begin(), unnamed.end());
        std::vector<Removal> kept;
        for (const Removal &removal : readList(support)) {
            const QString name = renamed(removal);
            // Gone, or named by a record again (a kill before the removal was saved): nothing to finish. A move
            // whose record the bin keeps until it is done, the bin finishes.
            if (!orphans.contains(removal.path) && (name.isEmpty() || !orphans.contains(name))) {
                if (removal.recordKept)
                    kept.push_back(removal);
                continue;
            }
            listed.insert(removal.path);
            listed.insert(name);
            // No record names the file any more: a plain move now, whose refusal brings the shot back into the bin.
            handed.push_back({removal.path, removal.trashName, false});
        }
        kept.insert(kept.begin(), handed.begin(), handed.end());
        (void)writeList(support, kept);
    }
    if (!handed.empty()) {
        qCInfo(lcSnapshots).noquote()
            << (handed.size() == 1
                    ? QStringLiteral("RemovedShotFiles: 1 shot file the user removed is still there; its removal is "
                                     "finished in the background")
                    : QStringLiteral("RemovedShotFiles: %1 shot files the user removed are still there; their removal "
                                     "is finished in the background")
                          .arg(handed.size()));
        BinFileWork::shared().carryOut(std::move(handed));
    }
    QStringList others;
    for (const QString &path : unnamed) {
        if (!listed.contains(path))
            others.append(path);
    }
    return others;
}

} // namespace inkora

namespace inkora {

std::vector<RemovedShotFiles::Removal> RemovedShotFiles::keptMoves()
{
    const QString support = AppFolders::applicationSupportDir();
    const std::lock_guard lock(s_listMutex);
    if (support.isEmpty() || !isThere(listPath()) || !isTrusted(false))
        return {};
    std::vector<Removal> list = readList(support);
    std::erase_if(list, [](const Removal &removal) { return !removal.recordKept; });
    return list;
}

} // namespace inkora

namespace inkora {

RemovedShotFiles::MoveState RemovedShotFiles::stateOf(const Removal &removal)
{
    const QString name = renamed(removal);
    if (platform::TrashMover::mayStillMove(removal.path) ||
        (!name.isEmpty() && platform::TrashMover::mayStillMove(name)))
        return MoveState::Moving;
    return isLeft(removal) ? MoveState::Left : MoveState::Gone;
}

} // namespace inkora
