#include "snapshots/StoreMadeAnew.h"

#include "tests/snapshots/SnapshotsFixture.h"

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

#include <memory>
#include <ostream>
#include <vector>

using inkora::StoreMadeAnew;

namespace {

struct Row
{
    const char *name;
    const char *rows;  // SQL literals of the notes, comma-separated; null: a store without the table
    qint64 expectedMs; // since 1970; 0: never made anew, -1: made anew now
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

const std::vector<Row> kRows = {
    {"NoTable", nullptr, 0},
    {"NoNote", "", 0},
    {"TheLatestNote", "1600000000.5, 1650000000.25, 1500000000", 1650000000250},
    {"ANoteOfNow", "1700000000.0", 1700000000000},
    {"ANoteInTheFuture", "1700000000.001", -1},
    {"ANoteOfText", "'yesterday'", -1},
    {"ANoteOfData", "X'0102'", -1},
    {"AnUntrustedNoteAmongTrustedOnes", "1600000000, 4102444800, 1650000000", -1},
};

class StoreMadeAnewTest : public SnapshotsFixture, public testing::WithParamInterface<Row>
{
protected:
    struct Close
    {
        void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
    };
};

// The date of the latest note is when the store was last made anew. A note in the future or one that holds no date is
// not trusted: the store counts as made anew now, said once, and its notes are replaced by one of now.
TEST_P(StoreMadeAnewTest, TheLatestTrustedNoteIsWhenTheStoreWasMadeAnew)
{
    const Row &row = GetParam();
    const QString path = home() + QStringLiteral("/store.db");
    if (row.rows) {
        QString inserts;
        for (const QString &value : QString::fromLatin1(row.rows).split(QStringLiteral(", "), Qt::SkipEmptyParts))
            inserts += QStringLiteral("INSERT INTO made_anew (date) VALUES (%1);").arg(value);
        makeStore(path, inserts);
    } else {
        (void)sqlite(path, QStringLiteral("CREATE TABLE sequence (id INTEGER PRIMARY KEY);"));
    }
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::unique_ptr<sqlite3, Close> db(raw);
    const bool untrusted = row.expectedMs < 0;
    if (untrusted)
        log().expectWarning(QStringLiteral("is not trusted"));
    const QDateTime expected = row.expectedMs == 0 ? QDateTime()
                               : untrusted         ? kNow
                                                   : QDateTime::fromMSecsSinceEpoch(row.expectedMs, Qt::UTC);

    EXPECT_EQ(StoreMadeAnew::lastDate(db.get(), QStringLiteral("main"), kNow), expected);

    EXPECT_EQ(log().count(QStringLiteral("is not trusted")), untrusted ? 1 : 0);
    if (untrusted) {
        EXPECT_EQ(sqlite(path, QStringLiteral("SELECT typeof(date), date FROM made_anew;")),
                  QStringList{QStringLiteral("real|1700000000.0")});
        // The next start trusts the note of now, and says nothing more.
        EXPECT_EQ(StoreMadeAnew::lastDate(db.get(), QStringLiteral("main"), kNow.addSecs(60)), kNow);
        EXPECT_EQ(log().count(QStringLiteral("is not trusted")), 1);
    } else if (row.rows) {
        EXPECT_EQ(sqlite(path, QStringLiteral("SELECT count(*) FROM made_anew;")).value(0).toInt(),
                  QString::fromLatin1(row.rows).split(QStringLiteral(", "), Qt::SkipEmptyParts).size())
            << "a trusted note stays as it is";
    }
}
INSTANTIATE_TEST_SUITE_P(All, StoreMadeAnewTest, testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
