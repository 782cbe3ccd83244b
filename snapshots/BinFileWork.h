#pragma once

#include "snapshots/RemovedShotFiles.h"

#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class Sequence;
namespace platform {
class DispatchQueue;
}

namespace inkora {

/// The file work of the bin and of the removals a start finishes: deletions and moves to the system's trash run in
/// order on a thread of their own, each step ending in bounded time. Files the trash refuses go back into Recently
/// Deleted on the main thread. A wait with a deadline gives up on the steps not begun by then; their files stay listed
/// and the next start finishes them. One instance; main thread only, but where said.
class BinFileWork final
{
public:
    /// Run on the bin's thread; `givenUp` tells whether the work not begun is to be left for the next start.
    using Work = std::function<void(const std::function<bool()> &givenUp)>;

    [[nodiscard]] static BinFileWork &shared();
    ~BinFileWork();
    BinFileWork(const BinFileWork &) = delete;
    BinFileWork &operator=(const BinFileWork &) = delete;

    /// Runs the work after the work asked for before it.
    void async(Work work);
    /// Carries out the listed removals in order, each dropped from the list soon after it is done. Those the trash
    /// refuses go back into Recently Deleted, as `records` (the bin's sequences the files belonged to) held them, or
    /// made from the files themselves. Moves whose records the bin kept (`recordKept`) are handed to the bin once
    /// over, with what became of each, and leave the list there, with their records. Moves to the trash run in a
    /// child process (platform::TrashMover): one the trash does not answer within its bound stays listed, as do the
    /// moves after it.
    void carryOut(std::vector<RemovedShotFiles::Removal> removals, std::vector<std::shared_ptr<Sequence>> records = {});
    /// Whether the bin's sequence is among the `records` of moves not handed back yet: its shot may be in the trash
    /// already, or may yet come back.
    [[nodiscard]] bool isMoving(const Sequence *sequence) const;
    /// Waits until the work asked for so far has run, and what it left to the main thread.
    void wait();
    /// Waits until the work asked for so far has run; what it left to the main thread runs at the next turn.
    void waitForThread();
    /// Waits as `wait` does, until `deadline` at most; false when time ran out: the work not begun by then is given
    /// up on, and what is still running goes on.
    [[nodiscard]] bool waitUntil(std::chrono::steady_clock::time_point deadline);
    /// At a quit: waits until `deadline` at most, with a log line when time ran out; nothing when no work was made.
    static void finishAtQuit(std::chrono::steady_clock::time_point deadline);

private:
    /// What became of a batch's removals that did not simply go: refused, or not answered in time; and, for a batch
    /// whose records the bin kept, the files that went.
    struct Refused
    {
        quint64 batch = 0;
        std::vector<RemovedShotFiles::Removal> removals;
        std::vector<RemovedShotFiles::Outcome> outcomes;
        bool recordsKept = false;
        QStringList done;
    };

    BinFileWork();
    /// From the bin's thread: refusals for the main thread, which takes them at its next turn or wait.
    void handBack(Refused refused);
    void takeBackRefused();

    std::shared_ptr<platform::DispatchQueue> m_queue;
    std::atomic<quint64> m_asked = 0;   // work asked for so far, counted
    std::atomic<quint64> m_givenUp = 0; // work asked for up to this count is given up on unless it has begun
    quint64 m_batches = 0;
    std::map<quint64, std::vector<std::shared_ptr<Sequence>>> m_records; // by batch, until its refusals are taken
    std::mutex m_mutex;
    std::vector<Refused> m_refused; // guarded by m_mutex
};

} // namespace inkora
