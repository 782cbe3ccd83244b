#include "snapshots/OrphanShotFiles.h"

#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "platform/OwnEntries.h"
#include "snapshots/LeftOutShotFiles.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/Sequence.h"
#include "snapshots/SetAside.h"
#include "snapshots/ShotPlace.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace inkora {

namespace {

/// The roll's sequence of the kind that lives in the folder; null when there is none.
std::shared_ptr<Sequence> existingSequence(MRKOPersistentData &roll, qint64 type, const QString &foldername)
{
    const std::vector<std::shared_ptr<Sequence>> *array = roll.arrayForSequenceType(type);
    if (!array)
        return nullptr;
    const auto found = std::find_if(array->begin(), array->end(), [&](const std::shared_ptr<Sequence> &sequence) {
        return sequence->foldername() == foldername;
    });
    return found != array->end() ? *found : nullptr;
}

/// A file's shot with its place and date.
struct ReadShot
{
    std::shared_ptr<MRKOSnapshot> snapshot;
    ShotPlace place;
    QDateTime date; // UTC
};

/// The shot in the file, read and dated through the one descriptor its checks were made on: a file swapped in since
/// it was found is not taken. None when it lies in no place of ours or is none of the user's own (it stays, with a log
/// line, and is left out unless another program holds it for the moment), or does not read as a shot (it is set
/// aside).
std::optional<ReadShot> readShot(const QString &path, LeftOutShotFiles *leftOut)
{
    const std::optional<ShotPlace> place = ShotPlace::of(path);
    if (!place)
        return std::nullopt;
    QString why;
    const std::optional<platform::OwnFile> file = platform::readOwnFileElseTold(
        path, MRKOSnapshot::kMaxFileBytes, "OrphanShotFiles", AppFolders::applicationSupportDir(), &why);
    if (!file) {
        const QFileInfo info(path);
        if (leftOut && (info.exists() || info.isSymLink()) && !platform::isHeldForTheMoment(why))
            leftOut->note(path, why);
        return std::nullopt;
    }
    std::shared_ptr<MRKOSnapshot> snapshot = MRKOSnapshot::snapshotWithData(file->data);
    if (!snapshot) {
        setAside(QStringLiteral("OrphanShotFiles"), path,
                 QStringLiteral("does not read as a shot and no record names it"));
        return std::nullopt;
    }
    return ReadShot{std::move(snapshot), *place, file->modified};
}

/// Where a record of that date stands among the sequence's records, newest first.
size_t placeByDate(const Sequence &sequence, const QDateTime &date)
{
    const std::vector<std::shared_ptr<SnapInfo>> &infos = sequence.snapInfos().objects();
    const auto older = std::find_if(infos.begin(), infos.end(), [&](const std::shared_ptr<SnapInfo> &info) {
        return info->date().isValid() && info->date() < date;
    });
    return size_t(older - infos.begin());
}

} // namespace

std::shared_ptr<Sequence> OrphanShotFiles::sequenceOf(MRKOPersistentData &roll, qint64 type, const QString &foldername)
{
    std::vector<std::shared_ptr<Sequence>> *array = roll.arrayForSequenceType(type);
    StoreContext *context = roll.managedObjectContext();
    if (!array || !context)
        return nullptr;
    if (std::shared_ptr<Sequence> found = existingSequence(roll, type, foldername))
        return found;
    std::shared_ptr<Sequence> sequence = context->insertSequence();
    sequence->setName(QStringLiteral("%1 Sequence").arg(AppFolders::sequenceNameWithType(type)));
    sequence->setDate(QDateTime::currentDateTimeUtc());
    sequence->setFoldername(foldername);
    sequence->setParentFolder(AppFolders::sequenceNameWithType(type));
    array->push_back(sequence);
    return sequence;
}

QStringList OrphanShotFiles::find(const QStringList &kindFolders, const QSet<QString> &named, LeftOutShotFiles *leftOut)
{
    QStringList found;
    const QString support = AppFolders::applicationSupportDir();
    const QStringList shotFiles{QLatin1String("*.") + SnapInfo::kExtension};
    // Only what is the user's own is taken in: another user could have put anything into a folder open to them.
    const auto own = [&](const QString &path, bool folder) {
        QString why;
        if (platform::isOwnElseTold(path, folder, "OrphanShotFiles", support, &why))
            return true;
        if (!leftOut)
            return false;
        if (!folder) {
            leftOut->note(path, why);
            return false;
        }
        // The shot files in a folder that is not the user's are left out with it; only their names are read.
        QDirIterator files(path, shotFiles, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext())
            leftOut->note(files.next(), QStringLiteral("lies in %1, which %2").arg(path, why));
        return false;
    };
    for (const QString &kind : kindFolders) {
        const QFileInfo kindInfo(kind);
        if (kind.isEmpty() || (!kindInfo.exists() && !kindInfo.isSymLink()) || !own(kind, true))
            continue;
        const QFileInfoList sequences = QDir(kind).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo &sequence : sequences) {
            if (!own(sequence.filePath(), true))
                continue;
            const QFileInfoList files =
                QDir(sequence.filePath()).entryInfoList(shotFiles, QDir::Files | QDir::Hidden | QDir::System);
            for (const QFileInfo &file : files) {
                const QString path = QDir::cleanPath(file.absoluteFilePath());
                if (!named.contains(path) && own(path, false))
                    found.append(path);
            }
        }
    }
    return found;
}

