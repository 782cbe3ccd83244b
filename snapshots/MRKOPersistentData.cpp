#include "snapshots/MRKOPersistentData.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSString+Bezier.h"
#include "foundation/TextScanning.h"
#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/PrivateFiles.h"
#include "platform/Services.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotCache.h"
#include "snapshots/OrphanShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/ShotsKeptAtQuit.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"
#include "snapshots/StoreDatabase.h"
#include "snapshots/StoreErrors.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {
std::unique_ptr<MRKOPersistentData> *s_sharedDataSlot = nullptr; // main thread only
}

MRKOPersistentData &MRKOPersistentData::sharedData()
{
    // Made with its object at the first use, so that it goes at exit before what the object's making made.
    static std::unique_ptr<MRKOPersistentData> shared(new MRKOPersistentData);
    s_sharedDataSlot = &shared;
    if (!shared)
        shared.reset(new MRKOPersistentData);
    return *shared;
}

void MRKOPersistentData::resetShared()
{
    if (s_sharedDataSlot && *s_sharedDataSlot) {
        (*s_sharedDataSlot)->settlePendingWrites();
        s_sharedDataSlot->reset();
    }
    MRKOPersistentTrash::resetShared();
    inkora::StoreDatabase::resetShared();
}

MRKOPersistentData::MRKOPersistentData()
{
    loadData();
    takeBackShotFiles();
}

MRKOPersistentData::~MRKOPersistentData() = default;

inkora::StoreContext *MRKOPersistentData::managedObjectContext()
{
    if (!m_stackMade) {
        m_stackMade = true;
        m_context = inkora::openStore(int(inkora::StoreDatabase::Store::Roll));
    }
    return m_context;
}

void MRKOPersistentData::loadData()
{
    loadSequenceWithType(0);
    loadSequenceWithType(1);
}

void MRKOPersistentData::loadSequenceWithType(qint64 type)
{
    std::vector<std::shared_ptr<Sequence>> *array = arrayForSequenceType(type);
    inkora::StoreContext *context = managedObjectContext();
    if (!array || !context)
        return;
    std::vector<std::shared_ptr<Sequence>> all;
    QString error;
    if (!context->fetchSequences(&all, &error)) {
        inkora::presentFetchError(error);
        return;
    }
    const QString kind = MRKOUtils::sequenceNameWithType(type);
    std::vector<std::shared_ptr<Sequence>> found;
    for (const std::shared_ptr<Sequence> &sequence : all) {
        if (inkora::containsIgnoringCaseAndDiacritics(sequence->parentFolder(), kind))
            found.push_back(sequence);
    }
    // Row order breaks ties of equal (or missing) dates.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return a->date().isValid() && b->date().isValid() ? a->date() < b->date()
                                                          : !a->date().isValid() && b->date().isValid();
    });
    array->insert(array->end(), found.begin(), found.end());
}

std::vector<std::shared_ptr<Sequence>> *MRKOPersistentData::arrayForSequenceType(qint64 type)
{
    if (type == 0)
        return &m_sequences;
    if (type == 1)
        return &m_dazadUdizsSequences;
    return nullptr;
}

std::shared_ptr<Sequence> MRKOPersistentData::addNewSequenceWithType(qint64 type)
{
    std::vector<std::shared_ptr<Sequence>> *array = arrayForSequenceType(type);
    inkora::StoreContext *context = managedObjectContext();
    const QString kindFolder = MRKOUtils::sequenceDirWithType(type);
    if (!array || !context || kindFolder.isEmpty())
        return nullptr;
    const QString foldername = Bezier::uniqueHashFolderName();
    const QString folder = QDir(kindFolder).filePath(foldername);
    if (!platform::makePrivateFolder(folder))
        return nullptr; // logged

    std::shared_ptr<Sequence> sequence = context->insertSequence();
    sequence->setName(QStringLiteral("%1 Sequence").arg(MRKOUtils::sequenceNameWithType(type)));
    sequence->setDate(QDateTime::currentDateTimeUtc());
    sequence->setFoldername(foldername);
    sequence->setParentFolder(QFileInfo(kindFolder).fileName());
    array->push_back(sequence);
    saveAction();
    return sequence;
}

std::shared_ptr<Sequence> MRKOPersistentData::currentSequenceWithSequenceType(qint64 type)
{
    return type == 1 ? currentDazadUdizsSequence() : currentSnapshotsSequence();
}

namespace {

std::shared_ptr<Sequence> currentOf(const std::vector<std::shared_ptr<Sequence>> &array, qint64 index)
{
    if (array.empty())
        return nullptr;
    return index >= 0 && index < qint64(array.size()) ? array[size_t(index)] : array.front();
}

} // namespace

