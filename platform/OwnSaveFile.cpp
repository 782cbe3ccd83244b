#include "platform/OwnSaveFile.h"

#include "platform/PlatformLog.h"
#include "platform/SaveTemporaries.h"
#include "platform/WorkUnderWay.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// What lies at a name that is no regular file, for a log line: "is a symbolic link".
QString kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("is a symbolic link");
    if (S_ISDIR(mode))
        return QStringLiteral("is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("is a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("is a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("is a device");
    return QStringLiteral("is no regular file");
}

/// Renames `from` to `to` unless something is at `to`; errno EEXIST when it is.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    const int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc == 0 || errno != EINVAL)
        return rc;
    // A file system that cannot refuse to replace: looked at first.
    struct stat status = {};
    if (::lstat(to.constData(), &status) == 0) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.constData(), to.constData());
}

/// What a write or a forcing to the disk takes at a time (bytes): a disk slower than this in the watch's bound of a
/// stuck quit counts as stalled.
constexpr qint64 kPart = 256 * 1024;

/// Forces all but the last part of the file to the disk, a part at a time, each one that gets there counting as the
/// program moving. What this cannot do, the fsync after it does, and reports.
void forceInParts(int fd, qint64 size)
{
    for (qint64 at = 0; at + kPart < size; at += kPart) {
        if (::sync_file_range(fd, at, kPart,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
            return;
        WorkUnderWay::moved();
    }
}

} // namespace

/// The new file as a device: every write goes whole or fails, and the first failure stays, so that a writer which
/// never looks at what a write answers still cannot have a short file committed.
class CheckedFile final : public QFile
{
public:
    [[nodiscard]] bool failed() const { return !m_failure.isEmpty(); }
    [[nodiscard]] QString failure() const { return m_failure; }
    /// How far the writes reached: what the file must hold.
    [[nodiscard]] qint64 extent() const { return m_extent; }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        if (failed())
            return -1;
        const qint64 start = pos();
        // A short write tells no cause; the write of the rest that fails does. A part at a time, each one taken
        // counting as the program moving: a disk that takes a large file slowly is seen to work.
        for (qint64 done = 0; done < length;) {
            const qint64 n = QFile::writeData(data + done, std::min(length - done, kPart));
            if (n <= 0) {
                m_failure = errorString().isEmpty() ? QStringLiteral("the write stopped short") : errorString();
                return -1;
            }
            done += n;
            WorkUnderWay::moved();
        }
        m_extent = std::max(m_extent, start + length);
        return length;
    }

private:
    QString m_failure;
    qint64 m_extent = 0;
};

namespace {

constexpr int kMostLinks = 40; // as the kernel follows them

/// The file a chain of symbolic links at `path` leads to, which may not exist yet; `path` itself when it is none.
/// Empty, with why in `why`, when the chain does not end.
QString followedTarget(const QString &path, QString *why)
{
    QString at = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        const QByteArray name = QFile::encodeName(at);
        struct stat status = {};
        if (::lstat(name.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return at;
        QByteArray target(qsizetype(PATH_MAX), Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size()) {
            *why = QStringLiteral("cannot follow the link %1: %2")
                       .arg(at, systemReason(length < 0 ? errno : ENAMETOOLONG));
            return {};
        }
        target.truncate(length);
        at = QDir(QFileInfo(at).absolutePath()).absoluteFilePath(QFile::decodeName(target));
    }
    *why = QStringLiteral("cannot follow the link %1: %2").arg(path, systemReason(ELOOP));
    return {};
}

/// Makes a new file of its own beside `target` with `mode` (less the umask); its descriptor, or -1 with errno.
int createBeside(const QString &target, mode_t mode, QByteArray *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = SaveTemporaries::nameBeside(target);
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            *name = candidate;
            return fd;
        }
    }
    return -1;
}

