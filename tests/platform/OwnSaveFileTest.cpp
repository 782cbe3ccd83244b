#include "platform/OwnSaveFile.h"

#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <ostream>
#include <sys/stat.h>

using platform::OwnSaveFile;

namespace {

struct Row
{
    const char *name;
    std::function<bool(const QString &path, const QString &users)> put; // puts the thing at the path
    const char *kind; // how the log line names it; none: not set aside
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const std::vector<Row> &rows()
{
    static const std::vector<Row> kRows = {
        {"Nothing", [](const QString &, const QString &) { return true; }, nullptr},
        {"OwnFile", [](const QString &p, const QString &) { return writeBytes(p, "old"); }, nullptr},
        {"LinkToAUsersFile", [](const QString &p, const QString &users) { return QFile::link(users, p); },
         "is a symbolic link"},
        {"DanglingLink",
         [](const QString &p, const QString &users) { return QFile::link(users + QStringLiteral(".new"), p); },
         "is a symbolic link"},
        {"Fifo",
         [](const QString &p, const QString &) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "is a FIFO"},
        {"Folder",
         [](const QString &p, const QString &) {
             return QDir().mkpath(p) && writeBytes(p + QStringLiteral("/inside"), "kept");
         },
         "is a folder"},
        // A second name of the user's file, as a backup tool makes them: the name is replaced, the file not written.
        {"HardLinkToAUsersFile",
         [](const QString &p, const QString &users) {
             return ::link(QFile::encodeName(users).constData(), QFile::encodeName(p).constData()) == 0;
         },
         nullptr},
    };
    return kRows;
}

class OwnSaveFileTest : public InkoraFixture, public testing::WithParamInterface<Row>
{
protected:
    [[nodiscard]] QString folder() const { return home() + QStringLiteral("/own"); }
    [[nodiscard]] QString users() const { return home() + QStringLiteral("/notes.txt"); }
    /// The names in the folder besides `name`.
    [[nodiscard]] QStringList others(const QString &name) const
    {
        QStringList found =
            QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found.removeAll(name);
        return found;
    }
};

// Whatever lies at the name, the write leaves a regular file of its own there holding the bytes; the user's file a
// link or a second name leads to keeps its text, and what was no regular file is moved aside under a clear name.
TEST_P(OwnSaveFileTest, ReplacesTheNameAndNeverWritesThroughIt)
{
    const Row &row = GetParam();
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(writeBytes(users(), "the user's text"));
    const QString path = folder() + QStringLiteral("/list.json");
    ASSERT_TRUE(row.put(path, users()));
    if (row.kind)
        log().expectWarning(QStringLiteral("moved aside to"));

    QString error;
    ASSERT_TRUE(OwnSaveFile::write(path, "written", "writeList", &error)) << qPrintable(error);

    EXPECT_EQ(readBytes(users()), QByteArray("the user's text"));
    EXPECT_FALSE(QFileInfo::exists(users() + QStringLiteral(".new")));
    struct stat status = {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(readBytes(path), QByteArray("written"));
    const QStringList left = others(QStringLiteral("list.json"));
    if (!row.kind) {
        EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(QLatin1Char(' ')));
        return;
    }
    // The thing itself, under its new name: a link still leads to the user's file.
    ASSERT_EQ(left.size(), 1) << qPrintable(left.join(QLatin1Char(' ')));
    EXPECT_TRUE(left.first().startsWith(QStringLiteral("list.json.set-aside-"))) << qPrintable(left.first());
    const QString aside = QDir(folder()).filePath(left.first());
    EXPECT_TRUE(log().contains(QStringLiteral("writeList: %1 %2; moved aside to %3").arg(path, row.kind, aside)));
    if (QFileInfo(aside).isSymLink())
        EXPECT_TRUE(QFileInfo(aside).symLinkTarget().startsWith(users()));
}

INSTANTIATE_TEST_SUITE_P(All, OwnSaveFileTest, testing::ValuesIn(rows()),
                         [](const auto &info) { return std::string(info.param.name); });

class OwnSaveFileFailureTest : public OwnSaveFileTest
{
};

// A write given up before its commit, or one whose file cannot be made, changes nothing and leaves nothing behind.
TEST_F(OwnSaveFileFailureTest, AWriteNotCommittedLeavesTheOldFileAndNoOther)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString path = folder() + QStringLiteral("/list.json");
    ASSERT_TRUE(writeBytes(path, "old"));
    {
        OwnSaveFile file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("half"));
    }
    EXPECT_EQ(readBytes(path), QByteArray("old"));
    EXPECT_TRUE(others(QStringLiteral("list.json")).isEmpty());

    QString error;
    EXPECT_FALSE(OwnSaveFile::write(folder() + QStringLiteral("/gone/list.json"), "new", "writeList", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No such file or directory"))) << qPrintable(error);
}

} // namespace