int OrphanShotFiles::takeBack(const QStringList &files, MRKOPersistentData &roll, LeftOutShotFiles *leftOut)
{
    StoreContext *context = roll.managedObjectContext();
    const QString support = AppFolders::applicationSupportDir();
    if (!context || support.isEmpty())
        return 0;
    int takenBack = 0;
    for (const QString &path : files) {
        const std::optional<ReadShot> shot = readShot(path, leftOut);
        if (!shot)
            continue;
        const std::shared_ptr<Sequence> sequence =
            OrphanShotFiles::sequenceOf(roll, shot->place.type, shot->place.sequence);
        if (!sequence)
            continue;
        std::shared_ptr<SnapInfo> info = context->insertSnapInfo();
        info->setName(shot->snapshot->name());
        info->setDate(shot->date);
        info->setFilename(QFileInfo(path).completeBaseName());
        const size_t index = placeByDate(*sequence, shot->date);
        sequence->snapInfos().insertObjectAtIndex(info, index);
        ++takenBack;
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("OrphanShotFiles: \"%1\" (%2), whose record was lost, is back in the roll at place %3")
                   .arg(shot->snapshot->name(), path)
                   .arg(index + 1);
    }
    return takenBack;
}

std::optional<int> OrphanShotFiles::takeIntoBin(const QStringList &files, MRKOPersistentData &roll, StoreContext &bin,
                                                LeftOutShotFiles *leftOut)
{
    // The bin's rows are read before anything is added: read after a save, they would come in twice.
    std::vector<std::shared_ptr<Sequence>> sequences;
    QString error;
    if (!bin.fetchSequences(&sequences, &error)) {
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral(
                   "OrphanShotFiles: the bin cannot be read (%1); %2 shot files that may have been its shots "
                   "stay where they are until it can")
                   .arg(error)
                   .arg(files.size());
        return std::nullopt;
    }
    int taken = 0;
    for (const QString &path : files) {
        const std::optional<ReadShot> shot = readShot(path, leftOut);
        if (!shot)
            continue;
        // As a shot deleted alone sits in the bin: a sequence of its own that copies its live one, which a put-back
        // finds by folder.
        const QString kind = AppFolders::sequenceNameWithType(shot->place.type);
        const std::shared_ptr<Sequence> original = existingSequence(roll, shot->place.type, shot->place.sequence);
        std::shared_ptr<Sequence> sequence = bin.insertSequence();
        sequence->setName(original ? original->name() : QStringLiteral("%1 Sequence").arg(kind));
        sequence->setFoldername(shot->place.sequence);
        sequence->setParentFolder(kind);
        if (original) {
            sequence->setColorTag(original->colorTag());
            sequence->setRate(original->rate());
        }
        // When it was deleted is lost with the bin's records; the file's date keeps such shots in their order.
        sequence->setDate(shot->date);
        sequence->setInTrash(true);
        sequence->setTakenBackThisRun();
        std::shared_ptr<SnapInfo> info = bin.insertSnapInfo();
        info->setName(shot->snapshot->name());
        info->setDate(shot->date);
        info->setFilename(QFileInfo(path).completeBaseName());
        sequence->snapInfos().addObject(info);
        ++taken;
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("OrphanShotFiles: \"%1\" (%2), whose record was lost, is back in Recently Deleted")
                   .arg(shot->snapshot->name(), path);
    }
    return taken;
}

platform::ErrorReport OrphanShotFiles::toldIntoBin(int count)
{
    return {
        QStringLiteral("Snapshots"), 0,
        count == 1 ? QStringLiteral("1 snapshot whose record was lost is back in Recently Deleted.")
                   : QStringLiteral("%1 snapshots whose records were lost are back in Recently Deleted.").arg(count),
        QStringLiteral("The saved data of Recently Deleted was damaged or missing, and was made anew. Put back what "
                       "you want to keep before Recently Deleted is emptied."),
        QString()};
}

} // namespace inkora
