#pragma once

#include <QString>

#include <atomic>
#include <thread>

/// A FUSE file system of the test's own, spoken to through /dev/fuse without a library: it answers the kernel's
/// greeting and nothing after, so that every access below its mount point waits, as on a network or FUSE file
/// system that stopped answering, until it ends. Mounting needs root, in a mount namespace of the test's.
class HangingFileSystem final
{
public:
    explicit HangingFileSystem(const QString &mountPoint);
    ~HangingFileSystem();
    HangingFileSystem(const HangingFileSystem &) = delete;
    HangingFileSystem &operator=(const HangingFileSystem &) = delete;

    /// Mounted, with why not in `failure`.
    [[nodiscard]] bool isMounted() const { return m_mounted; }
    [[nodiscard]] QString failure() const { return m_failure; }
    /// How many requests it has been asked and holds.
    [[nodiscard]] int heldRequests() const { return m_held; }
    /// Ends every wait with an error and unmounts: the folder below shows again.
    void end();

private:
    void serve();

    QString m_mountPoint;
    QString m_failure;
    int m_fd = -1;
    bool m_mounted = false;
    std::atomic_bool m_ending = false;
    std::atomic_int m_held = 0;
    std::thread m_server;
};
