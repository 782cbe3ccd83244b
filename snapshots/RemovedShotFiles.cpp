#include "snapshots/RemovedShotFiles.h"

#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace inkora {

namespace {

constexpr qint64 kMostBytes = 64LL * 1024 * 1024; // far more than any bin's worth of names

const QString kRemoved = QStringLiteral("removed");
const QString kPath = QStringLiteral("path");
const QString kTrashName = QStringLiteral("trashName");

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
        // Only files below the data folder, named as the program names them.
        if (path.isEmpty() || QDir::isAbsolutePath(path) ||
            path.split(QLatin1Char('/')).contains(QStringLiteral("..")) || trashName.contains(QLatin1Char('/')) ||
            trashName == QStringLiteral("..") || trashName == QStringLiteral("."))
            continue;
        list.push_back({QDir::cleanPath(folder.filePath(path)), trashName});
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
        entries.append(entry);
    }
    QSaveFile out(RemovedShotFiles::listPath());
    if (list.empty()) {
        if (!isThere(out.fileName()) || QFile::remove(out.fileName()))
            return true;
    } else if (out.open(QIODevice::WriteOnly) && platform::makePrivate(out) &&
               out.write(QJsonDocument(QJsonObject{{kRemoved, entries}}).toJson(QJsonDocument::Compact)) >= 0 &&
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
    std::vector<Removal> list;
    for (const Removal &removal : readList(support)) {
        if (isLeft(removal))
            list.push_back(removal);
    }
    for (const Removal &removal : removals) {
        if (!removal.path.isEmpty())
            list.push_back({QDir::cleanPath(removal.path), removal.trashName});
    }
    return writeList(support, list);
}

void RemovedShotFiles::carryOut(const Removal &removal)
{
    if (removal.trashName.isEmpty()) {
        QFile file(removal.path);
        if (isThere(removal.path) && !file.remove())
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral("RemovedShotFiles: cannot delete %1 (%2); the file stays")
                       .arg(removal.path, file.errorString());
        return;
    }
    const QString name = renamed(removal);
    if (isThere(removal.path) && name != removal.path && (isThere(name) || !QFile::rename(removal.path, name))) {
        qCWarning(lcSnapshots).noquote() << QStringLiteral(
                                                "RemovedShotFiles: cannot rename %1 to \"%2\"; the file stays")
                                                .arg(removal.path, removal.trashName);
        return;
    }
    if (isThere(name) && !QFile::moveToTrash(name))
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("RemovedShotFiles: cannot move %1 to the trash; the file stays").arg(name);
}

QStringList RemovedShotFiles::settle(const QStringList &unnamed)
{
    const QString support = AppFolders::applicationSupportDir();
    if (support.isEmpty() || !isThere(listPath()))
        return unnamed;
    const std::vector<Removal> list = readList(support);
    QSet<QString> listed;
    std::vector<Removal> left;
    const QSet<QString> orphans(unnamed.begin(), unnamed.end());
    for (const Removal &removal : list) {
        const QString name = renamed(removal);
        // Gone, or named by a record again (a kill before the removal was saved): nothing to finish.
        if (!orphans.contains(removal.path) && (name.isEmpty() || !orphans.contains(name)))
            continue;
        listed.insert(removal.path);
        listed.insert(name);
        carryOut(removal);
        if (isLeft(removal))
            left.push_back(removal);
        else
            qCInfo(lcSnapshots).noquote()
                << QStringLiteral("RemovedShotFiles: %1, which the user removed, was still there; its removal is done")
                       .arg(removal.path);
    }
    (void)writeList(support, left);
    QStringList others;
    for (const QString &path : unnamed) {
        if (!listed.contains(path))
            others.append(path);
    }
    return others;
}

} // namespace inkora
