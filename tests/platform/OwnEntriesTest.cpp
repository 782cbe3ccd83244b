#include "platform/OwnEntries.h"

#include "tests/support/InkoraFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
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
    // A file with a second name, which may lie anywhere else.
    ASSERT_TRUE(QFile::copy(file.fileName(), home.filePath(QStringLiteral("linked file"))));
    ASSERT_EQ(::link(QFile::encodeName(home.filePath(QStringLiteral("linked file"))).constData(),
                     QFile::encodeName(home.filePath(QStringLiteral("second name"))).constData()),
              0);
    const Row rows[] = {
        {"folder", true, false, "is no regular file"},
        {"file", false, true, ""},
        {"linked file", false, false, "is a hard link (2 links)"},
        {"second name", false, false, "is a hard link (2 links)"},
        {"others folder", false, false, "is no regular file"},
        {"others file", false, false, "belongs to another user"},
        {"folder link", true, false, "is a symbolic link"}, // the user's setup: followed to the folder
        {"file link", false, false, "is a symbolic link"},
        {"fifo", false, false, "is no regular file"},
        {"missing", false, false, "No such file or directory"},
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

// A link in the place of a folder is the user's setup and is followed: it passes when it leads to a folder of the
// user's own, whatever that folder's mode, and the refusal of any other says where it leads and what is there.
TEST_F(OwnEntriesTest, ALinkInPlaceOfAFolderPassesWhenItLeadsToAFolderOfTheUsersOwn)
{
    const QDir home(InkoraFixture::home());
    for (const char *folder : {"mine", "open", "others"})
        ASSERT_TRUE(home.mkdir(QLatin1String(folder)));
    ASSERT_EQ(::chmod(QFile::encodeName(home.filePath(QStringLiteral("open"))).constData(), 0777), 0);
    QFile file(home.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const bool others =
        ::chown(QFile::encodeName(home.filePath(QStringLiteral("others"))).constData(), kNobody, kNobody) == 0;
    const struct
    {
        const char *name;
        const char *target;
        const char *why; // empty: passes
    } rows[] = {
        {"ToTheUsersFolder", "mine", ""},          {"ToAFolderOpenToAll", "open", ""},
        {"ThroughALinkToALink", "to mine", ""},    {"ToAnotherUsersFolder", "others", "which belongs to another user"},
        {"ToAFile", "file", "which is no folder"}, {"LeadingNowhere", "gone", "which is missing"},
    };
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("mine")), home.filePath(QStringLiteral("to mine"))));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (!others && QByteArray(row.target) == "others")
            continue; // another user's folder needs root
        const QString link = home.filePath(QLatin1String(row.name));
        const QString target = home.filePath(QLatin1String(row.target));
        ASSERT_TRUE(QFile::link(target, link));
        QString why;
        EXPECT_EQ(platform::isOwnFolder(link, &why), !*row.why);
        EXPECT_EQ(why, *row.why ? QStringLiteral("leads to %1, %2").arg(target, QLatin1String(row.why)) : QString());
    }
}

// A file is read, and dated, through the descriptor its checks were made on, opened without following a link or
// waiting on a FIFO: only the user's own regular file with one name is read, whole, up to the limit.
TEST_F(OwnEntriesTest, ReadsOnlyTheUsersOwnFileWithOneNameThroughOneDescriptor)
{
    const QDir home(InkoraFixture::home());
    const QByteArray bytes = "a shot's bytes";
    const auto make = [&](const char *name) {
        QFile file(home.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        EXPECT_TRUE(file.flush()); // before the date, which a later write would change
        EXPECT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC),
                                     QFileDevice::FileModificationTime));
        file.close();
        return file.fileName();
    };
    const QString own = make("own");
    const QString linked = make("linked");
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(),
                     QFile::encodeName(home.filePath(QStringLiteral("second name"))).constData()),
              0);
    ASSERT_TRUE(QFile::link(own, home.filePath(QStringLiteral("symbolic link"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    ASSERT_TRUE(home.mkdir(QStringLiteral("folder")));
    const bool others = ::chown(QFile::encodeName(make("others")).constData(), kNobody, kNobody) == 0;

    struct Row
    {
        const char *name;
        qint64 limit;
        const char *why; // empty: read
    };
    const Row rows[] = {
        {"own", 100, ""},
        {"own", qint64(bytes.size()), ""},
        {"own", qint64(bytes.size()) - 1, "is larger than 13 bytes"},
        {"linked", 100, "is a hard link (2 links)"},
        {"second name", 100, "is a hard link (2 links)"},
        {"symbolic link", 100, "is a symbolic link"},
        {"fifo", 100, "is no regular file"},
        {"folder", 100, "is no regular file"},
        {"missing", 100, "No such file or directory"},
        {"others", 100, "belongs to another user"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (QLatin1String(row.name) == QLatin1String("others") && !others)
            continue; // another user's file needs root
        QString why;
        const std::optional<platform::OwnFile> file =
            platform::readOwnFile(home.filePath(QLatin1String(row.name)), row.limit, &why);
        EXPECT_EQ(why.toStdString(), row.why);
        ASSERT_EQ(file.has_value(), why.isEmpty());
        if (file) {
            EXPECT_EQ(file->data, bytes);
            EXPECT_EQ(file->modified, QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC));
        }
    }

    // Only what is there is told, once, and left where it is.
    log().expectWarning(QStringLiteral("is a symbolic link"));
    EXPECT_FALSE(platform::readOwnFileElseTold(home.filePath(QStringLiteral("symbolic link")), 100, "Reader"));
    EXPECT_FALSE(platform::readOwnFileElseTold(home.filePath(QStringLiteral("missing")), 100, "Reader"));
    EXPECT_EQ(log().count(QStringLiteral("Reader: ")), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("symbolic link is a symbolic link; it is not taken in and stays where it "
                                              "is")));
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("symbolic link"))).isSymLink());
}

