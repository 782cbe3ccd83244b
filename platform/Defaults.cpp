#include "platform/Defaults.h"

#include "platform/OwnEntries.h"
#include "platform/OwnSaveFile.h"
#include "platform/PlatformLog.h"
#include "platform/PrivateFiles.h"
#include "platform/PropertyList.h"
#include "platform/RegularFile.h"
#include "platform/WorkUnderWay.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr auto kDomain = "com.Inkora.Inkora";

QString standardPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    const QString domain = QString::fromLatin1(kDomain);
    return config + QLatin1Char('/') + domain + QLatin1Char('/') + domain + QStringLiteral(".plist");
}

/// The leading integer of a text, as a C-library string-to-integer read gives it: spaces, a sign, digits; saturated.
qint64 leadingInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    quint64 magnitude = 0;
    constexpr quint64 kLimit = quint64(std::numeric_limits<qint64>::max()) + 1;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        magnitude = magnitude * 10 + quint64(text.at(i).unicode() - '0');
        if (magnitude >= kLimit) {
            magnitude = kLimit;
            break;
        }
    }
    if (negative)
        return magnitude >= kLimit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return magnitude >= kLimit ? std::numeric_limits<qint64>::max() : qint64(magnitude);
}

/// The leading decimal number of a text ("2.5cm" reads 2.5); 0 when there is none. Never NaN.
double leadingReal(const QString &text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    const char *p = latin.constData();
    const qsizetype n = latin.size();
    auto isDigit = [&](qsizetype at) { return at < n && p[at] >= '0' && p[at] <= '9'; };
    qsizetype i = 0;
    if (i < n && (p[i] == '+' || p[i] == '-'))
        ++i;
    qsizetype digits = 0;
    for (; isDigit(i); ++i)
        ++digits;
    if (i < n && p[i] == '.') {
        for (++i; isDigit(i); ++i)
            ++digits;
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (p[j] == '+' || p[j] == '-'))
            ++j;
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = QByteArray(p, i).toDouble(&ok);
    return ok ? value : 0.0;
}

/// An integer read of a real: truncated towards zero; 0 for NaN, infinity and anything outside qint64.
qint64 integerFromReal(double d)
{
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return 0;
    return static_cast<qint64>(d);
}

float floatFromReal(double d)
{
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

constexpr auto kWriteDelay = std::chrono::milliseconds(100);

/// Forces a file and the folder holding its name to the disk.
void forceToDisk(const QString &path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (file >= 0) {
        ::fsync(file);
        ::close(file);
    }
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

/// Where a write of the settings file goes: people keep it in a folder of dotfiles and link it here, and want the
/// file the link leads to written, the link staying.
QString followedPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target; // a dangling link names the file to make
}

/// Writes the bytes whole to a new file beside `path` (beside the file a link there leads to, which keeps its mode) and
/// renames it into place, so a reader sees the old file or the new one whole. When `durable`, the file is forced to
/// the disk before the rename and its folder after it.
bool writeAtomically(const QString &linkedPath, const QByteArray &bytes, bool durable, QString *error)
{
    const QString path = followedPath(linkedPath);
    const QFileInfo info(path);
    // A folder reached through a link of the user's is their own arrangement, its mode theirs to choose.
    const bool ownFolder = !isReachedThroughUsersLink(linkedPath);
    if (!makePrivateFolder(info.absolutePath(), ownFolder, error))
        return false;
    OwnSaveFile file(linkedPath, "Defaults::synchronize", OwnSaveFile::Kind::Linked);
    if (file.open() && file.write(bytes) && file.commit(durable))
        return true;
    *error = file.errorString();
    return false;
}

} // namespace

struct Defaults::Private
{
    QString path;
    mutable std::mutex mutex;
    QVariantMap registered;
    QVariantMap persistent;
    bool dirty = false;
    bool writeScheduled = false;
    bool unforced = false; // the file holds a write the disk may not have yet
    std::optional<LoadDamage> loadDamage;
    QString writeError; // why the last write failed; empty after one that succeeded
    std::function<void(const QString &)> writeFailureHandler;
    std::atomic_bool loadPending = false; // the standard store was reset and reads its file at the next use
    // Scheduled writes hold this weakly, so a store that is gone is not touched.
    std::shared_ptr<Defaults *> self;

    QVariant lookup(const QString &key) const
    {
        const auto it = persistent.constFind(key);
        if (it != persistent.cend())
            return it.value();
        return registered.value(key);
    }

