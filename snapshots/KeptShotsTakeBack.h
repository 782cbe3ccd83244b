#pragma once

#include "snapshots/ShotsKeptAtQuit.h"

#include <QSet>
#include <QStringList>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class MRKOPersistentData;

namespace inkora {

/// Takes the shots kept at the last run back into the roll without holding up the main thread: a worker reads each
/// kept file and gets it ready at its place, and the main thread moves in, records and saves what is ready, a few at
/// a time, while the program answers. Stopped at quit, it keeps what it did not take in for the next start.
/// States: idle, running (the worker goes through the list), done (through, or stopped). Main thread only.
class KeptShotsTakeBack final
{
public:
    /// How many records went to the front sequence of each kind (Snapshots, DazadUdizs).
    using TakenIn = std::function<void(const std::array<int, 2> &toCurrent)>;
    /// Whether the kept file is one of a shot this run could not write.
    using KeptByThisRun = std::function<bool(const QString &kept)>;

    /// `takenIn` runs after each batch that recorded shots.
    KeptShotsTakeBack(MRKOPersistentData &roll, TakenIn takenIn, KeptByThisRun keptByThisRun);
    ~KeptShotsTakeBack();
    KeptShotsTakeBack(const KeptShotsTakeBack &) = delete;
    KeptShotsTakeBack &operator=(const KeptShotsTakeBack &) = delete;

    /// Lists the kept files and takes them in, in the background.
    void start();
    [[nodiscard]] bool isRunning() const;
    /// Ends the take-back: waits at most `within` for the file at hand, records what is ready and saves. What is left
    /// stays kept for the next start.
    void stop(std::chrono::milliseconds within);

    /// What the worker and the main thread share.
    struct State;

private:
    /// Moves in, records and saves what the worker made ready; at the end tells what did not come back.
    void takeInReady();
    void finish(bool stopped);
    [[nodiscard]] bool isNamedByARecord(const QString &place);
    [[nodiscard]] bool record(const ShotsKeptAtQuit::Ready &ready, std::array<int, 2> *toCurrent);

    MRKOPersistentData &m_roll; // not owned; owns this
    TakenIn m_takenIn;
    KeptByThisRun m_keptByThisRun;
    std::shared_ptr<State> m_state;
    enum class Phase : int { Idle = 0, Running = 1, Done = 2 };
    Phase m_phase = Phase::Idle;
    int m_takenBack = 0;
    int m_left = 0;
    QString m_why; // why the last of those left could not go to its place
    QStringList m_damaged;
    QString m_saveFailure;                  // why the last save of what was taken in failed; empty once one succeeded
    std::unique_ptr<QSet<QString>> m_named; // the shot files that records of either store name, once gathered
};

} // namespace inkora
