#include "platform/TrashMove.h"

#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TrashMoveTest : public InkoraFixture
{
protected:
    void TearDown() override
    {
        for (auto mount = m_mounts.rbegin(); mount != m_mounts.rend(); ++mount)
            ::umount2(QFile::encodeName(*mount).constData(), MNT_DETACH);
        InkoraFixture::TearDown();
    }

    [[nodiscard]] QString trash() const { return home() + QStringLiteral("/data/Trash"); }
    /// A file of the home with these bytes; its path.
    QString makeFile(const QString &relative, const QByteArray &bytes = "shot")
    {
        const QString path = QDir(home()).filePath(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    [[nodiscard]] static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    /// A mount namespace of this test's own, for mounts gone with it; false, with why, where none can be had.
    [[nodiscard]] bool privateMounts(QString *why)
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
    }

    QStringList m_mounts;
};

// The file goes into the home trash under the name asked for, with a record of where it came from and when.
TEST_F(TrashMoveTest, MovesTheFileIntoTheHomeTrashWithItsRecord)
{
    const QString file = makeFile(QStringLiteral("data/shots/A1 B2.iksnapshot"), "the shot");

    const platform::TrashMove move = platform::TrashMove::move(file, QStringLiteral("Snapshot 4.iksnapshot"));

    ASSERT_TRUE(move.isMoved()) << qPrintable(move.failure);
    EXPECT_EQ(move.trashedPath, trash() + QStringLiteral("/files/Snapshot 4.iksnapshot"));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(contents(move.trashedPath), "the shot");
    const QString record =
        QString::fromUtf8(contents(trash() + QStringLiteral("/info/Snapshot 4.iksnapshot.trashinfo")));
    const QString path = QString::fromUtf8(QUrl::toPercentEncoding(file, "/"));
    EXPECT_TRUE(path.contains(QStringLiteral("A1%20B2.iksnapshot")));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\[Trash Info\\]\nPath=%1\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:"
                                          "\\d\\d:\\d\\d\n$")
                               .arg(QRegularExpression::escape(path)))
            .match(record)
            .hasMatch())
        << qPrintable(record);
    EXPECT_EQ(QFileInfo(trash() + QStringLiteral("/files")).permissions() & 0x0077, 0)
        << "the trash is the user's alone";
}