    void load()
    {
        persistent.clear();
        dirty = false;
        // Whatever is in the file's place, a FIFO or a device included, neither blocks the start nor is read; a link
        // to such a thing is not followed by the mode change either.
        const RegularFile found = RegularFile::probe(path);
        if (found.outcome == RegularFile::Outcome::Missing)
            return;
        // An older build left it readable by all; the next write would close it, but that may be long ahead. One
        // reached through a link of the user's, the file's own or a folder's, lies among their dotfiles: its mode is
        // theirs.
        if (found.isRead() && !isReachedThroughUsersLink(path))
            (void)makePrivate(path);
        const PropertyListLimits limits;
        const RegularFile file = RegularFile::read(path, limits.maxBytes);
        if (!file.isRead()) {
            // Moved aside as a damaged file is: a later write must not replace what could not be read.
            moveAside(file.refusal(), true);
            return;
        }
        const PropertyList::Parsed parsed = PropertyList::parse(file.data, limits);
        QString problem = parsed.error;
        if (problem.isEmpty() && parsed.value.typeId() != QMetaType::QVariantMap)
            problem = QStringLiteral("top level is not a dictionary");
        if (problem.isEmpty()) {
            persistent = parsed.value.toMap();
            return;
        }
        moveAside(problem, false);
    }

    bool write(bool durable)
    {
        const WorkUnderWay work("Defaults::synchronize", path);
        if (!dirty) {
            if (durable && unforced)
                forceToDisk(path);
            unforced = unforced && !durable;
            return true;
        }
        // Every stored value was normalized when set, so only the writer itself can fail here.
        const std::optional<QByteArray> bytes = PropertyList::toBinary(persistent);
        if (!bytes) {
            writeError = QStringLiteral("The settings could not be encoded.");
            return false;
        }
        QString error;
        if (!writeAtomically(path, *bytes, durable, &error)) {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("Defaults::synchronize: cannot write %1 (%2); changes kept in memory")
                       .arg(path, error);
            writeError = QStringLiteral("%1 cannot be written (%2).").arg(path, error);
            return false;
        }
        writeError.clear();
        dirty = false;
        unforced = !durable;
        return true;
    }

    void moveAside(const QString &problem, bool fileUnreadable)
    {
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = path + QStringLiteral(".damaged-") + stamp;
        for (int n = 1; QFile::exists(aside); ++n)
            aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
        const bool moved = QFile::rename(path, aside);
        if (moved)
            makePrivate(aside);
        loadDamage = LoadDamage{problem, moved ? aside : QString(), fileUnreadable};
        if (moved) {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("Defaults: settings file %1 is damaged (%2); moved aside to %3, the defaults apply")
                       .arg(path, problem, aside);
        } else {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("Defaults: settings file %1 is damaged (%2) and cannot be moved aside; the defaults "
                                  "apply")
                       .arg(path, problem);
        }
    }

    /// Hands the failure of the last write to the handler, with the store unlocked: the handler may use it.
    void reportWriteFailure(std::unique_lock<std::mutex> &lock)
    {
        const std::function<void(const QString &)> handler = writeFailureHandler;
        const QString error = writeError;
        lock.unlock();
        if (handler)
            handler(error);
    }

    void set(const QString &key, const QVariant &value)
    {
        if (!value.isValid()) {
            if (persistent.remove(key) > 0)
                dirty = true;
            return;
        }
        const QVariant normal = PropertyList::normalized(value);
        if (!normal.isValid()) {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("Defaults::setObject: a value of type %1 for \"%2\" has no property-list kind; not "
                                  "stored")
                       .arg(QString::fromLatin1(value.typeName()), key);
            return;
        }
        persistent.insert(key, normal);
        dirty = true;
    }
};

Defaults &Defaults::standard()
{
    static Defaults instance(standardPath());
    if (instance.d->loadPending.exchange(false)) {
        std::lock_guard lock(instance.d->mutex);
        instance.d->load();
    }
    return instance;
}

void Defaults::resetStandard()
{
    Defaults &store = standard();
    std::lock_guard lock(store.d->mutex);
    store.d->path = standardPath();
    store.d->registered.clear();
    store.d->persistent.clear();
    store.d->dirty = false;
    store.d->loadDamage.reset();
    store.d->writeError.clear();
    store.d->writeFailureHandler = nullptr;
    store.d->writeScheduled = false;
    store.d->unforced = false;
    store.d->self = std::make_shared<Defaults *>(&store); // a write scheduled before finds nothing
    // Read at the next use, as a new process reads it: a test may write the file first.
    store.d->loadPending = true;
}

