#include "foundation/AppFolders.h"

#include "foundation/InkoraLog.h"
#include "platform/OwnEntries.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace inkora {

namespace {

constexpr int kLastNumberedName = 10000;     // formed but never tested: the unique name takes its place
constexpr qsizetype kMaxFileNameBytes = 255; // NAME_MAX of the usual Linux file systems

constexpr char kCacheTempName[] = "tmp"; // the per-run folders' folder in the cache, without a runtime folder

QMutex s_mutex;
QString s_applicationSupport; // cached after the first successful creation
QString s_tempDir;            // the per-run temporary folder, once made

const std::array<const char *, 3> kSequenceNames = {"Snapshots", "DazadUdizs", "Trash"};
// "<pid>-<UUID>": what tempDir names a run's folder.
const QRegularExpression
    kRunFolderName(QStringLiteral("^([0-9]+)-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
const std::array<const char *, 3> kShotsViewNames = {"Snapshots", "DazadUdizs", "Recently Deleted"};

qint64 knownSequenceType(qint64 type)
{
    return type == 1 || type == 2 ? type : 0;
}

QString globallyUniqueString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

/// Something is there, a dangling symbolic link included: such a name is never handed out as free.
bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

/// The base name and extension of a file name; a leading dot does not start an extension.
void splitName(const QString &name, QString *base, QString *extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        *base = name;
        extension->clear();
    } else {
        *base = name.left(dot);
        *extension = name.mid(dot + 1);
    }
}

/// "B (n).E", and "B (n)" for a file without an extension, so no trailing dot appears.
QString numberedName(const QString &base, const QString &counter, const QString &extension)
{
    const QString numbered = QStringLiteral("%1 (%2)").arg(base, counter);
    return extension.isEmpty() ? numbered : numbered + QLatin1Char('.') + extension;
}

QString freeName(const QString &firstName, const QString &folder, const std::function<bool(const QString &)> &taken)
{
    QString base, extension;
    splitName(firstName, &base, &extension);
    QString name = firstName;
    int counter = 1;
    while (taken(QDir(folder).filePath(name))) {
        name = numberedName(base, QString::number(counter), extension);
        ++counter;
        if (counter > kLastNumberedName) {
            name = numberedName(base, globallyUniqueString(), extension);
            break;
        }
    }
    return QDir(folder).filePath(name);
}

/// Moves what lies at `path` aside to "<name>.set-aside-<yyyyMMdd-HHmmss>" beside it (UTC, numbered when taken),
/// never over anything; where it went, or empty with the system's reason in `why`.
QString setAside(const QString &path, QString *why)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(path);
    QString aside = path + QStringLiteral(".set-aside-") + stamp;
    for (int n = 1; n <= 100; ++n) {
        const QByteArray to = QFile::encodeName(aside);
        int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && errno == EINVAL) { // a file system that cannot refuse to replace: looked at first
            if (isTaken(aside))
                errno = EEXIST;
            else
                rc = std::rename(from.constData(), to.constData());
        }
        if (rc == 0)
            return aside;
        if (errno != EEXIST)
            break;
        aside = path + QStringLiteral(".set-aside-%1-%2").arg(stamp).arg(n);
    }
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

/// The first folder of ours on the way to `path`, below the data or cache folder, that is there and is no folder of
/// the user's own (isOwnFolder, with why in `why`); empty when there is none.
QString refusedFolderAbove(const QString &path, QString *why)
{
    const QString clean = QDir::cleanPath(path);
    const QString data = QDir::cleanPath(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                             .filePath(AppFolders::applicationIdentifier()));
    for (const QString &top : {data, QDir::cleanPath(AppFolders::cachesDir())}) {
        if (!clean.startsWith(top + QLatin1Char('/')))
            continue;
        const QStringList below = clean.mid(top.size() + 1).split(QLatin1Char('/'));
        QString at = top;
        for (qsizetype i = 0; i + 1 < below.size(); ++i) {
            at += QLatin1Char('/') + below.at(i);
            if (isTaken(at) && !platform::isOwnFolder(at, why))
                return at;
        }
    }
    return {};
}

} // namespace

QString AppFolders::applicationIdentifier()
{
    return QStringLiteral("com.Inkora.Inkora");
}

QString AppFolders::applicationSupportDir()
{
    QMutexLocker lock(&s_mutex);
    if (s_applicationSupport.isEmpty()) {
        s_applicationSupport =
            createDirectoryAtURLIfNeeded(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                             .filePath(applicationIdentifier()));
        // A folder left by an older version may be open to others; what it holds is not.
        if (!s_applicationSupport.isEmpty())
            platform::makePrivate(s_applicationSupport);
    }
    return s_applicationSupport;
}