// A name the trash holds already, as a file or as a record, is passed over; nothing in the trash is replaced. When
// every name that may be tried is taken the move ends, and the file stays where it is.
TEST_F(TrashMoveTest, TakenNamesArePassedOverAndTheTriesAreBounded)
{
    struct Row
    {
        const char *name;
        QStringList takenFiles;
        QStringList takenRecords;
        QString expected;
    };
    const std::vector<Row> rows = {
        {"Free", {}, {}, QStringLiteral("x.iksnapshot")},
        {"FileTaken", {QStringLiteral("x.iksnapshot")}, {}, QStringLiteral("x.2.iksnapshot")},
        {"RecordTaken", {}, {QStringLiteral("x.iksnapshot")}, QStringLiteral("x.2.iksnapshot")},
        {"SeveralTaken",
         {QStringLiteral("x.iksnapshot"), QStringLiteral("x.3.iksnapshot")},
         {QStringLiteral("x.2.iksnapshot")},
         QStringLiteral("x.4.iksnapshot")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(trash()).removeRecursively();
        for (const QString &taken : row.takenFiles)
            makeFile(QStringLiteral("data/Trash/files/") + taken, "someone else's");
        for (const QString &taken : row.takenRecords)
            makeFile(QStringLiteral("data/Trash/info/%1.trashinfo").arg(taken), "[Trash Info]\n");
        const QString file = makeFile(QStringLiteral("data/shots/x.iksnapshot"), row.name);

        const platform::TrashMove move = platform::TrashMove::move(file);

        ASSERT_TRUE(move.isMoved()) << qPrintable(move.failure);
        EXPECT_EQ(QFileInfo(move.trashedPath).fileName(), row.expected);
        EXPECT_EQ(contents(move.trashedPath), row.name);
        for (const QString &taken : row.takenFiles)
            EXPECT_EQ(contents(trash() + QStringLiteral("/files/") + taken), "someone else's");
    }

    QDir(trash()).removeRecursively();
    const QString file = makeFile(QStringLiteral("data/shots/y"));
    for (int n = 0; n < platform::TrashMove::kMostNames; ++n)
        makeFile(n == 0 ? QStringLiteral("data/Trash/info/y.trashinfo")
                        : QStringLiteral("data/Trash/info/y.%1.trashinfo").arg(n + 1));
    const platform::TrashMove move = platform::TrashMove::move(file);
    EXPECT_EQ(move.outcome, platform::TrashMove::Outcome::Refused);
    EXPECT_TRUE(move.failure.contains(QStringLiteral("no free name"))) << qPrintable(move.failure);
    EXPECT_TRUE(QFileInfo::exists(file));
}

// A move of this very file that was ended between its record and its rename (a killed mover) left the record: the
// next move takes that name again, and only that record goes; another file's record, or one whose file lies in the
// trash, stays and keeps its name.
TEST_F(TrashMoveTest, ARecordLeftByAnEndedMoveOfTheSameFileGivesItsNameBack)
{
    struct Record
    {
        QString name;
        bool ofThisFile;
        bool withFile;
    };
    struct Row
    {
        const char *name;
        std::vector<Record> records;
        QString expected;
    };
    const QString x = QStringLiteral("x.iksnapshot");
    const QString x2 = QStringLiteral("x.2.iksnapshot");
    const std::vector<Row> rows = {
        {"LeftByThisFilesMove", {{x, true, false}}, x},
        {"AnotherFilesLeftRecord", {{x, false, false}}, x2},
        {"ThisFilesRecordWithItsFile", {{x, true, true}}, x2},
        {"LeftAfterAnothers", {{x, false, false}, {x2, true, false}}, x2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(trash()).removeRecursively();
        const QString file = makeFile(QStringLiteral("data/shots/x.iksnapshot"), row.name);
        const QString other = QDir(home()).filePath(QStringLiteral("data/shots/other.iksnapshot"));
        for (const Record &record : row.records) {
            const QByteArray path = QUrl::toPercentEncoding(record.ofThisFile ? file : other, "/");
            makeFile(QStringLiteral("data/Trash/info/%1.trashinfo").arg(record.name),
                     "[Trash Info]\nPath=" + path + "\nDeletionDate=2026-01-02T03:04:05\n");
            if (record.withFile)
                makeFile(QStringLiteral("data/Trash/files/") + record.name, "in the trash");
        }

        const platform::TrashMove move = platform::TrashMove::move(file);

        ASSERT_TRUE(move.isMoved()) << qPrintable(move.failure);
        EXPECT_EQ(QFileInfo(move.trashedPath).fileName(), row.expected);
        EXPECT_EQ(contents(move.trashedPath), row.name);
        const QByteArray record = contents(trash() + QStringLiteral("/info/%1.trashinfo").arg(row.expected));
        EXPECT_TRUE(record.contains("Path=" + QUrl::toPercentEncoding(file, "/") + "\n"));
        EXPECT_FALSE(record.contains("2026-01-02")) << "written anew";
        for (const Record &kept : row.records) {
            if (kept.name == row.expected)
                continue;
            EXPECT_TRUE(contents(trash() + QStringLiteral("/info/%1.trashinfo").arg(kept.name)).contains("2026-01-02"))
                << qPrintable(kept.name);
        }
        const bool reused = std::any_of(row.records.begin(), row.records.end(),
                                        [&](const Record &one) { return one.name == row.expected; });
        EXPECT_EQ(QDir(trash() + QStringLiteral("/info")).entryList(QDir::Files).size(),
                  qsizetype(row.records.size()) + (reused ? 0 : 1))
            << "no record is lost or left over";
    }
}

// The record that a move ended between its record and its rename left is forgotten; one that may be right stays: its
// file gone from its place (the move may have happened), a file under its name in the trash, another file's record, or
// a file outside the trash of the file's own.
TEST_F(TrashMoveTest, OnlyARecordThatAnEndedMoveOfTheFileLeftIsForgotten)
{
    const struct
    {
        const char *name;
        bool fileInPlace;
        bool ofThisFile;
        bool fileUnderItsName;
        const char *folder;
        bool forgotten;
    } rows[] = {
        {"LeftByItsMove", true, true, false, "data/Trash/info", true},
        {"FileGoneFromItsPlace", false, true, false, "data/Trash/info", false},
        {"ItsFileInTheTrash", true, true, true, "data/Trash/info", false},
        {"AnotherFilesRecord", true, false, false, "data/Trash/info", false},
        {"OutsideTheTrash", true, true, false, "data/Elsewhere/info", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(trash()).removeRecursively();
        const QString file = QDir(home()).filePath(QStringLiteral("data/shots/x.iksnapshot"));
        QFile::remove(file);
        if (row.fileInPlace)
            (void)makeFile(QStringLiteral("data/shots/x.iksnapshot"));
        const QString other = QDir(home()).filePath(QStringLiteral("data/shots/other.iksnapshot"));
        const QString record =
            makeFile(QStringLiteral("%1/x.iksnapshot.trashinfo").arg(QLatin1String(row.folder)),
                     "[Trash Info]\nPath=" + QUrl::toPercentEncoding(row.ofThisFile ? file : other, "/") +
                         "\nDeletionDate=2026-01-02T03:04:05\n");
        if (row.fileUnderItsName)
            (void)makeFile(QStringLiteral("data/Trash/files/x.iksnapshot"), "in the trash");

        EXPECT_EQ(platform::TrashMove::forgetRecord(record, file), row.forgotten);

        EXPECT_EQ(QFileInfo::exists(record), !row.forgotten);
        EXPECT_EQ(QFileInfo::exists(file), row.fileInPlace);
        EXPECT_EQ(QFileInfo::exists(trash() + QStringLiteral("/files/x.iksnapshot")), row.fileUnderItsName);
    }
}

// A trash that cannot take the file ends the move at once with why; the file stays, and no record is left behind.
TEST_F(TrashMoveTest, ATrashThatRefusesEndsTheMoveWithWhy)
{
    struct Row
    {
        const char *name;
        QString blocked; // a file where this folder of the trash should be
        QString told;
    };
    const std::vector<Row> rows = {
        {"TrashIsAFile", QStringLiteral("data/Trash"), QStringLiteral("is no folder")},
        {"FilesIsAFile", QStringLiteral("data/Trash/files"), QStringLiteral("is no folder")},
        {"InfoIsAFile", QStringLiteral("data/Trash/info"), QStringLiteral("is no folder")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(trash()).removeRecursively();
        QFile::remove(trash());
        makeFile(row.blocked, "not a folder");
        const QString file = makeFile(QStringLiteral("data/shots/z.iksnapshot"));

        const platform::TrashMove move = platform::TrashMove::move(file);

        EXPECT_EQ(move.outcome, platform::TrashMove::Outcome::Refused);
        EXPECT_TRUE(move.failure.contains(row.told)) << qPrintable(move.failure);
        EXPECT_TRUE(move.failure.contains(QDir(home()).filePath(row.blocked))) << qPrintable(move.failure);
        EXPECT_TRUE(QFileInfo::exists(file));
    }

    // An info folder that cannot be written: left to its owner (root passes by every mode), or mounted read-only.
    QDir(trash()).removeRecursively();
    QFile::remove(trash());
    const QString info = trash() + QStringLiteral("/info");
    ASSERT_TRUE(QDir().mkpath(info));
    ASSERT_TRUE(QDir().mkpath(trash() + QStringLiteral("/files")));
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(info).constData(), 0500), 0);
    } else {
        QString why;
        if (!privateMounts(&why))
            GTEST_SKIP() << "no mount namespace for a read-only trash: " << qPrintable(why);
        const QByteArray at = QFile::encodeName(info);
        ASSERT_EQ(::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        m_mounts.append(info);
        ASSERT_EQ(::mount(nullptr, at.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }
    const QString file = makeFile(QStringLiteral("data/shots/z.iksnapshot"));
    const platform::TrashMove move = platform::TrashMove::move(file);
    EXPECT_EQ(move.outcome, platform::TrashMove::Outcome::Refused);
    EXPECT_TRUE(move.failure.contains(QStringLiteral("cannot be written"))) << qPrintable(move.failure);
    EXPECT_TRUE(move.failure.contains(info)) << qPrintable(move.failure);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QDir(trash() + QStringLiteral("/files")).isEmpty());
    ::chmod(QFile::encodeName(info).constData(), 0700);
}

// A file that is not there is told apart from a refusal: there is nothing left to move.
TEST_F(TrashMoveTest, AFileThatIsGoneIsMissing)
{
    const platform::TrashMove move = platform::TrashMove::move(home() + QStringLiteral("/data/shots/gone.iksnapshot"));

    EXPECT_EQ(move.outcome, platform::TrashMove::Outcome::Missing);
    EXPECT_FALSE(move.isMoved());
    EXPECT_FALSE(QFileInfo::exists(trash() + QStringLiteral("/info/gone.iksnapshot.trashinfo")));
}

// A file on another file system goes to the trash at that file system's top, which records where it came from
// relative to that top: a move to the home trash would have to copy it.
TEST_F(TrashMoveTest, AFileOnAnotherFileSystemGoesToTheTrashAtItsTop)
{
    QString why;
    if (::geteuid() != 0 || !privateMounts(&why))
        GTEST_SKIP() << "another file system needs a mount namespace of root's: " << qPrintable(why);
    const QString other = home() + QStringLiteral("/other");
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(other).constData(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    m_mounts.append(other);
    const QString file = makeFile(QStringLiteral("other/shots/w.iksnapshot"));

    const platform::TrashMove move = platform::TrashMove::move(file);

    ASSERT_TRUE(move.isMoved()) << qPrintable(move.failure);
    const QString own = other + QStringLiteral("/.Trash-%1").arg(::getuid());
    EXPECT_EQ(move.trashedPath, own + QStringLiteral("/files/w.iksnapshot"));
    EXPECT_TRUE(contents(own + QStringLiteral("/info/w.iksnapshot.trashinfo")).contains("\nPath=shots/w.iksnapshot\n"));
    EXPECT_FALSE(QFileInfo::exists(trash() + QStringLiteral("/files/w.iksnapshot")));
}

} // namespace
