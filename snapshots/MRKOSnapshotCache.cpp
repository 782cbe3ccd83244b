/*
 * Caches decoded MRKOSnapshot objects in a map keyed by the file's complete base name, guarded by
 * a single mutex. Each hit or insert stamps the entry with an increasing use counter and an expiry
 * of now plus kTimeToLive. evictLocked drops the least recently used entries while a limit is
 * exceeded, and scheduleSweepLocked keeps one main run-loop timer set for the earliest expiry.
 * sweep removes the expired entries and reschedules.
 */
#include "snapshots/MRKOSnapshotCache.h"

#include "platform/Clock.h"
#include "platform/Services.h"
#include "snapshots/MRKOSnapshot.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

double now()
{
    return platform::services().clock->now();
}

} // namespace

MRKOSnapshotCache &MRKOSnapshotCache::sharedCache()
{
    // Never destroyed: workers may still touch it while the process ends.
    static MRKOSnapshotCache *const s_shared = new MRKOSnapshotCache;
    return *s_shared;
}

void MRKOSnapshotCache::resetShared()
{
    MRKOSnapshotCache &cache = sharedCache();
    // Declared before the lock_guard, so it is destroyed after the lock is released and the
    // snapshots are freed unlocked.
    std::map<QString, Entry> released; // let go outside the lock
    const std::lock_guard lock(cache.m_mutex);
    released.swap(cache.m_entries);
    cache.m_totalCost = 0;
    cache.m_useCounter = 0;
    if (cache.m_sweepTimer != 0)
        platform::RunLoop::main().cancel(cache.m_sweepTimer);
    cache.m_sweepTimer = 0;
    cache.m_sweepAt = 0;
}

QString MRKOSnapshotCache::keyWithURL(const QString &path)
{
    // Only the last extension is stripped: "/a/shot.iksnapshot" and "/b/shot.iksnapshot" both map
    // to "shot" and share one entry.
    return QFileInfo(path).completeBaseName();
}

std::shared_ptr<MRKOSnapshot> MRKOSnapshotCache::snapshotWithURL(const QString &path)
{
    const QString key = keyWithURL(path);
    if (key.isEmpty())
        return nullptr;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            // A hit counts as a use and moves the expiry another 60 s ahead.
            touchLocked(it->second, true);
            return it->second.snapshot;
        }
    }
    // Read outside the lock: a large archive takes a while and other threads keep using the cache.
    std::shared_ptr<MRKOSnapshot> snapshot = MRKOSnapshot::snapshotWithContentsOfFile(path);
    // Two threads that miss the same key may both read the file; the later add replaces the
    // earlier entry.
    if (snapshot)
        addSnapshotForURL(snapshot, path);
    return snapshot;
}

void MRKOSnapshotCache::addSnapshotForURL(const std::shared_ptr<MRKOSnapshot> &snapshot, const QString &path)
{
    const QString key = keyWithURL(path);
    if (!snapshot || key.isEmpty())
        return;
    const std::lock_guard lock(m_mutex);
    // operator[] creates a zero-cost entry for a new key, and subtracting the old cost first keeps
    // m_totalCost right when a key is replaced.
    Entry &entry = m_entries[key];
    m_totalCost -= entry.cost;
    entry.snapshot = snapshot;
    entry.cost = snapshot->cost();
    m_totalCost += entry.cost;
    touchLocked(entry, true);
    // Eviction runs after the add, so the new entry counts toward the limits but is protected as
    // keep.
    evictLocked(key);
}

void MRKOSnapshotCache::removeObjectForURL(const QString &path)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(keyWithURL(path));
    if (it == m_entries.end())
        return;
    m_totalCost -= it->second.cost;
    m_entries.erase(it);
}

void MRKOSnapshotCache::cancelTimerForURL(const QString &path)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(keyWithURL(path));
    if (it != m_entries.end())
        it->second.expiry = std::numeric_limits<double>::infinity();
}

void MRKOSnapshotCache::updateTimerForURL(const QString &path)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(keyWithURL(path));
    if (it != m_entries.end())
        touchLocked(it->second, true);
}

bool MRKOSnapshotCache::containsURL(const QString &path) const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.count(keyWithURL(path)) > 0;
}

size_t MRKOSnapshotCache::count() const
{
    const std::lock_guard lock(m_mutex);
    return m_entries.size();
}

qint64 MRKOSnapshotCache::totalCost() const
{
    const std::lock_guard lock(m_mutex);
    return m_totalCost;
}

void MRKOSnapshotCache::touchLocked(Entry &entry, bool armRemoval)
{
    // The counter only grows, so the smallest lastUse marks the least recently used entry.
    entry.lastUse = ++m_useCounter;
    if (armRemoval) {
        entry.expiry = now() + kTimeToLive;
        scheduleSweepLocked();
    }
}

void MRKOSnapshotCache::evictLocked(const QString &keep)
{
    // The entry just added stays even when it alone passes the cost limit: its file may not be written yet.
    while (m_entries.size() > kCountLimit || (m_totalCost > kTotalCostLimit && m_entries.size() > 1)) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            // A linear scan for the smallest lastUse other than keep; with 10 entries, adding an
            // 11th evicts the oldest of the other ten.
            if (it->first != keep && (oldest == m_entries.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        }
        // Only keep remains, so nothing more can go.
        if (oldest == m_entries.end())
            return;
        m_totalCost -= oldest->second.cost;
        m_entries.erase(oldest);
    }
}

void MRKOSnapshotCache::scheduleSweepLocked()
{
    // Every entry is scanned, so an expiry that moved later can leave the timer early; sweep then
    // removes nothing and reschedules.
    double earliest = std::numeric_limits<double>::infinity();
    for (const auto &[key, entry] : m_entries)
        earliest = std::min(earliest, entry.expiry);
    if (!std::isfinite(earliest))
        return;
    // A sweep already due no later than the earliest expiry serves; otherwise move it earlier.
    if (m_sweepTimer != 0 && m_sweepAt <= earliest)
        return;
    if (m_sweepTimer != 0)
        platform::RunLoop::main().cancel(m_sweepTimer);
    m_sweepAt = earliest;
    // Expiries already in the past are clamped to a zero delay.
    m_sweepTimer = platform::RunLoop::main().schedule(std::max(0.0, earliest - now()), [this] { sweep(); });
}

void MRKOSnapshotCache::sweep()
{
    std::vector<std::shared_ptr<MRKOSnapshot>> released; // let go outside the lock
    const std::lock_guard lock(m_mutex);
    // The timer has fired, so its id is forgotten before any rescheduling.
    m_sweepTimer = 0;
    m_sweepAt = 0;
    const double time = now();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.expiry <= time) {
            m_totalCost -= it->second.cost;
            // Moving the snapshot into released defers its destruction until after the lock_guard,
            // which is declared later and so destroyed first.
            released.push_back(std::move(it->second.snapshot));
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    scheduleSweepLocked();
}