Defaults::Defaults(const QString &filePath) : d(std::make_unique<Private>())
{
    d->path = filePath;
    d->self = std::make_shared<Defaults *>(this);
    d->load();
}

Defaults::~Defaults()
{
    setWriteFailureHandler(nullptr); // whoever would be told may be gone
    (void)flush();
}

QString Defaults::filePath() const
{
    return d->path;
}

void Defaults::registerDefaults(const QVariantMap &values)
{
    std::lock_guard lock(d->mutex);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant normal = PropertyList::normalized(it.value());
        if (!normal.isValid()) {
            qCWarning(lcPlatform).noquote()
                << QStringLiteral("Defaults::registerDefaults: a value of type %1 for \"%2\" has no property-list "
                                  "kind; not registered")
                       .arg(QString::fromLatin1(it.value().typeName()), it.key());
            continue;
        }
        d->registered.insert(it.key(), normal);
    }
}

QVariantMap Defaults::registeredDefaults() const
{
    std::lock_guard lock(d->mutex);
    return d->registered;
}

QVariant Defaults::objectForKey(const QString &key) const
{
    std::lock_guard lock(d->mutex);
    return d->lookup(key);
}

qint64 Defaults::integerForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return integerFromReal(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString:
        return leadingInteger(value.toString());
    default:
        return 0;
    }
}

double Defaults::doubleForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QString:
        return leadingReal(value.toString());
    default:
        return 0.0;
    }
}

float Defaults::floatForKey(const QString &key) const
{
    return floatFromReal(doubleForKey(key));
}

bool Defaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return leadingInteger(text) != 0;
    }
    default:
        return false;
    }
}

QString Defaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

QByteArray Defaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList Defaults::arrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap Defaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void Defaults::setObject(const QVariant &value, const QString &key)
{
    std::lock_guard lock(d->mutex);
    d->set(key, value);
}

void Defaults::setInteger(qint64 value, const QString &key)
{
    setObject(QVariant(value), key);
}

void Defaults::setDouble(double value, const QString &key)
{
    setObject(QVariant(value), key);
}

void Defaults::setFloat(float value, const QString &key)
{
    setObject(QVariant(static_cast<double>(value)), key);
}

void Defaults::setBool(bool value, const QString &key)
{
    setObject(QVariant(value), key);
}

void Defaults::removeObjectForKey(const QString &key)
{
    setObject(QVariant(), key);
}

QVariantMap Defaults::persistentDomain() const
{
    std::lock_guard lock(d->mutex);
    return d->persistent;
}

QVariantMap Defaults::dictionaryRepresentation() const
{
    std::lock_guard lock(d->mutex);
    QVariantMap merged = d->registered;
    for (auto it = d->persistent.cbegin(); it != d->persistent.cend(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

bool Defaults::synchronize()
{
    std::unique_lock lock(d->mutex);
    if (!d->dirty)
        return true;
    // Without an event loop on this thread nothing would make the write later.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread()) {
        if (d->write(true))
            return true;
        d->reportWriteFailure(lock);
        return false;
    }
    if (!d->writeScheduled) {
        d->writeScheduled = true;
        const std::weak_ptr<Defaults *> store = d->self;
        QTimer::singleShot(kWriteDelay, app, [store] {
            const auto alive = store.lock();
            if (!alive)
                return;
            // Forcing the disk would stall the main thread for milliseconds each time during a drag; the rename
            // keeps the file whole, and quitting forces it.
            Private &p = *(*alive)->d;
            std::unique_lock lock(p.mutex);
            if (p.writeScheduled) {
                p.writeScheduled = false;
                if (!p.write(false))
                    p.reportWriteFailure(lock);
            }
        });
    }
    return true;
}

bool Defaults::flush()
{
    std::unique_lock lock(d->mutex);
    d->writeScheduled = false;
    if (d->write(true))
        return true;
    d->reportWriteFailure(lock);
    return false;
}

QString Defaults::lastWriteError() const
{
    std::lock_guard lock(d->mutex);
    return d->writeError;
}

void Defaults::setWriteFailureHandler(std::function<void(const QString &)> handler)
{
    std::lock_guard lock(d->mutex);
    d->writeFailureHandler = std::move(handler);
}

bool Defaults::hasScheduledWrite() const
{
    std::lock_guard lock(d->mutex);
    return d->writeScheduled;
}

void Defaults::reload()
{
    std::lock_guard lock(d->mutex);
    d->load();
}

std::optional<Defaults::LoadDamage> Defaults::takeLoadDamage()
{
    std::lock_guard lock(d->mutex);
    return std::exchange(d->loadDamage, std::nullopt);
}

} // namespace platform