// A file with a second name, as a backup tool's hard links leave it, is the user's where nobody else can have named
// it: below the top in folders of the user's own that others cannot write to. Anywhere else, or with one of those
// folders open to others or another user's, it may be a file of elsewhere and is refused.
TEST_F(OwnEntriesTest, AFileWithASecondNameIsTheUsersOnlyInClosedFoldersOfTheirOwn)
{
    const QDir home(InkoraFixture::home());
    const QString top = home.filePath(QStringLiteral("data"));
    ASSERT_TRUE(home.mkpath(QStringLiteral("data/kind/sequence")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("backup")));
    const QByteArray bytes = "a shot's bytes";
    const auto linked = [&](const QString &relative) {
        const QString path = home.filePath(relative);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        file.close();
        const QString backup = home.filePath(QStringLiteral("backup/") + QFileInfo(path).fileName());
        EXPECT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()), 0)
            << std::strerror(errno);
        return path;
    };
    const QString inSequence = linked(QStringLiteral("data/kind/sequence/shot"));
    const QString inTop = linked(QStringLiteral("data/list"));
    const QString outside = linked(QStringLiteral("outside"));
    for (const char *folder : {"data", "data/kind", "data/kind/sequence"})
        ASSERT_EQ(::chmod(QFile::encodeName(home.filePath(QLatin1String(folder))).constData(), 0700), 0);

    struct Row
    {
        const char *name;
        QString path;
        QString top;
        const char *change; // a folder below the home made open to others' writing, or empty
        QString why;        // empty: the user's
    };
    const QString sequence = home.filePath(QStringLiteral("data/kind/sequence"));
    const Row rows[] = {
        {"InTheSequenceFolder", inSequence, top, "", {}},
        {"InTheTop", inTop, top, "", {}},
        {"TopGivenWithATrailingSlash", inSequence, top + QLatin1Char('/'), "", {}},
        {"NoTopGiven", inSequence, {}, "", QStringLiteral("is a hard link (2 links)")},
        {"OutsideTheTop", outside, top, "", QStringLiteral("is a hard link (2 links) and lies not below %1").arg(top)},
        {"SequenceFolderOpenToTheGroup", inSequence, top, "data/kind/sequence",
         QStringLiteral("is a hard link (2 links) and %1 is open to others' writing").arg(sequence)},
        {"TopOpenToOthers", inSequence, top, "data",
         QStringLiteral("is a hard link (2 links) and %1 is open to others' writing").arg(top)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray changed = QFile::encodeName(home.filePath(QLatin1String(row.change)));
        if (*row.change)
            ASSERT_EQ(::chmod(changed.constData(), QByteArray(row.change) == "data" ? 0703 : 0770), 0);
        QString why;
        EXPECT_EQ(platform::isOwnFile(row.path, &why, row.top), row.why.isEmpty());
        EXPECT_EQ(why, row.why);
        why.clear();
        const std::optional<platform::OwnFile> file = platform::readOwnFile(row.path, 100, &why, row.top);
        EXPECT_EQ(why, row.why);
        EXPECT_EQ(file ? file->data : QByteArray(), row.why.isEmpty() ? bytes : QByteArray());
        if (*row.change)
            ASSERT_EQ(::chmod(changed.constData(), 0700), 0);
    }

    // A folder that is another user's leaves the file out however closed it is.
    QString why;
    if (::chown(QFile::encodeName(sequence).constData(), kNobody, kNobody) == 0) {
        EXPECT_FALSE(platform::isOwnFile(inSequence, &why, top));
        EXPECT_EQ(why, QStringLiteral("is a hard link (2 links) and %1 belongs to another user").arg(sequence));
    }
}

