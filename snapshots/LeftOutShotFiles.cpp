/*
 * Records the shot files a start leaves out, keeps their list as JSON in the application data
 * folder, and builds the alert about them. `note` gathers cleaned paths in the order found.
 * `takeTold` reads the list the last start wrote, writes this start's list in its place, and
 * returns a report only when some noted path was not already listed. Paths are stored relative to
 * the support folder and compared as cleaned absolute paths, so the same file matches from one
 * start to the next.
 */
#include "snapshots/LeftOutShotFiles.h"

#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "platform/OwnSaveFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace inkora {

namespace {

// Passed to the read of the list as the most bytes to take.
constexpr qint64 kMostBytes = 4LL * 1024 * 1024; // far more than any start leaves out
// With more folders than this, the rest are summed up as "N more folders".
constexpr qsizetype kFoldersNamed = 4;           // in the alert; the list names them all

const QString kLeftOut = QStringLiteral("leftOut");
const QString kPath = QStringLiteral("path");
const QString kWhy = QStringLiteral("why");

QString quoted(const QString &path)
{
    return QStringLiteral("\u201c%1\u201d").arg(path);
}

/// The files the list names, as absolute paths; none when there is no list or it does not read.
QSet<QString> listed(const QString &support)
{
    // With no list, or one that does not read, the set is empty, so every noted file counts as new
    // and the user is told.
    const platform::RegularFile file = platform::RegularFile::read(LeftOutShotFiles::listPath(), kMostBytes);
    QSet<QString> paths;
    if (!file.isRead())
        return paths;
    const QDir folder(support);
    // A document that does not parse yields no object and so an empty array; each relative path is
    // resolved against the support folder and cleaned to match what `note` stores.
    for (const QJsonValue &entry : QJsonDocument::fromJson(file.data).object().value(kLeftOut).toArray())
        paths.insert(QDir::cleanPath(folder.filePath(entry.toObject().value(kPath).toString())));
    return paths;
}

void writeList(const QString &support, const std::vector<std::pair<QString, QString>> &files)
{
    const QString path = LeftOutShotFiles::listPath();
    // Nothing left out: the old list goes, so a later start tells of any file it leaves out.
    if (files.empty()) {
        // Only a list of the program's own goes: a link or a folder in its place is set aside, as a write would.
        (void)platform::OwnSaveFile::setAsideUnlessFile(path, "LeftOutShotFiles");
        const QFileInfo info(path);
        // `exists()` follows a link and is false for a dangling one, so `isSymLink()` is checked
        // too, or a dangling link would stay.
        if ((info.exists() || info.isSymLink()) && !QFile::remove(path))
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral("LeftOutShotFiles: %1 cannot be removed; it lists files no longer left out")
                       .arg(path);
        return;
    }
    QJsonArray entries;
    const QDir folder(support);
    // Each entry keeps the path relative to the support folder and the clause saying why.
    for (const auto &[file, why] : files)
        entries.append(QJsonObject{{kPath, folder.relativeFilePath(file)}, {kWhy, why}});
    QString error;
    // On failure the old list stays and the failure is only logged.
    if (platform::OwnSaveFile::write(path,
                                     QJsonDocument(QJsonObject{{kLeftOut, entries}}).toJson(QJsonDocument::Indented),
                                     "LeftOutShotFiles", &error))
        return;
    qCWarning(lcSnapshots).noquote()
        << QStringLiteral("LeftOutShotFiles: the list of shot files left out cannot be written to %1 (%2)")
               .arg(path, error);
}

} // namespace

QString LeftOutShotFiles::listPath()
{
    const QString support = AppFolders::applicationSupportDir();
    // Empty without a support folder, which turns off both the list and the alert's mention of it.
    return support.isEmpty() ? QString() : QDir(support).filePath(QStringLiteral("Shot files left out.json"));
}

