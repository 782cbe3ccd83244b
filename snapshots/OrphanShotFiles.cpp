#include "snapshots/OrphanShotFiles.h"

#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "platform/OwnEntries.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/Sequence.h"
#include "snapshots/SetAside.h"
#include "snapshots/ShotPlace.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace inkora {

namespace {

/// The roll's sequence of the kind that lives in the folder, made (as put-back makes one) when there is none.
std::shared_ptr<Sequence> sequenceOf(MRKOPersistentData &roll, qint64 type, const QString &foldername)
{
    std::vector<std::shared_ptr<Sequence>> *array = roll.arrayForSequenceType(type);
    StoreContext *context = roll.managedObjectContext();
    if (!array || !context)
        return nullptr;
    const auto found = std::find_if(array->begin(), array->end(), [&](const std::shared_ptr<Sequence> &sequence) {
        return sequence->foldername() == foldername;
    });
    if (found != array->end())
        return *found;
    std::shared_ptr<Sequence> sequence = context->insertSequence();
    sequence->setName(QStringLiteral("%1 Sequence").arg(AppFolders::sequenceNameWithType(type)));
    sequence->setDate(QDateTime::currentDateTimeUtc());
    sequence->setFoldername(foldername);
    sequence->setParentFolder(AppFolders::sequenceNameWithType(type));
    array->push_back(sequence);
    return sequence;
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

QStringList OrphanShotFiles::find(const QStringList &kindFolders, const QSet<QString> &named,
                                  const QDateTime &startedAt)
{
    QStringList found;
    // Only what is the user's own is taken in: another user could have put anything into a folder open to them.
    const auto own = [](const QString &path, bool folder) {
        return platform::isOwnElseTold(path, folder, "OrphanShotFiles");
    };
    for (const QString &kind : kindFolders) {
        if (kind.isEmpty() || !own(kind, true))
            continue;
        const QFileInfoList sequences = QDir(kind).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo &sequence : sequences) {
            if (!own(sequence.filePath(), true))
                continue;
            const QFileInfoList files =
                QDir(sequence.filePath())
                    .entryInfoList({QLatin1String("*.") + SnapInfo::kExtension}, QDir::Files | QDir::Hidden);
            for (const QFileInfo &file : files) {
                const QString path = QDir::cleanPath(file.absoluteFilePath());
                // A file changed since this start may be one whose record is on its way.
                if (!named.contains(path) && own(path, false) && file.lastModified() < startedAt)
                    found.append(path);
            }
        }
    }
    return found;
}

int OrphanShotFiles::takeBack(const QStringList &files, MRKOPersistentData &roll)
{
    StoreContext *context = roll.managedObjectContext();
    const QString support = AppFolders::applicationSupportDir();
    if (!context || support.isEmpty())
        return 0;
    int takenBack = 0;
    for (const QString &path : files) {
        const std::optional<ShotPlace> place = ShotPlace::of(path);
        if (!place)
            continue; // no place of the roll's
        const QFileInfo file(path);
        const std::shared_ptr<MRKOSnapshot> snapshot = MRKOSnapshot::snapshotWithContentsOfFile(path);
        if (!snapshot) {
            setAside(QStringLiteral("OrphanShotFiles"), path,
                     QStringLiteral("does not read as a shot and no record names it"));
            continue;
        }
        const std::shared_ptr<Sequence> sequence = sequenceOf(roll, place->type, place->sequence);
        if (!sequence)
            continue;
        const QDateTime date = file.lastModified().toUTC();
        std::shared_ptr<SnapInfo> info = context->insertSnapInfo();
        info->setName(snapshot->name());
        info->setDate(date);
        info->setFilename(file.completeBaseName());
        const size_t index = placeByDate(*sequence, date);
        sequence->snapInfos().insertObjectAtIndex(info, index);
        ++takenBack;
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("OrphanShotFiles: \"%1\" (%2), whose record was lost, is back in the roll at place %3")
                   .arg(snapshot->name(), path)
                   .arg(index + 1);
    }
    return takenBack;
}

} // namespace inkora