std::shared_ptr<Sequence> MRKOPersistentData::currentSnapshotsSequence()
{
    if (m_sequences.empty())
        addNewSequenceWithType(0);
    return currentOf(m_sequences, m_snapshotSequenceIndex);
}

std::shared_ptr<Sequence> MRKOPersistentData::currentDazadUdizsSequence()
{
    if (m_dazadUdizsSequences.empty())
        addNewSequenceWithType(1);
    return currentOf(m_dazadUdizsSequences, m_dazadUdizsSequenceIndex);
}

QString MRKOPersistentData::currentSnapshotsFolderURL()
{
    const std::shared_ptr<Sequence> sequence = currentSnapshotsSequence();
    return sequence ? QDir(MRKOUtils::snapshotsDir()).filePath(sequence->foldername()) : QString();
}

QString MRKOPersistentData::currentDazadUdizsFolderURL()
{
    const std::shared_ptr<Sequence> sequence = currentDazadUdizsSequence();
    return sequence ? QDir(MRKOUtils::dazadUdizsDir()).filePath(sequence->foldername()) : QString();
}

QString MRKOPersistentData::uniqueURLForSequenceType(qint64 type)
{
    return type == 1 ? uniqueDazadUdizURL() : uniqueSnapshotURL();
}

QString MRKOPersistentData::uniqueSnapshotURL()
{
    const QString folder = currentSnapshotsFolderURL();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(Bezier::nameWithFileExtention(SnapInfo::kExtension));
}

QString MRKOPersistentData::uniqueDazadUdizURL()
{
    const QString folder = currentDazadUdizsFolderURL();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(Bezier::nameWithFileExtention(SnapInfo::kExtension));
}

std::vector<std::shared_ptr<SnapInfo>> MRKOPersistentData::items()
{
    const std::shared_ptr<Sequence> sequence = currentSnapshotsSequence();
    return sequence ? sequence->snapInfos().objects() : std::vector<std::shared_ptr<SnapInfo>>();
}

std::vector<std::shared_ptr<SnapInfo>> MRKOPersistentData::dazadUdizsItems()
{
    const std::shared_ptr<Sequence> sequence = currentDazadUdizsSequence();
    return sequence ? sequence->snapInfos().objects() : std::vector<std::shared_ptr<SnapInfo>>();
}

std::shared_ptr<SnapInfo> MRKOPersistentData::addSnapshotForSequenceType(const std::shared_ptr<MRKOSnapshot> &snapshot,
                                                                         qint64 type)
{
    if (!snapshot) {
        qCWarning(lcSnapshots) << "addSnapshot: snapshot can't be nil";
        return nullptr;
    }
    const std::shared_ptr<Sequence> sequence = currentSequenceWithSequenceType(type);
    inkora::StoreContext *context = managedObjectContext();
    if (!sequence || !context) {
        qCWarning(lcSnapshots) << "addSnapshot: Sequence can't be nil";
        return nullptr;
    }
    const QString path = uniqueURLForSequenceType(type);
    // Found in memory before its file exists.
    MRKOSnapshotCache::sharedCache().addSnapshotForURL(snapshot, path);
    std::shared_ptr<SnapInfo> info = context->insertSnapInfo();
    info->setName(snapshot->name());
    info->setDate(QDateTime::currentDateTimeUtc());
    info->setFilename(QFileInfo(path).completeBaseName());
    info->setFileWritePending(true);
    info->setUnwrittenSnapshot(snapshot);
    sequence->snapInfos().insertObjectAtIndex(info, 0);
    (void)info->snapshotImage();
    startWrite(info, snapshot, path);
    return info;
}

void MRKOPersistentData::startWrite(const std::shared_ptr<SnapInfo> &info,
                                    const std::shared_ptr<MRKOSnapshot> &snapshot, const QString &path)
{
    auto written = std::make_shared<std::promise<bool>>();
    auto failure = std::make_shared<QString>();
    m_pendingWrites.push_back({info, snapshot, path, written->get_future().share(), failure});
    platform::DispatchQueue::global().async([snapshot, path, written, failure, info] {
        written->set_value(snapshot->writeSnapshotToFile(path, failure.get()));
        platform::DispatchQueue::main().async([info] { MRKOPersistentData::sharedData().finishWrite(info); });
    });
}