void LeftOutShotFiles::note(const QString &path, const QString &why)
{
    // Duplicates are found by cleaned path and the first `why` is kept: "/a/./b.png" and later
    // "/a/b.png" give one entry.
    const QString clean = QDir::cleanPath(path);
    if (std::none_of(m_files.begin(), m_files.end(), [&](const auto &file) { return file.first == clean; }))
        m_files.emplace_back(clean, why);
}

std::optional<platform::ErrorReport> LeftOutShotFiles::takeTold()
{
    // The notes are forgotten even on the early return below, so a second call with no new notes
    // writes an empty list and removes the file.
    const std::vector<std::pair<QString, QString>> files = std::exchange(m_files, {});
    const QString support = AppFolders::applicationSupportDir();
    if (support.isEmpty())
        return std::nullopt;
    // Read before `writeList` replaces it; reversed, every file would already look listed.
    const QSet<QString> before = listed(support);
    writeList(support, files);
    // Example: last start listed A and B; this start notes A, so nothing is told; a later start
    // noting A and C tells of both, since the report covers every noted file.
    const bool anyNew =
        std::any_of(files.begin(), files.end(), [&](const auto &file) { return !before.contains(file.first); });
    if (!anyNew)
        return std::nullopt;
    qCInfo(lcSnapshots).noquote()
        << (files.size() == 1 ? QStringLiteral("LeftOutShotFiles: 1 shot file is left out; it is listed in %1")
                              : QStringLiteral("LeftOutShotFiles: %1 shot files are left out; they are listed in %2")
                                    .arg(files.size()))
               .arg(listPath());
    return told(files);
}

platform::ErrorReport LeftOutShotFiles::told(const std::vector<std::pair<QString, QString>> &files)
{
    // Each folder once, in the order found, with how many of the files lie in it.
    std::vector<std::pair<QString, int>> folders;
    for (const auto &file : files) {
        // A file's folder is its path without the last component, so files are counted per folder
        // and not per tree.
        const QString folder = QFileInfo(file.first).path();
        const auto found =
            std::find_if(folders.begin(), folders.end(), [&](const auto &counted) { return counted.first == folder; });
        if (found != folders.end())
            ++found->second;
        else
            folders.emplace_back(folder, 1);
    }
    const qsizetype count = qsizetype(files.size());
    QString where;
    // With a single folder no counts are shown, only the folder.
    if (folders.size() == 1) {
        where = (count == 1 ? QStringLiteral("It lies in %1.") : QStringLiteral("They lie in %1."))
                    .arg(quoted(folders.front().first));
    } else {
        QStringList named;
        // Example with three folders x (1), y (2), z (1): all three are named, and `takeLast`
        // moves z out so the text reads "“x” (1), “y” (2) and “z” (1)"; with six, four are named
        // and the last part is "2 more folders".
        for (const auto &[folder, inIt] : folders) {
            if (named.size() == kFoldersNamed)
                break;
            named.append(QStringLiteral("%1 (%2)").arg(quoted(folder)).arg(inIt));
        }
        const qsizetype more = qsizetype(folders.size()) - named.size();
        const QString last =
            more > 0 ? (more == 1 ? QStringLiteral("1 more folder") : QStringLiteral("%1 more folders").arg(more))
                     : named.takeLast();
        where = QStringLiteral("They lie in %1 and %2.").arg(named.join(QStringLiteral(", ")), last);
    }
    const QString list = listPath();
    // The clause naming the list is left out when there is no list path.
    const QString rule =
        QStringLiteral(" Only your own files, in folders of your own that nobody else can write to, are taken in%1.")
            .arg(list.isEmpty() ? QString()
                                : QStringLiteral("; why each was left out is listed in %1").arg(quoted(list)));
    return {QStringLiteral("Snapshots"), 0,
            count == 1 ? QStringLiteral("1 snapshot file was left out and is not among your snapshots.")
                       : QStringLiteral("%1 snapshot files were left out and are not among your snapshots.").arg(count),
            where + rule, QString()};
}

} // namespace inkora