QString AppFolders::cachesDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(applicationIdentifier());
}

QString AppFolders::appDocumentsDir()
{
    const QString documents = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
    if (!documents.isEmpty() && QDir::isAbsolutePath(documents))
        return QDir::cleanPath(documents);
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AppFolders::tempRoot()
{
    // Previews of the user's shots are seen by nobody else: the session's own runtime folder, else the cache's.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo info(runtime);
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && info.isDir() && info.ownerId() == ::getuid())
        return QDir(runtime).filePath(applicationIdentifier());
    return QDir(cachesDir()).filePath(QLatin1String(kCacheTempName));
}

QString AppFolders::ownTempRoot()
{
    // Start-up removes what ended runs left in the folder: a link must not lead it into another folder, and what
    // another user could enter or put there is not taken either. Whatever is there instead may be the user's (a cache
    // folder linked to one of theirs holding a "tmp"): it is set aside, never removed.
    const QString root = tempRoot();
    struct stat status = {};
    if (::lstat(QFile::encodeName(root).constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 07777) == 0700)
            return root;
        // In the cache folder, a link in its place is the user's setup, as for every folder of ours there: the
        // folder it leads to is used, and only a run's own folders are ever removed from it. The session's runtime
        // folder, made afresh at each log-in, holds no such setup.
        if (S_ISLNK(status.st_mode) && root == QDir(cachesDir()).filePath(QLatin1String(kCacheTempName)) &&
            platform::isOwnFolder(root))
            return root;
        QString why;
        const QString aside = setAside(root, &why);
        if (aside.isEmpty()) {
            qCWarning(lcFoundation).noquote()
                << QStringLiteral("%1 is no folder of the user's own that only they can enter, and cannot be moved "
                                  "aside (%2); no temporary folder is made")
                       .arg(root, why);
            return {};
        }
        qCWarning(lcFoundation).noquote()
            << QStringLiteral("%1 is no folder of the user's own that only they can enter; it was moved aside to %2 "
                              "and a fresh one is made")
                   .arg(root, aside);
    }
    return platform::makePrivateFolder(root) ? root : QString();
}

QString AppFolders::tempDir()
{
    QMutexLocker lock(&s_mutex);
    if (s_tempDir.isEmpty()) {
        if (const QString root = ownTempRoot(); !root.isEmpty())
            s_tempDir = createDirectoryAtURLIfNeeded(
                QDir(root).filePath(QStringLiteral("%1-%2").arg(::getpid()).arg(globallyUniqueString())));
    }
    return s_tempDir;
}

void AppFolders::removeLeftTempDirs()
{
    const QString own = ownTempRoot();
    if (own.isEmpty())
        return;
    const QDir root(own);
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        // Only a run's own folder, named by the process that made it, and only once that process has ended: anything
        // else in the folder was not made by a run.
        const QRegularExpressionMatch match = kRunFolderName.match(name);
        bool isNumber = false;
        const qint64 pid = match.captured(1).toLongLong(&isNumber);
        if (!match.hasMatch() || !isNumber || pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 ||
            errno != ESRCH)
            continue;
        const QString path = root.filePath(name);
        struct stat status = {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != ::getuid())
            continue;
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
        if (error)
            qCWarning(lcFoundation).noquote()
                << QStringLiteral("removeLeftTempDirs: %1: %2").arg(path, QString::fromStdString(error.message()));
    }
}

bool AppFolders::isTempDirExists()
{
    QMutexLocker lock(&s_mutex);
    return !s_tempDir.isEmpty();
}

void AppFolders::removeTempDir()
{
    QMutexLocker lock(&s_mutex);
    if (s_tempDir.isEmpty())
        return;
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(s_tempDir.toStdString()), error);
    if (error) {
        qCWarning(lcFoundation) << "Can't remove TemporaryDirectory:" << QString::fromStdString(error.message());
        return;
    }
    s_tempDir.clear();
}

void AppFolders::makeCachesPrivate()
{
    const QString folder = cachesDir();
    if (!platform::makePrivate(folder))
        return; // none yet, or a link: nothing of ours to close
    // Links are not followed: what they lead to is not the program's.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        (void)platform::makePrivate(entries.next());
}

void AppFolders::forgetMadeFolders()
{
    QMutexLocker lock(&s_mutex);
    s_applicationSupport.clear();
    s_tempDir.clear();
}

