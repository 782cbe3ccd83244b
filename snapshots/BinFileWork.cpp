#include "snapshots/BinFileWork.h"

#include "foundation/InkoraLog.h"
#include "platform/Dispatch.h"
#include "platform/TrashMover.h"
#include "snapshots/RefusedTrashMoves.h"
#include "snapshots/Sequence.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace inkora {

namespace {
BinFileWork *s_made = nullptr; // main thread only
constexpr qsizetype kDropsAtOnce = 256;
constexpr std::chrono::milliseconds kDropsWithin{250};
} // namespace

BinFileWork &BinFileWork::shared()
{
    static BinFileWork work;
    s_made = &work;
    return work;
}

BinFileWork::BinFileWork()
{
    // The work hands back to the main queue until the process ends: made first, that queue goes last.
    (void)platform::DispatchQueue::main();
    m_queue = platform::DispatchQueue::createSerial(QStringLiteral("com.Inkora.Inkora.bin-files"));
}

BinFileWork::~BinFileWork()
{
    // The process ends: what has not begun stays listed for the next start, and the thread ends after its step.
    m_givenUp = m_asked.load();
    m_queue.reset();
}

void BinFileWork::async(Work work)
{
    const quint64 number = ++m_asked;
    m_queue->async([this, number, work = std::move(work)] { work([this, number] { return number <= m_givenUp; }); });
}

void BinFileWork::carryOut(std::vector<RemovedShotFiles::Removal> removals,
                           std::vector<std::shared_ptr<Sequence>> records)
{
    if (removals.empty())
        return;
    const quint64 batch = ++m_batches;
    if (!records.empty())
        m_records[batch] = std::move(records);
    const bool recordsKept = std::any_of(removals.begin(), removals.end(),
                                         [](const RemovedShotFiles::Removal &removal) { return removal.recordKept; });
    async([this, batch, recordsKept, removals = std::move(removals)](const std::function<bool()> &givenUp) {
        Refused refused{batch, {}, {}, recordsKept, {}};
        // Its child starts with the first move to the trash, and is let go before the hand-back: a child that gave up
        // on a move is then known to the bin (platform::TrashMover::mayStillMove) as the shot shows in it again.
        std::optional<platform::TrashMover> mover(std::in_place);
        // Soon after each is done, so that a file the user takes back out of the desktop's trash does not go there
        // again; yet in batches: each drop writes the whole list again, under a lock the main thread takes too.
        QStringList done;
        auto lastDrop = std::chrono::steady_clock::now();
        const auto dropDone = [&] {
            RemovedShotFiles::drop(std::exchange(done, {}));
            lastDrop = std::chrono::steady_clock::now();
        };
        for (const RemovedShotFiles::Removal &removal : removals) {
            if (givenUp())
                break; // still listed: the next start finishes it
            const RemovedShotFiles::Outcome outcome = RemovedShotFiles::carryOut(removal, &*mover);
            if (outcome.kind == RemovedShotFiles::Outcome::Kind::Done && removal.recordKept) {
                // Listed until its record has left the bin and the bin is saved, on the main thread: a quit or a
                // kill before that leaves the next start a listed move to finish, not a record without its file.
                refused.done.append(removal.path);
            } else if (outcome.kind == RemovedShotFiles::Outcome::Kind::Done) {
                done.append(removal.path);
                if (done.size() >= kDropsAtOnce || std::chrono::steady_clock::now() - lastDrop >= kDropsWithin)
                    dropDone();
            } else if (outcome.kind == RemovedShotFiles::Outcome::Kind::Refused ||
                       outcome.kind == RemovedShotFiles::Outcome::Kind::NotDone) {
                refused.removals.push_back(removal);
                refused.outcomes.push_back(outcome);
            }
        }
        dropDone();
        mover.reset();
        handBack(std::move(refused));
    });
}

void BinFileWork::handBack(Refused refused)
{
    {
        std::lock_guard lock(m_mutex);
        m_refused.push_back(std::move(refused));
    }
    platform::DispatchQueue::main().async([this] { takeBackRefused(); });
}

void BinFileWork::takeBackRefused()
{
    std::vector<Refused> batches;
    {
        std::lock_guard lock(m_mutex);
        batches.swap(m_refused);
    }
    std::vector<RefusedTrashMoves::Refusal> refusals;
    std::vector<RefusedTrashMoves::Refusal> notDone;
    std::vector<std::shared_ptr<Sequence>> records;
    std::vector<std::shared_ptr<Sequence>> keptRecords;
    std::vector<RefusedTrashMoves::Refusal> keptRefusals;
    QStringList keptDone;
    for (const Refused &batch : batches) {
        std::vector<std::shared_ptr<Sequence>> held;
        if (const auto found = m_records.find(batch.batch); found != m_records.end()) {
            held = std::move(found->second);
            m_records.erase(found);
        }
        for (size_t i = 0; i < batch.removals.size(); ++i) {
            const RefusedTrashMoves::Refusal refusal{
                batch.removals[i].path, batch.outcomes[i].file, batch.removals[i].trashName, batch.outcomes[i].why,
                batch.outcomes[i].kind == RemovedShotFiles::Outcome::Kind::NotDone};
            if (batch.recordsKept)
                keptRefusals.push_back(refusal);
            else if (batch.outcomes[i].kind == RemovedShotFiles::Outcome::Kind::NotDone)
                notDone.push_back(refusal); // its file stays listed; the next start tries again
            else
                refusals.push_back(refusal);
        }
        if (batch.recordsKept) {
            keptRecords.insert(keptRecords.end(), held.begin(), held.end());
            keptDone.append(batch.done);
        } else {
            records.insert(records.end(), held.begin(), held.end());
        }
    }
    // Told once for all that came back together.
    if (!refusals.empty())
        RefusedTrashMoves::takeBack(refusals, records);
    if (!keptRecords.empty())
        RefusedTrashMoves::finish(keptRecords, keptDone, keptRefusals);
    if (!notDone.empty())
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("BinFileWork: %1 shot files are not in the trash yet (%2); the next start tries again")
                   .arg(notDone.size())
                   .arg(notDone.front().why);
}

bool BinFileWork::isMoving(const Sequence *sequence) const
{
    return std::any_of(m_records.begin(), m_records.end(), [sequence](const auto &batch) {
        return std::any_of(batch.second.begin(), batch.second.end(),
                           [sequence](const std::shared_ptr<Sequence> &held) { return held.get() == sequence; });
    });
}

void BinFileWork::wait()
{
    waitForThread();
    takeBackRefused();
}

void BinFileWork::waitForThread()
{
    m_queue->sync([] {});
}

bool BinFileWork::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    const quint64 asked = m_asked.load();
    const bool done = platform::waitForQueueUntil(*m_queue, deadline);
    if (!done)
        m_givenUp = std::max(m_givenUp.load(), asked);
    takeBackRefused();
    return done;
}

void BinFileWork::finishAtQuit(std::chrono::steady_clock::time_point deadline)
{
    if (s_made && !s_made->waitUntil(deadline))
        qCWarning(lcSnapshots) << "applicationWillTerminate: the removal of shot files did not end in time; what is "
                                  "left is listed and finished at the next start";
}

} // namespace inkora
