/*
 * Keeps the bin, a second store of sequences copied out of the roll, newest first; the shared
 * instance sits in a static slot that resetShared empties and the next sharedTrash fills again.
 * Shots come in as copies through addSnapInfo or addSequence and go back through putSequenceBack,
 * which extends or rebuilds the roll's sequence of the same folder name. Removal lists the shot
 * files with RemovedShotFiles, forgets and saves the records, and only then deletes files. A move
 * to the system trash lists the files and leaves the records for BinFileWork to hand back.
 * resumeKeptMoves, queued after each opening, finishes moves listed by an earlier run.
 */
#include "snapshots/MRKOPersistentTrash.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/AlertTurns.h"
#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "snapshots/BinFileWork.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/RemovedShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"
#include "snapshots/StoreDatabase.h"
#include "snapshots/StoreErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

/// Removes the folder when nothing lies in it any more; anything left in it keeps it.
void removeFolderIfEmpty(const QString &path)
{
    // An empty path or one that is not a directory is left alone. QDir::rmdir fails on a folder
    // that still holds anything, which is what keeps a folder with other files in place.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    if (!QDir().rmdir(path))
        qCInfo(lcSnapshots) << "removeSequences: the folder keeps files that are not the bin's:" << path;
}

/// Removes the pictures the program made of the shots. A link goes itself; a folder with something in it is no picture
/// of the program's and stays, with a line.
void deleteFiles(const std::vector<QStringList> &files)
{
    for (const QStringList &group : files) {
        for (const QString &path : group) {
            // QFile::encodeName gives the path in the file system's own encoding, so names outside
            // ASCII reach std::filesystem unchanged.
            const std::filesystem::path name(QFile::encodeName(path).toStdString());
            std::error_code error;
            // symlink_status does not follow links, so a link, even a dangling one, counts as
            // existing and is removed itself. std::filesystem::remove fails on a non-empty
            // directory, and the warning then shows the error_code's message.
            if (std::filesystem::exists(std::filesystem::symlink_status(name, error)) &&
                !std::filesystem::remove(name, error))
                qCWarning(lcSnapshots).noquote()
                    << QStringLiteral("removeSequences: %1 cannot be removed (%2); it stays")
                           .arg(path, QString::fromStdString(error.message()));
        }
    }
}

void removeFoldersIfEmpty(const QStringList &folders)
{
    for (const QString &folder : folders)
        removeFolderIfEmpty(folder);
}

} // namespace

namespace {
// Points at the function-local static in sharedTrash. It stays null until the first sharedTrash
// call has finished building the bin, so code queued from the constructor checks it when it runs.
std::unique_ptr<MRKOPersistentTrash> *s_sharedSlot = nullptr; // main thread only
} // namespace

MRKOPersistentTrash &MRKOPersistentTrash::sharedTrash()
{
    // Built once, on the first call; the slot is set only after this statement, so the
    // constructor's own queued work sees a null slot until then.
    static std::unique_ptr<MRKOPersistentTrash> trash(
        platform::AlertTurns::whileMaking([] { return new MRKOPersistentTrash; }));
    s_sharedSlot = &trash;
    // After resetShared has emptied the static, the next call builds a fresh bin on the stores of
    // that moment.
    if (!trash)
        trash.reset(platform::AlertTurns::whileMaking([] { return new MRKOPersistentTrash; }));
    return *trash;
}

void MRKOPersistentTrash::resetShared()
{
    // Nothing to reset when the bin was never made or is already gone.
    if (!s_sharedSlot || !*s_sharedSlot)
        return;
    // Shots the trash refused come back at the next turn, into the bin of that moment.
    inkora::BinFileWork::shared().waitForThread();
    // Destroys the bin; the static itself lives on, so sharedTrash refills it.
    s_sharedSlot->reset();
}

MRKOPersistentTrash::MRKOPersistentTrash()
{
    // Runs inside the static's initialisation, before s_sharedSlot is set.
    loadData();
    // Once the bin stands: the moves reach for the roll, which may be the one making the bin.
    platform::DispatchQueue::main().async([] {
        // Checked again because resetShared may have emptied the slot before this queued block
        // runs.
        if (s_sharedSlot && *s_sharedSlot)
            (*s_sharedSlot)->resumeKeptMoves();
    });
}

