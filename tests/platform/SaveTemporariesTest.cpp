#include "platform/SaveTemporaries.h"

#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::SaveTemporaries;

namespace {

constexpr uid_t kNobody = 65534;
constexpr qint64 kNoProcess = 4194305; // above the kernel's largest process number

/// A new file's name as a run of that process and start makes it.
QByteArray leftName(const QByteArray &name, qint64 pid, quint64 start)
{
    return '.' + name + ".inkora-" + QByteArray::number(pid) + '-' + QByteArray::number(start) + "-aB3dE9.tmp";
}

bool touch(const QString &path, const QByteArray &bytes = "bytes")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

class SaveTemporariesTest : public InkoraFixture
{
};

// A new file's name tells the program and the run, is hidden, and fits the file system whatever the name it is for:
// a long one is cut at a character's boundary. The running program's own is never taken for one an ended run left.
TEST_F(SaveTemporariesTest, ANewFilesNameTellsTheRunAndFitsWhateverTheNamesLength)
{
    const struct
    {
        const char *name;
        QString file;
    } rows[] = {
        {"Short", QStringLiteral("com.Inkora.Inkora.plist")},
        {"LongestAscii", QString(255, QLatin1Char('a'))},
        {"LongestOfTwoByteLetters", QString(127, QChar(0x00e9)) + QLatin1Char('x')},
        {"LongestOfFourByteLetters",
         QString(63, QChar(0)).replace(QChar(0), QStringLiteral("\U0001F600")) + QStringLiteral("abc")},
    };
    const QRegularExpression form(
        QStringLiteral("^\\.(.+)\\.inkora-%1-%2-[A-Za-z0-9]{6}\\.tmp$").arg(::getpid()).arg(processStart(::getpid())),
        QRegularExpression::DotMatchesEverythingOption);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_LE(QFile::encodeName(row.file).size(), 255);
        const QString path = home() + QLatin1Char('/') + row.file;
        const QByteArray made = SaveTemporaries::nameBeside(path);
        const QByteArray name = made.mid(made.lastIndexOf('/') + 1);
        EXPECT_EQ(QFile::decodeName(made.left(made.lastIndexOf('/'))), home());
        EXPECT_LE(name.size(), 255);
        const QString decoded = QString::fromUtf8(name);
        EXPECT_EQ(decoded.toUtf8(), name) << "no character cut in two";
        const QRegularExpressionMatch match = form.match(decoded);
        ASSERT_TRUE(match.hasMatch()) << name.constData();
        EXPECT_TRUE(row.file.startsWith(match.captured(1)));
        EXPECT_FALSE(SaveTemporaries::isLeftByEndedRun(name));
        EXPECT_NE(SaveTemporaries::nameBeside(path), made) << "a new one each time";
        // A file of that name can be made: the name fits.
        const int fd = ::open(made.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
    }
}

// A run has ended when no process has its number, or the one that has it started at another time. Its own, a running
// one's, and every name of another form are none of an ended run.
TEST_F(SaveTemporariesTest, TellsANewFileAnEndedRunLeftFromEveryOtherName)
{
    const qint64 parent = ::getppid();
    const quint64 parentStart = processStart(parent);
    ASSERT_GT(parentStart, 0u);
    const struct
    {
        const char *name;
        QByteArray file;
        bool left;
    } rows[] = {
        {"NoProcessHasItsNumber", leftName("notes.txt", kNoProcess, 123), true},
        {"ItsNumberIsAnotherProcesss", leftName("notes.txt", parent, parentStart + 1), true},
        {"AnEarlierProcessWithThisOnesNumber", leftName("notes.txt", ::getpid(), processStart(::getpid()) + 1), true},
        {"ARunningRuns", leftName("notes.txt", parent, parentStart), false},
        {"ThisRunsOwn", leftName("notes.txt", ::getpid(), processStart(::getpid())), false},
        {"ARunWhoseStartWasUnknown", leftName("notes.txt", parent, 0), false},
        {"ANameWithDots", leftName("a.b.c", kNoProcess, 1), true},
        {"NotHidden", leftName("notes.txt", kNoProcess, 1).mid(1), false},
        {"AnotherProgramsMark", QByteArray(".notes.txt.other-4194305-1-aB3dE9.tmp"), false},
        {"FiveLetters", QByteArray(".notes.txt.inkora-4194305-1-aB3dE.tmp"), false},
        {"NoNumber", QByteArray(".notes.txt.inkora--1-aB3dE9.tmp"), false},
        {"ProcessZero", QByteArray(".notes.txt.inkora-0-1-aB3dE9.tmp"), false},
        {"AnotherEnding", QByteArray(".notes.txt.inkora-4194305-1-aB3dE9.swp"), false},
        {"AnEditorsSwapFile", QByteArray(".notes.txt.swp"), false},
        {"TheOldForm", QByteArray("notes.txt.aB3dE9"), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SaveTemporaries::isLeftByEndedRun(row.file), row.left);
    }
}

// A save cleans beside the file it saves: only what ended runs left while saving that very file goes. A running
// run's, another file's (one whose name begins with this one's among them), and anything that is no regular file of
// the user's, a link named like one among them, stay.
TEST_F(SaveTemporariesTest, ASaveRemovesOnlyWhatEndedRunsLeftWhileSavingThatFile)
{
    const QString folder = home() + QStringLiteral("/dotfiles");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/notes.txt");
    ASSERT_TRUE(touch(target, "the user's notes"));
    const QByteArray ended = leftName("notes.txt", kNoProcess, 7);
    const QByteArray endedToo = leftName("notes.txt", ::getpid(), processStart(::getpid()) + 1);
    const QByteArray running = leftName("notes.txt", ::getppid(), processStart(::getppid()));
    const QByteArray longer = leftName("notes.txt.inkora-4194305-7-aB3dE9.tmp", kNoProcess, 7); // another file's
    const QByteArray ofAnother = leftName("notes", kNoProcess, 7);
    const QByteArray linkNamed = leftName("notes.txt", kNoProcess, 8);
    const QByteArray folderNamed = leftName("notes.txt", kNoProcess, 9);
    const QByteArray others = leftName("notes.txt", kNoProcess, 10);
    const QString elsewhere = home() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(touch(elsewhere, "kept"));
    for (const QByteArray &name : {ended, endedToo, running, longer, ofAnother, others})
        ASSERT_TRUE(touch(folder + QLatin1Char('/') + QFile::decodeName(name)));
    ASSERT_TRUE(QFile::link(elsewhere, folder + QLatin1Char('/') + QFile::decodeName(linkNamed)));
    ASSERT_TRUE(QDir().mkpath(folder + QLatin1Char('/') + QFile::decodeName(folderNamed)));
    const bool root = ::chown(QFile::encodeName(folder + QLatin1Char('/') + QFile::decodeName(others)).constData(),
                              kNobody, kNobody) == 0;

    SaveTemporaries::removeLeftBeside(target);

    QStringList kept = {QStringLiteral("notes.txt"),  QFile::decodeName(running),   QFile::decodeName(longer),
                        QFile::decodeName(ofAnother), QFile::decodeName(linkNamed), QFile::decodeName(folderNamed)};
    if (root)
        kept.append(QFile::decodeName(others)); // another user's
    kept.sort();
    EXPECT_EQ(entriesOf(folder), kept);
    QFile notes(target);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("the user's notes"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_EQ(log().count(QStringLiteral("left by a save of a run that ended")), root ? 2 : 3);
}

// The start's sweep goes through the program's folders to the depth asked for, into a folder a link in the place of
// one leads to (the user's setup) but never into another user's, and through a link that leads back up only once.
TEST_F(SaveTemporariesTest, TheStartsSweepFollowsLinksToTheUsersFoldersToItsDepth)
{
    const QDir home(InkoraFixture::home());
    for (const char *folder : {"data/Presets/Shortcuts", "bigger/F1", "data/Snapshots/F2/deeper", "others"})
        ASSERT_TRUE(home.mkpath(QLatin1String(folder)));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("bigger")), home.filePath(QStringLiteral("data/DazadUdizs"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("data/Snapshots/up"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("others")), home.filePath(QStringLiteral("data/Trash"))));
    const bool root =
        ::chown(QFile::encodeName(home.filePath(QStringLiteral("others"))).constData(), kNobody, kNobody) == 0;
    const QByteArray left = leftName("shot.iksnapshot", kNoProcess, 3);
    const QString running = QFile::decodeName(leftName("shot.iksnapshot", ::getppid(), processStart(::getppid())));
    const struct
    {
        const char *folder;
        bool removed;
    } rows[] = {
        {"data", true},
        {"data/Presets/Shortcuts", true},
        {"bigger/F1", true}, // through data/DazadUdizs
        {"data/Snapshots/F2", true},
        {"data/Snapshots/F2/deeper", false}, // below the depth
        {"others", !root},                   // another user's folder is not looked into
    };
    for (const auto &row : rows)
        ASSERT_TRUE(touch(home.filePath(QLatin1String(row.folder) + QLatin1Char('/') + QFile::decodeName(left))));
    ASSERT_TRUE(touch(home.filePath(QStringLiteral("data/Snapshots/F2/") + running)));
    ASSERT_TRUE(touch(home.filePath(QStringLiteral("data/Snapshots/F2/shot.iksnapshot"))));

    SaveTemporaries::removeLeftIn(home.filePath(QStringLiteral("data")), 2);

    for (const auto &row : rows) {
        SCOPED_TRACE(row.folder);
        EXPECT_EQ(
            QFileInfo::exists(home.filePath(QLatin1String(row.folder) + QLatin1Char('/') + QFile::decodeName(left))),
            !row.removed);
    }
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("data/Snapshots/F2/") + running)));
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("data/Snapshots/F2/shot.iksnapshot"))));
    EXPECT_EQ(log().count(QStringLiteral("left by a save of a run that ended")), root ? 4 : 5)
        << "each once, the one reached again through the link that leads up too";
}

} // namespace
