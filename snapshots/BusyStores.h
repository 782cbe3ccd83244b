#pragma once

#include "platform/Alerts.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace inkora {

/// The snapshot stores while another program holds one of them locked (a backup, a file indexer, the sqlite3 shell):
/// busy, not damaged. What could not be opened or saved meanwhile waits in memory, the shots kept on disk too, and is
/// tried again a little later, each try waiting for the lock no longer than StoreDatabase::kBusyWait, so that the main
/// thread goes on with its events meanwhile. Nothing is told unless the lock lasts `kToldAfter`; then once, in plain
/// words, until the stores answer again. States: free, and busy (a try is due). Main thread only.
class BusyStores final
{
public:
    /// Tries the stores again: true once they answered (what waited is saved, or its failure told), false while a
    /// store is still busy.
    using TryAgain = std::function<bool()>;

    explicit BusyStores(TryAgain tryAgain);
    ~BusyStores();
    BusyStores(const BusyStores &) = delete;
    BusyStores &operator=(const BusyStores &) = delete;

    /// The one that tries the roll and the bin again (MRKOPersistentData::tryStoresAgain).
    [[nodiscard]] static BusyStores &shared();
    /// Whether the stores' last failure was another program's lock, outside a quit: then it is noted, to be tried
    /// again and told only if it lasts, and the caller tells nothing. False: the caller tells the failure now.
    [[nodiscard]] static bool waitsForLastFailure();

    /// A store was busy: a try is due `kFirstTryAfter` from now, then at longer spaces up to `kTriesEvery`.
    void noteBusy();
    [[nodiscard]] bool isBusy() const { return m_busy; }
    /// Drops the tries due and forgets the lock, as a new process starts; for test fixtures.
    void reset();

    // Seconds, measured by the media clock.
    static constexpr double kFirstTryAfter = 1.0;
    static constexpr double kTriesEvery = 8.0;
    static constexpr double kToldAfter = 30.0;

    /// What the user is told of a lock that lasts.
    [[nodiscard]] static platform::ErrorReport told();

private:
    void tryNow();
    void tell();

    TryAgain m_tryAgain;
    bool m_busy = false;
    bool m_told = false;
    double m_delay = 0;          // seconds until the next try
    std::uint64_t m_try = 0;     // the timer of the next try
    std::uint64_t m_telling = 0; // the timer that tells of a lock that lasts
};

} // namespace inkora
