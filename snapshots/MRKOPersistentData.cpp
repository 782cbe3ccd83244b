#include "snapshots/MRKOPersistentData.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSString+Bezier.h"
#include "foundation/TextScanning.h"
#include "platform/AlertTurns.h"
#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"
#include "snapshots/BusyStores.h"
#include "snapshots/KeptShotsTakeBack.h"
#include "snapshots/LeftOutShotFiles.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotCache.h"
#include "snapshots/OrphanShotFiles.h"
#include "snapshots/RemovedShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/ShotsAwaitingRoll.h"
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
    // Made with its object at the first use, so that it goes at exit before what the object's making made. No alert
    // runs its event loop meanwhile: a hot key would find the static half made.
    static std::unique_ptr<MRKOPersistentData> shared(
        platform::AlertTurns::whileMaking([] { return new MRKOPersistentData; }));
    s_sharedDataSlot = &shared;
    if (!shared)
        shared.reset(platform::AlertTurns::whileMaking([] { return new MRKOPersistentData; }));
    return *shared;
}

void MRKOPersistentData::resetShared()
{
    if (s_sharedDataSlot && *s_sharedDataSlot) {
        MRKOPersistentData &roll = **s_sharedDataSlot;
        roll.settlePendingWrites();
        // A test's next start finds it all.
        constexpr std::chrono::minutes kAllOfIt{10};
        if (roll.m_takeBack)
            roll.m_takeBack->stop(kAllOfIt);
        if (roll.m_awaitingRoll)
            (void)roll.m_awaitingRoll->settleKept(std::chrono::steady_clock::now() + kAllOfIt);
        s_sharedDataSlot->reset();
    }
    inkora::BusyStores::shared().reset();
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
        // Not tried again by the shot that has just found it failing.
        m_justFailed = !m_context;
        if (m_justFailed)
            platform::DispatchQueue::main().async([] {
                if (s_sharedDataSlot && *s_sharedDataSlot)
                    (*s_sharedDataSlot)->m_justFailed = false;
            });
    }
    return m_context;
}

inkora::StoreContext *MRKOPersistentData::openAgainIfNeeded()
{
    if (!m_stackMade || m_context || m_justFailed)
        return managedObjectContext();
    inkora::StoreDatabase &database = inkora::StoreDatabase::shared();
    // Its failure was told at the first use; a data folder that was full may have room now. A store that another
    // program held at the first use was never looked over: this opening is the start's, and what it finds is told.
    const bool firstOpening = database.isFirstOpeningDue();
    if (!database.openAgain())
        return nullptr;
    if (firstOpening) {
        m_stackMade = false;
        (void)managedObjectContext();
    } else {
        m_context = database.context(inkora::StoreDatabase::Store::Roll);
    }
    if (!m_context)
        return nullptr;
    qCInfo(lcSnapshots) << "addSnapshot: the snapshot roll is open now";
    loadData();
    if (!firstOpening)
        return m_context;
    // What the start would have done, and what waited meanwhile.
    const std::array<int, 2> loaded = {int(items().size()), int(dazadUdizsItems().size())};
    takeInShotsKeptWhileBusy();
    takeBackShotFiles();
    MRKOPersistentTrash::storesOpened();
    if (m_rollOpenedHandler)
        m_rollOpenedHandler(loaded);
    return m_context;
}

bool MRKOPersistentData::tryStoresAgain()
{
    inkora::StoreDatabase &database = inkora::StoreDatabase::shared();
    if (!m_context) {
        m_justFailed = false; // a try of its own, in a turn of the event loop of its own
        if (!openAgainIfNeeded())
            return !database.isBusy();
    }
    takeInShotsKeptWhileBusy();
    inkora::StoreContext *bin = database.context(inkora::StoreDatabase::Store::Bin);
    if (!m_context->hasChanges() && (!bin || !bin->hasChanges()))
        return !database.isBusy();
    QString error;
    // One transaction, as a move between them was.
    if (database.save({m_context, bin}, &error)) {
        releaseSavedKeptCopies();
        return true;
    }
    if (database.isBusy())
        return false;
    platform::services().alerts->presentError(inkora::saveError(m_context->name(), error));
    return true;
}