QString AppFolders::createDirectoryAtURLIfNeeded(const QString &path)
{
    // The user's own folder, or a link the user made in its place to one of theirs (shots kept on a bigger disk); so
    // is each folder of ours on the way to it.
    QString why;
    QString refused = refusedFolderAbove(path, &why);
    if (refused.isEmpty() && platform::isOwnFolder(path, &why))
        return path;
    // Something else in the folder's place is an error too, never a folder to hand out.
    // Made for the user alone: 0700, like every parent it has to make.
    if (refused.isEmpty() && !isTaken(path)) {
        if (platform::makePrivateFolder(path))
            return path;
        why = QString::fromStdString(std::make_error_code(std::errc::permission_denied).message());
    } else if (refused.isEmpty()) {
        refused = path;
    }
    qCWarning(lcFoundation).noquote() << QStringLiteral("Error creating folder \"%1\" at URL: %2 - %3%4")
                                             .arg(QFileInfo(path).fileName(), path,
                                                  refused.isEmpty() ? QString() : refused + QLatin1Char(' '), why);
    return {};
}

void AppFolders::removeContentAtURLIfNeeded(const QString &path)
{
    if (!isTaken(path))
        return;
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
    if (error)
        qCWarning(lcFoundation).noquote() << QString::fromStdString(error.message());
}

QString AppFolders::uniqueFilePathWithPathFolder(const QString &path, const QString &folder)
{
    if (!isTaken(path))
        return path;
    return freeName(QFileInfo(path).fileName(), folder, isTaken);
}

QString AppFolders::storedCopyWithPathFolderData(const QString &path, const QString &folder, const QByteArray &data)
{
    QString found;
    (void)freeName(QFileInfo(path).fileName(), folder, [&](const QString &candidate) {
        if (!isTaken(candidate))
            return false;
        // Read only when it is a regular file of the same size: a FIFO there would block the open.
        if (found.isEmpty() && QFileInfo(candidate).size() == data.size()) {
            const platform::RegularFile file = platform::RegularFile::read(candidate, data.size());
            if (file.isRead() && file.data == data)
                found = candidate;
        }
        return found.isEmpty();
    });
    return found;
}

QString AppFolders::uniqueFilePathWithPathFolderFuturePaths(const QString &path, const QString &folder,
                                                            const QStringList &futurePaths)
{
    return freeName(QFileInfo(path).fileName(), folder, [&futurePaths](const QString &candidate) {
        return isTaken(candidate) || futurePaths.contains(candidate);
    });
}

QString AppFolders::safeFileName(const QString &name, const QString &extension, const QString &fallback)
{
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('-'));
    safe.replace(QChar(0), QLatin1Char('-'));
    qsizetype dots = 0;
    while (dots < safe.size() && safe.at(dots) == QLatin1Char('.'))
        ++dots;
    safe.remove(0, dots);
    if (safe.isEmpty())
        safe = fallback;
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    // Room for the counter a free name may need, so the numbered name fits too.
    const qsizetype budget = kMaxFileNameBytes -
                             numberedName(QString(), QString::number(kLastNumberedName), QString()).toUtf8().size() -
                             suffix.toUtf8().size();
    if (safe.toUtf8().size() > budget) {
        QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, safe);
        qsizetype cut = 0;
        for (qsizetype next = boundaries.toNextBoundary(); next > 0; next = boundaries.toNextBoundary()) {
            if (QStringView(safe).left(next).toUtf8().size() > budget)
                break;
            cut = next;
        }
        safe.truncate(cut);
        if (safe.isEmpty())
            safe = fallback;
    }
    return safe + suffix;
}

QString AppFolders::sequenceNameWithType(qint64 type)
{
    return QString::fromLatin1(kSequenceNames[size_t(knownSequenceType(type))]);
}

QString AppFolders::shotsViewNameWithType(qint64 type)
{
    return QString::fromLatin1(kShotsViewNames[size_t(knownSequenceType(type))]);
}

qint64 AppFolders::sequenceTypeWithName(const QString &name)
{
    for (size_t type = 0; type < kSequenceNames.size(); ++type) {
        if (name == QLatin1String(kSequenceNames[type]))
            return qint64(type);
    }
    return 0;
}

QString AppFolders::extentionWithExportMethod(qint64 method)
{
    static const std::array<const char *, 8> kExtensions = {"psd", "png", "pdf", "psd", "png", "pdf", "pdf", "pdf"};
    if (method < 0 || method >= qint64(kExtensions.size()))
        return QStringLiteral("png");
    return QString::fromLatin1(kExtensions[size_t(method)]);
}

QString AppFolders::extentionWithGraphicFormat(qint64 format)
{
    if (format == 1)
        return QStringLiteral("psd");
    if (format == 2)
        return QStringLiteral("pdf");
    return QStringLiteral("png");
}

} // namespace inkora
