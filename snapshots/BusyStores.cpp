/*
 * Tracks a lock that another program holds on the snapshot stores, and retries on the main run
 * loop until the stores answer. noteBusy sets two timers: a retry and a one-time warning. tryNow
 * calls the TryAgain callback. If the stores are still busy, it schedules itself again with a
 * doubled delay; once they answer, reset cancels both timers and clears the flags. Callers reach
 * this through waitsForLastFailure after a store fails.
 */
#include "snapshots/BusyStores.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/StoreDatabase.h"

#include <algorithm>
#include <utility>

namespace inkora {

BusyStores::BusyStores(TryAgain tryAgain) : m_tryAgain(std::move(tryAgain))
{
    // Made first, the run loop goes last: the tries due are dropped from it at the end.
    (void)platform::RunLoop::main();
}

BusyStores::~BusyStores()
{
    // Cancels both timers, so that neither lambda, which captures this, runs after the object is
    // gone.
    reset();
}

BusyStores &BusyStores::shared()
{
    // The roll is reached only when a try is due, from the event loop: never while it is being made.
    static BusyStores stores([] { return MRKOPersistentData::sharedData().tryStoresAgain(); });
    return stores;
}

bool BusyStores::waitsForLastFailure()
{
    const StoreDatabase &database = StoreDatabase::shared();
    // If the stores are not busy, or the program is quitting, nothing is retried and the caller
    // reports the failure itself.
    if (!database.isBusy() || database.isQuitting())
        return false;
    shared().noteBusy();
    return true;
}

void BusyStores::noteBusy()
{
    if (m_busy)
        return; // a try is due, or under way and sees the lock itself
    m_busy = true;
    m_told = false;
    // Each new lock restarts the back-off at kFirstTryAfter and clears m_told, so a later lock
    // that lasts is told again.
    m_delay = kFirstTryAfter;
    qCInfo(lcSnapshots) << "BusyStores: another program is using the snapshot stores; what waits is tried again later";
    m_try = platform::RunLoop::main().schedule(m_delay, [this] { tryNow(); });
    m_telling = platform::RunLoop::main().schedule(kToldAfter, [this] { tell(); });
}

void BusyStores::tryNow()
{
    m_try = 0;
    if (!m_tryAgain()) {
        // The delays run 1, 2, 4, 8, 8… seconds: min(2, 8) = 2, then 4, then 8, then min(16, 8) =
        // 8.
        m_delay = std::min(m_delay * 2, kTriesEvery);
        m_try = platform::RunLoop::main().schedule(m_delay, [this] { tryNow(); });
        return;
    }
    qCInfo(lcSnapshots) << "BusyStores: the snapshot stores answer again";
    reset();
}

void BusyStores::tell()
{
    m_telling = 0;
    // If the stores answered before kToldAfter, m_busy is false and nothing is said; otherwise
    // exchange lets the alert appear only once per lock.
    if (!m_busy || std::exchange(m_told, true))
        return;
    qCWarning(lcSnapshots).noquote()
        << QStringLiteral("BusyStores: another program has used the snapshot stores for %1 seconds; told")
               .arg(kToldAfter);
    if (platform::Alerts *alerts = platform::services().alerts.get())
        (void)alerts->presentError(told());
}

void BusyStores::reset()
{
    if (m_try)
        platform::RunLoop::main().cancel(std::exchange(m_try, 0));
    if (m_telling)
        platform::RunLoop::main().cancel(std::exchange(m_telling, 0));
    m_busy = false;
    m_told = false;
}

platform::ErrorReport BusyStores::told()
{
    return {QStringLiteral("Snapshots"), 0, QStringLiteral("Your snapshots cannot be saved at the moment."),
            QStringLiteral("Another program, perhaps a backup or a file indexer, is using Inkora's snapshot store in "
                           "\u201c%1\u201d.")
                .arg(MRKOUtils::applicationSupportDir()),
            QStringLiteral("Your snapshots are kept, and Inkora saves them as soon as the other program is done with "
                           "the store.")};
}

} // namespace inkora