MRKOPersistentTrash::~MRKOPersistentTrash() = default;

// Acts only on a bin that exists and still has no store; a bin with an open context is left as it
// is.
void MRKOPersistentTrash::storesOpened()
{
    if (!s_sharedSlot || !*s_sharedSlot || (*s_sharedSlot)->m_context)
        return;
    MRKOPersistentTrash &bin = **s_sharedSlot;
    // Clearing the flag lets managedObjectContext try openStore once more instead of returning the
    // null it kept.
    bin.m_stackMade = false;
    bin.loadData();
    platform::DispatchQueue::main().async([] {
        if (s_sharedSlot && *s_sharedSlot)
            (*s_sharedSlot)->resumeKeptMoves();
    });
}

inkora::StoreContext *MRKOPersistentTrash::managedObjectContext()
{
    // openStore is tried only once per flag: a null result stays cached until storesOpened clears
    // m_stackMade.
    if (!m_stackMade) {
        m_stackMade = true;
        m_context = inkora::openStore(int(inkora::StoreDatabase::Store::Bin));
    }
    return m_context;
}

void MRKOPersistentTrash::loadData()
{
    inkora::StoreContext *context = managedObjectContext();
    if (!context)
        return;
    std::vector<std::shared_ptr<Sequence>> all;
    QString error;
    if (!context->fetchSequences(&all, &error)) {
        inkora::presentFetchError(error);
        return;
    }
    // Newest first by date; stable_sort keeps the fetch order among sequences with the same date.
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a->date() > b->date(); });
    // Appended, so sequences already in memory stay ahead of the fetched ones.
    m_sequences.insert(m_sequences.end(), all.begin(), all.end());
}

std::shared_ptr<Sequence> MRKOPersistentTrash::insertSequence(const Sequence &sequence)
{
    inkora::StoreContext *context = managedObjectContext();
    if (!context)
        return nullptr;
    // The copy is made in the bin's store, not the roll's; every field except the date's later use
    // is carried over, and it is marked as in the trash.
    std::shared_ptr<Sequence> copy = context->insertSequence();
    copy->setName(sequence.name());
    copy->setFoldername(sequence.foldername());
    copy->setParentFolder(sequence.parentFolder());
    copy->setColorTag(sequence.colorTag());
    copy->setRate(sequence.rate());
    copy->setDate(sequence.date());
    copy->setInTrash(true);
    return copy;
}

std::shared_ptr<SnapInfo> MRKOPersistentTrash::insertInfoToSequence(const SnapInfo &info,
                                                                    const std::shared_ptr<Sequence> &binSequence)
{
    inkora::StoreContext *context = managedObjectContext();
    if (!context || !binSequence)
        return nullptr;
    // A new record in the bin's store, appended at the end of the bin sequence's shots.
    std::shared_ptr<SnapInfo> copy = context->insertSnapInfo();
    copy->setName(info.name());
    copy->setDate(info.date());
    copy->setFilename(info.filename());
    copy->setColorTag(info.colorTag());
    copy->setRate(info.rate());
    binSequence->snapInfos().addObject(copy);
    return copy;
}

void MRKOPersistentTrash::addSnapInfo(const std::shared_ptr<SnapInfo> &info)
{
    // A shot with no sequence cannot be placed and is dropped with no record.
    const std::shared_ptr<Sequence> live = info ? info->sequence() : nullptr;
    if (!live)
        return;
    std::shared_ptr<Sequence> binSequence = insertSequence(*live);
    if (!binSequence)
        return;
    // The bin sequence holding a single shot is dated at the moment of the move, which overrides
    // the date copied from the roll's sequence.
    binSequence->setDate(QDateTime::currentDateTimeUtc());
    insertInfoToSequence(*info, binSequence);
    // At the front, matching the newest-first order that loadData gives.
    m_sequences.insert(m_sequences.begin(), binSequence);
}

