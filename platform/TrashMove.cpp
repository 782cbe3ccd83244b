#include "platform/TrashMove.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

/// A trash folder with its "files" and "info" folders, and the folder that the paths it records are relative to
/// (empty: they are absolute).
struct Trash
{
    QString folder;
    QString top;
    QString failure;
};

/// Makes the folder, and its missing parents, 0700 each; true when a folder (a link to one followed) is there.
bool makeFolder(const QString &path, QString *why)
{
    QString at;
    for (const QString &part : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += QLatin1Char('/') + part;
        if (::mkdir(encoded(at).constData(), 0700) == 0)
            continue;
        const int error = errno;
        struct stat status = {};
        if (error == EEXIST && ::stat(encoded(at).constData(), &status) == 0 && S_ISDIR(status.st_mode))
            continue;
        *why = error == EEXIST || error == ENOTDIR
                   ? QStringLiteral("\u201c%1\u201d is no folder").arg(error == EEXIST ? at : QFileInfo(at).path())
                   : QStringLiteral("the trash folder \u201c%1\u201d cannot be made (%2)").arg(at, systemReason(error));
        return false;
    }
    return true;
}

/// A folder of the user's own, no link: a trash at the top of a shared file system is of no use otherwise.
bool isOwnFolder(const QString &path)
{
    struct stat status = {};
    return ::lstat(encoded(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid();
}

/// The top of the file system that holds `folder`: the last folder upwards on the same device.
QString topOf(const QString &folder, dev_t device)
{
    QString top = QDir::cleanPath(folder);
    while (top != QLatin1String("/")) {
        const QString up = QFileInfo(top).path();
        struct stat status = {};
        if (::stat(encoded(up).constData(), &status) != 0 || status.st_dev != device)
            break;
        top = up;
    }
    return top;
}

/// The trash for a file of that folder: the home trash on its own file system, else $top/.Trash/$uid where an
/// administrator made $top/.Trash (a folder, no link, sticky), else $top/.Trash-$uid.
Trash trashFor(const QString &folder)
{
    Trash trash;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    struct stat home = {};
    struct stat here = {};
    if (dataHome.isEmpty() || !makeFolder(dataHome, &trash.failure) ||
        ::stat(encoded(dataHome).constData(), &home) != 0) {
        trash.failure = QStringLiteral("there is no folder for the trash (%1)").arg(trash.failure);
        return trash;
    }
    if (::stat(encoded(folder).constData(), &here) != 0) {
        trash.failure =
            QStringLiteral("its folder \u201c%1\u201d cannot be read (%2)").arg(folder, systemReason(errno));
        return trash;
    }
    if (here.st_dev == home.st_dev) {
        trash.folder = QDir(dataHome).filePath(QStringLiteral("Trash"));
        return trash;
    }
    const QString top = topOf(folder, here.st_dev);
    const QString uid = QString::number(::getuid());
    const QString shared = QDir(top).filePath(QStringLiteral(".Trash"));
    struct stat status = {};
    if (::lstat(encoded(shared).constData(), &status) == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX)) {
        const QString own = QDir(shared).filePath(uid);
        if ((::mkdir(encoded(own).constData(), 0700) == 0 || errno == EEXIST) && isOwnFolder(own)) {
            trash.folder = own;
            trash.top = top;
            return trash;
        }
    }
    const QString own = QDir(top).filePath(QStringLiteral(".Trash-") + uid);
    if ((::mkdir(encoded(own).constData(), 0700) == 0 || errno == EEXIST) && isOwnFolder(own)) {
        trash.folder = own;
        trash.top = top;
        return trash;
    }
    trash.failure = QStringLiteral("it lies on another file system than the trash, and that file system (%1) has no "
                                   "trash of the user's")
                        .arg(top);
    return trash;
}

/// The name, then the name with a number before its extension: "Snapshot 4.2.iksnapshot".
QString candidate(const QString &name, int attempt)
{
    if (attempt == 0)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QStringLiteral("%1.%2").arg(name).arg(attempt + 1);
    return QStringLiteral("%1.%2%3").arg(name.left(dot)).arg(attempt + 1).arg(name.mid(dot));
}

/// Whether the record claims the name for `recorded` while no file lies under that name: what a move of that very file
/// leaves when it is ended between its record and its rename. Another's record, or one whose file is there, is not.
bool isOwnLeftRecord(const QByteArray &infoFile, const QByteArray &pathLine, const QString &trashed)
{
    struct stat there = {};
    if (::lstat(encoded(trashed).constData(), &there) == 0 || errno != ENOENT)
        return false;
    const int fd = ::open(infoFile.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    constexpr qsizetype kMostBytes = 64 * 1024; // far more than any record's
    QByteArray record;
    struct stat status = {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMostBytes) {
        record.resize(qsizetype(status.st_size));
        const ssize_t n = ::read(fd, record.data(), size_t(record.size()));
        record.resize(n > 0 ? qsizetype(n) : 0);
    }
    ::close(fd);
    return record.split('\n').contains(pathLine);
}

TrashMove refused(const QString &failure)
{
    TrashMove move;
    move.failure = failure;
    return move;
}

/// The line of a record that names `source` as the place to restore it to, in that trash.
QByteArray pathLineOf(const Trash &trash, const QString &source)
{
    const QString recorded = trash.top.isEmpty() ? source : QDir(trash.top).relativeFilePath(source);
    return "Path=" + QUrl::toPercentEncoding(recorded, "/");
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool TrashMove::forgetRecord(const QString &infoFile, const QString &path)
{
    const QString source = cleanAbsolute(path);
    struct stat status = {};
    if (path.isEmpty() || ::lstat(encoded(source).constData(), &status) != 0)
        return false; // gone: the move may have happened
    const QFileInfo record(cleanAbsolute(infoFile));
    const QString suffix = QStringLiteral(".trashinfo");
    const Trash trash = trashFor(QFileInfo(source).path());
    if (trash.folder.isEmpty() || record.path() != cleanAbsolute(QDir(trash.folder).filePath(QStringLiteral("info"))) ||
        !record.fileName().endsWith(suffix))
        return false;
    const QString trashed =
        QDir(trash.folder).filePath(QStringLiteral("files/") + record.fileName().chopped(suffix.size()));
    const QByteArray file = encoded(record.filePath());
    return isOwnLeftRecord(file, pathLineOf(trash, source), trashed) && ::unlink(file.constData()) == 0;
}

TrashMove TrashMove::move(const QString &path, const QString &name,
                          const std::function<void(const QString &infoFile)> &recorded)
{
    const QString source = cleanAbsolute(path);
    struct stat status = {};
    if (path.isEmpty() || ::lstat(encoded(source).constData(), &status) != 0) {
        TrashMove gone;
        gone.outcome = Outcome::Missing;
        gone.failure = QStringLiteral("\u201c%1\u201d is not there").arg(source);
        return gone;
    }
    const QString own = name.isEmpty() ? QFileInfo(source).fileName() : name;
    if (own.isEmpty() || own.contains(QLatin1Char('/')) || own == QLatin1String(".") || own == QLatin1String(".."))
        return refused(QStringLiteral("\u201c%1\u201d is no name for the trash").arg(own));
    const Trash trash = trashFor(QFileInfo(source).path());
    if (trash.folder.isEmpty())
        return refused(trash.failure);
    const QString files = QDir(trash.folder).filePath(QStringLiteral("files"));
    const QString info = QDir(trash.folder).filePath(QStringLiteral("info"));
    QString why;
    if (!makeFolder(files, &why) || !makeFolder(info, &why))
        return refused(why);

    const QByteArray pathLine = pathLineOf(trash, source);
    const QByteArray record = "[Trash Info]\n" + pathLine + "\nDeletionDate=" +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toUtf8() +
                              "\n";
    for (int attempt = 0; attempt < kMostNames; ++attempt) {
        const QString trashName = candidate(own, attempt);
        // The info file claims the name: made only where none is, so that two moves never share one.
        const QByteArray infoFile = encoded(QDir(info).filePath(trashName + QStringLiteral(".trashinfo")));
        int fd = ::open(infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int openError = fd < 0 ? errno : 0;
        // A move of this file that was ended after its record and before its rename (a killed mover) left the record:
        // its name is this move's again, rather than the file going in under the next number.
        if (openError == EEXIST && isOwnLeftRecord(infoFile, pathLine, QDir(files).filePath(trashName)) &&
            ::unlink(infoFile.constData()) == 0) {
            fd = ::open(infoFile.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            openError = fd < 0 ? errno : 0;
        }
        if (openError == EEXIST)
            continue;
        if (fd < 0)
            return refused(QStringLiteral("the trash folder \u201c%1\u201d cannot be written (%2)")
                               .arg(info, systemReason(openError)));
        const bool written = writeAll(fd, record);
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            ::unlink(infoFile.constData());
            return refused(QStringLiteral("the trash folder \u201c%1\u201d cannot be written (%2)")
                               .arg(info, systemReason(written ? errno : writeError)));
        }
        if (recorded)
            recorded(QFile::decodeName(infoFile));
        const QString target = QDir(files).filePath(trashName);
        // Never over a file that lies in the trash under that name already.
        int moved =
            ::renameat2(AT_FDCWD, encoded(source).constData(), AT_FDCWD, encoded(target).constData(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            struct stat there = {};
            if (::lstat(encoded(target).constData(), &there) == 0)
                errno = EEXIST;
            else
                moved = ::rename(encoded(source).constData(), encoded(target).constData());
        }
        if (moved == 0) {
            TrashMove done;
            done.outcome = Outcome::Moved;
            done.trashedPath = target;
            return done;
        }
        const int error = errno;
        ::unlink(infoFile.constData());
        if (error == EEXIST)
            continue;
        if (error == ENOENT) {
            TrashMove gone;
            gone.outcome = Outcome::Missing;
            gone.failure = QStringLiteral("\u201c%1\u201d is not there").arg(source);
            return gone;
        }
        return refused(QStringLiteral("\u201c%1\u201d cannot be moved into \u201c%2\u201d (%3)")
                           .arg(source, files, systemReason(error)));
    }
    return refused(
        QStringLiteral("the trash has no free name for \u201c%1\u201d after %2 tries").arg(own).arg(kMostNames));
}

bool writeAll(int fd, const QByteArray &bytes, int flags)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const size_t left = size_t(bytes.size() - done);
        const ssize_t n =
            flags ? ::send(fd, bytes.constData() + done, left, flags) : ::write(fd, bytes.constData() + done, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace platform
