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
// base64, so that no name can break the line. The child greets first, once it has started, and tells the record of a
// move ("recorded <info file>") before the file goes in. A request "<path> <name> <info file>" asks it to forget that
// record, which a move of the file ended before its rename left.
constexpr const char *kGreeting = "ready";
const QByteArray kRecorded = QByteArrayLiteral("recorded ");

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

/// Reads the lines up to the answer of a move, noting the record it tells of in `recorded`; as readLine.
bool readAnswer(int fd, QByteArray &buffer, QByteArray *line, std::chrono::steady_clock::time_point deadline,
                bool *timedOut, QString *recorded)
{
    while (readLine(fd, buffer, line, deadline, false, timedOut)) {
        if (!line->startsWith(kRecorded))
            return true;
        *recorded = text(line->mid(kRecorded.size()));
    }
    return false;
}

/// Reads what a child that has ended left unread, for the record of a move it tells of.
void readRecorded(int fd, QByteArray &buffer, QString *recorded)
{
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            buffer.append(chunk, n);
    }
    for (const QByteArray &line : buffer.split('\n')) {
        if (line.startsWith(kRecorded))
            *recorded = text(line.mid(kRecorded.size()));
    }
    buffer.clear();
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

/// A child that was let go before it ended (killed while stuck in the file system, or asked to forget a record), and
/// the file it was asked to move and did not answer for (empty: it had answered); reaped once it ends. Killed inside a
/// rename, it may still finish that rename.
struct Left
{
    pid_t pid = -1;
    QString path;
    int link = -1;     // read, once it has ended, for the record its move made, and closed
    QByteArray buffer; // what was read of its lines
    QString recorded;  // the record its move made, once told
};
std::mutex s_leftMutex;
std::vector<Left> s_left;

/// Starts the program again as a mover, its standard input and output on a socket whose other end is `link`.
bool spawnMover(pid_t *child, int *link)
{
    // The running program's own file, even once an upgrade has replaced or removed it under its name.
    char self[] = "/proc/self/exe";
    // A socket, not pipes: a child that died breaks the link with an error here, never with a signal.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    char argument[] = "--inkora-trash-mover";
    char *argv[] = {self, argument, nullptr};
    const int spawned = ::posix_spawn(child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return false;
    }
    *link = ends[0];
    return true;
}

/// Asks a child of its own to forget the record a move of `path` left, and lets it go: it ends once it has, and
/// nothing here waits for a trash that may not answer.
void forgetRecord(const QString &recorded, const QString &path)
{
    pid_t child = -1;
    int link = -1;
    if (!spawnMover(&child, &link))
        return;
    (void)writeAll(link, field(path) + ' ' + field(QString()) + ' ' + field(recorded) + '\n', MSG_NOSIGNAL);
    ::shutdown(link, SHUT_WR);
    const std::lock_guard lock(s_leftMutex);
    s_left.push_back({child, QString(), link, {}, {}});
}

/// A child that has ended: what it left unread tells whether its move made a record that stays behind now, its file
/// still in its place; such a record is forgotten.
void settleEnded(Left &ended)
{
    if (ended.link >= 0) {
        readRecorded(ended.link, ended.buffer, &ended.recorded);
        ::close(ended.link);
        ended.link = -1;
    }
    if (!ended.recorded.isEmpty() && !ended.path.isEmpty() && !isGone(ended.path))
        forgetRecord(ended.recorded, ended.path);
}

void reapLeftChildren()
{
    std::vector<Left> ended;
    {
        const std::lock_guard lock(s_leftMutex);
        for (auto it = s_left.begin(); it != s_left.end();) {
            if (::waitpid(it->pid, nullptr, WNOHANG) == 0) {
                ++it;
                continue;
            }
            ended.push_back(std::move(*it));
            it = s_left.erase(it);
        }
    }
    for (Left &left : ended)
        settleEnded(left);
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
    pid_t child = -1;
    int link = -1;
    if (!spawnMover(&child, &link))
        return false;
    m_child = child;
    m_link = link;
    m_buffer.clear();
    m_ready = false;
    return true;
}

void TrashMover::stop()
{
    if (m_child < 0)
        return;
    ::shutdown(m_link, SHUT_WR); // a mover that is not stuck ends at the end of its input
    // One that is not stuck ends at once; one that does not is killed and left: it ends only once the file system
    // answers, which nothing here waits for.
    bool ended = false;
    for (int tries = 0; !m_stuck && tries < 100 && !ended; ++tries) {
        ended = ::waitpid(m_child, nullptr, WNOHANG) != 0;
        if (!ended)
            ::usleep(10000);
    }
    if (!ended) {
        ::kill(m_child, SIGKILL);
        ended = ::waitpid(m_child, nullptr, WNOHANG) != 0;
    }
    Left left{m_child, std::exchange(m_path, {}), std::exchange(m_link, -1), std::exchange(m_buffer, {}),
              std::exchange(m_recorded, {})};
    m_child = -1;
    if (ended) {
        settleEnded(left);
        return;
    }
    const std::lock_guard lock(s_leftMutex);
    s_left.push_back(std::move(left));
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
        if (!readLine(m_link, m_buffer, &greeting, std::chrono::steady_clock::now() + kStartsWithin, false) ||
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
    m_path = path; // until answered
    m_recorded.clear();
    const bool asked = writeAll(m_link, field(path) + ' ' + field(name) + '\n', MSG_NOSIGNAL);
    QByteArray line;
    bool timedOut = false;
    if (!asked || !readAnswer(m_link, m_buffer, &line, deadline, &timedOut, &m_recorded)) {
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
        stop(); // a record its move left, its file still in its place, is forgotten
        return endedUnasked(path);
    }
    m_path.clear();
    m_recorded.clear();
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
        if (fields.size() > 2) {
            const bool forgotten = TrashMove::forgetRecord(text(fields.value(2)), text(fields.value(0)));
            if (!writeAll(STDOUT_FILENO, QByteArray::number(forgotten ? 1 : 0) + '\n'))
                return 1;
            continue;
        }
        const TrashMove done =
            TrashMove::move(text(fields.value(0)), text(fields.value(1)), [&ends](const QString &infoFile) {
                (void)writeAll(STDOUT_FILENO, kRecorded + field(infoFile) + '\n');
                if (ends == "after-record")
                    ::raise(SIGKILL);
                if (ends == "stops-after-record")
                    ::raise(SIGSTOP);
            });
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
