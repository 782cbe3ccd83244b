#include "snapshots/KeptShotsTakeBack.h"

#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/OrphanShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/ShotPlace.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"
#include "snapshots/StoreErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace inkora {

struct KeptShotsTakeBack::State
{
    std::mutex mutex;
    std::condition_variable ended;
    std::deque<ShotsKeptAtQuit::Ready> ready;
    bool posted = false;   // a take-in waits on the main queue
    bool finished = false; // the worker is through
    std::atomic<bool> stop = false;
    std::function<void()> takeIn; // main thread only; empty once the take-back is over
};

namespace {

using Ready = ShotsKeptAtQuit::Ready;

void postTakeIn(const std::shared_ptr<KeptShotsTakeBack::State> &state);

/// Where a record of that date stands among the sequence's records, newest first.
size_t placeByDate(const Sequence &sequence, const QDateTime &date)
{
    const std::vector<std::shared_ptr<SnapInfo>> &infos = sequence.snapInfos().objects();
    const auto older = std::find_if(infos.begin(), infos.end(), [&](const std::shared_ptr<SnapInfo> &info) {
        return info->date().isValid() && info->date() < date;
    });
    return size_t(older - infos.begin());
}

/// The sequence the browser shows of the kind, as MRKOPersistentData picks it, without making one.
std::shared_ptr<Sequence> frontSequence(MRKOPersistentData &roll, qint64 type)
{
    const std::vector<std::shared_ptr<Sequence>> *array = roll.arrayForSequenceType(type);
    if (!array || array->empty())
        return nullptr;
    const qint64 index = type == 1 ? roll.dazadUdizsSequenceIndex() : roll.snapshotSequenceIndex();
    return index >= 0 && index < qint64(array->size()) ? (*array)[size_t(index)] : array->front();
}

void work(const std::shared_ptr<KeptShotsTakeBack::State> &state)
{
    const QStringList files = ShotsKeptAtQuit::list();
    (void)QDir(AppFolders::cachesDir()).rmdir(QFileInfo(ShotsKeptAtQuit::folder()).fileName()); // only once empty
    if (!files.isEmpty())
        qCInfo(lcSnapshots).noquote()
            << (files.size() == 1
                    ? QStringLiteral("ShotsKeptAtQuit: taking back 1 shot kept at the last run")
                    : QStringLiteral("ShotsKeptAtQuit: taking back %1 shots kept at the last run").arg(files.size()));
    for (const QString &kept : files) {
        if (state->stop)
            break; // what is left stays kept for the next start
        Ready ready = ShotsKeptAtQuit::prepare(kept);
        {
            const std::lock_guard lock(state->mutex);
            state->ready.push_back(std::move(ready));
        }
        postTakeIn(state);
    }
    {
        const std::lock_guard lock(state->mutex);
        state->finished = true;
    }
    state->ended.notify_all();
    postTakeIn(state);
}

void postTakeIn(const std::shared_ptr<KeptShotsTakeBack::State> &state)
{
    {
        const std::lock_guard lock(state->mutex);
        if (std::exchange(state->posted, true))
            return;
    }
    platform::DispatchQueue::main().async([weak = std::weak_ptr<KeptShotsTakeBack::State>(state)] {
        const std::shared_ptr<KeptShotsTakeBack::State> state = weak.lock();
        if (!state)
            return;
        {
            const std::lock_guard lock(state->mutex);
            state->posted = false;
        }
        if (state->takeIn)
            state->takeIn();
    });
}

} // namespace

KeptShotsTakeBack::KeptShotsTakeBack(MRKOPersistentData &roll, TakenIn takenIn, KeptByThisRun keptByThisRun)
    : m_roll(roll), m_takenIn(std::move(takenIn)), m_keptByThisRun(std::move(keptByThisRun)),
      m_state(std::make_shared<State>())
{}

KeptShotsTakeBack::~KeptShotsTakeBack()
{
    m_state->stop = true;
    m_state->takeIn = nullptr;
}

void KeptShotsTakeBack::start()
{
    Q_ASSERT(m_phase == Phase::Idle);
    if (m_phase != Phase::Idle)
        return;
    m_phase = Phase::Running;
    m_state->takeIn = [this] { takeInReady(); };
    // Even listing the folders may wait on a slow disk.
    platform::DispatchQueue::global().async([state = m_state] { work(state); });
}

bool KeptShotsTakeBack::isRunning() const
{
    return m_phase == Phase::Running;
}

void KeptShotsTakeBack::stop(std::chrono::milliseconds within)
{
    if (m_phase != Phase::Running)
        return;
    m_state->stop = true;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->ended.wait_for(lock, within, [this] { return m_state->finished; });
    }
    takeInReady();
    if (m_phase == Phase::Running)
        finish(true);
}