void MRKOPersistentTrash::addSequence(const std::shared_ptr<Sequence> &sequence)
{
    if (!sequence)
        return;
    // The whole sequence keeps the roll sequence's date, yet it still goes to the front of the bin
    // list.
    std::shared_ptr<Sequence> binSequence = insertSequence(*sequence);
    if (!binSequence)
        return;
    for (const std::shared_ptr<SnapInfo> &info : sequence->snapInfos().objects())
        insertInfoToSequence(*info, binSequence);
    m_sequences.insert(m_sequences.begin(), binSequence);
}

std::vector<std::shared_ptr<Sequence>> *MRKOPersistentTrash::sequencesArrayForSequence(const Sequence &sequence)
{
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    // Only a parent folder equal to the kind 0 name maps to kind 0; every other parent folder maps
    // to kind 1.
    return roll.arrayForSequenceType(sequence.parentFolder() == MRKOUtils::sequenceNameWithType(0) ? 0 : 1);
}

std::shared_ptr<Sequence> MRKOPersistentTrash::existingSequenceForTrashSequence(const Sequence &binSequence)
{
    const std::vector<std::shared_ptr<Sequence>> *array = sequencesArrayForSequence(binSequence);
    if (!array)
        return nullptr;
    const QString foldername = binSequence.foldername();
    // Matched by folder name only, so a roll sequence of the same folder takes the shots back.
    const auto it = std::find_if(array->begin(), array->end(), [&](const std::shared_ptr<Sequence> &live) {
        return live->foldername() == foldername;
    });
    return it == array->end() ? nullptr : *it;
}

std::shared_ptr<SnapInfo>
MRKOPersistentTrash::insertInfoToExternalSequenceByAdding(const SnapInfo &info,
                                                          const std::shared_ptr<Sequence> &liveSequence, bool adding)
{
    // Records put back go into the roll's store, which the roll opens on first use.
    inkora::StoreContext *roll = MRKOPersistentData::sharedData().managedObjectContext();
    if (!roll || !liveSequence)
        return nullptr;
    std::shared_ptr<SnapInfo> copy = roll->insertSnapInfo();
    copy->setName(info.name());
    copy->setDate(info.date());
    copy->setFilename(info.filename());
    copy->setColorTag(info.colorTag());
    copy->setRate(info.rate());
    // A new sequence keeps the bin's order by appending; an existing one takes each shot at its
    // front. Shots A then B put into [X] give [B, A, X].
    if (adding)
        liveSequence->snapInfos().addObject(copy);
    else
        liveSequence->snapInfos().insertObjectAtIndex(copy, 0);
    return copy;
}

std::shared_ptr<Sequence> MRKOPersistentTrash::insertExternalSequence(const Sequence &binSequence)
{
    inkora::StoreContext *roll = MRKOPersistentData::sharedData().managedObjectContext();
    std::vector<std::shared_ptr<Sequence>> *array = sequencesArrayForSequence(binSequence);
    if (!roll || !array)
        return nullptr;
    // Dated now and appended at the end of the kind's list.
    std::shared_ptr<Sequence> live = roll->insertSequence();
    live->setName(binSequence.name());
    live->setFoldername(binSequence.foldername());
    live->setParentFolder(binSequence.parentFolder());
    live->setColorTag(binSequence.colorTag());
    live->setRate(binSequence.rate());
    live->setDate(QDateTime::currentDateTimeUtc());
    array->push_back(live);
    return live;
}

