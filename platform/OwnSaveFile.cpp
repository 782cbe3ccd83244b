#include "platform/OwnSaveFile.h"

#include "platform/PlatformLog.h"

#include <QDateTime>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

} // namespace

OwnSaveFile::OwnSaveFile(const QString &path, const char *who) : m_path(path), m_who(who) {}

OwnSaveFile::~OwnSaveFile()
{
    m_file.close();
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

bool OwnSaveFile::fail(const QString &what)
{
    if (!m_failed)
        m_error = what;
    m_failed = true;
    return false;
}

bool OwnSaveFile::open()
{
    if (m_path.isEmpty())
        return fail(QStringLiteral("no file named"));
    if (!m_temporary.isEmpty() || m_failed)
        return fail(QStringLiteral("opened twice"));
    // A new file of its own, 0600, in the same folder, so that the rename stays on one file system.
    QByteArray pattern = QFile::encodeName(m_path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("cannot create a file beside %1: %2").arg(m_path, systemReason(errno)));
    m_temporary = pattern;
    if (!m_file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(m_file.errorString());
    }
    return true;
}

bool OwnSaveFile::write(const QByteArray &data)
{
    if (m_failed || !m_file.isOpen())
        return fail(QStringLiteral("not open"));
    // A short write tells no cause; the write of the rest that fails does.
    for (qint64 done = 0; done < data.size();) {
        const qint64 n = m_file.write(data.constData() + done, data.size() - done);
        if (n <= 0)
            return fail(m_file.errorString());
        done += n;
    }
    return true;
}

bool OwnSaveFile::commit()
{
    if (m_failed || !m_file.isOpen())
        return fail(m_failed ? m_error : QStringLiteral("not open"));
    if (m_file.error() != QFileDevice::NoError)
        return fail(m_file.errorString());
    if (::fsync(m_file.handle()) != 0)
        return fail(QStringLiteral("cannot force %1 to the disk: %2").arg(m_path, systemReason(errno)));
    m_file.close();
    QString why;
    if (!setAsideUnlessFile(m_path, m_who, &why))
        return fail(why);
    // rename(2) replaces a link that came meanwhile rather than following it.
    if (::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0)
        return fail(QStringLiteral("cannot rename the new file to %1: %2").arg(m_path, systemReason(errno)));
    m_temporary.clear();
    return true;
}

bool OwnSaveFile::write(const QString &path, const QByteArray &data, const char *who, QString *error)
{
    OwnSaveFile file(path, who);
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