// The data folder may be a link the user made, to a folder on another disk, and a folder above it or below it too:
// their setup. A file with a second name below it is theirs as long as each folder a link leads to is closed to
// others and the user's own.
TEST_F(OwnEntriesTest, ALinkTheUserMadeAtAboveOrBelowTheTopIsFollowed)
{
    const QDir home(InkoraFixture::home());
    ASSERT_TRUE(home.mkpath(QStringLiteral("disk/data/kind/sequence")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("backup")));
    for (const char *folder : {"disk/data", "disk/data/kind", "disk/data/kind/sequence"})
        ASSERT_EQ(::chmod(QFile::encodeName(home.filePath(QLatin1String(folder))).constData(), 0700), 0);
    const QString real = home.filePath(QStringLiteral("disk/data/kind/sequence/shot"));
    QFile file(real);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("a shot's bytes"), 14);
    file.close();
    ASSERT_EQ(::link(QFile::encodeName(real).constData(),
                     QFile::encodeName(home.filePath(QStringLiteral("backup/shot"))).constData()),
              0);
    // top -> disk/data, and linked -> disk, above a top of its own.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("disk/data")), home.filePath(QStringLiteral("top"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("disk")), home.filePath(QStringLiteral("linked"))));
    for (const QString &top : {home.filePath(QStringLiteral("top")), home.filePath(QStringLiteral("linked/data"))}) {
        SCOPED_TRACE(qPrintable(top));
        const QString path = top + QStringLiteral("/kind/sequence/shot");
        QString why;
        EXPECT_TRUE(platform::isOwnFile(path, &why, top)) << qPrintable(why);
        const std::optional<platform::OwnFile> read = platform::readOwnFile(path, 100, &why, top);
        EXPECT_EQ(read ? read->data : QByteArray(), QByteArray("a shot's bytes")) << qPrintable(why);
    }

    const QString top = home.filePath(QStringLiteral("top"));
    const QString path = top + QStringLiteral("/kind/sequence/shot");
    QString why;
    ASSERT_EQ(::chmod(QFile::encodeName(home.filePath(QStringLiteral("disk/data"))).constData(), 0770), 0);
    EXPECT_FALSE(platform::isOwnFile(path, &why, top));
    EXPECT_EQ(why, QStringLiteral("is a hard link (2 links) and %1 is open to others' writing").arg(top));
    ASSERT_EQ(::chmod(QFile::encodeName(home.filePath(QStringLiteral("disk/data"))).constData(), 0700), 0);

    // The kind folder moved to a bigger disk and linked in its place, as a user keeps their shots elsewhere: what
    // counts is the folder it leads to.
    const QString moved = home.filePath(QStringLiteral("bigger/kind"));
    ASSERT_TRUE(home.mkpath(QStringLiteral("bigger")));
    ASSERT_TRUE(QFile::rename(home.filePath(QStringLiteral("disk/data/kind")), moved));
    ASSERT_TRUE(QFile::link(moved, home.filePath(QStringLiteral("disk/data/kind"))));
    why.clear();
    EXPECT_TRUE(platform::isOwnFile(path, &why, top)) << qPrintable(why);
    const std::optional<platform::OwnFile> read = platform::readOwnFile(path, 100, &why, top);
    EXPECT_EQ(read ? read->data : QByteArray(), QByteArray("a shot's bytes")) << qPrintable(why);
    const struct
    {
        const char *folder; // made open to the group's writing
        QString named;      // as the refusal names it: by the path through the link
    } opened[] = {
        {"bigger/kind", top + QStringLiteral("/kind")},
        {"bigger/kind/sequence", top + QStringLiteral("/kind/sequence")},
    };
    for (const auto &open : opened) {
        SCOPED_TRACE(open.folder);
        const QByteArray name = QFile::encodeName(home.filePath(QLatin1String(open.folder)));
        ASSERT_EQ(::chmod(name.constData(), 0775), 0);
        EXPECT_FALSE(platform::isOwnFile(path, &why, top));
        EXPECT_EQ(why, QStringLiteral("is a hard link (2 links) and %1 is open to others' writing").arg(open.named));
        ASSERT_EQ(::chmod(name.constData(), 0700), 0);
    }
    if (::chown(QFile::encodeName(moved).constData(), kNobody, kNobody) == 0) {
        EXPECT_FALSE(platform::isOwnFile(path, &why, top));
        EXPECT_EQ(why, QStringLiteral("is a hard link (2 links) and %1/kind belongs to another user").arg(top));
    }
}

