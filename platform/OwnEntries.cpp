#include "platform/OwnEntries.h"

#include "platform/PlatformLog.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isOwn(const QString &path, mode_t kind, const char *notKind, QString *why)
{
    struct stat status = {};
    QString what;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        what = QString::fromLocal8Bit(std::strerror(errno));
    else if (S_ISLNK(status.st_mode))
        what = QStringLiteral("is a symbolic link");
    else if ((status.st_mode & S_IFMT) != kind)
        what = QLatin1String(notKind);
    else if (status.st_uid != ::getuid())
        what = QStringLiteral("belongs to another user");
    else
        return true;
    if (why)
        *why = what;
    return false;
}

} // namespace

bool isOwnFolder(const QString &path, QString *why)
{
    return isOwn(path, S_IFDIR, "is no folder", why);
}

bool isOwnFile(const QString &path, QString *why)
{
    return isOwn(path, S_IFREG, "is no regular file", why);
}

bool isOwnElseTold(const QString &path, bool folder, const char *who)
{
    QString why;
    if (folder ? isOwnFolder(path, &why) : isOwnFile(path, &why))
        return true;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("%1: %2 %3; it is not taken in and stays where it is").arg(QLatin1String(who), path, why);
    return false;
}

void makeOwnFoldersPrivate(const QString &path, int levels)
{
    if (!isOwnFolder(path) || !makePrivate(path) || levels <= 0)
        return;
    const QDir folder(path);
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        makeOwnFoldersPrivate(folder.filePath(name), levels - 1);
}

} // namespace platform
