/*
 * Brings shots whose files the system's trash refused back into the bin's records. takeBack gives
 * each refused file a record: a copy of the one found among the sequences it was removed with, or
 * one made from the file's place and date. It then sorts and saves the bin, and only then drops
 * the paths from RemovedShotFiles' list. finish deletes the records of files that went and keeps
 * the rest. Both refresh the browser and tell the user only after a save that succeeds; a failed
 * save leaves the list as it was.
 */
#include "snapshots/RefusedTrashMoves.h"

#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Services.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotsViewController.h"
#include "snapshots/RemovedShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/ShotPlace.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"
#include "snapshots/StoreErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <map>

namespace inkora {

namespace {

// A found record with its sequence; both are null when heldFor finds none, which takeBack tests
// through `info`.
struct Held
{
    std::shared_ptr<Sequence> sequence;
    std::shared_ptr<SnapInfo> info;
};

/// The bin's record of the file among those it was removed with.
Held heldFor(const std::vector<std::shared_ptr<Sequence>> &records, const QString &path)
{
    // Rebuilds each record's path as folder, filename and extension, cleaned, so `path` must be
    // cleaned the same way to match; the first match wins.
    for (const std::shared_ptr<Sequence> &sequence : records) {
        const QDir folder(sequence->folderPath());
        for (const std::shared_ptr<SnapInfo> &info : sequence->snapInfos().objects()) {
            if (QDir::cleanPath(folder.filePath(info->filename() + QLatin1Char('.') + SnapInfo::kExtension)) == path)
                return {sequence, info};
        }
    }
    return {};
}

/// A bin sequence for a shot of that folder whose records are gone, named as the roll's sequence of the folder.
std::shared_ptr<Sequence> binSequenceFor(StoreContext &context, const ShotPlace &place)
{
    // The name falls back to the kind's folder name followed by " Sequence" when the roll has no
    // sequence of that folder.
    std::shared_ptr<Sequence> sequence = context.insertSequence();
    QString name = QStringLiteral("%1 Sequence").arg(AppFolders::sequenceNameWithType(place.type));
    if (const std::vector<std::shared_ptr<Sequence>> *live =
            MRKOPersistentData::sharedData().arrayForSequenceType(place.type)) {
        // The loop does not stop at a match, so when several roll sequences share the folder name,
        // the last one's name is kept.
        for (const std::shared_ptr<Sequence> &one : *live) {
            if (one->foldername() == place.sequence)
                name = one->name();
        }
    }
    sequence->setName(name);
    sequence->setFoldername(place.sequence);
    sequence->setParentFolder(AppFolders::sequenceNameWithType(place.type));
    sequence->setDate(QDateTime::currentDateTimeUtc());
    sequence->setInTrash(true);
    return sequence;
}

/// The browser shows the bin as it is now, when it shows the bin.
void showBinAgain()
{
    if (!MRKOSnapshotManager::isMade())
        return;
    MRKOSnapshotManager &manager = MRKOSnapshotManager::sharedSnapshotManager();
    if (manager.shotsViewType() != 2)
        return;
    // During a search, the results are run again with the same string, so the shown list keeps its
    // filter instead of a full reload.
    if (manager.inSearch())
        manager.updateSearchWithString(manager.currentSearch());
    else if (MRKOSnapshotsViewController *browser = manager.snapshotsViewController())
        browser->reloadData();
    manager.validatePanelControlsIfNeeded();
}

} // namespace

void RefusedTrashMoves::takeBack(const std::vector<Refusal> &refused,
                                 const std::vector<std::shared_ptr<Sequence>> &records)
{
    // Empty input returns before the bin is touched: nothing is saved and nobody is told.
    if (refused.empty())
        return;
    MRKOPersistentTrash &bin = MRKOPersistentTrash::sharedTrash();
    StoreContext *context = bin.managedObjectContext();
    // Without a context nothing can be inserted. The list file is left untouched, so every refusal
    // stays listed for a later try.
    if (!context) {
        qCWarning(lcSnapshots) << "RefusedTrashMoves: Recently Deleted cannot take back the shots the trash refused; "
                                  "they stay listed and the next start tries again";
        return;
    }
    // A working copy: new sequences are appended here, and the whole vector replaces the bin's
    // only after every refusal is handled.
    std::vector<std::shared_ptr<Sequence>> sequences = bin.sequences();
    // Keyed by the removed sequence, so three refused shots of one sequence share one bin copy
    // holding three records.
    std::map<const Sequence *, std::shared_ptr<Sequence>> copies; // by the held sequence
    std::map<QString, std::shared_ptr<Sequence>> madeForFolder;
    QStringList back;
    QString name;
    QString why;
    for (const Refusal &refusal : refused) {
        const QFileInfo file(refusal.file);
        const Held held = heldFor(records, refusal.path);
        std::shared_ptr<SnapInfo> info;
        if (held.info) {
            // `copy` refers into the map. The first refusal of a sequence inserts and appends the
            // copy, and later ones reuse it. A failed insert leaves it null, and the next refusal
            // of that sequence tries again.
            std::shared_ptr<Sequence> &copy = copies[held.sequence.get()];
            if (!copy && (copy = bin.insertSequence(*held.sequence)))
                sequences.push_back(copy);
            // A null copy leaves `info` null, which the check below logs and skips, keeping the
            // path listed.
            info = copy ? bin.insertInfoToSequence(*held.info, copy) : nullptr;
            name = held.info->name();
        } else if (const std::optional<ShotPlace> place = ShotPlace::of(refusal.file)) {
            // Key "type/folder", so refusals from the same folder share one made sequence.
            const QString folder = QStringLiteral("%1/%2").arg(place->type).arg(place->sequence);
            std::shared_ptr<Sequence> &copy = madeForFolder[folder];
            if (!copy)
                sequences.push_back(copy = binSequenceFor(*context, *place));
            info = context->insertSnapInfo();
            // The shown name is the planned trash name without its last suffix, else the file's
            // own base name.
            name =
                refusal.trashName.isEmpty() ? file.completeBaseName() : QFileInfo(refusal.trashName).completeBaseName();
            info->setName(name);
            info->setDate(file.lastModified().toUTC());
            copy->snapInfos().addObject(info);
        }
        if (!info) {
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral(
                       "RefusedTrashMoves: %1 is no shot of Recently Deleted; it stays listed and where it is")
                       .arg(refusal.file);
            continue;
        }
        // Where it lies now: under its own name unless it could not be renamed back.
        info->setFilename(file.completeBaseName());
        // Only the last refusal's name and reason survive the loop; the single message uses them.
        back.append(refusal.path);
        why = refusal.why;
    }
    if (back.isEmpty())
        return;
    // Newest first. stable_sort keeps the bin's order among equal dates, and made sequences dated
    // now come ahead of older ones.
    std::stable_sort(sequences.begin(), sequences.end(),
                     [](const auto &a, const auto &b) { return a->date() > b->date(); });
    bin.setSequences(sequences);
    // Paths leave the list only after the bin is saved, so no path is dropped while the saved bin
    // lacks its record.
    if (!bin.saveAction())
        return; // told; listed still, for the next start
    // Each drop reads and rewrites the list under its lock, once per path.
    for (const QString &path : std::as_const(back))
        RemovedShotFiles::drop(path);
    qCInfo(lcSnapshots).noquote() << QStringLiteral(
                                         "RefusedTrashMoves: %1 the trash refused %2 back in Recently Deleted (%3)")
                                         .arg(back.size() == 1 ? QStringLiteral("1 shot")
                                                               : QStringLiteral("%1 shots").arg(back.size()),
                                              back.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"), why);
    showBinAgain();
    (void)platform::services().alerts->presentError(told(back.size(), name, why));
}

void RefusedTrashMoves::finish(const std::vector<std::shared_ptr<Sequence>> &records, const QStringList &done,
                               const std::vector<Refusal> &stayed)
{
    MRKOPersistentTrash &bin = MRKOPersistentTrash::sharedTrash();
    StoreContext *context = bin.managedObjectContext();
    const QSet<QString> went(done.begin(), done.end());
    // Pointers into `stayed`, which outlives every use below.
    std::map<QString, const Refusal *> stays;
    for (const Refusal &refusal : stayed)
        stays[refusal.path] = &refusal;
    std::vector<std::shared_ptr<Sequence>> sequences = bin.sequences();
    QStringList refused;
    QStringList notDone;
    QString refusedName;
    QString notDoneName;
    QString refusedWhy;
    QString notDoneWhy;
    // Records the user put back meanwhile are no longer among the bin's sequences and are skipped.
    for (const std::shared_ptr<Sequence> &sequence : records) {
        if (std::find(sequences.begin(), sequences.end(), sequence) == sequences.end())
            continue; // put back meanwhile
        const QDir folder(sequence->folderPath());
        const std::vector<std::shared_ptr<SnapInfo>> infos = sequence->snapInfos().objects(); // changes below
        for (const std::shared_ptr<SnapInfo> &info : infos) {
            const QString path =
                QDir::cleanPath(folder.filePath(info->filename() + QLatin1Char('.') + SnapInfo::kExtension));
            // Without a context, the record of a file that went stays in memory, and so its
            // sequence is not emptied.
            if (went.contains(path)) {
                if (context)
                    context->deleteObject(info);
                continue;
            }
            // A record neither gone nor refused is left as it was.
            const auto stay = stays.find(path);
            if (stay == stays.end())
                continue;
            const Refusal &refusal = *stay->second;
            // Where it lies now: under its own name unless it could not be renamed back.
            if (!refusal.file.isEmpty() && refusal.file != path)
                info->setFilename(QFileInfo(refusal.file).completeBaseName());
            (refusal.notDone ? notDone : refused).append(path);
            (refusal.notDone ? notDoneName : refusedName) = info->name();
            (refusal.notDone ? notDoneWhy : refusedWhy) = refusal.why;
        }
        // A sequence left with no records leaves the bin: two records both gone empty it, while
        // one refused keeps it.
        if (sequence->snapInfos().objects().empty()) {
            if (context)
                context->deleteObject(sequence);
            std::erase(sequences, sequence);
        }
    }
    // Set even when nothing changed, so the save below carries every deletion made above.
    bin.setSequences(sequences);
    if (!bin.saveAction())
        return; // told; all listed still, for the next start to finish
    // Gone with their records, which the saved bin holds no more. Refused: the shot stays in the bin for good. Not
    // answered: listed still, for the next start to finish.
    RemovedShotFiles::drop(done + refused);
    showBinAgain();
    // Refused and unanswered shots get separate alerts, each naming the last record seen and its
    // reason.
    if (!refused.isEmpty()) {
        qCInfo(lcSnapshots).noquote() << QStringLiteral(
                                             "RefusedTrashMoves: %1 the trash refused stay in Recently Deleted (%2)")
                                             .arg(refused.size() == 1 ? QStringLiteral("1 shot")
                                                                      : QStringLiteral("%1 shots").arg(refused.size()),
                                                  refusedWhy);
        (void)platform::services().alerts->presentError(told(refused.size(), refusedName, refusedWhy));
    }
    if (!notDone.isEmpty()) {
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("RefusedTrashMoves: %1 the trash did not take in time stay in Recently Deleted (%2)")
                   .arg(notDone.size() == 1 ? QStringLiteral("1 shot") : QStringLiteral("%1 shots").arg(notDone.size()),
                        notDoneWhy);
        (void)platform::services().alerts->presentError(toldNotYet(notDone.size(), notDoneName, notDoneWhy));
    }
}

platform::ErrorReport RefusedTrashMoves::toldNotYet(qsizetype count, const QString &name, const QString &why)
{
    // The bin's name is the move action's title after its "Move to " prefix: "Move to Trash" gives
    // "Trash".
    const QString bin = MRKOUtils::moveToBinName().mid(QStringLiteral("Move to ").size());
    return {
        QStringLiteral("Snapshots"), 0,
        count == 1
            ? QStringLiteral("\u201c%1\u201d is not in the %2 yet and stays in Recently Deleted.").arg(name, bin)
            : QStringLiteral("%1 snapshots are not in the %2 yet and stay in Recently Deleted.").arg(count).arg(bin),
        sentence(why) + (count == 1 ? QStringLiteral(" Inkora moves it there at its next start.")
                                    : QStringLiteral(" Inkora moves them there at its next start.")),
        QString()};
}

// Same shape as toldNotYet, without the next-start line, since refused shots stay in the bin.
platform::ErrorReport RefusedTrashMoves::told(qsizetype count, const QString &name, const QString &why)
{
    const QString bin = MRKOUtils::moveToBinName().mid(QStringLiteral("Move to ").size());
    return {QStringLiteral("Snapshots"), 0,
            count == 1 ? QStringLiteral("\u201c%1\u201d could not be moved to the %2 and stays in Recently Deleted.")
                             .arg(name, bin)
                       : QStringLiteral("%1 snapshots could not be moved to the %2 and stay in Recently Deleted.")
                             .arg(count)
                             .arg(bin),
            sentence(why), QString()};
}

} // namespace inkora