void MRKOPersistentData::finishWrite(const std::shared_ptr<SnapInfo> &info)
{
    const auto it = std::find_if(m_pendingWrites.begin(), m_pendingWrites.end(),
                                 [&](const PendingWrite &pending) { return pending.info == info; });
    if (it == m_pendingWrites.end())
        return; // settled earlier
    const PendingWrite pending = *it;
    m_pendingWrites.erase(it);
    const auto unwritten = std::find_if(m_unwritten.begin(), m_unwritten.end(),
                                        [&](const UnwrittenShot &shot) { return shot.info == info; });
    const bool retried = unwritten != m_unwritten.end();
    if (pending.written.get()) {
        if (retried)
            m_unwritten.erase(unwritten);
        info->setFileWritePending(false);
        info->setUnwrittenSnapshot(nullptr);
        if (retried)
            qCInfo(lcSnapshots).noquote()
                << QStringLiteral("addSnapshot: the file of \"%1\" is written now").arg(info->name());
        if (inkora::StoreContext *context = info->context())
            context->noteChange(); // the record waited for its file; it is written now
        saveAction();
        return;
    }
    qCWarning(lcSnapshots).noquote()
        << QStringLiteral("addSnapshot: the file of \"%1\" could not be written to %2 (%3); the shot is kept in "
                          "memory and written again at the next save")
               .arg(info->name(), pending.path, *pending.failure);
    if (retried) {
        unwritten->failure = *pending.failure;
        return; // the user was told the first time
    }
    m_unwritten.push_back({info, pending.snapshot, pending.path, *pending.failure});
    const QString cause = pending.failure->isEmpty() ? QString() : *pending.failure + QStringLiteral(". ");
    platform::services().alerts->runModal(
        {QStringLiteral("The snapshot “%1” could not be saved.").arg(info->name()),
         cause + QStringLiteral("It is kept while Inkora runs and saved as soon as it can be written."),
         {QStringLiteral("OK")}});
}

void MRKOPersistentData::settleWriteOf(const SnapInfo *info)
{
    const auto it = std::find_if(m_pendingWrites.begin(), m_pendingWrites.end(),
                                 [&](const PendingWrite &pending) { return pending.info.get() == info; });
    if (it == m_pendingWrites.end())
        return;
    const std::shared_ptr<SnapInfo> held = it->info;
    it->written.wait();
    finishWrite(held);
}

void MRKOPersistentData::settlePendingWrites()
{
    while (!m_pendingWrites.empty())
        settleWriteOf(m_pendingWrites.front().info.get());
}

void MRKOPersistentData::settlePendingWritesBefore(std::chrono::steady_clock::time_point deadline)
{
    while (!m_pendingWrites.empty()) {
        // The writes run side by side: whichever has ended is recorded first.
        const auto ended =
            std::find_if(m_pendingWrites.begin(), m_pendingWrites.end(), [](const PendingWrite &pending) {
                return pending.written.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            });
        if (ended != m_pendingWrites.end()) {
            const std::shared_ptr<SnapInfo> info = ended->info;
            finishWrite(info);
            if (info->isFileWritePending())
                return; // still no room: the others would only fail the same way, later
            continue;
        }
        if (m_pendingWrites.front().written.wait_until(deadline) != std::future_status::ready)
            return;
    }
}

void MRKOPersistentData::writeUnwrittenFiles()
{
    m_writtenAgainForQuit = false; // a try since the quit's: there may be room now
    for (const UnwrittenShot &shot : m_unwritten) {
        const bool writing = std::any_of(m_pendingWrites.begin(), m_pendingWrites.end(),
                                         [&](const PendingWrite &pending) { return pending.info == shot.info; });
        if (writing)
            continue;
        // Its folder may have gone with what kept the file from being written.
        const QString folder = QFileInfo(shot.path).path();
        if (!QFileInfo(folder).isDir())
            (void)platform::makePrivateFolder(folder); // a failure is logged, and the write tells its own
        startWrite(shot.info, shot.snapshot, shot.path);
    }
}

std::vector<std::shared_ptr<SnapInfo>> MRKOPersistentData::unwrittenShots() const
{
    std::vector<std::shared_ptr<SnapInfo>> shots;
    for (const UnwrittenShot &shot : m_unwritten)
        shots.push_back(shot.info);
    return shots;
}

bool MRKOPersistentData::moveSnapshotToTrash(const std::shared_ptr<SnapInfo> &info)
{
    if (!info || info->isDeleted())
        return false;
    settleWriteOf(info.get());
    if (info->isFileWritePending()) {
        writeUnwrittenFiles(); // one more try: there may be room by now
        settleWriteOf(info.get());
    }
    if (info->isFileWritePending()) {
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("moveSnapshotToTrash: the file of \"%1\" is not written yet; the shot stays")
                   .arg(info->name());
        return false;
    }
    inkora::StoreContext *context = info->context();
    MRKOPersistentTrash &trash = MRKOPersistentTrash::sharedTrash();
    if (!context || !trash.managedObjectContext()) {
        qCWarning(lcSnapshots) << "moveSnapshotToTrash: Recently Deleted cannot be opened; the shot stays";
        return false;
    }
    trash.addSnapInfo(info);
    context->deleteObject(info);
    return true;
}