bool MRKOPersistentTrash::putSequenceBack(const std::shared_ptr<Sequence> &binSequence)
{
    // Only a sequence this bin holds can be put back.
    if (!binSequence || std::find(m_sequences.begin(), m_sequences.end(), binSequence) == m_sequences.end())
        return false;
    // Its file may be in the trash already: the shot stays until the move has been handed back. Deletions queued
    // meanwhile concern only records gone from the bin, and folders that no sequence names.
    if (inkora::BinFileWork::shared().isMoving(binSequence.get())) {
        qCWarning(lcSnapshots) << "putSequenceBack: the shot is on its way to the trash; it stays in Recently Deleted";
        return false;
    }
    // Never a record in the roll whose file the trash took after its move's bound: a listed move is over when its
    // file is gone.
    std::optional<std::vector<inkora::RemovedShotFiles::Removal>> listed;
    for (const std::shared_ptr<SnapInfo> &info : binSequence->snapInfos().objects()) {
        const QFileInfo file(info->snapshotFileURL());
        // A file still present, or a link even if dangling, means no move took it.
        if (file.exists() || file.isSymLink())
            continue;
        // The listed moves are read only once, and only when some file is missing.
        if (!listed)
            listed = inkora::RemovedShotFiles::keptMoves();
        // Cleaned so it compares equal to the paths the list holds.
        const QString path = QDir::cleanPath(file.filePath());
        if (std::any_of(listed->begin(), listed->end(),
                        [&](const inkora::RemovedShotFiles::Removal &removal) { return removal.path == path; })) {
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral("putSequenceBack: the file of \"%1\" is in the trash already; the shot stays in "
                                  "Recently Deleted")
                       .arg(info->name());
            return false;
        }
    }
    std::shared_ptr<Sequence> live = existingSequenceForTrashSequence(*binSequence);
    // Whether the shots are appended to a new roll sequence or placed at the front of an existing
    // one.
    const bool adding = !live;
    if (!live)
        live = insertExternalSequence(*binSequence);
    if (!live) {
        qCWarning(lcSnapshots) << "putSequenceBack: the roll cannot take the shot; it stays in Recently Deleted";
        return false;
    }
    QStringList files;
    for (const std::shared_ptr<SnapInfo> &info : binSequence->snapInfos().objects()) {
        files.append(info->snapshotFileURL());
        insertInfoToExternalSequenceByAdding(*info, live, adding);
    }
    // A move to the trash that was not answered in time is not finished for a shot that came back.
    inkora::RemovedShotFiles::drop(files);
    // The bin record goes, but nothing is saved here; the caller saves the roll and bin together.
    if (inkora::StoreContext *context = managedObjectContext())
        context->deleteObject(binSequence);
    std::erase(m_sequences, binSequence);
    return true;
}

MRKOPersistentTrash::CleanUpURLs MRKOPersistentTrash::cleanUpURLsForSequence(const Sequence &binSequence,
                                                                             bool includeSnapshotURL,
                                                                             const std::set<const Sequence *> &leaving)
{
    CleanUpURLs urls;
    for (const std::shared_ptr<SnapInfo> &info : binSequence.snapInfos().objects()) {
        info->cleanUpCache();
        // Removal passes false, so the shot file itself is left out and handled through
        // RemovedShotFiles instead.
        urls.files.push_back(includeSnapshotURL ? info->cleanUpURLs() : info->cleanUpURLsNoSnapshotFile());
    }
    const QString foldername = binSequence.foldername();
    // Two bin sequences with folder name S1 removed together are both in `leaving`, so S1's
    // folders are listed; removing only one of them keeps the folders for the other.
    const bool namedElsewhere =
        existingSequenceForTrashSequence(binSequence) ||
        std::any_of(m_sequences.begin(), m_sequences.end(), [&](const std::shared_ptr<Sequence> &other) {
            return other.get() != &binSequence && !leaving.count(other.get()) && other->foldername() == foldername;
        });
    if (!namedElsewhere)
        urls.folders = {binSequence.folderPath(), binSequence.folderCachePath()};
    return urls;
}

std::vector<std::pair<QString, QString>> MRKOPersistentTrash::snapshotFilesURLsForSequence(const Sequence &binSequence)
{
    std::vector<std::pair<QString, QString>> files;
    for (const std::shared_ptr<SnapInfo> &info : binSequence.snapInfos().objects())
        files.emplace_back(info->userFileName(), info->snapshotFileURL());
    return files;
}

bool MRKOPersistentTrash::forget(const std::vector<std::shared_ptr<Sequence>> &doomed)
{
    inkora::StoreContext *context = managedObjectContext();
    for (const std::shared_ptr<Sequence> &sequence : doomed) {
        // Without a bin store the records still leave the list; the save result tells whether they
        // left the store.
        if (context)
            context->deleteObject(sequence);
        std::erase(m_sequences, sequence);
    }
    // The false result stops removeSequences before any file is touched.
    return saveAction();
}