void KeptShotsTakeBack::takeInReady()
{
    std::deque<Ready> batch;
    bool finished = false;
    {
        const std::lock_guard lock(m_state->mutex);
        batch.swap(m_state->ready);
        finished = m_state->finished;
    }
    std::array<int, 2> toCurrent{};
    for (Ready &ready : batch) {
        // Listed as this run kept it: its record is in memory, and its file is written again at each save.
        if (m_keptByThisRun && m_keptByThisRun(ready.kept))
            continue;
        QString why = ready.why;
        switch (ready.kind) {
        case Ready::Kind::ToMove:
            if (ShotsKeptAtQuit::moveIn(ready, &why)) {
                (void)record(ready, &toCurrent);
                break;
            }
            [[fallthrough]];
        case Ready::Kind::Left:
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral("ShotsKeptAtQuit: %1 stays where it is (%2)").arg(ready.kept, why);
            ++m_left;
            m_why = why;
            break;
        case Ready::Kind::InPlace:
            (void)record(ready, &toCurrent);
            m_roll.releaseKeptCopyOnceSaved(ready.kept);
            break;
        case Ready::Kind::Damaged:
            m_damaged.append(ready.why.isEmpty() ? ready.kept : ready.why);
            break;
        }
    }
    // Each batch is saved: a record in memory only would be lost with a kill, its file then lying unnamed.
    QString failure;
    if (!batch.empty())
        m_saveFailure = m_roll.saveRecords(&failure) ? QString() : failure;
    if (toCurrent != std::array<int, 2>{} && m_takenIn)
        m_takenIn(toCurrent);
    if (finished && m_phase == Phase::Running)
        finish(false);
}

void KeptShotsTakeBack::finish(bool stopped)
{
    Q_ASSERT(m_phase == Phase::Running);
    m_phase = Phase::Done;
    m_state->takeIn = nullptr;
    (void)QDir(AppFolders::cachesDir()).rmdir(QFileInfo(ShotsKeptAtQuit::folder()).fileName()); // only once empty
    if (m_takenBack > 0)
        qCInfo(lcSnapshots).noquote()
            << (m_takenBack == 1 ? QStringLiteral("ShotsKeptAtQuit: 1 shot kept at the last run is back in the roll")
                                 : QStringLiteral("ShotsKeptAtQuit: %1 shots kept at the last run are back in the roll")
                                       .arg(m_takenBack));
    if (stopped)
        qCInfo(lcSnapshots) << "ShotsKeptAtQuit: the take-back ends with the quit; what is left comes back at the "
                               "next start";
    std::vector<platform::ErrorReport> told;
    // Records that cannot be saved now are saved with the next change, or found again at the next start.
    if (!m_saveFailure.isEmpty())
        told.push_back(saveError(QStringLiteral("Snapshots"), m_saveFailure));
    if (m_left > 0 && !stopped)
        told.push_back(shotsStillKept(m_left, m_why, ShotsKeptAtQuit::folder()));
    if (!m_damaged.isEmpty())
        told.push_back(keptShotsDamaged(m_damaged, ShotsKeptAtQuit::folder()));
    // After the take-in that ends here: an alert's own event loop must not find it half done.
    if (!told.empty())
        platform::DispatchQueue::main().async([told] {
            for (const platform::ErrorReport &error : told)
                (void)platform::services().alerts->presentError(error);
        });
}

bool KeptShotsTakeBack::isNamedByARecord(const QString &place)
{
    // Gathered once: a record made since is one of the take-back's, or names a new shot's new file.
    if (!m_named) {
        m_named = std::make_unique<QSet<QString>>();
        const auto gather = [this](const std::vector<std::shared_ptr<Sequence>> &sequences) {
            for (const std::shared_ptr<Sequence> &sequence : sequences) {
                const QDir folder(sequence->folderPath());
                for (const std::shared_ptr<SnapInfo> &info : sequence->snapInfos().objects())
                    m_named->insert(
                        QDir::cleanPath(folder.filePath(info->filename() + QLatin1Char('.') + SnapInfo::kExtension)));
            }
        };
        gather(*m_roll.arrayForSequenceType(0));
        gather(*m_roll.arrayForSequenceType(1));
        gather(MRKOPersistentTrash::sharedTrash().sequences());
    }
    return m_named->contains(QDir::cleanPath(place));
}

bool KeptShotsTakeBack::record(const Ready &ready, std::array<int, 2> *toCurrent)
{
    // A record may name it already: one that a save after an earlier take-in kept, or one whose file was missing.
    if (isNamedByARecord(ready.place))
        return false;
    const std::optional<ShotPlace> place = ShotPlace::of(ready.place);
    StoreContext *context = m_roll.managedObjectContext();
    const std::shared_ptr<Sequence> sequence =
        place && context ? OrphanShotFiles::sequenceOf(m_roll, place->type, place->sequence) : nullptr;
    if (!sequence)
        return false; // stays in its place, where the roll finds it as a file no record names
    std::shared_ptr<SnapInfo> info = context->insertSnapInfo();
    info->setName(ready.name);
    info->setDate(ready.date);
    info->setFilename(QFileInfo(ready.place).completeBaseName());
    const size_t index = placeByDate(*sequence, ready.date);
    sequence->snapInfos().insertObjectAtIndex(info, index);
    m_named->insert(QDir::cleanPath(ready.place));
    ++m_takenBack;
    if (sequence == frontSequence(m_roll, place->type))
        ++(*toCurrent)[size_t(place->type)];
    qCInfo(lcSnapshots).noquote() << QStringLiteral("ShotsKeptAtQuit: \"%1\" (%2) is back in the roll at place %3")
                                         .arg(ready.name, ready.place)
                                         .arg(index + 1);
    return true;
}

} // namespace inkora
