#include "snapshots/StoreDatabase.h"

#include "foundation/AppFolders.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/AlertTurns.h"
#include "platform/OwnEntries.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"
#include "platform/WorkUnderWay.h"
#include "snapshots/LeftOutShotFiles.h"
#include "snapshots/OrphanShotFiles.h"
#include "snapshots/RemovedShotFiles.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreContext.h"
#include "snapshots/StoreErrors.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

namespace inkora {

namespace {

const QString kErrorDomain = QStringLiteral("YOUR_ERROR_DOMAIN");
constexpr qint64 kSetUpErrorCode = 9999;
const QString kSetUpDescription = QStringLiteral("Failed to initialize the application's saved data");
const QString kGenericReason = QStringLiteral("There was an error creating or loading the application's saved data.");
// Present in a bin made anew where shot files were kept, until the take-in of those that no record names commits: a
// start that ends before (a kill) or cannot open the roll leaves it, and the next start that can sorts them.
const QString kToSortTable = QStringLiteral("shot_files_to_sort");

struct ConnectionDeleter
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

struct StatementDeleter
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

/// Whether the last call failed only because another connection holds the store locked.
bool isLockedByAnother(sqlite3 *db)
{
    const int code = db ? sqlite3_errcode(db) & 0xFF : SQLITE_OK;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

/// Why the last call failed, in the words a file's failure gets: a full disk and a failed read or write by the
/// system's cause, a lock held by another program in plain words, anything else by SQLite's message.
QString lastError(sqlite3 *db)
{
    if (!db)
        return QString::fromLocal8Bit(std::strerror(ENOMEM));
    if (isLockedByAnother(db))
        return QStringLiteral("another program is using the file");
    const int code = sqlite3_errcode(db) & 0xFF;
    if (code == SQLITE_FULL)
        return QString::fromLocal8Bit(std::strerror(ENOSPC)); // also a store at its page limit: no room either way
    const int systemError = sqlite3_system_errno(db);
    if ((code == SQLITE_IOERR || code == SQLITE_CANTOPEN) && systemError != 0)
        return QString::fromLocal8Bit(std::strerror(systemError));
    return QString::fromUtf8(sqlite3_errmsg(db));
}

/// The file of the store attached under `schema`, to name it.
QString fileOf(sqlite3 *db, const QString &schema)
{
    return QString::fromUtf8(sqlite3_db_filename(db, schema.toUtf8().constData()));
}

QString text(sqlite3_stmt *statement, int column)
{
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
    if (!bytes)
        return QString(); // NULL, or the empty text
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

QDateTime dateFromColumn(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return {};
    const double seconds = sqlite3_column_double(statement, column);
    if (!std::isfinite(seconds))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
}

void bindText(sqlite3_stmt *statement, int index, const QString &value)
{
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindDate(sqlite3_stmt *statement, int index, const QDateTime &date)
{
    if (date.isValid())
        sqlite3_bind_double(statement, index, double(date.toMSecsSinceEpoch()) / 1000.0);
    else
        sqlite3_bind_null(statement, index);
}

bool exec(sqlite3 *db, const QString &sql, QString *error)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    if (error)
        *error = lastError(db);
    return false;
}

QString schemaSql()
{
    QFile file(QStringLiteral(":/StoreSchema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString quoted(const QString &path)
{
    return QStringLiteral("“%1”").arg(path);
}

/// The name SQLite opens a store's file by: its folder's real path and its own name. SQLite's refusal of links covers
/// every part of a path, yet a link at or above the data folder is the user's setup and is followed; the file's own
/// name is looked at first (one that is a link is set aside), and a link that takes it since is still refused.
QString openingName(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QDir(info.absolutePath()).canonicalPath();
    return folder.isEmpty() ? path : QDir(folder).filePath(info.fileName());
}

/// What opening one store's file found.
struct FileCheck
{
    enum Result { Ready, Replaced, Refused, Busy } result = Ready;
    QString reason;      // why it was refused, or what was wrong with the replaced file
    QString movedTo;     // where a damaged file now lies
    QString sqliteError; // the underlying error, when there was one
    bool toSort = false; // the store notes that the shot files no record names are still to be sorted
};

/// Checks an existing store file on a connection of its own; a file that is no database or fails the quick check
/// is damaged. One that another connection holds locked past `busyWait` (milliseconds) is busy, whatever it holds.
enum class Health { Good, Empty, Damaged, Newer, Unreadable, Busy };

/// Runs a statement that answers one row of one number; nullopt when it cannot be run.
std::optional<qint64> numberOf(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return std::nullopt;
    const std::unique_ptr<sqlite3_stmt, StatementDeleter> statement(raw);
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(statement.get(), 0);
}

Health checkFile(const QString &path, int busyWait, QString *problem, bool *toSort)
{
    sqlite3 *raw = nullptr;
    // Read-write, so that a transaction a crash left unfinished is rolled back before the check.
    const int rc = sqlite3_open_v2(openingName(path).toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        *problem = lastError(db.get());
        return Health::Unreadable;
    }
    sqlite3_busy_timeout(db.get(), busyWait);
    // One read transaction for all of the check: a lock taken between its reads would make a store read as empty.
    if (!exec(db.get(), QStringLiteral("BEGIN"), nullptr) ||
        !numberOf(db.get(), "SELECT count(*) FROM sqlite_schema")) {
        *problem = lastError(db.get());
        const int code = sqlite3_errcode(db.get()) & 0xFF;
        return isLockedByAnother(db.get())                       ? Health::Busy
               : code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? Health::Damaged
                                                                 : Health::Unreadable;
    }
    sqlite3_stmt *rawStatement = nullptr;
    int step = sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &rawStatement, nullptr);
    Statement check(rawStatement);
    QStringList findings;
    if (step == SQLITE_OK) {
        while ((step = sqlite3_step(check.get())) == SQLITE_ROW)
            findings.append(text(check.get(), 0));
    }
    if (step != SQLITE_DONE) {
        *problem = lastError(db.get());
        const int code = sqlite3_errcode(db.get()) & 0xFF;
        return isLockedByAnother(db.get())                       ? Health::Busy
               : code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? Health::Damaged
                                                                 : Health::Unreadable;
    }
    if (findings != QStringList{QStringLiteral("ok")}) {
        *problem = findings.mid(0, 3).join(QStringLiteral("; "));
        return Health::Damaged;
    }
    check.reset();
    sqlite3_prepare_v2(db.get(), "PRAGMA user_version", -1, &rawStatement, nullptr);
    Statement version(rawStatement);
    const qint64 userVersion = sqlite3_step(version.get()) == SQLITE_ROW ? sqlite3_column_int64(version.get(), 0) : 0;
    if (userVersion > StoreDatabase::kSchemaVersion) {
        *problem = QStringLiteral("user_version %1").arg(userVersion);
        return Health::Newer;
    }
    sqlite3_prepare_v2(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &rawStatement, nullptr);
    Statement tables(rawStatement);
    QStringList names;
    while (sqlite3_step(tables.get()) == SQLITE_ROW)
        names.append(text(tables.get(), 0));
    if (userVersion == 0 && names.isEmpty())
        return Health::Empty;
    // A database of another kind, or ours without its tables, cannot be used as a store.
    if (userVersion == 0 || !names.contains(QStringLiteral("sequence")) ||
        !names.contains(QStringLiteral("snap_info"))) {
        *problem = QStringLiteral("not a snapshot store (user_version %1, tables %2)")
                       .arg(userVersion)
                       .arg(names.join(QLatin1Char(',')));
        return Health::Damaged;
    }
    *toSort = names.contains(kToSortTable);
    return Health::Good;
}

/// The store's tables, and, when `toSort`, the note that the shot files no record names are still to be sorted.
bool createSchema(const QString &path, bool toSort, int busyWait, QString *error, bool *busy)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(openingName(path).toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        *error = lastError(db.get());
        return false;
    }
    sqlite3_busy_timeout(db.get(), busyWait);
    const QString sql = schemaSql();
    if (sql.isEmpty()) {
        *error = QStringLiteral("the store schema is missing from the program");
        return false;
    }
    const QString note = toSort ? QStringLiteral("CREATE TABLE %1 (note TEXT);").arg(kToSortTable) : QString();
    if (!exec(db.get(), QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;"), error) ||
        !exec(db.get(), QStringLiteral("BEGIN IMMEDIATE;") + sql + note + QStringLiteral("COMMIT;"), error)) {
        *busy = isLockedByAnother(db.get());
        exec(db.get(), QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    return true;
}

bool moveAside(const QString &path, QString *movedTo)
{
    const QString aside = StoreDatabase::damagedName(path);
    if (!QFile::rename(path, aside))
        return false;
    platform::makePrivate(aside);
    // The journal keeps its pairing with the file, so a later look at the file still sees its last transaction.
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal) && !QFile::rename(journal, aside + QStringLiteral("-journal")))
        qCWarning(lcSnapshots) << "StoreDatabase: the journal of the damaged store stays at" << journal;
    *movedTo = aside;
    return true;
}

/// The folders among `folders` that hold at least one file, anywhere below them.
QStringList foldersWithFiles(const QStringList &folders)
{
    QStringList found;
    for (const QString &folder : folders) {
        QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        if (files.hasNext())
            found.append(folder);
    }
    return found;
}

/// Where the files of a lost store's shots are still to be found, for the user to hear of it.
QString shotFilesNote(const QStringList &folders)
{
    QStringList named;
    for (const QString &folder : folders)
        named.append(quoted(folder));
    return named.isEmpty()
               ? QString()
               : QStringLiteral(" The files of its shots are kept in %1.").arg(named.join(QStringLiteral(" and ")));
}

/// A save across both stores writes a super-journal beside the roll and deletes it last; a process killed just before
/// that leaves it behind for good. With neither store's journal left, no transaction can still need one.
void removeOrphanedSuperJournals(const QString &roll, const QString &bin)
{
    if (QFileInfo::exists(roll + QStringLiteral("-journal")) || QFileInfo::exists(bin + QStringLiteral("-journal")))
        return;
    const QFileInfo info(roll);
    const QStringList orphans =
        info.dir().entryList({info.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden);
    for (const QString &orphan : orphans) {
        if (QFile::remove(info.dir().filePath(orphan)))
            qCInfo(lcSnapshots).noquote() << QStringLiteral("StoreDatabase: removed the leftover %1").arg(orphan);
    }
}

/// SQLite opens a store's journal (and, for a file in write-ahead mode, its log and shared memory) by name, for
/// reading: a FIFO there would block the start for ever. What is no regular file is no journal of ours and is moved
/// aside; false, with the reason, when it cannot be.
bool setAsideCompanionsThatAreNoFiles(const QString &path, QString *problem)
{
    for (const QLatin1String suffix : {QLatin1String("-journal"), QLatin1String("-wal"), QLatin1String("-shm")}) {
        const QString companion = path + suffix;
        const platform::RegularFile found = platform::RegularFile::probe(companion);
        const bool linked = QFileInfo(companion).isSymLink();
        if (!linked && (found.isRead() || found.outcome == platform::RegularFile::Outcome::Missing))
            continue;
        // A journal written through a link would overwrite the file it leads to.
        const QString refusal = linked ? QStringLiteral("is a symbolic link") : found.refusal();
        const QString aside = StoreDatabase::damagedName(companion);
        if (!QFile::rename(companion, aside)) {
            *problem = QStringLiteral("%1 %2 and cannot be moved aside").arg(companion, refusal);
            return false;
        }
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("StoreDatabase: %1 %2; moved aside to %3").arg(companion, refusal, aside);
    }
    return true;
}

/// Checks the store file at `path` and makes it ready; `shotFolders` hold the files of the shots it lists. Unless
/// `mayMakeAnew`, a store that was lost (damaged, or missing where shot files remain) is left as it is and refused.
/// One made anew where shot files remain notes that they are to be sorted when `noteToSort`. One that another
/// connection holds locked past `busyWait` (milliseconds) is busy, and left as it is.
FileCheck prepareFile(const QString &path, const QStringList &shotFolders, bool mayMakeAnew, bool noteToSort,
                      int busyWait)
{
    FileCheck check;
    if (path.isEmpty()) {
        check.result = FileCheck::Refused;
        check.reason = kGenericReason;
        return check;
    }
    const QFileInfo info(path);
    QString problem;
    if (!setAsideCompanionsThatAreNoFiles(path, &problem)) {
        check.result = FileCheck::Refused;
        check.reason = kGenericReason;
        check.sqliteError = problem;
        return check;
    }
    // Only a regular file is opened: SQLite would read a device for ever, and write through a link into the file it
    // leads to.
    const bool linked = info.isSymLink();
    const bool regular = !linked && platform::RegularFile::probe(path).isRead();
    Health health = Health::Empty;
    if (info.exists() || linked)
        health = regular ? checkFile(path, busyWait, &problem, &check.toSort) : Health::Damaged;
    if (health == Health::Busy) {
        check.result = FileCheck::Busy;
        check.sqliteError = problem;
        return check;
    }
    if (health == Health::Damaged && !regular)
        problem = linked ? QStringLiteral("a symbolic link") : QStringLiteral("not a file");
    // An empty file where shots were kept lost its records: it is no new store.
    if (health == Health::Empty && info.isFile() && info.size() == 0 && !foldersWithFiles(shotFolders).isEmpty()) {
        health = Health::Damaged;
        problem = QStringLiteral("the file is empty, yet shot files remain");
    }
    // Only a start sorts the shot files of a store made anew, with their take-back: a store made anew in the middle of
    // a run would leave them unsorted, and the next start would take it for whole.
    if (!mayMakeAnew &&
        (health == Health::Damaged || (health == Health::Empty && !foldersWithFiles(shotFolders).isEmpty()))) {
        check.result = FileCheck::Refused;
        check.reason = kGenericReason;
        check.sqliteError =
            QStringLiteral("it is lost (%1) and is made anew at the next start")
                .arg(health == Health::Damaged ? problem : QStringLiteral("missing, yet shot files remain"));
        return check;
    }
    switch (health) {
    case Health::Good:
        platform::makePrivate(path); // its journals take its mode
        return check;
    case Health::Newer:
        check.result = FileCheck::Refused;
        check.reason = QStringLiteral("The saved data in %1 was written by a newer version of Inkora and was left "
                                      "untouched.")
                           .arg(quoted(path));
        check.sqliteError = problem;
        return check;
    case Health::Unreadable:
        check.result = FileCheck::Refused;
        check.reason = kGenericReason;
        check.sqliteError = problem;
        return check;
    case Health::Damaged:
        if (!moveAside(path, &check.movedTo)) {
            check.result = FileCheck::Refused;
            check.reason = kGenericReason;
            check.sqliteError = QStringLiteral("%1; it cannot be moved aside").arg(problem);
            return check;
        }
        check.result = FileCheck::Replaced;
        check.reason = QStringLiteral("The saved data in %1 is damaged and was moved to %2.")
                           .arg(quoted(path), quoted(check.movedTo)) +
                       shotFilesNote(foldersWithFiles(shotFolders));
        check.sqliteError = problem;
        break;
    case Health::Empty:
    case Health::Busy: // left as it is above
        break;
    }
    QString error;
    bool busy = false;
    const bool keptShots = !foldersWithFiles(shotFolders).isEmpty();
    if (!createSchema(path, noteToSort && keptShots, busyWait, &error, &busy)) {
        check.result = busy ? FileCheck::Busy : FileCheck::Refused;
        check.reason = kGenericReason;
        check.sqliteError = error;
    } else {
        check.toSort = noteToSort && keptShots;
    }
    platform::makePrivate(path);
    return check;
}

} // namespace

/// What a save will change in the records once its transaction has committed.
struct SavePlan
{
    struct NewId
    {
        StoreRecord *record;
        qint64 id;
    };
    struct Placement
    {
        SnapInfo *info;
        qint64 sequenceId;
        qint64 position;
    };
    std::vector<NewId> newIds;
    std::vector<StoreRecord *> written;
    std::vector<Placement> placements;
};

struct StoreDatabase::Private
{
    Connection db;
    std::array<std::unique_ptr<StoreContext>, 2> contexts;
    std::array<std::optional<platform::ErrorReport>, 2> setUpErrors;
    QHash<QString, sqlite3_stmt *> statements; // finalised with the connection
    QStringList orphanShotFiles;               // until the roll takes them
    QStringList binOrphanShotFiles;            // until the bin takes them
    std::optional<LeftOutShotFiles> leftOut;   // once the shot files were looked over
    bool binNoteLookedOver = false;            // the bin's note that its files are to be sorted, and they were found
    bool dropBinNote = false;                  // they are taken in: the bin's next save drops the note
    bool busy = false;                         // the last opening or save met a lock another program held
    bool firstOpened = false;                  // an opening got past the locks: it was the start's
    bool quitting = false;

    ~Private()
    {
        for (sqlite3_stmt *statement : std::as_const(statements))
            sqlite3_finalize(statement);
    }

    /// A cached statement, reset and unbound; null with the reason when it cannot be prepared.
    sqlite3_stmt *statement(const QString &sql, QString *error)
    {
        if (sqlite3_stmt *cached = statements.value(sql)) {
            sqlite3_reset(cached);
            sqlite3_clear_bindings(cached);
            return cached;
        }
        sqlite3_stmt *prepared = nullptr;
        if (sqlite3_prepare_v3(db.get(), sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
            SQLITE_OK) {
            *error = lastError(db.get());
            return nullptr;
        }
        statements.insert(sql, prepared);
        return prepared;
    }

    bool run(sqlite3_stmt *statement, QString *error)
    {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return true;
        *error = lastError(db.get());
        return false;
    }

    /// Closes the connection, its statements first.
    void close()
    {
        for (sqlite3_stmt *statement : std::as_const(statements))
            sqlite3_finalize(statement);
        statements.clear();
        contexts = {};
        db.reset();
    }

    /// Another program holds the store at `path` locked: nothing stays open, nothing is told, and the next opening is
    /// tried again as this one was.
    void closeBusy(const QString &path, const QString &why)
    {
        noteBusy(path, why);
        close();
    }

    void noteBusy(const QString &path, const QString &why)
    {
        busy = true;
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("StoreDatabase: %1 is not opened now: %2; it is tried again later").arg(path, why);
    }

    [[nodiscard]] int busyWait() const;

    void fail(Store store, const QString &reason, const QString &underlying)
    {
        const platform::ErrorReport report{kErrorDomain, kSetUpErrorCode, kSetUpDescription, reason,
                                           sentence(underlying)};
        const QString cause = underlying.isEmpty() ? QString() : QLatin1Char(' ') + report.underlyingDescription;
        qCWarning(lcSnapshots).noquote() << QStringLiteral("Unresolved error of the %1 store: %2%3")
                                                .arg(store == Store::Roll ? QStringLiteral("Snapshots")
                                                                          : QStringLiteral("Trash"),
                                                     reason, cause);
        setUpErrors[size_t(store)] = report;
    }

    bool writeContext(StoreContext &context, SavePlan &plan, QString *error);
    /// Shot files of the roll's folders that no record of either store names, for the roll or, while the bin made
    /// anew notes that they are to be sorted (`binMadeAnew`), for the bin. False when they could not be looked over.
    bool findOrphanShotFiles(const QStringList &kindFolders, bool binMadeAnew);
};

namespace {
std::unique_ptr<StoreDatabase> *s_sharedSlot = nullptr; // main thread only
} // namespace

StoreDatabase &StoreDatabase::shared()
{
    static std::unique_ptr<StoreDatabase> database(platform::AlertTurns::whileMaking([] { return new StoreDatabase; }));
    s_sharedSlot = &database;
    if (!database)
        database.reset(platform::AlertTurns::whileMaking([] { return new StoreDatabase; }));
    return *database;
}

void StoreDatabase::resetShared()
{
    if (s_sharedSlot)
        s_sharedSlot->reset();
}

StoreDatabase::StoreDatabase() : d(std::make_unique<Private>())
{
    open(Opening::First);
}

bool StoreDatabase::isBusy() const
{
    return d->busy;
}

bool StoreDatabase::isQuitting() const
{
    return d->quitting;
}

void StoreDatabase::setQuitting(bool quitting)
{
    d->quitting = quitting;
    if (d->db)
        sqlite3_busy_timeout(d->db.get(), d->busyWait());
}

int StoreDatabase::Private::busyWait() const
{
    return int((quitting ? kBusyWaitAtQuit : kBusyWait).count());
}

StoreDatabase::~StoreDatabase()
{
    d->contexts = {};
}

StoreContext *StoreDatabase::context(Store store) const
{
    return d->contexts[size_t(store)].get();
}

bool StoreDatabase::openAgain()
{
    if (d->db) {
        d->busy = false;
        return false; // one store stands on the connection; the other waits for the next start
    }
    // Until an opening gets past the locks of other programs, each is the start's: nothing was looked over yet.
    const bool first = !d->firstOpened;
    open(first ? Opening::First : Opening::Again);
    if (!first)
        d->setUpErrors = {};
    return context(Store::Roll) != nullptr;
}

bool StoreDatabase::isFirstOpeningDue() const
{
    return !d->firstOpened;
}

std::optional<platform::ErrorReport> StoreDatabase::takeSetUpError(Store store)
{
    return std::exchange(d->setUpErrors[size_t(store)], std::nullopt);
}

QStringList StoreDatabase::takeOrphanShotFiles()
{
    return std::exchange(d->orphanShotFiles, {});
}

QStringList StoreDatabase::takeBinOrphanShotFiles()
{
    return std::exchange(d->binOrphanShotFiles, {});
}

bool StoreDatabase::binShotFilesSorted()
{
    d->dropBinNote = d->dropBinNote || d->binNoteLookedOver;
    return d->dropBinNote;
}

LeftOutShotFiles *StoreDatabase::leftOutShotFiles()
{
    return d->leftOut ? &*d->leftOut : nullptr;
}

QString StoreDatabase::damagedName(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    return aside;
}

void StoreDatabase::open(Opening opening)
{
    const platform::WorkUnderWay work("StoreDatabase::open");
    d->busy = false;
    // Whatever it finds, an opening that gets past the locks of other programs has looked the stores over.
    const auto opened = qScopeGuard([this] { d->firstOpened = d->firstOpened || !d->busy; });
    // The application data folder must be a folder: a file in its place is reported, never replaced.
    const QString support = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                .filePath(AppFolders::applicationIdentifier());
    const QFileInfo supportInfo(support);
    if (supportInfo.exists() && !supportInfo.isDir()) {
        const QString reason =
            QStringLiteral("Expected a folder to store application data, found a file (%1).").arg(support);
        d->fail(Store::Roll, reason, {});
        d->fail(Store::Bin, reason, {});
        return;
    }
    if (MRKOUtils::applicationSupportDir().isEmpty()) {
        d->fail(Store::Roll, kGenericReason, {});
        d->fail(Store::Bin, kGenericReason, {});
        return;
    }

    const std::array<QString, 2> paths = {MRKOUtils::sequencesDBURL(), MRKOUtils::trashDBURL()};
    removeOrphanedSuperJournals(paths[0], paths[1]);
    // A shot moved to the bin keeps its file where it was: the bin's shots lie in the roll's folders too.
    const std::array<QStringList, 2> shotFolders = {
        QStringList{MRKOUtils::snapshotsURL(), MRKOUtils::dazadUdizsURL()},
        QStringList{MRKOUtils::snapshotsURL(), MRKOUtils::dazadUdizsURL(), MRKOUtils::trashURL()}};
    // Closed to others as the data folder is, before anything in them is taken in.
    for (const QString &folder : shotFolders[1])
        platform::makeOwnFoldersPrivate(folder, 1);
    std::array<bool, 2> usable{};
    bool binToSort = false;
    for (size_t i = 0; i < paths.size(); ++i) {
        // Only the bin's loss decides where the files no record names go.
        const FileCheck check = prepareFile(paths[i], shotFolders[i], opening == Opening::First, i == 1, d->busyWait());
        // A store another program holds is busy, not lost: nothing is opened until both can be, and nothing is told.
        if (check.result == FileCheck::Busy) {
            d->noteBusy(paths[i], check.sqliteError);
            return;
        }
        usable[i] = check.result != FileCheck::Refused;
        binToSort = binToSort || (i == 1 && check.toSort);
        if (check.result != FileCheck::Ready)
            d->fail(static_cast<Store>(i), check.reason, check.sqliteError);
    }
    // The roll's file is the main database whenever it can be: a transaction over both files is atomic only then.
    const size_t main = usable[0] ? 0 : usable[1] ? 1 : 2;
    if (main == 2)
        return;
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(openingName(paths[main]).toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    d->db.reset(raw);
    QString error;
    const auto failAll = [&](const QString &why) {
        if (isLockedByAnother(d->db.get())) {
            d->closeBusy(paths[main], why);
            return;
        }
        d->fail(Store::Roll, kGenericReason, why);
        d->fail(Store::Bin, kGenericReason, why);
        d->close();
    };
    if (rc != SQLITE_OK) {
        failAll(lastError(d->db.get()));
        return;
    }
    sqlite3_busy_timeout(d->db.get(), d->busyWait());
    if (!exec(d->db.get(),
              QStringLiteral("PRAGMA foreign_keys = ON; PRAGMA main.journal_mode = DELETE; "
                             "PRAGMA main.synchronous = FULL;"),
              &error)) {
        failAll(error);
        return;
    }
    d->contexts[main] = std::make_unique<StoreContext>(
        *this, QStringLiteral("main"), main == 0 ? QStringLiteral("Snapshots") : QStringLiteral("Trash"));
    if (main == 0 && usable[1]) {
        sqlite3_stmt *attach = d->statement(QStringLiteral("ATTACH DATABASE ? AS trash"), &error);
        if (attach)
            bindText(attach, 1, openingName(paths[1]));
        if (!attach || !d->run(attach, &error) ||
            !exec(d->db.get(), QStringLiteral("PRAGMA trash.journal_mode = DELETE; PRAGMA trash.synchronous = FULL;"),
                  &error)) {
            if (isLockedByAnother(d->db.get()))
                d->closeBusy(paths[1], error);
            else
                d->fail(Store::Bin, kGenericReason, error);
            return;
        }
        d->contexts[1] = std::make_unique<StoreContext>(*this, QStringLiteral("trash"), QStringLiteral("Trash"));
        // Only with both stores at hand: a file one of them names is no orphan. Only at the run's first opening,
        // before it has written any shot file: each file no record names is then an earlier run's, whatever its date
        // says (a clock set back dates this run after the files). An opening again sorts nothing, and its take-back
        // would not run: the next start does both.
        if (opening == Opening::First) {
            const bool lookedOver = d->findOrphanShotFiles(shotFolders[0], binToSort);
            if (!lookedOver && isLockedByAnother(d->db.get())) {
                d->closeBusy(paths[0], lastError(d->db.get()));
                return;
            }
            d->binNoteLookedOver = lookedOver && binToSort;
        }
    }
}

bool StoreDatabase::Private::findOrphanShotFiles(const QStringList &kindFolders, bool binMadeAnew)
{
    QString error;
    sqlite3_stmt *files = statement(
        QStringLiteral("SELECT s.parent_folder, s.foldername, i.filename FROM main.sequence s JOIN main.snap_info i ON "
                       "i.sequence_id = s.id UNION ALL SELECT s.parent_folder, s.foldername, i.filename FROM "
                       "trash.sequence s JOIN trash.snap_info i ON i.sequence_id = s.id"),
        &error);
    if (!files) {
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("StoreDatabase: the shot files are not looked over (%1)").arg(error);
        return false;
    }
    const QDir support(MRKOUtils::applicationSupportDir());
    QSet<QString> named;
    int rc;
    while ((rc = sqlite3_step(files)) == SQLITE_ROW) {
        named.insert(QDir::cleanPath(support.filePath(
            QStringLiteral("%1/%2/%3.%4").arg(text(files, 0), text(files, 1), text(files, 2), SnapInfo::kExtension))));
    }
    sqlite3_reset(files);
    if (rc != SQLITE_DONE) {
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("StoreDatabase: the shot files are not looked over (%1)").arg(lastError(db.get()));
        return false;
    }
    const QStringList found = RemovedShotFiles::settle(OrphanShotFiles::find(kindFolders, named, &leftOut.emplace()));
    if (found.isEmpty())
        return true;
    // With the bin's records whole, a file neither store names is one of the roll's, whose record was lost (the
    // roll's own store may have been made anew), whenever the bin was made anew before. Only the start that makes the
    // bin anew cannot tell (or the first after it that sorts, when it could not): a file no record names then may have
    // been one of the bin's lost shots, and goes back into the bin, where the user can put it back; no later start
    // decides so, nor does any date.
    (binMadeAnew ? binOrphanShotFiles : orphanShotFiles) = found;
    if (binMadeAnew)
        qCInfo(lcSnapshots).noquote()
            << QStringLiteral("StoreDatabase: the bin was made anew and its shot files are not sorted yet; %1 shot "
                              "files that no record names may have been shots in it and go to Recently Deleted")
                   .arg(found.size());
    return true;
}

bool StoreDatabase::load(StoreContext &context, QString *error)
{
    if (!d->db) {
        *error = QStringLiteral("the store is not open");
        return false;
    }
    const QString &s = context.schema();
    const platform::WorkUnderWay work("StoreDatabase::load", fileOf(d->db.get(), s));
    sqlite3_stmt *sequences = d->statement(
        QStringLiteral("SELECT id, name, date, foldername, parent_folder, rate, color_tag, tags, text, in_trash "
                       "FROM %1.sequence ORDER BY id")
            .arg(s),
        error);
    if (!sequences)
        return false;
    const bool hadChanges = context.m_hasChanges; // filling the relations below notes changes
    std::map<qint64, std::shared_ptr<Sequence>> byId;
    std::vector<std::shared_ptr<Sequence>> loaded;
    int rc;
    while ((rc = sqlite3_step(sequences)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(sequences, 0);
        const QString foldername = text(sequences, 3);
        const QString parentFolder = text(sequences, 4);
        if (!isSafePathComponent(foldername) || !isSafePathComponent(parentFolder)) {
            qCWarning(lcSnapshots).noquote()
                << QStringLiteral("%1: sequence %2 names no usable folder (%3/%4); skipped")
                       .arg(context.name())
                       .arg(id)
                       .arg(parentFolder.toHtmlEscaped(), foldername.toHtmlEscaped());
            continue;
        }
        std::shared_ptr<Sequence> sequence(new Sequence(&context));
        sequence->m_id = id;
        sequence->m_name = text(sequences, 1);
        sequence->m_date = dateFromColumn(sequences, 2);
        sequence->m_foldername = foldername;
        sequence->m_parentFolder = parentFolder;
        sequence->m_rate = qint32(sqlite3_column_int(sequences, 5));
        sequence->m_colorTag = qint32(sqlite3_column_int(sequences, 6));
        sequence->m_tags = text(sequences, 7);
        sequence->m_text = text(sequences, 8);
        sequence->m_inTrash = sqlite3_column_int(sequences, 9) != 0;
        byId.emplace(id, sequence);
        loaded.push_back(std::move(sequence));
    }
    sqlite3_reset(sequences);
    if (rc != SQLITE_DONE) {
        *error = lastError(d->db.get());
        return false;
    }
    sqlite3_stmt *infos = d->statement(
        QStringLiteral("SELECT id, sequence_id, position, name, date, filename, rate, color_tag, tags, text "
                       "FROM %1.snap_info ORDER BY sequence_id, position, id")
            .arg(s),
        error);
    if (!infos)
        return false;
    bool irregular = false;
    qint64 previousSequence = -1;
    qint64 expected = 0;
    while ((rc = sqlite3_step(infos)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(infos, 0);
        const qint64 sequenceId = sqlite3_column_int64(infos, 1);
        const qint64 position = sqlite3_column_int64(infos, 2);
        const auto owner = byId.find(sequenceId);
        if (owner == byId.end())
            continue; // its sequence was skipped
        const QString filename = text(infos, 5);
        if (!isSafePathComponent(filename)) {
            qCWarning(lcSnapshots).noquote() << QStringLiteral("%1: record %2 names no usable file (%3); skipped")
                                                    .arg(context.name())
                                                    .arg(id)
                                                    .arg(filename.toHtmlEscaped());
            continue;
        }
        if (sequenceId != previousSequence)
            expected = 0;
        previousSequence = sequenceId;
        irregular = irregular || position != expected;
        ++expected;
        std::shared_ptr<SnapInfo> info(new SnapInfo(&context));
        info->m_id = id;
        info->m_name = text(infos, 3);
        info->m_date = dateFromColumn(infos, 4);
        info->m_filename = filename;
        info->m_rate = qint32(sqlite3_column_int(infos, 6));
        info->m_colorTag = qint32(sqlite3_column_int(infos, 7));
        info->m_tags = text(infos, 8);
        info->m_text = text(infos, 9);
        info->m_storedSequenceId = sequenceId;
        info->m_storedPosition = position;
        owner->second->m_snapInfos.addObject(info);
    }
    sqlite3_reset(infos);
    if (rc != SQLITE_DONE) {
        *error = lastError(d->db.get());
        return false;
    }
    for (const std::shared_ptr<Sequence> &sequence : loaded)
        sequence->m_orderChanged = false;
    context.m_sequences.insert(context.m_sequences.begin(), loaded.begin(), loaded.end());
    // Duplicate or missing positions are read in order and written anew at the next save.
    context.m_hasChanges = hadChanges || irregular;
    return true;
}

bool StoreDatabase::Private::writeContext(StoreContext &context, SavePlan &plan, QString *error)
{
    const QString &s = context.schema();
    for (const qint64 id : context.m_deletedInfoIds) {
        sqlite3_stmt *remove = statement(QStringLiteral("DELETE FROM %1.snap_info WHERE id = ?").arg(s), error);
        if (!remove)
            return false;
        sqlite3_bind_int64(remove, 1, id);
        if (!run(remove, error))
            return false;
    }
    for (const qint64 id : context.m_deletedSequenceIds) {
        sqlite3_stmt *remove = statement(QStringLiteral("DELETE FROM %1.sequence WHERE id = ?").arg(s), error);
        if (!remove)
            return false;
        sqlite3_bind_int64(remove, 1, id);
        if (!run(remove, error))
            return false;
    }
    for (const std::shared_ptr<Sequence> &sequence : context.m_sequences) {
        qint64 sequenceId = sequence->m_id;
        if (sequenceId == 0 || sequence->m_dirty) {
            sqlite3_stmt *write = statement(
                sequenceId == 0
                    ? QStringLiteral("INSERT INTO %1.sequence (name, date, foldername, parent_folder, rate, color_tag, "
                                     "tags, text, in_trash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(s)
                    : QStringLiteral("UPDATE %1.sequence SET name = ?, date = ?, foldername = ?, parent_folder = ?, "
                                     "rate = ?, color_tag = ?, tags = ?, text = ?, in_trash = ? WHERE id = ?")
                          .arg(s),
                error);
            if (!write)
                return false;
            bindText(write, 1, sequence->name());
            bindDate(write, 2, sequence->date());
            bindText(write, 3, sequence->foldername());
            bindText(write, 4, sequence->parentFolder());
            sqlite3_bind_int(write, 5, sequence->rate());
            sqlite3_bind_int(write, 6, sequence->colorTag());
            bindText(write, 7, sequence->tags());
            bindText(write, 8, sequence->text());
            sqlite3_bind_int(write, 9, sequence->inTrash() ? 1 : 0);
            if (sequenceId != 0)
                sqlite3_bind_int64(write, 10, sequenceId);
            if (!run(write, error))
                return false;
            if (sequenceId == 0) {
                sequenceId = sqlite3_last_insert_rowid(db.get());
                plan.newIds.push_back({sequence.get(), sequenceId});
            }
            plan.written.push_back(sequence.get());
        }
        qint64 position = 0;
        for (const std::shared_ptr<SnapInfo> &info : sequence->snapInfos().objects()) {
            if (info->isFileWritePending())
                continue; // saved once its archive is on disk
            const qint64 infoId = info->m_id;
            if (infoId == 0 || info->m_dirty || info->m_storedSequenceId != sequenceId ||
                info->m_storedPosition != position) {
                sqlite3_stmt *write = statement(
                    infoId == 0
                        ? QStringLiteral("INSERT INTO %1.snap_info (sequence_id, position, name, date, filename, rate, "
                                         "color_tag, tags, text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                              .arg(s)
                        : QStringLiteral("UPDATE %1.snap_info SET sequence_id = ?, position = ?, name = ?, date = ?, "
                                         "filename = ?, rate = ?, color_tag = ?, tags = ?, text = ? WHERE id = ?")
                              .arg(s),
                    error);
                if (!write)
                    return false;
                sqlite3_bind_int64(write, 1, sequenceId);
                sqlite3_bind_int64(write, 2, position);
                bindText(write, 3, info->name());
                bindDate(write, 4, info->date());
                bindText(write, 5, info->filename());
                sqlite3_bind_int(write, 6, info->rate());
                sqlite3_bind_int(write, 7, info->colorTag());
                bindText(write, 8, info->tags());
                bindText(write, 9, info->text());
                if (infoId != 0)
                    sqlite3_bind_int64(write, 10, infoId);
                if (!run(write, error))
                    return false;
                if (infoId == 0)
                    plan.newIds.push_back({info.get(), sqlite3_last_insert_rowid(db.get())});
                plan.written.push_back(info.get());
                plan.placements.push_back({info.get(), sequenceId, position});
            }
            ++position;
        }
    }
    return true;
}

bool StoreDatabase::save(const std::vector<StoreContext *> &contexts, QString *error)
{
    if (!d->db) {
        *error = QStringLiteral("the store is not open");
        return false;
    }
    // The roll's file names both stores: the bin's is attached to it.
    const platform::WorkUnderWay work("StoreDatabase::save", fileOf(d->db.get(), QStringLiteral("main")));
    SavePlan plan;
    bool written = exec(d->db.get(), QStringLiteral("BEGIN IMMEDIATE"), error);
    const qint64 changesBefore = sqlite3_total_changes64(d->db.get());
    for (StoreContext *context : contexts) {
        if (written && context)
            written = d->writeContext(*context, plan, error);
    }
    // With the bin's records of the files it took in: in one transaction, so that the note goes only with them.
    StoreContext *bin = context(Store::Bin);
    const bool dropNote =
        written && d->dropBinNote && bin && std::find(contexts.begin(), contexts.end(), bin) != contexts.end();
    if (dropNote)
        written =
            exec(d->db.get(), QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(bin->schema(), kToSortTable), error);
    // Changes that wrote no row (a shot whose file is still being written) commit nothing: a commit across both
    // files writes a super-journal even then, which a full disk refuses.
    if (written && !dropNote && sqlite3_total_changes64(d->db.get()) == changesBefore)
        written = exec(d->db.get(), QStringLiteral("ROLLBACK"), error);
    else if (written)
        written = exec(d->db.get(), QStringLiteral("COMMIT"), error);
    if (!written) {
        d->busy = isLockedByAnother(d->db.get());
        if (!sqlite3_get_autocommit(d->db.get()))
            exec(d->db.get(), QStringLiteral("ROLLBACK"), nullptr);
        return false;
    }
    d->busy = false;
    if (dropNote) {
        d->dropBinNote = false;
        d->binNoteLookedOver = false;
    }
    for (const SavePlan::NewId &fresh : plan.newIds)
        fresh.record->m_id = fresh.id;
    for (StoreRecord *record : plan.written)
        record->m_dirty = false;
    for (const SavePlan::Placement &placement : plan.placements) {
        placement.info->m_storedSequenceId = placement.sequenceId;
        placement.info->m_storedPosition = placement.position;
    }
    for (StoreContext *context : contexts) {
        if (!context)
            continue;
        context->m_deletedInfoIds.clear();
        context->m_deletedSequenceIds.clear();
        context->m_hasChanges = false;
        for (const std::shared_ptr<Sequence> &sequence : context->m_sequences)
            sequence->m_orderChanged = false;
    }
    return true;
}

} // namespace inkora
