#include "tests/support/HangingFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

bool HangingFileSystem::privateMounts(QString *why)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

HangingFileSystem::HangingFileSystem(const QString &mountPoint) : m_mountPoint(mountPoint)
{
    // Over a file the mount is a file: only that name stops answering, its folder answers as before.
    const bool overAFile = QFileInfo(mountPoint).isFile();
    if (!overAFile && !QDir().mkpath(mountPoint)) {
        m_failure = QStringLiteral("%1 cannot be made").arg(mountPoint);
        return;
    }
    // Not handed to the programs the test starts: the connection ends once the test closes it.
    m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        m_failure = QStringLiteral("/dev/fuse cannot be opened (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const QByteArray options = "fd=" + QByteArray::number(m_fd) + ",rootmode=" + (overAFile ? "100000" : "40000") +
                               ",user_id=" + QByteArray::number(::getuid()) +
                               ",group_id=" + QByteArray::number(::getgid()) + ",allow_other";
    if (::mount("inkora-hanging", QFile::encodeName(mountPoint).constData(), "fuse", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_failure =
            QStringLiteral("no FUSE mount at %1 (%2)").arg(mountPoint, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_mounted = true;
    m_server = std::thread([this] { serve(); });
}

HangingFileSystem::~HangingFileSystem()
{
    end();
}

void HangingFileSystem::end()
{
    if (m_server.joinable()) {
        m_ending = true;
        m_server.join();
    }
    if (m_fd >= 0) {
        ::close(m_fd); // the kernel ends what waits on it with an error
        m_fd = -1;
    }
    if (m_mounted) {
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
        m_mounted = false;
    }
}

void HangingFileSystem::serve()
{
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 1024 * 1024);
    struct Held
    {
        std::uint64_t unique = 0;
        std::uint32_t thread = 0;
    };
    std::vector<Held> held;
    while (!m_ending) {
        // The kernel waits for the answer to a request it handed over even in a thread that is killed: the process
        // could never end. A network file system lets such a thread go; so does this one, with an error.
        std::erase_if(held, [this](const Held &request) {
            if (!isBeingKilled(request.thread))
                return false;
            answerWithError(request.unique, EINTR);
            return true;
        });
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n < ssize_t(sizeof(fuse_in_header)))
            continue;
        fuse_in_header header;
        std::memcpy(&header, buffer.data(), sizeof header);
        // Forgets and interrupts take no answer; the kernel's greeting comes from the thread that mounts.
        const bool answered = header.opcode != FUSE_FORGET && header.opcode != FUSE_BATCH_FORGET &&
                              header.opcode != FUSE_INTERRUPT && header.opcode != FUSE_INIT;
        if (answered && header.pid == std::uint32_t(::getpid())) {
            ++m_mainThread;
            answerWithError(header.unique, EIO);
            continue;
        }
        if (header.opcode != FUSE_INIT) {
            ++m_held; // never answered, unless its thread is killed
            held.push_back({header.unique, header.pid});
            continue;
        }
        struct
        {
            fuse_out_header header;
            fuse_init_out init;
        } reply = {};
        reply.header.len = sizeof reply;
        reply.header.unique = header.unique;
        reply.init.major = FUSE_KERNEL_VERSION;
        reply.init.minor = FUSE_KERNEL_MINOR_VERSION;
        reply.init.max_write = 4096;
        reply.init.time_gran = 1;
        (void)::write(m_fd, &reply, sizeof reply);
    }
}

void HangingFileSystem::answerWithError(std::uint64_t unique, int error) const
{
    fuse_out_header refused = {};
    refused.len = sizeof refused;
    refused.error = -error;
    refused.unique = unique;
    (void)::write(m_fd, &refused, sizeof refused);
}

bool HangingFileSystem::isBeingKilled(std::uint32_t thread)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(thread));
    if (!status.open(QIODevice::ReadOnly))
        return true; // gone
    constexpr std::uint64_t kKill = std::uint64_t(1) << (SIGKILL - 1);
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The thread's own pending signals, and its process's: a process's end puts SIGKILL in each thread's.
        if (!line.startsWith("SigPnd:") && !line.startsWith("ShdPnd:"))
            continue;
        if (line.mid(7).trimmed().toULongLong(nullptr, 16) & kKill)
            return true;
    }
    return false;
}
