#include "platform/OwnEntries.h"

#include "platform/Descriptor.h"
#include "platform/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Why what `status` describes is not the user's own entry of that kind; empty when it is.
QString refusal(const struct stat &status, mode_t kind, const char *notKind)
{
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("is a symbolic link");
    if ((status.st_mode & S_IFMT) != kind)
        return QLatin1String(notKind);
    if (status.st_uid != ::getuid())
        return QStringLiteral("belongs to another user");
    return {};
}

const QString kHeld = QStringLiteral("is held by another program for the moment");

/// Why the regular file `status` describes, at `path`, is not the user's own for its second name; empty when it has
/// none or lies where only the user can have named it.
QString linkRefusal(const QString &path, const struct stat &status, const QString &closedTop)
{
    if (!S_ISREG(status.st_mode) || status.st_nlink <= 1)
        return {};
    // A second name elsewhere may be a file anywhere else: taking it in would take in that file.
    const QString links = QStringLiteral("is a hard link (%1 links)").arg(quint64(status.st_nlink));
    QString why;
    if (closedTop.isEmpty() || !isInClosedFolders(path, closedTop, &why))
        return closedTop.isEmpty() ? links : links + QStringLiteral(" and ") + why;
    return {};
}

bool isOwn(const QString &path, mode_t kind, const char *notKind, QString *why, const QString &closedTop = {})
{
    struct stat status = {};
    QString what = ::lstat(QFile::encodeName(path).constData(), &status) != 0 ? systemReason(errno)
                                                                              : refusal(status, kind, notKind);
    if (what.isEmpty())
        what = linkRefusal(path, status, closedTop);
    if (what.isEmpty())
        return true;
    if (why)
        *why = what;
    return false;
}

QDateTime modifiedOf(const struct stat &status)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000,
                                          Qt::UTC);
}

/// Reads the open file to its end, at most `limit` bytes; false, with the reason, on a failed read or a longer file.
bool readAll(int fd, qint64 size, qint64 limit, QByteArray *data, QString *why)
{
    // One byte more than allowed tells a file that grew past the limit since.
    data->resize(qsizetype(std::min<qint64>(size, limit) + 1));
    qint64 filled = 0;
    while (filled <= limit) {
        if (filled == data->size())
            data->resize(qsizetype(std::min<qint64>(qint64(data->size()) * 2, limit + 1)));
        const ssize_t n = ::read(fd, data->data() + filled, size_t(data->size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *why = systemReason(errno);
            return false;
        }
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > limit) {
        *why = QStringLiteral("is larger than %1 bytes").arg(limit);
        return false;
    }
    data->resize(qsizetype(filled));
    return true;
}

/// Sets the open folder to 0700 when it is the user's own, then each folder in it, down to `levels` more, opened
/// from it without following a link.
void makePrivateThrough(int fd, const QString &path, int levels)
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !refusal(status, S_IFDIR, "is no folder").isEmpty())
        return;
    if ((status.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("makeOwnFoldersPrivate: cannot restrict %1 to its owner: %2")
                                               .arg(path, systemReason(errno));
        return;
    }
    if (levels <= 0)
        return;
    // The listing reads through a descriptor of its own; the folders below are opened from `fd`.
    DIR *listing = ::fdopendir(::dup(fd));
    if (!listing)
        return;
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN))
            names.push_back(name);
    }
    ::closedir(listing);
    for (const QByteArray &name : names) {
        const Descriptor child(::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (child.isOpen())
            makePrivateThrough(child.get(), path + QLatin1Char('/') + QFile::decodeName(name), levels - 1);
    }
}

} // namespace

bool isOwnFolder(const QString &path, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat named = {};
    if (::lstat(name.constData(), &named) != 0 || !S_ISLNK(named.st_mode))
        return isOwn(path, S_IFDIR, "is no folder", why);
    // A link in the folder's place is the user's setup (shots kept on a bigger disk): the folder it leads to counts.
    struct stat status = {};
    QString what;
    if (::stat(name.constData(), &status) != 0)
        what = errno == ENOENT ? QStringLiteral("is missing")
                               : QStringLiteral("cannot be reached (%1)").arg(systemReason(errno));
    else
        what = refusal(status, S_IFDIR, "is no folder");
    if (what.isEmpty())
        return true;
    if (why)
        *why = QStringLiteral("leads to %1, which %2").arg(QFileInfo(path).symLinkTarget(), what);
    return false;
}

