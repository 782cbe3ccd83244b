#include "platform/SaveTemporaries.h"

#include "platform/OwnEntries.h"
#include "platform/PlatformLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// What follows the file's name: ".inkora-" 8, a process number 7 (the kernel's largest has 7 digits), "-" 1, a start
// of 20 digits at most, "-" 1, 6 letters, ".tmp" 4; and the leading dot. The rest of NAME_MAX (255 bytes) is the
// name's, so that a name of any length gives one of its own that fits.
constexpr qsizetype kMostNameBytes = 255 - 1 - (8 + 7 + 1 + 20 + 1 + 6 + 4);
constexpr int kRandomLetters = 6;

const QRegularExpression kName(QStringLiteral("^\\.(.+)\\.inkora-([1-9][0-9]*)-([0-9]+)-[A-Za-z0-9]{6}\\.tmp$"),
                               QRegularExpression::DotMatchesEverythingOption);

/// When the process started, in clock ticks since the boot, as /proc tells it; nothing when it cannot be read.
std::optional<quint64> startOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const QByteArray line = stat.read(4096);
    // The command's name, in parentheses, may hold anything: the fields are counted after its last one.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr qsizetype kStartField = 22 - 3; // the 22nd field; these begin with the 3rd
    bool number = false;
    const quint64 start = fields.size() > kStartField ? fields.at(kStartField).toULongLong(&number) : 0;
    return number ? std::optional(start) : std::nullopt;
}

/// This run's start; 0 when /proc cannot tell it, and then only the process number tells the run.
quint64 ownStart()
{
    static const quint64 start = startOf(::getpid()).value_or(0);
    return start;
}

/// The file's name as its new files begin with it, cut to fit at a character's boundary.
QByteArray namePart(const QString &target)
{
    QByteArray name = QFile::encodeName(QFileInfo(target).fileName());
    if (name.size() > kMostNameBytes) {
        qsizetype cut = kMostNameBytes;
        while (cut > 0 && (quint8(name.at(cut)) & 0xC0) == 0x80) // not inside a character of UTF-8
            --cut;
        name.truncate(cut);
    }
    return name;
}

/// Removes the entry when it is the user's own regular file, never a link or what one leads to.
void removeIfOwnFile(const QByteArray &folder, const QByteArray &name)
{
    const QByteArray path = folder + '/' + name;
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::getuid())
        return;
    if (::unlink(path.constData()) != 0) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("SaveTemporaries: cannot remove %1, left by a save of a run "
                                                          "that ended: %2")
                                               .arg(QFile::decodeName(path),
                                                    QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    qCInfo(lcPlatform).noquote() << QStringLiteral("SaveTemporaries: removed %1, left by a save of a run that ended")
                                        .arg(QFile::decodeName(path));
}

/// The names in the folder and whether each is a folder or a link (which may lead to one); empty when it cannot be
/// read.
std::vector<std::pair<QByteArray, unsigned char>> entriesOf(const QByteArray &folder)
{
    std::vector<std::pair<QByteArray, unsigned char>> entries;
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return entries;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            entries.emplace_back(name, entry->d_type);
    }
    ::closedir(listing);
    return entries;
}

void removeLeftInFolder(const QByteArray &folder, int levels, std::set<std::pair<dev_t, ino_t>> &seen)
{
    struct stat status = {};
    if (::stat(folder.constData(), &status) != 0 || !seen.emplace(status.st_dev, status.st_ino).second)
        return;
    for (const auto &[name, type] : entriesOf(folder)) {
        if (SaveTemporaries::isLeftByEndedRun(name)) {
            removeIfOwnFile(folder, name);
            continue;
        }
        if (levels <= 0 || (type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN))
            continue;
        const QByteArray path = folder + '/' + name;
        if (isOwnFolder(QFile::decodeName(path)))
            removeLeftInFolder(path, levels - 1, seen);
    }
}

} // namespace

QByteArray SaveTemporaries::nameBeside(const QString &target)
{
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray letters;
    for (int i = 0; i < kRandomLetters; ++i)
        letters += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return QFile::encodeName(QFileInfo(target).path()) + "/." + namePart(target) + ".inkora-" +
           QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(ownStart()) + '-' + letters + ".tmp";
}

bool SaveTemporaries::isLeftByEndedRun(const QByteArray &fileName)
{
    if (!fileName.startsWith('.') || !fileName.endsWith(".tmp")) // most names, at once
        return false;
    const QRegularExpressionMatch match = kName.match(QString::fromLatin1(fileName));
    bool isNumber = false;
    const qint64 pid = match.captured(2).toLongLong(&isNumber);
    if (!match.hasMatch() || !isNumber || pid <= 0 || pid > qint64(INT_MAX))
        return false;
    bool isStart = false;
    const quint64 start = match.captured(3).toULongLong(&isStart);
    if (!isStart)
        return false;
    if (pid == ::getpid())
        return start != ownStart(); // an earlier process with this one's number
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    // A process has the number: the run's own only when it started when the run did. Another user's, or one /proc does
    // not show, is taken for the run.
    const std::optional<quint64> running = startOf(pid);
    return start != 0 && running && *running != start;
}

void SaveTemporaries::removeLeftBeside(const QString &target)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(target).path());
    const QByteArray name = namePart(target);
    const QByteArray prefix = '.' + name + ".inkora-";
    for (const auto &[entry, type] : entriesOf(folder)) {
        if (!entry.startsWith(prefix) || !isLeftByEndedRun(entry))
            continue;
        // Only the new files of this very name: another file's name may begin with it.
        if (kName.match(QString::fromLatin1(entry)).captured(1) == QString::fromLatin1(name))
            removeIfOwnFile(folder, entry);
    }
}

void SaveTemporaries::removeLeftIn(const QString &folder, int levels)
{
    if (!isOwnFolder(folder))
        return;
    std::set<std::pair<dev_t, ino_t>> seen;
    removeLeftInFolder(QFile::encodeName(folder), levels, seen);
}

} // namespace platform