void MRKOPersistentData::finalizeMoveToTrashOrPutBack()
{
    inkora::StoreContext *roll = managedObjectContext();
    inkora::StoreContext *bin = MRKOPersistentTrash::sharedTrash().managedObjectContext();
    if (!roll && !bin)
        return;
    if ((!roll || !roll->hasChanges()) && (!bin || !bin->hasChanges()))
        return;
    QString error;
    // One transaction: a record is in the roll or in the bin, never in both or neither.
    if (!inkora::StoreDatabase::shared().save({roll, bin}, &error)) {
        // Told once the caller is done: an alert's loop runs what the main queue holds, and the caller goes on to
        // take the shots out of the browser by their rows, which a search or a shot run meanwhile would shift.
        const platform::ErrorReport report = inkora::saveError(QStringLiteral("Snapshots"), error);
        platform::DispatchQueue::main().async([report] { platform::services().alerts->presentError(report); });
    }
}

bool MRKOPersistentData::saveAction()
{
    writeUnwrittenFiles();
    return inkora::saveAndReport(managedObjectContext());
}

bool MRKOPersistentData::applicationShouldTerminate()
{
    // The user is asked at once: writing many shots again takes seconds, and the interface would stand still. What
    // lands meanwhile is not asked about; what is still being written when the user answers, the quit waits for.
    writeUnwrittenFiles();
    m_writtenAgainForQuit = true;
    settlePendingWritesBefore(std::chrono::steady_clock::now() + kAskWithin);
    if (!m_unwritten.empty() &&
        !inkora::askToQuitWithUnwrittenShots(qsizetype(m_unwritten.size()), m_unwritten.back().failure))
        return false;
    return inkora::storeShouldTerminate(managedObjectContext());
}

void MRKOPersistentData::saveAtQuit()
{
    settlePendingWrites();
    // Once more unless the user's quit has just tried: on a full disk each try of each shot takes its encoding again.
    if (!m_writtenAgainForQuit) {
        writeUnwrittenFiles();
        settlePendingWrites();
    }
    (void)inkora::saveAndReport(managedObjectContext());
    if (m_unwritten.empty())
        return;
    std::vector<inkora::ShotsKeptAtQuit::Shot> shots;
    for (const UnwrittenShot &shot : m_unwritten)
        shots.push_back({shot.snapshot, shot.path, shot.info->date()});
    const QString why = m_unwritten.back().failure;
    m_unwritten.clear(); // kept or told as lost: nothing is written here any more
    const inkora::ShotsKeptAtQuit::Kept kept = inkora::ShotsKeptAtQuit::keep(shots);
    if (kept.lost > 0)
        platform::services().alerts->presentError(inkora::shotsLostAtQuit(kept.lost, why.isEmpty() ? kept.why : why));
}

void MRKOPersistentData::takeBackShotFiles()
{
    inkora::StoreContext *context = managedObjectContext();
    if (!context)
        return; // kept shots stay kept until the roll can take them
    const inkora::ShotsKeptAtQuit::BroughtBack back = inkora::ShotsKeptAtQuit::bringBack();
    inkora::StoreDatabase &database = inkora::StoreDatabase::shared();
    QStringList files = database.takeOrphanShotFiles();
    QStringList binFiles = database.takeBinOrphanShotFiles();
    // A shot kept at quit was the roll's.
    for (const QString &file : back.files) {
        binFiles.removeAll(file);
        if (!files.contains(file))
            files.append(file);
    }
    int taken = inkora::OrphanShotFiles::takeBack(files, *this);
    // The bin's records, not the bin itself: it may not be made while the roll is being made.
    inkora::StoreContext *bin = database.context(inkora::StoreDatabase::Store::Bin);
    if (bin && !binFiles.isEmpty())
        taken += inkora::OrphanShotFiles::takeIntoBin(binFiles, *this, *bin);
    std::vector<platform::ErrorReport> told;
    QString reason;
    // Records that cannot be saved now are saved with the next change, or found again at the next start.
    if (taken > 0 && !database.save({context, bin}, &reason))
        told.push_back(inkora::saveError(context->name(), reason));
    if (back.left > 0)
        told.push_back(inkora::shotsStillKept(back.left, back.why, inkora::ShotsKeptAtQuit::folder()));
    if (!back.damaged.isEmpty())
        told.push_back(inkora::keptShotsDamaged(back.damaged, inkora::ShotsKeptAtQuit::folder()));
    // Once the roll is made: an alert's own event loop must not find it half made.
    if (!told.empty())
        platform::DispatchQueue::main().async([told] {
            for (const platform::ErrorReport &error : told)
                (void)platform::services().alerts->presentError(error);
        });
}
