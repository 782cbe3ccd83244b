/*
 * Reads a file's bytes only when stat shows a regular file (a link followed) within a size limit,
 * and otherwise returns a RegularFile that records why it was refused. examine checks what the
 * name shows. read then opens it without blocking, checks the opened descriptor again with fstat,
 * and reads at most one byte past the limit so that growth since the check is caught. probe runs
 * only the name check, with no size limit. refusal turns outcome, reason and limit into a phrase.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("of an unknown kind");
}

RegularFile refused(RegularFile::Outcome outcome, const QString &reason, qint64 limit)
{
    RegularFile file;
    file.outcome = outcome;
    file.reason = reason;
    file.limit = limit;
    return file;
}

RegularFile failedCall(int error, qint64 limit)
{
    // ENOENT and ENOTDIR both mean nothing lies at the path (a part is absent or not a folder), so
    // they count as Missing; any other errno is Unreadable, with the system's text as the reason.
    const bool missing = error == ENOENT || error == ENOTDIR;
    return refused(missing ? RegularFile::Outcome::Missing : RegularFile::Outcome::Unreadable, systemReason(error),
                   limit);
}

/// What stat(2) says of the path, a link followed.
RegularFile examine(const QByteArray &name, struct stat *status, qint64 limit)
{
    if (::stat(name.constData(), status) != 0)
        return failedCall(errno, limit);
    if (!S_ISREG(status->st_mode))
        return refused(RegularFile::Outcome::NotAFile, kindOf(status->st_mode), limit);
    // A negative limit, as probe passes, skips the size check.
    if (limit >= 0 && status->st_size > limit)
        return refused(RegularFile::Outcome::TooLarge, {}, limit);
    RegularFile file;
    file.outcome = RegularFile::Outcome::Read;
    file.limit = limit;
    return file;
}

} // namespace

RegularFile RegularFile::probe(const QString &path)
{
    struct stat status = {};
    return examine(QFile::encodeName(path), &status, -1);
}

RegularFile RegularFile::read(const QString &path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (RegularFile checked = examine(name, &status, limit); !checked.isRead())
        return checked;
    // Without blocking: a FIFO put in the file's place since the check would wait for a writer that may never come.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failedCall(errno, limit);
    // What was opened counts, not what the name showed before.
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return failedCall(error, limit);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return refused(Outcome::NotAFile, kindOf(status.st_mode), limit);
    }
    if (status.st_size > limit) {
        ::close(fd);
        return refused(Outcome::TooLarge, {}, limit);
    }
    // One byte more than allowed tells a file that grew past the limit since.
    RegularFile file;
    file.limit = limit;
    // The buffer starts at the reported size plus one, at most limit plus one. With a size of 100
    // and a limit of 1000 it holds 101 bytes: one read fills 100, and the next returns 0 for the
    // end.
    file.data.resize(qsizetype(std::min<qint64>(status.st_size, limit) + 1));
    qsizetype filled = 0;
    // The loop ends once filled reaches limit plus one, which means the file holds more than the
    // limit allows.
    while (filled <= limit) {
        if (filled == file.data.size())
            file.data.resize(qsizetype(std::min<qint64>(qint64(file.data.size()) * 2, limit + 1)));
        const ssize_t n = ::read(fd, file.data.data() + filled, size_t(file.data.size() - filled));
        // A read cut short by a signal is retried at the same offset.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failedCall(error, limit);
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    // The file grew past the limit after fstat reported its size.
    if (filled > limit)
        return refused(Outcome::TooLarge, {}, limit);
    // This drops the unused room left at the end of the buffer.
    file.data.truncate(filled);
    file.outcome = Outcome::Read;
    return file;
}

QString RegularFile::refusal() const
{
    switch (outcome) {
    case Outcome::Read:
        return QStringLiteral("was read");
    case Outcome::Missing:
        return QStringLiteral("does not exist");
    case Outcome::Unreadable:
        return QStringLiteral("cannot be read (%1)").arg(reason);
    case Outcome::NotAFile:
        return QStringLiteral("is no regular file (%1)").arg(reason);
    case Outcome::TooLarge:
        return QStringLiteral("is larger than %1 bytes").arg(limit);
    }
    // Reached only for a value outside the enumeration.
    return {};
}

} // namespace platform
