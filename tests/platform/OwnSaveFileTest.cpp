#include "platform/OwnSaveFile.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    [[nodiscard]] QString dotfiles() const { return home() + QStringLiteral("/dotfiles"); }
    /// The user's file `name` of the folder, holding "old", in a fresh folder and a fresh folder of dotfiles: in the
    /// dotfiles and linked into the folder when `linked`. Where the file lies.
    QString usersFile(const QString &name, bool linked)
    {
        QDir(folder()).removeRecursively();
        QDir(dotfiles()).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder()));
        EXPECT_TRUE(QDir().mkpath(dotfiles()));
        const QString path = folder() + QLatin1Char('/') + name;
        const QString target = linked ? dotfiles() + QLatin1Char('/') + name : path;
        EXPECT_TRUE(writeBytes(target, "old"));
        if (linked)
            EXPECT_TRUE(QFile::link(target, path));
        return target;
    }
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

mode_t modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A file the user may keep elsewhere is written where a link leads, the link staying, and keeps the mode it has: a
// dotfiles folder shared with other accounts stays readable. A new one is the user's alone, or, for a document they
// save, follows their umask.
TEST_F(OwnSaveFileFailureTest, TheUsersKindsAreWrittenWhereALinkLeadsAndKeepTheirMode)
{
    const mode_t umask = ::umask(027);
    const auto restore = qScopeGuard([umask] { ::umask(umask); });
    const struct
    {
        const char *name;
        OwnSaveFile::Kind kind;
        bool linked;
        mode_t before; // 0: no file there
        mode_t after;
    } rows[] = {
        {"LinkedThroughALink", OwnSaveFile::Kind::Linked, true, 0644, 0644},
        {"LinkedInPlace", OwnSaveFile::Kind::Linked, false, 0640, 0640},
        {"LinkedNew", OwnSaveFile::Kind::Linked, false, 0, 0600},
        {"LinkedNewThroughADanglingLink", OwnSaveFile::Kind::Linked, true, 0, 0600},
        {"DocumentThroughALink", OwnSaveFile::Kind::Document, true, 0604, 0604},
        {"DocumentOpenToAll", OwnSaveFile::Kind::Document, false, 0666, 0666},
        {"DocumentNew", OwnSaveFile::Kind::Document, false, 0, 0640},
    };
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString dotfiles = home() + QStringLiteral("/dotfiles");
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder() + QStringLiteral("/settings.plist");
        const QString target = row.linked ? dotfiles + QStringLiteral("/settings.plist") : path;
        QFile::remove(path);
        QFile::remove(dotfiles + QStringLiteral("/settings.plist"));
        if (row.before) {
            ASSERT_TRUE(writeBytes(target, "old"));
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), row.before), 0);
        }
        if (row.linked)
            ASSERT_TRUE(QFile::link(QStringLiteral("../dotfiles/settings.plist"), path));

        QString error;
        ASSERT_TRUE(OwnSaveFile::write(path, "written", "writeSettings", &error, row.kind)) << qPrintable(error);

        EXPECT_EQ(QFileInfo(path).isSymLink(), row.linked);
        EXPECT_EQ(readBytes(target), QByteArray("written"));
        EXPECT_EQ(modeOf(target), row.after) << std::oct << modeOf(target);
        EXPECT_EQ(QDir(dotfiles).entryList(QDir::Files | QDir::Hidden).size(), row.linked ? 1 : 0);
        EXPECT_TRUE(others(QStringLiteral("settings.plist")).isEmpty());
    }
}

// A disk that fills up takes the head of the new file and refuses the rest: whether the bytes come in one write or
// through a writer that never looks at what its writes answer, the old file stays byte for byte, no half file is left
// beside it, and the reason is the system's.
TEST_F(OwnSaveFileFailureTest, AWriteThatStopsShortLeavesTheOldFileWhole)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString path = folder() + QStringLiteral("/talk.iksnapshot");
    const QByteArray old(300000, 'o');
    const QByteArray shot(10000, 's'); // more than the disk takes, less than a write buffer holds
    const struct
    {
        const char *name;
        std::function<bool(OwnSaveFile &)> write;
    } ways[] = {
        {"OneWrite", [&](OwnSaveFile &file) { return file.write(shot); }},
        {"SmallWrites",
         [&](OwnSaveFile &file) {
             for (qsizetype at = 0; at < shot.size(); at += 1000)
                 (void)file.device().write(shot.mid(at, 1000)); // answers not looked at
             return true;
         }},
        {"AnImageWriter",
         [&](OwnSaveFile &file) {
             QImage picture(60, 60, QImage::Format_RGB32);
             picture.fill(Qt::darkCyan);
             (void)picture.save(&file.device(), "BMP");
             return true;
         }},
    };
    for (const OwnSaveFile::Kind kind :
         {OwnSaveFile::Kind::Own, OwnSaveFile::Kind::Linked, OwnSaveFile::Kind::Document}) {
        for (const auto &way : ways) {
            SCOPED_TRACE(testing::Message() << way.name << " kind " << int(kind));
            ASSERT_TRUE(writeBytes(path, old));
            OwnSaveFile file(path, "saveShot", kind);
            bool committed = false;
            {
                const FileSizeLimit full(4096);
                ASSERT_TRUE(full.isSet());
                ASSERT_TRUE(file.open());
                (void)way.write(file);
                committed = file.commit();
            }

            EXPECT_FALSE(committed);
            EXPECT_TRUE(file.errorString().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
                << qPrintable(file.errorString());
            EXPECT_EQ(readBytes(path), old);
            EXPECT_TRUE(others(QStringLiteral("talk.iksnapshot")).isEmpty());
        }
    }
}

} // namespace

