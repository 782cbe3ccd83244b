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

// A link in the place of a folder of the program's is the user's setup (shots kept on a bigger disk): the folder it
// leads to is used, and keeps the mode the user gave it, and what is made below it is private. A link to what is no
// folder of the user's own is refused with the reason and left as it is.
TEST_F(PrivateFilesTest, ALinkInPlaceOfAnOwnFolderIsFollowedAndWhatItLeadsToKeepsItsMode)
{
    const QString bigger = home() + QStringLiteral("/bigger");
    const QString others = home() + QStringLiteral("/others");
    ASSERT_TRUE(QDir().mkpath(bigger));
    ASSERT_TRUE(QDir().mkpath(others));
    const QString linked = home() + QStringLiteral("/Snapshots");
    ASSERT_TRUE(QFile::link(bigger, linked));

    ASSERT_TRUE(platform::makePrivateFolder(linked));
    ASSERT_TRUE(platform::makePrivateFolder(linked + QStringLiteral("/F1")));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(modeOf(bigger), 0755) << "the user's folder keeps its mode";
    EXPECT_EQ(modeOf(bigger + QStringLiteral("/F1")), 0700);

    if (::chown(QFile::encodeName(others).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "another user's folder needs root";
    const QString toOthers = home() + QStringLiteral("/DazadUdizs");
    ASSERT_TRUE(QFile::link(others, toOthers));
    log().expectWarning(QStringLiteral("makePrivateFolder: cannot use"));
    QString why;
    EXPECT_FALSE(platform::makePrivateFolder(toOthers, true, &why));
    EXPECT_EQ(why,
              QStringLiteral("cannot use %1: it leads to %2, which belongs to another user").arg(toOthers, others));
    EXPECT_EQ(modeOf(others), 0755);
    EXPECT_TRUE(QFileInfo(toOthers).isSymLink());
}
