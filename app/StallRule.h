#pragma once

#include <chrono>
#include <cstdint>

namespace inkora {

/// Tells from looks at the program whether it still moves. Something moved between two looks when work got done or
/// the main thread's event loop turned (the count of moves changed), or when the program's threads worked for at
/// least `kWorkingSharePercent` of the time between the looks, as a long start or an encoding of drawings does without
/// finishing anything. Stalled once nothing moved for the bound: a slow disk that gets a part done now and then never
/// is.
class StallRule final
{
public:
    /// What a look found.
    struct Look
    {
        std::chrono::steady_clock::time_point at;
        std::uint64_t moves = 0;        // work done and event loop turns so far
        std::chrono::nanoseconds cpu{}; // the time the program's threads have run so far, the watch's own left out
    };
    /// Of one processor: a thread that waits on a disk or on another process runs for no time at all, and a program
    /// whose threads only wake now and then (a timer, a look whether a stuck write has ended) runs for well under a
    /// hundredth of the time, while one that works gets far more even on a busy machine.
    static constexpr int kWorkingSharePercent = 2;

    explicit StallRule(std::chrono::milliseconds bound) : m_bound(bound) {}

    /// The first look, from which the bound counts.
    void start(const Look &look);
    /// Takes a look; true once nothing moved for the bound.
    [[nodiscard]] bool isStalled(const Look &look);
    /// For how long nothing had moved at the last look.
    [[nodiscard]] std::chrono::milliseconds stillFor() const;

private:
    std::chrono::milliseconds m_bound;
    Look m_last;
    std::chrono::steady_clock::time_point m_movedAt;
};

} // namespace inkora