void MRKOPersistentData::takeInShotsKeptWhileBusy()
{
    if (!m_context || !m_awaitingRoll)
        return;
    // Only where the kind's sequence stands: a shot the roll could not take now would be kept a second time.
    const auto taking = [this](qint64 type) { return currentSequenceWithSequenceType(type) != nullptr; };
    std::vector<std::shared_ptr<SnapInfo>> taken;
    for (const inkora::ShotsAwaitingRoll::Freed &freed : m_awaitingRoll->takeFreed(taking)) {
        // Recorded as a shot taken now, its kept copy going once its record is saved.
        std::shared_ptr<SnapInfo> info = addSnapshotForSequenceType(freed.shot, freed.type);
        m_pendingWrites.back().keptWhileBusy = freed.kept;
        taken.push_back(std::move(info));
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("addSnapshot: \"%1\", kept while another program used the roll, is in it now")
                   .arg(freed.shot->name());
    }
    // Recorded before the take-back of kept shots looks at their kept copies, which then go.
    for (const std::shared_ptr<SnapInfo> &info : taken)
        settleWriteOf(info.get());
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
    // The shots kept while the roll could not be opened come back into this sequence at the next start.
    const QString awaiting = m_awaitingRoll ? m_awaitingRoll->folderOf(type) : QString();
    const QString foldername = awaiting.isEmpty() ? Bezier::uniqueHashFolderName() : awaiting;
    const QString folder = QDir(kindFolder).filePath(foldername);
    if (!platform::makePrivateFolder(folder))
        return nullptr; // logged
    if (!awaiting.isEmpty())
        m_awaitingRoll->folderTaken(type);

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
    inkora::StoreContext *context = openAgainIfNeeded();
    const std::shared_ptr<Sequence> sequence = context ? currentSequenceWithSequenceType(type) : nullptr;
    if (!sequence || !context) {
        // Another program's lock is no failure: the shot waits for the roll, and nothing is told unless it lasts.
        const bool busy = !context && inkora::BusyStores::waitsForLastFailure();
        const QString why = context ? QStringLiteral("its sequence folder cannot be made")
                            : busy  ? QStringLiteral("another program is using the snapshot roll")
                                    : QStringLiteral("the snapshot roll cannot be opened");
        if (busy)
            qCInfo(lcSnapshots).noquote()
                << QStringLiteral("addSnapshot: %1; the shot is kept until it is free").arg(why);
        else
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral("addSnapshot: Sequence can't be nil (%1); the shot is kept for the next start")
                       .arg(why);
        if (!m_awaitingRoll)
            m_awaitingRoll = std::make_unique<inkora::ShotsAwaitingRoll>([this] {
                if (m_context)
                    takeInShotsKeptWhileBusy();
            });
        m_awaitingRoll->keep(snapshot, type, why, busy);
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
    startWrite(info, snapshot, path, false);
    return info;
}

void MRKOPersistentData::startWrite(const std::shared_ptr<SnapInfo> &info,
                                    const std::shared_ptr<MRKOSnapshot> &snapshot, const QString &path, bool kept)
{
    auto written = std::make_shared<std::promise<bool>>();
    auto outcome = std::make_shared<WriteOutcome>();
    m_pendingWrites.push_back({info, snapshot, path, written->get_future().share(), outcome, kept});
    const QDateTime date = info->date();
    const QString keptPath = kept ? inkora::ShotsKeptAtQuit::keptPathOf(path) : QString();
    platform::DispatchQueue::global().async([snapshot, path, date, keptPath, written, outcome, info] {
        // A kept shot's archive is there already: written again, it costs no encoding.
        constexpr qint64 kMostBytes = 512LL * 1024 * 1024;
        QByteArray archive;
        if (!keptPath.isEmpty()) {
            platform::RegularFile file = platform::RegularFile::read(keptPath, kMostBytes);
            archive = std::move(file.data);
        }
        outcome->kept = !archive.isEmpty();
        if (archive.isEmpty())
            archive = snapshot->encodedSnapshotData(); // under the shot's render lock, as a rendering reads it
        bool done = false;
        if (archive.isEmpty())
            outcome->failure = QStringLiteral("The snapshot could not be archived.");
        else
            done = MRKOSnapshot::writeArchiveToFile(archive, path, &outcome->failure);
        // Kept at once where there is room: a crash, a kill or a power loss then loses nothing.
        if (!done && !outcome->kept && !archive.isEmpty())
            outcome->kept = inkora::ShotsKeptAtQuit::keep(path, archive, date, &outcome->keptWhy);
        written->set_value(done);
        // Not to a roll made anew since (a test's next start): that one never started this write.
        platform::DispatchQueue::main().async([info] {
            if (s_sharedDataSlot && *s_sharedDataSlot)
                (*s_sharedDataSlot)->finishWrite(info);
        });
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
    const WriteOutcome &outcome = *pending.outcome;
    if (pending.written.get()) {
        if (retried)
            m_unwritten.erase(unwritten);
        info->setFileWritePending(false);
        info->setUnwrittenSnapshot(nullptr);
        if (retried)
            qCInfo(lcSnapshots).noquote()
                << QStringLiteral("addSnapshot: the file of \"%1\" is written now").arg(info->name());
        if (outcome.kept)
            releaseKeptCopyOnceSaved(inkora::ShotsKeptAtQuit::keptPathOf(pending.path));
        releaseKeptCopyOnceSaved(pending.keptWhileBusy);
        if (inkora::StoreContext *context = info->context())
            context->noteChange(); // the record waited for its file; it is written now
        saveAction();
        return;
    }
    // Kept anew in its new place, the shot needs no copy from the time another program held the roll.
    if (outcome.kept && !pending.keptWhileBusy.isEmpty())
        inkora::ShotsKeptAtQuit::release(pending.keptWhileBusy);
    const QString where = outcome.kept ? QStringLiteral("kept in %1").arg(inkora::ShotsKeptAtQuit::folder())
                                       : QStringLiteral("kept in memory (%1)").arg(outcome.keptWhy);
    qCWarning(lcSnapshots).noquote()
        << QStringLiteral("addSnapshot: the file of \"%1\" could not be written to %2 (%3); the shot is %4 and written "
                          "again at the next save")
               .arg(info->name(), pending.path, outcome.failure, where);
    if (retried) {
        unwritten->failure = outcome.failure;
        unwritten->kept = unwritten->kept || outcome.kept;
        return; // the user was told the first time
    }
    if (m_savedAtQuit) {
        // A try that outlived the quit's save: the quit has counted the shot, and its kept copy waits for the next
        // start, as those of the others do.
        if (outcome.kept)
            qCInfo(lcSnapshots).noquote() << QStringLiteral("saveAtQuit: \"%1\" stays kept in %2 until the next start")
                                                 .arg(info->name(), inkora::ShotsKeptAtQuit::folder());
        else
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral("saveAtQuit: \"%1\" cannot be kept either; it is lost").arg(info->name());
        return;
    }
    m_unwritten.push_back({info, pending.snapshot, pending.path, outcome.failure, outcome.kept, !m_quitAsked});
    if (m_quitAsked) {
        // The quit asks about unsaved shots, or is going ahead: an alert of its own would stand over the question
        // or hold the quit up. A cancelled quit tells it.
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("addSnapshot: \"%1\" is not told while the program quits").arg(info->name());
        return;
    }
    tellUnwritten(m_unwritten.back());
}

void MRKOPersistentData::tellUnwritten(const UnwrittenShot &shot)
{
    const QString cause = shot.failure.isEmpty() ? QString() : shot.failure + QStringLiteral(". ");
    platform::services().alerts->runModal(
        {QStringLiteral("The snapshot “%1” could not be saved.").arg(shot.info->name()),
         cause + (shot.kept ? QStringLiteral("It is kept in “%1” and saved as soon as it can be written, by this "
                                             "run of Inkora or the next.")
                                  .arg(inkora::ShotsKeptAtQuit::folder())
                            : QStringLiteral("It is kept while Inkora runs and saved as soon as it can be written.")),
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
    if (m_writtenAgainForQuit)
        return; // the user's quit has just tried each; a try that lands meanwhile starts no others
    startTries(true);
}

void MRKOPersistentData::startTries(bool keptToo)
{
    for (const UnwrittenShot &shot : m_unwritten) {
        if (shot.kept && !keptToo)
            continue;
        const bool writing = std::any_of(m_pendingWrites.begin(), m_pendingWrites.end(),
                                         [&](const PendingWrite &pending) { return pending.info == shot.info; });
        if (writing)
            continue;
        // Its folder may have gone with what kept the file from being written.
        const QString folder = QFileInfo(shot.path).path();
        if (!QFileInfo(folder).isDir())
            (void)platform::makePrivateFolder(folder); // a failure is logged, and the write tells its own
        startWrite(shot.info, shot.snapshot, shot.path, shot.kept);
    }
}

std::vector<std::shared_ptr<SnapInfo>> MRKOPersistentData::unwrittenShots() const
{
    std::vector<std::shared_ptr<SnapInfo>> shots;
    for (const UnwrittenShot &shot : m_unwritten)
        shots.push_back(shot.info);
    return shots;
}

bool MRKOPersistentData::isTakingBackKeptShots() const
{
    return m_takeBack && m_takeBack->isRunning();
}

void MRKOPersistentData::setShotsTakenBackHandler(std::function<void(const std::array<int, 2> &)> handler)
{
    m_takenBackHandler = std::move(handler);
}

void MRKOPersistentData::setRollOpenedHandler(std::function<void(const std::array<int, 2> &)> handler)
{
    m_rollOpenedHandler = std::move(handler);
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
    // One transaction: a record is in the roll or in the bin, never in both or neither. Another program's lock is
    // waited for, later.
    if (!inkora::StoreDatabase::shared().save({roll, bin}, &error) && !inkora::BusyStores::waitsForLastFailure()) {
        // Told once the caller is done: an alert's loop runs what the main queue holds, and the caller goes on to
        // take the shots out of the browser by their rows, which a search or a shot run meanwhile would shift.
        const platform::ErrorReport report = inkora::saveError(QStringLiteral("Snapshots"), error);
        platform::DispatchQueue::main().async([report] { platform::services().alerts->presentError(report); });
    }
}

bool MRKOPersistentData::saveAction()
{
    writeUnwrittenFiles();
    if (!inkora::saveAndReport(managedObjectContext()))
        return false;
    releaseSavedKeptCopies();
    return true;
}

bool MRKOPersistentData::saveRecords(QString *failure)
{
    inkora::StoreContext *context = managedObjectContext();
    if (context && context->hasChanges() && !context->save(failure))
        return inkora::BusyStores::waitsForLastFailure(); // saved, and its kept copies released, once it is free
    releaseSavedKeptCopies();
    return true;
}

void MRKOPersistentData::releaseSavedKeptCopies()
{
    for (const QString &kept : std::exchange(m_keptToRelease, {}))
        inkora::ShotsKeptAtQuit::release(kept);
}

bool MRKOPersistentData::isReleasedOnceSaved(const QString &kept) const
{
    return m_keptToRelease.contains(kept) ||
           std::any_of(m_pendingWrites.begin(), m_pendingWrites.end(),
                       [&](const PendingWrite &pending) { return pending.keptWhileBusy == kept; });
}

void MRKOPersistentData::releaseKeptCopyOnceSaved(const QString &kept)
{
    if (!kept.isEmpty() && !m_keptToRelease.contains(kept))
        m_keptToRelease.append(kept);
}

bool MRKOPersistentData::applicationShouldTerminate()
{
    // The user is asked at once: writing many shots again takes seconds, and the interface would stand still. What
    // lands meanwhile is not asked about; what is still being written when the user answers, the quit waits for only
    // where it is a shot's only copy.
    m_writtenAgainForQuit = false;
    writeUnwrittenFiles();
    m_writtenAgainForQuit = true;
    m_quitAsked = true; // until cancelled: the shots failing meanwhile are counted, not told one by one
    inkora::StoreDatabase::shared().setQuitting(true);
    const auto deadline = std::chrono::steady_clock::now() + kAskWithin;
    settlePendingWritesBefore(deadline);
    qsizetype kept = checkKeptCopies();
    // A shot whose first write, or its keeping, has not ended is not saved either: the disk may have stalled.
    const qsizetype stillWritten =
        std::count_if(m_pendingWrites.begin(), m_pendingWrites.end(), [this](const PendingWrite &pending) {
            return std::none_of(m_unwritten.begin(), m_unwritten.end(),
                                [&](const UnwrittenShot &shot) { return shot.info == pending.info; });
        });
    qsizetype count = qsizetype(m_unwritten.size()) + stillWritten;
    QString why = !m_unwritten.empty() ? m_unwritten.back().failure
                  : stillWritten > 0   ? QStringLiteral("the disk has not finished writing it yet")
                                       : QString();
    if (m_awaitingRoll && m_awaitingRoll->count() > 0) {
        kept += m_awaitingRoll->settleKept(deadline);
        count += m_awaitingRoll->count();
        if (why.isEmpty())
            why = m_awaitingRoll->why();
    }
    if (count > 0 && !inkora::askToQuitWithUnwrittenShots(count, kept, why, inkora::ShotsKeptAtQuit::folder())) {
        quitCancelled();
        return false;
    }
    if (!inkora::storeShouldTerminate(managedObjectContext())) {
        quitCancelled();
        return false;
    }
    return true;
}

void MRKOPersistentData::quitCancelled()
{
    if (m_savedAtQuit)
        return;
    m_writtenAgainForQuit = false;
    m_quitAsked = false;
    inkora::StoreDatabase::shared().setQuitting(false);
    for (UnwrittenShot &shot : m_unwritten) {
        if (std::exchange(shot.told, true))
            continue;
        // Once the quit's question is gone; its alert's loop may still be unwinding.
        const UnwrittenShot told = shot;
        platform::DispatchQueue::main().async([told] { tellUnwritten(told); });
    }
}

qsizetype MRKOPersistentData::checkKeptCopies()
{
    qsizetype kept = 0;
    for (UnwrittenShot &shot : m_unwritten) {
        // The cache is the user's to empty.
        shot.kept = shot.kept && QFileInfo::exists(inkora::ShotsKeptAtQuit::keptPathOf(shot.path));
        kept += shot.kept ? 1 : 0;
    }
    return kept;
}

void MRKOPersistentData::settleWritesForQuit(std::chrono::steady_clock::time_point deadline)
{
    for (size_t i = 0; i < m_pendingWrites.size();) {
        const PendingWrite &pending = m_pendingWrites[i];
        const bool ended = pending.written.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        if (!ended && pending.fromKept && QFileInfo::exists(inkora::ShotsKeptAtQuit::keptPathOf(pending.path))) {
            ++i; // its shot waits in the cache; should it land meanwhile, the next start finds it twice, once
            continue;
        }
        if (!ended && pending.written.wait_until(deadline) != std::future_status::ready) {
            ++i; // a disk that does not answer holds no quit up
            continue;
        }
        settleWriteOf(pending.info.get());
        i = 0; // recording it may have changed the list
    }
}

bool MRKOPersistentData::isStillWritten(const std::shared_ptr<SnapInfo> &info) const
{
    return std::any_of(m_pendingWrites.begin(), m_pendingWrites.end(), [&](const PendingWrite &pending) {
        return pending.info == info && pending.written.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
               !(pending.fromKept && QFileInfo::exists(inkora::ShotsKeptAtQuit::keptPathOf(pending.path)));
    });
}

void MRKOPersistentData::saveAtQuit()
{
    if (m_takeBack)
        m_takeBack->stop(kTakeBackEndsWithin);
    const bool tried = std::exchange(m_writtenAgainForQuit, true); // from here on no save starts a try
    m_quitAsked = true;
    inkora::StoreDatabase::shared().setQuitting(true);
    (void)checkKeptCopies();
    const auto deadline = std::chrono::steady_clock::now() + kWritesEndWithin;
    settleWritesForQuit(deadline);
    // A shot in memory alone is tried once more, unless the user's quit has just tried: its archive is made again.
    if (!tried) {
        startTries(false);
        settleWritesForQuit(deadline);
    }
    if (inkora::saveAndReport(managedObjectContext()))
        releaseSavedKeptCopies();
    m_savedAtQuit = true;
    // Still being written, or kept, when the quit's time is up: neither saved nor known to be lost. The write goes on
    // while the process lasts; what it leaves in the cache, the next start takes back.
    QStringList stillWritten;
    for (const PendingWrite &pending : m_pendingWrites) {
        if (isStillWritten(pending.info))
            stillWritten.append(pending.info->name());
    }
    if (!stillWritten.isEmpty())
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral(
                   "saveAtQuit: the files of %1 shots (\"%2\") are still being written as the quit's time is "
                   "up; each is kept only if its writing ends before the program does")
                   .arg(QString::number(stillWritten.size()), stillWritten.join(QStringLiteral("\", \"")));
    std::erase_if(m_unwritten, [this](const UnwrittenShot &shot) { return isStillWritten(shot.info); });
    const qsizetype awaiting = m_awaitingRoll ? m_awaitingRoll->count() : 0;
    if (m_unwritten.empty() && awaiting == 0)
        return;
    qsizetype kept = 0;
    QString why;
    for (const UnwrittenShot &shot : m_unwritten) {
        kept += shot.kept ? 1 : 0;
        if (!shot.kept)
            why = shot.failure;
    }
    if (awaiting > 0) {
        kept += m_awaitingRoll->settleKept(std::chrono::steady_clock::now() + kKeepsEndWithin, &why);
        m_awaitingRoll.reset(); // kept or told as lost, as the others
    }
    const qsizetype lost = qsizetype(m_unwritten.size()) + awaiting - kept;
    m_unwritten.clear(); // kept or told as lost: nothing is written here any more
    const QString folder = inkora::ShotsKeptAtQuit::folder();
    if (kept == 1)
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("saveAtQuit: 1 shot whose file could not be written is kept in %1 until the next start")
                   .arg(folder);
    else if (kept > 1)
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("saveAtQuit: %1 shots whose files could not be written are kept in %2 until the next "
                              "start")
                   .arg(QString::number(kept), folder);
    if (lost == 0)
        return;
    qCWarning(lcSnapshots).noquote()
        << (lost == 1 ? QStringLiteral("saveAtQuit: 1 shot whose file could not be written cannot be kept in %1 "
                                       "either (%2); it is lost")
                            .arg(folder, why)
                      : QStringLiteral("saveAtQuit: %1 shots whose files could not be written cannot be kept in %2 "
                                       "either (%3); they are lost")
                            .arg(QString::number(lost), folder, why));
    platform::services().alerts->presentError(inkora::shotsLostAtQuit(lost, why));
}

void MRKOPersistentData::takeBackShotFiles()
{
    inkora::StoreContext *context = managedObjectContext();
    if (!context)
        return; // kept shots stay kept until the roll can take them
    inkora::StoreDatabase &database = inkora::StoreDatabase::shared();
    const QStringList files = database.takeOrphanShotFiles();
    const QStringList binFiles = database.takeBinOrphanShotFiles();
    inkora::LeftOutShotFiles *leftOut = database.leftOutShotFiles();
    int taken = inkora::OrphanShotFiles::takeBack(files, *this, leftOut);
    // The bin's records, not the bin itself: it may not be made while the roll is being made.
    inkora::StoreContext *bin = database.context(inkora::StoreDatabase::Store::Bin);
    const std::optional<int> takenIntoBin =
        bin && !binFiles.isEmpty() ? inkora::OrphanShotFiles::takeIntoBin(binFiles, *this, *bin, leftOut) : 0;
    // A bin made anew keeps noting that its files are to be sorted until their records are saved with it.
    const bool dropBinNote = takenIntoBin && database.binShotFilesSorted();
    const int intoBin = takenIntoBin.value_or(0);
    taken += intoBin;
    // Told once the roll is made: an alert's own event loop must not find it half made.
    std::vector<platform::ErrorReport> told;
    // A damaged bin made anew is told before what came back into it; with nothing back, once the bin is first used.
    if (intoBin > 0) {
        if (std::optional<platform::ErrorReport> binFailed = database.takeSetUpError(inkora::StoreDatabase::Store::Bin))
            told.push_back(*binFailed);
    }
    QString reason;
    // Records that cannot be saved now are saved with the next change, or found again at the next start; those another
    // program's lock holds back, once it is free.
    if ((taken > 0 || dropBinNote) && !database.save({context, bin}, &reason) &&
        !inkora::BusyStores::waitsForLastFailure())
        told.push_back(inkora::saveError(context->name(), reason));
    if (intoBin > 0)
        told.push_back(inkora::OrphanShotFiles::toldIntoBin(intoBin));
    if (std::optional<platform::ErrorReport> leftOutTold = leftOut ? leftOut->takeTold() : std::nullopt)
        told.push_back(*leftOutTold);
    if (!told.empty()) {
        platform::DispatchQueue::main().async([told] {
            for (const platform::ErrorReport &report : told)
                (void)platform::services().alerts->presentError(report);
        });
    }
    // Each kept shot is read again whole; on the main thread thirty of them would freeze the program for seconds.
    m_takeBack = std::make_unique<inkora::KeptShotsTakeBack>(
        *this,
        [this](const std::array<int, 2> &toCurrent) {
            if (m_takenBackHandler)
                m_takenBackHandler(toCurrent);
        },
        [this](const QString &kept) { return isKeptByThisRun(kept); });
    m_takeBack->start();
    // Moves to the system's trash that an earlier run did not see over go on with the bin, made once the roll stands.
    if (!inkora::RemovedShotFiles::keptMoves().empty())
        platform::DispatchQueue::main().async([] { (void)MRKOPersistentTrash::sharedTrash(); });
}

bool MRKOPersistentData::isKeptByThisRun(const QString &kept) const
{
    // Also a shot whose first write has just failed: it is kept before it is noted as unwritten.
    const auto ours = [&](const QString &path) { return inkora::ShotsKeptAtQuit::keptPathOf(path) == kept; };
    if ((m_awaitingRoll && m_awaitingRoll->keeps(kept)) || isReleasedOnceSaved(kept))
        return true;
    return std::any_of(m_unwritten.begin(), m_unwritten.end(),
                       [&](const UnwrittenShot &shot) { return ours(shot.path); }) ||
           std::any_of(m_pendingWrites.begin(), m_pendingWrites.end(),
                       [&](const PendingWrite &pending) { return ours(pending.path); });
}
