#include "platform/TrashMover.h"

#include "platform/TrashMove.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace platform {

namespace {

// A line each way: the request "<path> <name>", the answer "<outcome> <trashed path> <failure>", each field in
// base64, so that no name can break the line. The child greets first, once it has started.
constexpr const char *kGreeting = "ready";

QByteArray field(const QString &text)
{
    return text.toUtf8().toBase64();
}

QString text(const QByteArray &field)
{
    return QString::fromUtf8(QByteArray::fromBase64(field));
}

/// Reads up to the end of a line into `buffer`; false at the end of the input, or, with `timedOut` set, when
/// `deadline` passes first unless `waitForEver`.
bool readLine(int fd, QByteArray &buffer, QByteArray *line, std::chrono::steady_clock::time_point deadline,
              bool waitForEver, bool *timedOut = nullptr)
{
    for (;;) {
        if (const qsizetype end = buffer.indexOf('\n'); end >= 0) {
            *line = buffer.left(end);
            buffer.remove(0, end + 1);
            return true;
        }
        int timeout = -1;
        if (!waitForEver) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                if (timedOut)
                    *timedOut = true;
                return false;
            }
            timeout = int(std::min<qint64>(left.count(), 60000));
        }
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, timeout);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            return false;
        if (polled == 0)
            continue; // the deadline is checked above
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
}

bool isGone(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT;
}

/// What a child that ended without an answer left: it may have ended after its move, so the file's place tells.
TrashMove endedUnasked(const QString &path)
{
    TrashMove ended;
    if (isGone(path)) {
        ended.outcome = TrashMove::Outcome::Moved;
        return ended;
    }
    ended.outcome = TrashMove::Outcome::Interrupted;
    ended.failure = QStringLiteral("the process that moves files to the trash ended unexpectedly");
    return ended;
}

/// A child that was killed while stuck in the file system, and the file it was asked to move (empty: it had
/// answered); reaped once it ends. Killed inside a rename, it may still finish that rename.
struct Left
{
    pid_t pid = -1;
    QString path;
};
std::mutex s_leftMutex;
std::vector<Left> s_left;

void reapLeftChildren()
{
    const std::lock_guard lock(s_leftMutex);
    std::erase_if(s_left, [](const Left &left) { return ::waitpid(left.pid, nullptr, WNOHANG) != 0; });
}

} // namespace

TrashMover::TrashMover() = default;

TrashMover::~TrashMover()
{
    stop();
}

bool TrashMover::start()
{
    reapLeftChildren();
    // The running program's own file, even once an upgrade has replaced or removed it under its name.
    char self[] = "/proc/self/exe";
    // A socket, not pipes: a child that died breaks the link with an error here, never with a signal.
    int link[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, link[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, link[1], STDOUT_FILENO);
    char argument[] = "--inkora-trash-mover";
    char *argv[] = {self, argument, nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(link[1]);
    if (spawned != 0) {
        ::close(link[0]);
        return false;
    }
    m_child = child;
    m_link = link[0];
    m_ready = false;
    return true;
}

void TrashMover::stop()
{
    if (m_child < 0)
        return;
    ::close(m_link); // a mover that is not stuck ends at the end of its input
    m_link = -1;
    // One that is not stuck ends at once; one that does not is killed and left: it ends only once the file system
    // answers, which nothing here waits for.
    for (int tries = 0; !m_stuck && tries < 100; ++tries) {
        if (::waitpid(m_child, nullptr, WNOHANG) != 0) {
            m_child = -1;
            return;
        }
        ::usleep(10000);
    }
    ::kill(m_child, SIGKILL);
    if (::waitpid(m_child, nullptr, WNOHANG) == 0) {
        const std::lock_guard lock(s_leftMutex);
        s_left.push_back({m_child, m_stuck ? m_path : QString()});
    }
    m_child = -1;
}

bool TrashMover::mayStillMove(const QString &path)
{
    reapLeftChildren();
    const QString clean = QDir::cleanPath(path);
    const std::lock_guard lock(s_leftMutex);
    return std::any_of(s_left.begin(), s_left.end(),
                       [&](const Left &left) { return !left.path.isEmpty() && QDir::cleanPath(left.path) == clean; });
}

std::optional<TrashMove> TrashMover::move(const QString &path, const QString &name, std::chrono::milliseconds bound)
{
    if (m_stuck)
        return std::nullopt;
    if (m_child < 0 && !start()) {
        // No child to be had: moved here, as before.
        return TrashMove::move(path, name);
    }
    if (!m_ready) {
        QByteArray greeting;
        QByteArray buffer;
        if (!readLine(m_link, buffer, &greeting, std::chrono::steady_clock::now() + kStartsWithin, false) ||
            greeting != kGreeting) {
            stop();
            TrashMove failed;
            failed.outcome = TrashMove::Outcome::Interrupted; // it was not asked yet
            failed.failure = QStringLiteral("the process that moves files to the trash did not start");
            return failed;
        }
        m_ready = true;
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    m_path = path;
    const bool asked = writeAll(m_link, field(path) + ' ' + field(name) + '\n', MSG_NOSIGNAL);
    QByteArray buffer;
    QByteArray line;
    bool timedOut = false;
    if (!asked || !readLine(m_link, buffer, &line, deadline, false, &timedOut)) {
        m_stuck = timedOut;
        if (m_stuck && isGone(path)) {
            // The trash has the file, whatever keeps the answer: it is let go, with nothing more to move, and the next
            // move starts another.
            m_path.clear();
            stop();
            m_stuck = false;
            TrashMove moved;
            moved.outcome = TrashMove::Outcome::Moved;
            return moved;
        }
        if (m_stuck)
            return std::nullopt;
        stop();
        return endedUnasked(path);
    }
    const QList<QByteArray> fields = line.split(' ');
    TrashMove answer;
    const int outcome = fields.value(0).toInt();
    answer.outcome = outcome >= 0 && outcome <= int(TrashMove::Outcome::Refused) ? TrashMove::Outcome(outcome)
                                                                                 : TrashMove::Outcome::Refused;
    answer.trashedPath = text(fields.value(1));
    answer.failure = text(fields.value(2));
    return answer;
}

int TrashMover::runIfAsked(int argc, char **argv)
{
    if (argc != 2 || std::strcmp(argv[1], kArgument) != 0)
        return -1;
    const QByteArray ends = qgetenv(kEndsEnvironment);
    if (!writeAll(STDOUT_FILENO, QByteArray(kGreeting) + '\n'))
        return 1;
    QByteArray buffer;
    QByteArray line;
    while (readLine(STDIN_FILENO, buffer, &line, {}, true)) {
        if (ends == "before-move")
            ::raise(SIGKILL);
        if (ends == "stops-before-move")
            ::raise(SIGSTOP);
        const QList<QByteArray> fields = line.split(' ');
        const TrashMove done = TrashMove::move(text(fields.value(0)), text(fields.value(1)));
        if (ends == "after-move" && done.isMoved())
            ::raise(SIGKILL);
        if (ends == "stops-after-move" && done.isMoved())
            ::raise(SIGSTOP);
        const QByteArray answer =
            QByteArray::number(int(done.outcome)) + ' ' + field(done.trashedPath) + ' ' + field(done.failure) + '\n';
        if (!writeAll(STDOUT_FILENO, answer))
            return 1;
    }
    return 0;
}

} // namespace platform
