/*
 * Keeps a process-wide list of named work in progress, plus a counter of progress that can be
 * bumped from a signal handler. Each WorkUnderWay adds an entry with a fresh id and its start time
 * when constructed, and removes that entry by id when destroyed. Destroying it also counts as
 * moving. The list is guarded by a timed mutex, so underWay() can give up on a held list instead
 * of blocking.
 */
#include "platform/WorkUnderWay.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::atomic<std::uint64_t> s_moves = 0;
// moved() and moves() touch only this counter, so it must work without a lock to be callable from
// a signal handler.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "bumped from a signal handler");

struct Entry
{
    std::uint64_t id = 0;
    const char *what = nullptr;
    QString where;
    std::chrono::steady_clock::time_point since;
};

struct Registry
{
    std::timed_mutex mutex;
    std::vector<Entry> entries;
    // Grows by one with each construction, so every entry's id is unique and a destructor removes
    // only its own entry, even when two entries share what and where.
    std::uint64_t lastId = 0;
};

// Never destroyed: a watch may read it while the process's static objects go.
Registry &registry()
{
    static auto *const s_registry = new Registry;
    return *s_registry;
}

} // namespace

WorkUnderWay::WorkUnderWay(const char *what, const QString &where)
{
    Registry &r = registry();
    // Taken before locking, so any wait for the lock counts toward the age underWay() reports.
    const auto since = std::chrono::steady_clock::now();
    std::lock_guard lock(r.mutex);
    m_id = ++r.lastId;
    r.entries.push_back({m_id, what, where, since});
}

WorkUnderWay::~WorkUnderWay()
{
    {
        Registry &r = registry();
        std::lock_guard lock(r.mutex);
        std::erase_if(r.entries, [this](const Entry &entry) { return entry.id == m_id; });
    }
    // Called after the lock is released.
    moved();
}

void WorkUnderWay::moved()
{
    s_moves.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t WorkUnderWay::moves()
{
    return s_moves.load(std::memory_order_relaxed);
}

QStringList WorkUnderWay::underWay()
{
    Registry &r = registry();
    std::unique_lock lock(r.mutex, std::defer_lock);
    // After 200 ms the one-line note is returned in place of the list.
    if (!lock.try_lock_for(std::chrono::milliseconds(200)))
        return {QStringLiteral("(the list of the work under way is held)")};
    const auto now = std::chrono::steady_clock::now();
    QStringList seen;
    QStringList named;
    for (const Entry &entry : r.entries) {
        QString text = QLatin1String(entry.what);
        if (!entry.where.isEmpty())
            text += QLatin1Char(' ') + entry.where;
        // A file's write that a named operation makes names the same thing again.
        if (seen.contains(text))
            continue;
        seen.append(text);
        // Truncated to whole seconds, so 1.9 s shows as "1 s".
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - entry.since).count();
        named.append(QStringLiteral("%1 (%2 s)").arg(text).arg(seconds));
    }
    return named;
}

} // namespace platform