namespace {

/// A group the user may give a file besides the one a new file gets; none when there is none.
std::optional<gid_t> anotherGroup()
{
    if (::geteuid() == 0)
        return gid_t(65534);
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != ::getegid())
            return groups[i];
    }
    return std::nullopt;
}

} // namespace

// The new file is named for the program and the run, hidden beside the file it replaces (beside the file a link
// leads to, for the user's kinds); the next save of that file removes what a killed run left there, and nothing else:
// a running run's new file and another program's stay.
TEST_F(OwnSaveFileFailureTest, ANewFileTellsTheRunAndTheNextSaveRemovesWhatAKilledRunLeft)
{
    const QString running =
        QStringLiteral(".notes.txt.inkora-%1-%2-aB3dE9.tmp").arg(::getppid()).arg(processStart(::getppid()));
    const QStringList others = {running, QStringLiteral(".notes.txt.swp"), QStringLiteral("notes.txt.aB3dE9")};
    const struct
    {
        const char *name;
        OwnSaveFile::Kind kind;
        bool linked;
    } rows[] = {
        {"Own", OwnSaveFile::Kind::Own, false},
        {"LinkedThroughALink", OwnSaveFile::Kind::Linked, true},
        {"DocumentThroughALink", OwnSaveFile::Kind::Document, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder() + QStringLiteral("/notes.txt");
        const QString where = QFileInfo(usersFile(QStringLiteral("notes.txt"), row.linked)).path();
        const QString killed = QStringLiteral(".notes.txt.inkora-4194305-%1-xY7zQ1.tmp").arg(processStart(::getpid()));
        for (const QString &name : others + QStringList{killed})
            ASSERT_TRUE(writeBytes(where + QLatin1Char('/') + name, "half"));

        OwnSaveFile file(path, "writeNotes", row.kind);
        ASSERT_TRUE(file.open());
        QStringList beside = QDir(where).entryList(QDir::Files | QDir::Hidden);
        beside.removeAll(QStringLiteral("notes.txt"));
        for (const QString &name : others)
            beside.removeAll(name);
        ASSERT_EQ(beside.size(), 1) << qPrintable(beside.join(QLatin1Char(' ')));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.notes\\.txt\\.inkora-%1-%2-[A-Za-z0-9]{6}\\.tmp$")
                                           .arg(::getpid())
                                           .arg(processStart(::getpid())))
                        .match(beside.first())
                        .hasMatch())
            << qPrintable(beside.first());
        ASSERT_TRUE(file.write("new"));
        ASSERT_TRUE(file.commit());

        EXPECT_EQ(readBytes(where + QStringLiteral("/notes.txt")), QByteArray("new"));
        QStringList left = QDir(where).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList expected = others + QStringList{QStringLiteral("notes.txt")};
        expected.sort();
        EXPECT_EQ(left, expected);
    }
}

// A file of the user's kinds that is replaced keeps its group with its mode, so that a group it is shared with keeps
// its access.
TEST_F(OwnSaveFileFailureTest, TheUsersKindsKeepTheirGroup)
{
    const std::optional<gid_t> group = anotherGroup();
    if (!group)
        GTEST_SKIP() << "the user belongs to no second group";
    const struct
    {
        const char *name;
        OwnSaveFile::Kind kind;
        bool linked;
        mode_t mode;
    } rows[] = {
        {"LinkedInPlace", OwnSaveFile::Kind::Linked, false, 0640},
        {"LinkedThroughALink", OwnSaveFile::Kind::Linked, true, 0660},
        {"DocumentThroughALink", OwnSaveFile::Kind::Document, true, 02664},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = folder() + QStringLiteral("/shared.plist");
        const QString target = usersFile(QStringLiteral("shared.plist"), row.linked);
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), uid_t(-1), *group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), row.mode), 0);

        QString error;
        ASSERT_TRUE(OwnSaveFile::write(path, "written", "writeShared", &error, row.kind)) << qPrintable(error);

        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
        EXPECT_EQ(readBytes(target), QByteArray("written"));
        EXPECT_EQ(status.st_gid, *group);
        EXPECT_EQ(status.st_mode & 07777, row.mode) << std::oct << (status.st_mode & 07777);
    }
}

// A group the user cannot give (another user made it the file's) is not kept: the new file is not opened to the
// group it has instead, and one line says so.
TEST_F(OwnSaveFileFailureTest, AGroupTheUserCannotGiveIsNotHandedItsAccess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of a group the user is not in needs root to make";
    constexpr uid_t kNobody = 65534;
    const QString shared = home() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString path = shared + QStringLiteral("/notes.txt");
    ASSERT_TRUE(writeBytes(path, "old"));
    // Nobody's folder and file, of the group root: nobody is not in it.
    for (const QString &entry : {shared, path})
        ASSERT_EQ(::chown(QFile::encodeName(entry).constData(), kNobody, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(home()).constData(), 0711), 0); // nobody passes through
    const auto restore = qScopeGuard([&] { ::chmod(QFile::encodeName(home()).constData(), 0700); });

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        QString error;
        const bool written =
            dropped && OwnSaveFile::write(path, "written", "writeNotes", &error, OwnSaveFile::Kind::Linked);
        const bool told =
            log().count(QStringLiteral("writeNotes: cannot give the new %1 its group 0 (").arg(path)) == 1;
        ::_exit(!written ? 1 : !told ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "1: not written, 2: not told";

    struct stat written = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &written), 0);
    EXPECT_EQ(readBytes(path), QByteArray("written"));
    EXPECT_EQ(written.st_gid, kNobody) << "the group nobody's new files get";
    EXPECT_EQ(written.st_mode & 07777, 0600u) << std::oct << (written.st_mode & 07777);
}
