#include "platform/PrivateFiles.h"

#include "platform/Descriptor.h"
#include "platform/OwnEntries.h"
#include "platform/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

int (*s_changeMode)(const char *, unsigned) = nullptr;

int changeMode(const char *path, mode_t mode)
{
    return s_changeMode ? s_changeMode(path, mode) : ::chmod(path, mode);
}

/// Hands the failure to the caller, who may tell the user; logged when `where` is given.
bool fail(const char *where, const QString &what, QString *why)
{
    if (where)
        qCWarning(lcPlatform).noquote() << QStringLiteral("%1: %2").arg(QLatin1String(where), what);
    if (why)
        *why = what;
    return false;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool makePrivateFolder(const QString &path, bool ownFolder, QString *why)
{
    if (path.isEmpty())
        return fail(nullptr, QStringLiteral("no folder named"), why);
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Parents first, each one made here private; those that exist are left as they are.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at;
    for (const QString &part : parts) {
        at += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(at);
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
            const int error = errno;
            return fail("makePrivateFolder", QStringLiteral("cannot make %1: %2").arg(at, systemReason(error)), why);
        }
    }
    if (!QFileInfo(clean).isDir())
        return fail(nullptr, QStringLiteral("cannot make %1: %2").arg(clean, systemReason(ENOTDIR)), why);
    if (!ownFolder)
        return true;
    // A link in its place is the user's setup, followed to a folder of theirs whose mode is theirs to choose.
    if (QFileInfo(clean).isSymLink()) {
        QString refused;
        return isOwnFolder(clean, &refused) ||
               fail("makePrivateFolder", QStringLiteral("cannot use %1: it %2").arg(clean, refused), why);
    }
    return makePrivate(clean, why);
}

bool makePrivate(const QString &path, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at and changed through a descriptor of the entry itself: chmod(2) by name follows a link, and one put
    // there after a look by name would have the file it leads to changed.
    const Descriptor entry(::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status = {};
    // Unlogged: callers try files that may not be there yet, and links are left alone.
    if (!entry.isOpen() || ::fstat(entry.get(), &status) != 0) {
        const int error = errno;
        return fail(nullptr, QStringLiteral("cannot restrict %1 to its owner: %2").arg(path, systemReason(error)), why);
    }
    if (S_ISLNK(status.st_mode))
        return fail(nullptr, QStringLiteral("cannot restrict %1 to its owner: it is a symbolic link").arg(path), why);
    const mode_t wanted = S_ISDIR(status.st_mode) ? 0700 : 0600;
    if ((status.st_mode & 07777) == wanted)
        return true;
    // The descriptor's name in /proc leads to the entry opened, whatever now lies at `path`; without /proc, the name.
    const QByteArray opened = "/proc/self/fd/" + QByteArray::number(entry.get());
    int rc = changeMode(opened.constData(), wanted);
    if (rc != 0 && errno == ENOENT)
        rc = changeMode(name.constData(), wanted);
    if (rc != 0) {
        const int error = errno;
        return fail("makePrivate", QStringLiteral("cannot restrict %1 to its owner: %2").arg(path, systemReason(error)),
                    why);
    }
    return true;
}

bool makePrivate(QFileDevice &file)
{
    return file.setPermissions(kOwnerFile);
}

void setChangeModeForTesting(int (*changeMode)(const char *path, unsigned mode))
{
    s_changeMode = changeMode;
}

} // namespace platform