void MRKOPersistentTrash::removeSequences(const std::vector<std::shared_ptr<Sequence>> &doomed, bool async)
{
    std::set<const Sequence *> leaving;
    for (const std::shared_ptr<Sequence> &sequence : doomed)
        leaving.insert(sequence.get());
    CleanUpURLs caches;
    std::vector<inkora::RemovedShotFiles::Removal> removals;
    // Only folders that no sequence kept by either store names any more.
    for (const std::shared_ptr<Sequence> &sequence : doomed) {
        for (const std::shared_ptr<SnapInfo> &info : sequence->snapInfos().objects())
            removals.push_back({info->snapshotFileURL(), {}});
        CleanUpURLs one = cleanUpURLsForSequence(*sequence, false, leaving);
        caches.files.insert(caches.files.end(), one.files.begin(), one.files.end());
        for (const QString &folder : std::as_const(one.folders)) {
            // Two sequences can share a folder, so each folder is listed once.
            if (!caches.folders.contains(folder))
                caches.folders.append(folder);
        }
    }
    // Listed before the records go: a kill before the files do must not bring them back. The files go only once the
    // saved bin names them no more: a kill between the two must not leave records whose files are gone. A bin that
    // cannot be saved keeps them listed: the next start removes them, or, with their records back, leaves them be.
    (void)inkora::RemovedShotFiles::note(removals);
    // An unsaved bin still names these files, so none of them is deleted.
    if (!forget(doomed))
        return;
    inkora::BinFileWork &work = inkora::BinFileWork::shared();
    if (async) {
        // Queued in order on the bin's file thread: cache files, then shot files, then folders, so
        // each folder is tried only after its files are gone. A work given up skips its block.
        work.async([files = caches.files](const auto &givenUp) {
            if (!givenUp())
                deleteFiles(files);
        });
        work.carryOut(removals);
        work.async([folders = caches.folders](const auto &givenUp) {
            if (!givenUp())
                removeFoldersIfEmpty(folders);
        });
    } else {
        // Waits for queued work first, so nothing queued earlier runs alongside these deletions.
        work.waitForThread();
        deleteFiles(caches.files);
        for (const inkora::RemovedShotFiles::Removal &removal : removals) {
            // Only a removal that reports Done leaves the list; any other outcome stays listed for
            // the next start.
            if (inkora::RemovedShotFiles::carryOut(removal).kind == inkora::RemovedShotFiles::Outcome::Kind::Done)
                inkora::RemovedShotFiles::drop(removal.path);
        }
        removeFoldersIfEmpty(caches.folders);
    }
}

void MRKOPersistentTrash::removeSequencesAtIndexes(const std::set<size_t> &indexes)
{
    std::vector<std::shared_ptr<Sequence>> doomed;
    for (const size_t index : indexes) {
        // Indexes past the end are skipped; the set gives each index once, in ascending order, all
        // read before anything is removed.
        if (index < m_sequences.size())
            doomed.push_back(m_sequences[index]);
    }
    removeSequences(doomed, true);
}

void MRKOPersistentTrash::removeSequence(const std::shared_ptr<Sequence> &binSequence)
{
    // A sequence that is not in this bin is ignored.
    if (binSequence && std::find(m_sequences.begin(), m_sequences.end(), binSequence) != m_sequences.end())
        removeSequences({binSequence}, true);
}

void MRKOPersistentTrash::removeAllSequencesAsync(bool async)
{
    // Hands the bin's whole list to removeSequences; with async false the file work runs on this
    // thread.
    removeSequences(m_sequences, async);
}

void MRKOPersistentTrash::moveSequencesAtIndexesToBin(const std::set<size_t> &indexes)
{
    std::vector<std::shared_ptr<Sequence>> doomed;
    for (const size_t index : indexes) {
        if (index < m_sequences.size())
            doomed.push_back(m_sequences[index]);
    }
    moveSequencesToBin(doomed);
}

