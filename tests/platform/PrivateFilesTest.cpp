#include "platform/PrivateFiles.h"

#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

class PrivateFilesTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_umask = ::umask(022); // the usual one, which leaves new files readable by all
    }
    void TearDown() override
    {
        ::umask(m_umask);
        InkoraFixture::TearDown();
    }

private:
    mode_t m_umask = 0;
};

TEST_F(PrivateFilesTest, FoldersAndFilesAreTheOwnersAloneWhateverTheUmask)
{
    const QString open = home() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(modeOf(open), 0755);

    ASSERT_TRUE(platform::makePrivateFolder(open + QStringLiteral("/a/b")));
    EXPECT_EQ(modeOf(open), 0755) << "a folder that was there keeps its mode";
    EXPECT_EQ(modeOf(open + QStringLiteral("/a")), 0700);
    EXPECT_EQ(modeOf(open + QStringLiteral("/a/b")), 0700);
    ASSERT_TRUE(platform::makePrivateFolder(open));
    EXPECT_EQ(modeOf(open), 0700) << "the folder asked for is made private";

    const QString path = open + QStringLiteral("/a/b/file");
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(platform::makePrivate(file));
    file.write("x");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(modeOf(path), 0600);

    QFile plain(open + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_EQ(modeOf(plain.fileName()), 0644);
    EXPECT_TRUE(platform::makePrivate(plain.fileName()));
    EXPECT_EQ(modeOf(plain.fileName()), 0600);

    const QString file2 = home() + QStringLiteral("/f");
    QFile(file2).open(QIODevice::WriteOnly);
    log().expectWarning(QStringLiteral("makePrivateFolder: cannot make"));
    EXPECT_FALSE(platform::makePrivateFolder(file2 + QStringLiteral("/sub"))) << "a file in the way";
}
