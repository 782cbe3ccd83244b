#pragma once

#include <QDateTime>
#include <QString>

struct sqlite3;

namespace inkora {

/// The `made_anew` rows of a store: when it was last made anew where shot files were kept already, so that the shot
/// files no record names and that are older may have been its lost shots. Main thread only, on the stores'
/// connection.
class StoreMadeAnew final
{
public:
    StoreMadeAnew() = delete;

    /// The statement that notes in a store being made anew that it was, now.
    [[nodiscard]] static QString noteNowSql();
    /// When the store under `schema` was last made anew; invalid when it never was. A row dated after `now` (a wrong
    /// clock, a damaged row) or holding no date is not trusted: the store may have been made anew at any time up to
    /// now, so it was made anew `now` as far as anyone can tell. Its rows are then replaced by one of `now`, with one
    /// log line, so that the next start trusts them again.
    [[nodiscard]] static QDateTime lastDate(sqlite3 *db, const QString &schema, const QDateTime &now);
};

} // namespace inkora
