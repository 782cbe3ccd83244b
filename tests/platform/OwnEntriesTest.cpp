#include "platform/OwnEntries.h"

#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

class OwnEntriesTest : public InkoraFixture
{
};

// Only the user's own folders and regular files pass, each checked as it is, never through a link.
TEST_F(OwnEntriesTest, OnlyTheUsersOwnFoldersAndRegularFilesPass)
{
    const QDir home(InkoraFixture::home());
    ASSERT_TRUE(home.mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(home.mkdir(QStringLiteral("others folder")));
    QFile file(home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::copy(file.fileName(), home.filePath(QStringLiteral("others file"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("folder")), home.filePath(QStringLiteral("folder link"))));
    ASSERT_TRUE(QFile::link(file.fileName(), home.filePath(QStringLiteral("file link"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    for (const char *name : {"others folder", "others file"}) {
        if (::chown(QFile::encodeName(home.filePath(QLatin1String(name))).constData(), kNobody, kNobody) != 0)
            GTEST_SKIP() << "another user's entry needs root: " << std::strerror(errno);
    }

    struct Row
    {
        const char *name;
        bool folder;
        bool file;
        const char *why; // for the file check
    };
    const Row rows[] = {
        {"folder", true, false, "is no regular file"},         {"file", false, true, ""},
        {"others folder", false, false, "is no regular file"}, {"others file", false, false, "belongs to another user"},
        {"folder link", false, false, "is a symbolic link"},   {"file link", false, false, "is a symbolic link"},
        {"fifo", false, false, "is no regular file"},          {"missing", false, false, "No such file or directory"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = home.filePath(QLatin1String(row.name));
        EXPECT_EQ(platform::isOwnFolder(path), row.folder);
        QString why;
        EXPECT_EQ(platform::isOwnFile(path, &why), row.file);
        EXPECT_EQ(why, QLatin1String(row.why));
    }
    QString why;
    EXPECT_FALSE(platform::isOwnFolder(home.filePath(QStringLiteral("others folder")), &why));
    EXPECT_EQ(why, QStringLiteral("belongs to another user"));
}

} // namespace