/// Gives the new file `fd` the mode and group of `kept`, the file it replaces at `target`; why not, or empty.
QString keepModeAndGroup(int fd, const struct stat &kept, const QString &target, const char *who)
{
    mode_t mode = kept.st_mode & 07777;
    struct stat created = {};
    if (::fstat(fd, &created) != 0)
        return QStringLiteral("cannot look at the new file of %1: %2").arg(target, systemReason(errno));
    // The group first: a change of group clears the set-group bit, which the mode then sets again.
    if (created.st_gid != kept.st_gid && ::fchown(fd, uid_t(-1), kept.st_gid) != 0) {
        // Only a group the user belongs to can be given; the access of the file's group is not handed to another.
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("%1: cannot give the new %2 its group %3 (%4); it is not open to the group it has")
                   .arg(QLatin1String(who), target)
                   .arg(kept.st_gid)
                   .arg(systemReason(errno));
        mode &= ~mode_t(S_IRWXG | S_ISGID);
    }
    // Set on the file itself: the umask would narrow it.
    if ((created.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)
        return QStringLiteral("cannot give the new file the mode of %1: %2").arg(target, systemReason(errno));
    return {};
}

/// Forces the folder that holds `path`'s name to the disk, so that a rename there survives a crash.
void forceFolderToDisk(const QString &path)
{
    const int folder =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

} // namespace

OwnSaveFile::OwnSaveFile(const QString &path, const char *who, Kind kind)
    : m_path(path), m_target(path), m_who(who), m_kind(kind), m_file(std::make_unique<CheckedFile>())
{}

OwnSaveFile::~OwnSaveFile()
{
    discard();
}

QIODevice &OwnSaveFile::device()
{
    return *m_file;
}

QString OwnSaveFile::errorString() const
{
    if (m_error.isEmpty() && m_file->failed())
        return m_file->failure();
    return m_error;
}

bool OwnSaveFile::fail(const QString &what)
{
    if (!m_failed)
        m_error = what;
    m_failed = true;
    return false;
}

bool OwnSaveFile::failWithDevice()
{
    // The system's reason alone, as the callers' messages put it after their own words.
    return fail(m_file->failure());
}

bool OwnSaveFile::open()
{
    if (m_path.isEmpty())
        return fail(QStringLiteral("no file named"));
    if (!m_temporary.isEmpty() || m_failed)
        return fail(QStringLiteral("opened twice"));
    // From the first look at the name: a folder that stopped answering holds even that.
    m_work = std::make_unique<WorkUnderWay>(m_who, m_path);
    mode_t created = 0600;
    std::optional<struct stat> kept;
    if (m_kind != Kind::Own) {
        QString why;
        m_target = followedTarget(m_path, &why);
        if (m_target.isEmpty())
            return fail(why);
        struct stat status = {};
        if (::stat(QFile::encodeName(m_target).constData(), &status) == 0 && S_ISREG(status.st_mode))
            kept = status; // the user's choice of mode and group, a dotfiles folder's shared ones among them
        else if (m_kind == Kind::Document)
            created = 0666; // less the umask, as any program's new document
    }
    // What a run killed while saving this file left beside it goes before this save needs the room.
    SaveTemporaries::removeLeftBeside(m_target);
    // In the same folder as the file it replaces, so that the rename stays on one file system.
    const int fd = createBeside(m_target, created, &m_temporary);
    if (fd < 0) {
        const int error = errno;
        m_temporary.clear();
        return fail(QStringLiteral("cannot create a file beside %1: %2").arg(m_target, systemReason(error)));
    }
    m_fd = fd;
    if (kept) {
        if (const QString why = keepModeAndGroup(fd, *kept, m_target, m_who); !why.isEmpty())
            return fail(why);
    }
    if (!m_file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return fail(m_file->errorString());
    return true;
}

bool OwnSaveFile::write(const QByteArray &data)
{
    if (m_failed || !m_file->isOpen())
        return fail(QStringLiteral("not open"));
    if (m_file->write(data) != data.size())
        return failWithDevice();
    return true;
}

bool OwnSaveFile::commit(bool forceToDisk)
{
    if (finish(forceToDisk))
        return true;
    discard();
    return false;
}

void OwnSaveFile::discard()
{
    m_file->close();
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    m_work.reset();
}

bool OwnSaveFile::finish(bool forceToDisk)
{
    if (m_failed || !m_file->isOpen())
        return fail(m_failed ? m_error : QStringLiteral("not open"));
    if (m_file->failed())
        return failWithDevice();
    if (forceToDisk)
        forceInParts(m_fd, m_file->extent());
    if (forceToDisk && ::fsync(m_fd) != 0)
        return fail(QStringLiteral("cannot force %1 to the disk: %2").arg(m_target, systemReason(errno)));
    // What the disk holds, not what the writes answered: a file system may take less without saying so.
    struct stat status = {};
    if (::fstat(m_fd, &status) != 0)
        return fail(QStringLiteral("cannot look at the new file of %1: %2").arg(m_target, systemReason(errno)));
    if (status.st_size != m_file->extent())
        return fail(QStringLiteral("cannot write %1: only %2 of %3 bytes were written")
                        .arg(m_target)
                        .arg(qint64(status.st_size))
                        .arg(m_file->extent()));
    m_file->close();
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(m_target, systemReason(errno)));
    QString why;
    if (m_kind == Kind::Own && !setAsideUnlessFile(m_path, m_who, &why))
        return fail(why);
    // rename(2) replaces a link that came meanwhile rather than following it.
    if (::rename(m_temporary.constData(), QFile::encodeName(m_target).constData()) != 0)
        return fail(QStringLiteral("cannot rename the new file to %1: %2").arg(m_target, systemReason(errno)));
    m_temporary.clear();
    if (forceToDisk)
        forceFolderToDisk(m_target);
    m_work.reset();
    return true;
}

bool OwnSaveFile::write(const QString &path, const QByteArray &data, const char *who, QString *error, Kind kind)
{
    OwnSaveFile file(path, who, kind);
    if (file.open() && file.write(data) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool OwnSaveFile::setAsideUnlessFile(const QString &path, const char *who, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0 || S_ISREG(status.st_mode))
        return true;
    const QString kind = kindOf(status.st_mode);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".set-aside-") + stamp;
    for (int n = 1; renameNoReplace(name, QFile::encodeName(aside)) != 0; ++n) {
        if (errno != EEXIST || n > 100) {
            const QString what =
                QStringLiteral("%1 %2 and cannot be moved aside (%3)").arg(path, kind, systemReason(errno));
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("%1: %2; it is not written").arg(QLatin1String(who), what);
            if (why)
                *why = what;
            return false;
        }
        aside = path + QStringLiteral(".set-aside-%1-%2").arg(stamp).arg(n);
    }
    qCWarning(lcPlatform).noquote() << QStringLiteral("%1: %2 %3; moved aside to %4 and replaced by a file of its own")
                                           .arg(QLatin1String(who), path, kind, aside);
    return true;
}

} // namespace platform
