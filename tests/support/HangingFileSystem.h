#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <thread>

/// A FUSE file system of the test's own, spoken to through /dev/fuse without a library: it answers the kernel's
/// greeting and nothing after, so that every access below its mount point waits, as on a network or FUSE file
/// system that stopped answering, until it ends; a thread that is killed meanwhile is let go, as a network file
/// system lets it go. Only the test's own main thread is answered, at once and with an
/// error, so that code that waits there on the file system fails its test instead of hanging it. Mounting needs root,
/// in a mount namespace of the test's (`privateMounts`).
class HangingFileSystem final
{
public:
    /// Puts the calling thread, and the threads and programs it starts from now on, into a mount namespace of its own,
    /// whose mounts go with the test; false, with why, where none can be had.
    [[nodiscard]] static bool privateMounts(QString *why);

    /// Mounted over a folder (made when missing), or over a file that exists: then only that file stops answering.
    explicit HangingFileSystem(const QString &mountPoint);
    ~HangingFileSystem();
    HangingFileSystem(const HangingFileSystem &) = delete;
    HangingFileSystem &operator=(const HangingFileSystem &) = delete;

    /// Mounted, with why not in `failure`.
    [[nodiscard]] bool isMounted() const { return m_mounted; }
    [[nodiscard]] QString failure() const { return m_failure; }
    /// How many requests it has been asked and holds.
    [[nodiscard]] int heldRequests() const { return m_held; }
    /// How many requests the test's main thread made; each was answered with an error.
    [[nodiscard]] int mainThreadRequests() const { return m_mainThread; }
    /// Ends every wait with an error and unmounts: the folder below shows again.
    void end();

private:
    void serve();
    void answerWithError(std::uint64_t unique, int error) const;
    /// Whether the thread is killed (its process ends), or gone.
    [[nodiscard]] static bool isBeingKilled(std::uint32_t thread);

    QString m_mountPoint;
    QString m_failure;
    int m_fd = -1;
    bool m_mounted = false;
    std::atomic_bool m_ending = false;
    std::atomic_int m_held = 0;
    std::atomic_int m_mainThread = 0;
    std::thread m_server;
};