// A file reached through a symbolic link of the user's, at its own name or at a folder above, lies where the user
// chose (a folder of dotfiles); a link of another's, the system's, does not count, nor does a path with no link.
TEST_F(OwnEntriesTest, TellsAPathReachedThroughALinkOfTheUsers)
{
    const QDir home(InkoraFixture::home());
    ASSERT_TRUE(home.mkpath(QStringLiteral("dotfiles/inkora")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("config/plain")));
    QFile file(home.filePath(QStringLiteral("dotfiles/inkora/settings.plist")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(
        QFile::link(home.filePath(QStringLiteral("dotfiles/inkora")), home.filePath(QStringLiteral("config/linked"))));
    ASSERT_TRUE(QFile::link(file.fileName(), home.filePath(QStringLiteral("config/plain/settings.plist"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("dotfiles")), home.filePath(QStringLiteral("others"))));
    const bool others =
        ::lchown(QFile::encodeName(home.filePath(QStringLiteral("others"))).constData(), kNobody, kNobody) == 0;
    const struct
    {
        const char *name;
        const char *path;
        bool reached;
    } rows[] = {
        {"NoLink", "dotfiles/inkora/settings.plist", false},
        {"TheFilesOwnName", "config/plain/settings.plist", true},
        {"ItsFolder", "config/linked/settings.plist", true},
        {"ANewFileInALinkedFolder", "config/linked/new.plist", true},
        {"ANewFileInAPlainFolder", "config/plain/new.plist", false},
        {"BelowAMissingFolder", "config/gone/linked/settings.plist", false},
        {"AnotherUsersLink", "others/inkora/settings.plist", !others},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::isReachedThroughUsersLink(home.filePath(QLatin1String(row.path))), row.reached);
    }
}

// A file another program holds for the moment (a lease it is asked to give up) is not read, and the refusal says so:
// a later try may take it.
TEST_F(OwnEntriesTest, AFileAnotherProgramHoldsForTheMomentIsNotReadAndSaysSo)
{
    const QString path = InkoraFixture::home() + QStringLiteral("/held");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The break of the lease is told by a signal, which the holder here does not need.
    const sighandler_t before = std::signal(SIGIO, SIG_IGN);
    ASSERT_EQ(::fcntl(fd, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);

    QString why;
    EXPECT_FALSE(platform::readOwnFile(path, 100, &why));
    EXPECT_EQ(why, QStringLiteral("is held by another program for the moment"));
    EXPECT_TRUE(platform::isHeldForTheMoment(why));
    EXPECT_FALSE(platform::isHeldForTheMoment(QStringLiteral("is a symbolic link")));

    EXPECT_EQ(::fcntl(fd, F_SETLEASE, F_UNLCK), 0);
    ::close(fd);
    std::signal(SIGIO, before);
    EXPECT_TRUE(platform::readOwnFile(path, 100, &why)) << qPrintable(why);
}

// The folder and those below it, to the depth asked for, are closed to others, each through its own descriptor; a
// link among them is not followed, and what lies deeper, or is another user's, keeps its mode.
TEST_F(OwnEntriesTest, MakesOwnFoldersPrivateToTheirDepthWithoutFollowingLinks)
{
    const QDir home(InkoraFixture::home());
    for (const char *folder : {"top/one/two", "top/.hidden", "outside"})
        ASSERT_TRUE(home.mkpath(QLatin1String(folder)));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("outside")), home.filePath(QStringLiteral("top/link"))));
    const QStringList open = {"top", "top/one", "top/one/two", "top/.hidden", "outside"};
    for (const QString &folder : open)
        ASSERT_EQ(::chmod(QFile::encodeName(home.filePath(folder)).constData(), 0755), 0);
    const bool others =
        ::chown(QFile::encodeName(home.filePath(QStringLiteral("top/.hidden"))).constData(), kNobody, kNobody) == 0;

    platform::makeOwnFoldersPrivate(home.filePath(QStringLiteral("top")), 1);

    const auto mode = [&](const char *path) {
        struct stat status = {};
        return ::lstat(QFile::encodeName(home.filePath(QLatin1String(path))).constData(), &status) == 0
                   ? int(status.st_mode & 07777)
                   : -1;
    };
    EXPECT_EQ(mode("top"), 0700);
    EXPECT_EQ(mode("top/one"), 0700);
    EXPECT_EQ(mode("top/one/two"), 0755) << "deeper than asked";
    EXPECT_EQ(mode("top/.hidden"), others ? 0755 : 0700) << "another user's keeps its mode";
    EXPECT_EQ(mode("outside"), 0755) << "a link is not followed";

    platform::makeOwnFoldersPrivate(home.filePath(QStringLiteral("top/link")), 1);
    EXPECT_EQ(mode("outside"), 0755) << "nor is the folder asked for, when it is a link";
}

} // namespace
