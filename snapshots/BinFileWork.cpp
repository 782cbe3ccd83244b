#include "snapshots/BinFileWork.h"

#include "foundation/InkoraLog.h"
#include "platform/Dispatch.h"
#include "snapshots/RefusedTrashMoves.h"
#include "snapshots/Sequence.h"

#include <algorithm>

namespace inkora {

namespace {
BinFileWork *s_made = nullptr; // main thread only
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
    async([this, batch, removals = std::move(removals)](const std::function<bool()> &givenUp) {
        Refused refused{batch, {}, {}};
        for (const RemovedShotFiles::Removal &removal : removals) {
            if (givenUp())
                break; // still listed: the next start finishes it
            const RemovedShotFiles::Outcome outcome = RemovedShotFiles::carryOut(removal);
            if (outcome.kind == RemovedShotFiles::Outcome::Kind::Done) {
                // At once: a file the user takes back out of the desktop's trash must not go there again.
                RemovedShotFiles::drop(removal.path);
            } else if (outcome.kind == RemovedShotFiles::Outcome::Kind::Refused) {
                refused.removals.push_back(removal);
                refused.outcomes.push_back(outcome);
            }
        }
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
    std::vector<std::shared_ptr<Sequence>> records;
    for (const Refused &batch : batches) {
        if (const auto held = m_records.find(batch.batch); held != m_records.end()) {
            records.insert(records.end(), held->second.begin(), held->second.end());
            m_records.erase(held);
        }
        for (size_t i = 0; i < batch.removals.size(); ++i) {
            refusals.push_back(
                {batch.removals[i].path, batch.outcomes[i].file, batch.removals[i].trashName, batch.outcomes[i].why});
        }
    }
    // Told once for all that came back together.
    if (!refusals.empty())
        RefusedTrashMoves::takeBack(refusals, records);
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