bool isInClosedFolders(const QString &path, const QString &top, QString *why)
{
    const QString cleanTop = QDir::cleanPath(top);
    const QString cleanPath = QDir::cleanPath(path);
    QString what;
    if (top.isEmpty() || !QDir::isAbsolutePath(cleanTop) || cleanTop == QStringLiteral("/") ||
        !cleanPath.startsWith(cleanTop + QLatin1Char('/')))
        what = QStringLiteral("lies not below %1").arg(top);
    const QStringList below = cleanPath.mid(cleanTop.size() + 1).split(QLatin1Char('/'));
    QString folder = cleanTop;
    // The top itself, then each folder below it, the file's own last. A link at one of them is the user's setup (a
    // data folder or its shots moved to another disk) and is followed: what counts is the folder it leads to, where
    // only its owner can have named a file. The top being closed, a link below it is the user's too.
    for (qsizetype i = 0; what.isEmpty(); folder += QLatin1Char('/') + below[i++]) {
        struct stat status = {};
        if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
            what = QStringLiteral("%1: %2").arg(folder, systemReason(errno));
        else if (const QString refused = refusal(status, S_IFDIR, "is no folder"); !refused.isEmpty())
            what = folder + QLatin1Char(' ') + refused;
        else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            what = QStringLiteral("%1 is open to others' writing").arg(folder);
        if (i + 1 >= below.size())
            break;
    }
    if (what.isEmpty())
        return true;
    if (why)
        *why = what;
    return false;
}

bool isReachedThroughUsersLink(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString at;
    for (const QString &part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += QLatin1Char('/') + part;
        struct stat status = {};
        if (::lstat(QFile::encodeName(at).constData(), &status) != 0)
            return false; // nothing below a missing part is reached at all
        if (S_ISLNK(status.st_mode) && status.st_uid == ::getuid())
            return true;
    }
    return false;
}

bool isOwnFile(const QString &path, QString *why, const QString &closedTop)
{
    return isOwn(path, S_IFREG, "is no regular file", why, closedTop);
}

bool isOwnElseTold(const QString &path, bool folder, const char *who, const QString &closedTop, QString *why)
{
    QString what;
    if (folder ? isOwnFolder(path, &what) : isOwnFile(path, &what, closedTop))
        return true;
    if (why)
        *why = what;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        qCWarning(lcPlatform).noquote() << QStringLiteral("%1: %2 %3; it is not taken in and stays where it is")
                                               .arg(QLatin1String(who), path, what);
    return false;
}

bool isHeldForTheMoment(const QString &why)
{
    return why == kHeld;
}

std::optional<OwnFile> readOwnFile(const QString &path, qint64 limit, QString *why, const QString &closedTop)
{
    QString what;
    const auto refused = [&](const QString &reason) -> std::optional<OwnFile> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a device can act on it.
    struct stat named = {};
    if (::lstat(name.constData(), &named) != 0)
        return refused(systemReason(errno));
    if (what = refusal(named, S_IFREG, "is no regular file"); !what.isEmpty())
        return refused(what);
    // Without following a link or waiting on a FIFO, either of which may have taken the name since.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen()) {
        // A lease: its holder is told to give the file up, which a later try finds done.
        return refused(errno == ELOOP         ? QStringLiteral("is a symbolic link")
                       : errno == EWOULDBLOCK ? kHeld
                                              : systemReason(errno));
    }
    // What was opened counts, not what the name showed before.
    struct stat status = {};
    if (::fstat(fd.get(), &status) != 0)
        return refused(systemReason(errno));
    if (what = refusal(status, S_IFREG, "is no regular file"); !what.isEmpty())
        return refused(what);
    if (what = linkRefusal(path, status, closedTop); !what.isEmpty())
        return refused(what);
    if (status.st_size > limit)
        return refused(QStringLiteral("is larger than %1 bytes").arg(limit));
    OwnFile file;
    if (!readAll(fd.get(), status.st_size, limit, &file.data, &what))
        return refused(what);
    file.modified = modifiedOf(status);
    return file;
}

std::optional<OwnFile> readOwnFileElseTold(const QString &path, qint64 limit, const char *who, const QString &closedTop,
                                           QString *why)
{
    QString what;
    std::optional<OwnFile> file = readOwnFile(path, limit, &what, closedTop);
    if (file)
        return file;
    if (why)
        *why = what;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        qCWarning(lcPlatform).noquote() << QStringLiteral("%1: %2 %3; it is not taken in and stays where it is")
                                               .arg(QLatin1String(who), path, what);
    return file;
}

void makeOwnFoldersPrivate(const QString &path, int levels)
{
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.isOpen())
        makePrivateThrough(fd.get(), path, levels);
}

} // namespace platform
