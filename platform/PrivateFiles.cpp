#include "platform/PrivateFiles.h"

#include "platform/PlatformLog.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool makePrivateFolder(const QString &path, bool ownFolder)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Parents first, each one made here private; those that exist are left as they are.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at;
    for (const QString &part : parts) {
        at += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(at);
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
            qCWarning(lcPlatform).noquote() << QStringLiteral("makePrivateFolder: cannot make %1: %2")
                                                   .arg(at, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
    }
    if (!QFileInfo(clean).isDir())
        return false;
    return !ownFolder || makePrivate(clean);
}

bool makePrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return false;
    const mode_t wanted = S_ISDIR(status.st_mode) ? 0700 : 0600;
    if ((status.st_mode & 07777) == wanted)
        return true;
    if (::chmod(name.constData(), wanted) != 0) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("makePrivate: cannot restrict %1 to its owner: %2")
                                               .arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

bool makePrivate(QFileDevice &file)
{
    return file.setPermissions(kOwnerFile);
}

} // namespace platform
