#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform {

/// A piece of work that may wait on a disk or on another process (a file's write, a store's transaction, a step of the
/// start or of the quit), named while it lasts, so that a program found stuck can say what it could not finish. Its
/// end, each part of it that gets done and each turn of the main thread's event loop count as the program moving.
/// Any thread.
class WorkUnderWay final
{
public:
    /// `what` names the work, as a log line's operation ("Defaults::synchronize"); `where` is what it works on (a
    /// path), or empty.
    explicit WorkUnderWay(const char *what, const QString &where = {});
    /// Counts as moving.
    ~WorkUnderWay();
    WorkUnderWay(const WorkUnderWay &) = delete;
    WorkUnderWay &operator=(const WorkUnderWay &) = delete;

    /// Some work got done: a part of a file reached the disk, an event was handled. Async-signal-safe.
    static void moved();
    /// How often the program has moved so far. Async-signal-safe.
    [[nodiscard]] static std::uint64_t moves();
    /// The work under way, the oldest first, each once as "what where (N s)". A thread that holds the list for more
    /// than a moment (it never waits on anything while it does) is named in place of the list.
    [[nodiscard]] static QStringList underWay();

private:
    std::uint64_t m_id = 0;
};

} // namespace platform