void MRKOPersistentTrash::moveSequencesToBin(const std::vector<std::shared_ptr<Sequence>> &doomed)
{
    if (doomed.empty())
        return;
    std::set<const Sequence *> leaving;
    for (const std::shared_ptr<Sequence> &sequence : doomed)
        leaving.insert(sequence.get());
    CleanUpURLs caches;
    std::vector<inkora::RemovedShotFiles::Removal> files;
    for (const std::shared_ptr<Sequence> &sequence : doomed) {
        CleanUpURLs one = cleanUpURLsForSequence(*sequence, false, leaving);
        caches.files.insert(caches.files.end(), one.files.begin(), one.files.end());
        // Folders are not merged here, so one shared folder may be listed twice;
        // removeFolderIfEmpty then finds it gone and does nothing.
        caches.folders.append(one.folders);
        for (const auto &[name, path] : snapshotFilesURLsForSequence(*sequence)) {
            // A shot with no file path has nothing to move.
            if (!path.isEmpty())
                files.push_back({path, name, true});
        }
    }
    // Listed before the move: a kill must not bring the shot back into the roll. The records stay in the bin until
    // the trash has taken their files (a trash on a file system that stops answering may never do so); the bin's
    // file work hands them back once over, and the start after a kill finishes what is listed.
    (void)inkora::RemovedShotFiles::note(files);
    inkora::BinFileWork &work = inkora::BinFileWork::shared();
    work.async([files = caches.files](const auto &givenUp) {
        if (!givenUp())
            deleteFiles(files);
    });
    // Takes both the files and the sequences, since the records are handed back only once their
    // files are moved.
    work.carryOut(files, doomed);
    // A file that could not go keeps its folder.
    work.async([folders = caches.folders](const auto &givenUp) {
        if (!givenUp())
            removeFoldersIfEmpty(folders);
    });
}

void MRKOPersistentTrash::resumeKeptMoves()
{
    // Moves listed by an earlier run, or by this one before a reset.
    const std::vector<inkora::RemovedShotFiles::Removal> kept = inkora::RemovedShotFiles::keptMoves();
    if (kept.empty())
        return;
    QSet<QString> listed;
    for (const inkora::RemovedShotFiles::Removal &removal : kept)
        listed.insert(removal.path);
    std::vector<std::shared_ptr<Sequence>> doomed;
    QSet<QString> held;
    for (const std::shared_ptr<Sequence> &sequence : m_sequences) {
        const QDir folder(sequence->folderPath());
        bool any = false;
        for (const std::shared_ptr<SnapInfo> &info : sequence->snapInfos().objects()) {
            // Built from the folder and file name the same way the list was, and cleaned so the
            // strings compare.
            const QString path =
                QDir::cleanPath(folder.filePath(info->filename() + QLatin1Char('.') + SnapInfo::kExtension));
            if (listed.contains(path)) {
                held.insert(path);
                any = true;
            }
        }
        // Any listed shot dooms its whole sequence; every file of that sequence is moved again,
        // not only the listed ones.
        if (any)
            doomed.push_back(sequence);
    }
    // A move whose record the saved bin holds no more is over: the record left after the move, and a kill came before
    // the list knew. The start settled already what lies where no record names it.
    if (managedObjectContext()) {
        QStringList over;
        for (const inkora::RemovedShotFiles::Removal &removal : kept) {
            if (!held.contains(removal.path))
                over.append(removal.path);
        }
        inkora::RemovedShotFiles::drop(over);
    }
    if (doomed.empty())
        return;
    qCInfo(lcSnapshots).noquote()
        << QStringLiteral("MRKOPersistentTrash: %1 moves to the trash asked for in an earlier run are finished now")
               .arg(doomed.size());
    moveSequencesToBin(doomed);
}

bool MRKOPersistentTrash::saveAction()
{
    // Saves the bin's store and reports a failure through saveAndReport.
    return inkora::saveAndReport(managedObjectContext());
}

bool MRKOPersistentTrash::applicationShouldTerminate()
{
    // The quit decision rests on the bin store's state, through storeShouldTerminate.
    return inkora::storeShouldTerminate(managedObjectContext());
}

void MRKOPersistentTrash::waitForFileDeletions()
{
    // Blocks until the bin's queued file work has run.
    inkora::BinFileWork::shared().wait();
}
