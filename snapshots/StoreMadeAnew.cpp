/*
 * Reads a store's made_anew rows, which record when that store was last made anew, on the sqlite
 * connection the caller gives. Each query is addressed through the schema name, "main" or an
 * attached one. lastDate first checks that the table exists, then keeps the latest row that holds
 * a usable date. When any row is missing a date, is dated after now, or the rows cannot be read,
 * replaceWithNow swaps them all for one row of now in a single transaction. The store then counts
 * as made anew now. noteNowSql yields the SQL that writes the same kind of row when a store is
 * made anew.
 */
#include "snapshots/StoreMadeAnew.h"

#include "foundation/InkoraLog.h"

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace inkora {

namespace {

struct StatementDeleter
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The result code is not kept: a statement that fails to compile comes back as a null Statement,
// which every caller tests before stepping.
Statement prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *raw = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr);
    return Statement(raw);
}

constexpr double kMillisecondsPerSecond = 1000.0;

// The same naming that saveError maps to user text: "main" is the roll, "Snapshots", and any
// attached schema is "Trash".
QString storeName(const QString &schema)
{
    return schema == QLatin1String("main") ? QStringLiteral("Snapshots") : QStringLiteral("Trash");
}

/// The start of a text that is no date, on one line.
QString shown(const QByteArray &text)
{
    // Only the first 40 bytes are kept, and control characters such as newlines become '?', so a
    // stored text cannot break or flood the single log line.
    QString line = QString::fromUtf8(text.left(40));
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return line;
}

/// The rows replaced by one of `now`; false when they could not be.
bool replaceWithNow(sqlite3 *db, const QString &schema, const QDateTime &now)
{
    // IMMEDIATE takes the write lock at BEGIN. If another connection holds the store, nothing is
    // deleted and the function returns false at once.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    const Statement clear = prepare(db, QStringLiteral("DELETE FROM %1.made_anew").arg(schema));
    const Statement note = prepare(db, QStringLiteral("INSERT INTO %1.made_anew (date) VALUES (?)").arg(schema));
    bool done = clear && note && sqlite3_step(clear.get()) == SQLITE_DONE;
    if (done) {
        // The date is stored as seconds with a millisecond fraction, the unit lastDate reads back:
        // 1700000000123 ms is stored as 1700000000.123.
        sqlite3_bind_double(note.get(), 1, double(now.toMSecsSinceEpoch()) / kMillisecondsPerSecond);
        done = sqlite3_step(note.get()) == SQLITE_DONE;
    }
    if (done && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    // The rollback runs only while a transaction is still open. A failed BEGIN leaves autocommit
    // on, and then there is nothing to undo.
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

} // namespace

QString StoreMadeAnew::noteNowSql()
{
    // SQLite computes the time itself, in the same unit of seconds that lastDate converts back
    // with fromMSecsSinceEpoch.
    return QStringLiteral("INSERT INTO made_anew (date) VALUES ((julianday('now') - 2440587.5) * 86400.0);");
}

QDateTime StoreMadeAnew::lastDate(sqlite3 *db, const QString &schema, const QDateTime &now)
{
    // Stores made before the table was in the schema have none.
    const Statement table =
        prepare(db, QStringLiteral("SELECT count(*) FROM %1.sqlite_schema WHERE type = 'table' AND name = 'made_anew'")
                        .arg(schema));
    const bool hasTable = table && sqlite3_step(table.get()) == SQLITE_ROW && sqlite3_column_int(table.get(), 0) > 0;
    // The reset stops this finished query from keeping a read open while later statements on the
    // connection run, including the writes in replaceWithNow.
    if (table)
        sqlite3_reset(table.get());
    if (!hasTable)
        return {};
    const Statement rows = prepare(db, QStringLiteral("SELECT date FROM %1.made_anew").arg(schema));
    if (!rows)
        return {};
    QDateTime last;
    QString untrusted; // what the first row that is not trusted holds, and why not
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const int type = sqlite3_column_type(rows.get(), 0);
        const double seconds = sqlite3_column_double(rows.get(), 0);
        // Below 1e13 seconds, multiplying by 1000 gives at most 1e16 ms, well inside qint64, so
        // llround and fromMSecsSinceEpoch cannot overflow. Text, blob and null values fail the
        // type test.
        const bool number = (type == SQLITE_FLOAT || type == SQLITE_INTEGER) && std::isfinite(seconds) &&
                            std::abs(seconds) < 1e13; // within what a date holds
        const QDateTime date =
            number ? QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * kMillisecondsPerSecond)), Qt::UTC)
                   : QDateTime();
        // Only the first bad row is described; later ones still count toward the distrust but are
        // not reported.
        if (!number && untrusted.isEmpty()) {
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(rows.get(), 0));
            const QByteArray held(bytes ? bytes : "", sqlite3_column_bytes(rows.get(), 0));
            untrusted = type == SQLITE_BLOB
                            ? QStringLiteral("holds %1 bytes of data where a date belongs").arg(held.size())
                        : type == SQLITE_NULL ? QStringLiteral("holds nothing where a date belongs")
                                              : QStringLiteral("holds \"%1\" where a date belongs").arg(shown(held));
        } else if (number && date > now && untrusted.isEmpty()) {
            untrusted = QStringLiteral("is dated %1, which is after now").arg(date.toString(Qt::ISODateWithMs));
        }
        // The latest usable date wins, future ones included. A future date has already made the
        // rows untrusted, though, so in that case now is returned instead.
        if (number && (!last.isValid() || date > last))
            last = date;
    }
    // A step that ends in an error replaces any earlier description, because rows that could not
    // be read cannot vouch for the latest date.
    if (rc != SQLITE_DONE)
        untrusted = QStringLiteral("cannot be read (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_reset(rows.get());
    if (untrusted.isEmpty())
        return last;
    // Now is returned whether or not the rewrite succeeds. If it fails, the next start finds the
    // same rows and distrusts them again.
    const bool replaced = replaceWithNow(db, schema, now);
    qCWarning(lcSnapshots).noquote()
        << QStringLiteral("StoreMadeAnew: the %1 store's note of when it was made anew %2, so it is not trusted: the "
                          "store counts as made anew now (%3)%4")
               .arg(storeName(schema), untrusted, now.toString(Qt::ISODateWithMs),
                    replaced ? QStringLiteral(", and its note says so from now on")
                             : QStringLiteral(" at this start, as its note cannot be written"));
    return now;
}

} // namespace inkora
