#include "foundation/AppFolders.h"

#include "foundation/MRKOUtils.h"
#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class AppFoldersTest : public InkoraFixture
{
protected:
    void touch(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString support() const { return home() + QStringLiteral("/data/com.Inkora.Inkora"); }
};

TEST_F(AppFoldersTest, FoldersFollowThePersistenceLayout)
{
    EXPECT_EQ(MRKOUtils::applicationSupportDir(), support());
    EXPECT_TRUE(QFileInfo(support()).isDir());

    struct Row
    {
        const char *name;
        QString url;
        QString dir;
        QString expected;
    };
    // The URL alone never creates its folder; the folder method does.
    const std::vector<Row> rows = {
        {"snapshots", MRKOUtils::snapshotsURL(), {}, support() + "/Snapshots"},
        {"dazadUdizs", MRKOUtils::dazadUdizsURL(), {}, support() + "/DazadUdizs"},
        {"trash", MRKOUtils::trashURL(), {}, support() + "/Trash"},
        {"presets", MRKOUtils::presetsURL(), {}, support() + "/Presets"},
        {"shortcutPresets", MRKOUtils::shortcutPresetsURL(), {}, support() + "/Presets/Shortcuts"},
        {"snapshotsCache", MRKOUtils::snapshotsCacheURL(), {}, home() + "/cache/com.Inkora.Inkora/Snapshots"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.url, row.expected);
        EXPECT_FALSE(QFileInfo::exists(row.expected));
    }
    EXPECT_EQ(MRKOUtils::shortcutPresetsDir(), support() + "/Presets/Shortcuts");
    EXPECT_EQ(MRKOUtils::trashDir(), support() + "/Trash");
    EXPECT_EQ(MRKOUtils::snapshotsCacheDir(), home() + "/cache/com.Inkora.Inkora/Snapshots");
    for (const QString &made :
         {support() + "/Presets/Shortcuts", support() + "/Trash", home() + "/cache/com.Inkora.Inkora/Snapshots"})
        EXPECT_TRUE(QFileInfo(made).isDir()) << qPrintable(made);

    EXPECT_EQ(MRKOUtils::sequencesDBURL(), support() + "/Sequences.db");
    EXPECT_EQ(MRKOUtils::trashDBURL(), support() + "/Trash.db");
    EXPECT_EQ(MRKOUtils::cachesDir(), home() + "/cache/com.Inkora.Inkora");
    EXPECT_EQ(MRKOUtils::appDocumentsDir(), home() + "/Documents");
    EXPECT_EQ(MRKOUtils::sequenceDirWithType(5), support() + "/Snapshots");
    EXPECT_EQ(MRKOUtils::sequenceDirWithType(1), support() + "/DazadUdizs");
}

TEST_F(AppFoldersTest, TemporaryFolderIsMadeOncePerRunAndRemoved)
{
    EXPECT_FALSE(MRKOUtils::isTempDirExists());
    MRKOUtils::removeTempDir(); // nothing made yet: nothing happens

    const QString temp = MRKOUtils::tempDir();
    EXPECT_TRUE(temp.startsWith(home() + "/runtime/com.Inkora.Inkora/")) << temp.toStdString();
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_EQ(QFileInfo(temp).permissions() & 0x0077, 0) << "nobody else reads the previews";
    EXPECT_EQ(MRKOUtils::tempDir(), temp);
    EXPECT_TRUE(MRKOUtils::isTempDirExists());
    touch(temp + "/leftover.png");

    MRKOUtils::removeTempDir();

    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_FALSE(MRKOUtils::isTempDirExists());
}

// Only a run's own folder, "<pid>-<UUID>", goes, and only once that run has ended, as a crashed one has: a running
// copy's stays, and so does whatever else lies there, which no run made.
TEST_F(AppFoldersTest, TheNextStartRemovesWhatAnEndedRunLeftAndKeepsARunningOnes)
{
    const QString root = home() + "/runtime/com.Inkora.Inkora";
    // No process has a number this high: the run that left it has ended.
    const QString ended = root + "/4194305-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    const QString running = root + QString("/%1-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0").arg(::getppid());
    const QStringList others = {root + "/4194305-a", root + "/keep",
                                root + "/4194305-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",
                                root + "/x4194305-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"};
    const QString linked = root + "/4194306-0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
    const QString own = MRKOUtils::tempDir();
    for (const QString &folder : QStringList{ended, running, home() + "/elsewhere"} + others) {
        ASSERT_TRUE(QDir().mkpath(folder));
        touch(folder + "/x_ql.png");
    }
    ASSERT_TRUE(QFile::link(home() + "/elsewhere", linked));

    inkora::AppFolders::removeLeftTempDirs();

    EXPECT_FALSE(QFileInfo::exists(ended));
    for (const QString &kept : QStringList{running, own, home() + "/elsewhere/x_ql.png"} + others) {
        SCOPED_TRACE(qPrintable(kept));
        EXPECT_TRUE(QFileInfo::exists(kept));
    }
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
}

// What lies in place of the runtime folder and is no private folder of the user's own (a link, a folder others could
// enter, a file) may be the user's: it is set aside, never removed, with what it holds, and a fresh folder is made.
TEST_F(AppFoldersTest, ARuntimeFolderThatIsNoPrivateFolderOfTheUsersOwnIsSetAsideAndMadeAfresh)
{
    const QString runtime = home() + "/runtime";
    const QString root = runtime + "/com.Inkora.Inkora";
    const QString elsewhere = home() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/4194305-a"));
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/keep"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    const struct
    {
        const char *name;
        std::function<void()> make;
        const char *inside; // what the one set aside holds, or empty
    } cases[] = {
        {"link", [&] { ASSERT_TRUE(QFile::link(elsewhere, root)); }, ""},
        {"open folder",
         [&] {
             ASSERT_TRUE(QDir().mkpath(root + "/4194305-b"));
             touch(root + "/notes.txt");
             ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
         },
         "4194305-b notes.txt"},
        {"file", [&] { touch(root); }, ""},
    };
    log().expectWarning("no folder of the user's own");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        inkora::AppFolders::forgetMadeFolders();
        c.make();
        struct stat before = {};
        ASSERT_EQ(::lstat(QFile::encodeName(root).constData(), &before), 0);

        inkora::AppFolders::removeLeftTempDirs();
        const QString temp = MRKOUtils::tempDir();

        struct stat status = {};
        ASSERT_EQ(::lstat(QFile::encodeName(root).constData(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        EXPECT_TRUE(temp.startsWith(root + "/")) << temp.toStdString();
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"4194305-a", "keep"}));
        const QStringList aside =
            QDir(runtime).entryList({"com.Inkora.Inkora.set-aside-*"}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        const QString moved = runtime + "/" + aside.first();
        struct stat set = {};
        ASSERT_EQ(::lstat(QFile::encodeName(moved).constData(), &set), 0);
        EXPECT_EQ(set.st_ino, before.st_ino) << "the very entry that was there";
        if (S_ISDIR(set.st_mode))
            EXPECT_EQ(QDir(moved).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' '), c.inside);
        MRKOUtils::removeTempDir();
        std::error_code error;
        for (const QString &path : {root, moved})
            std::filesystem::remove_all(QFile::encodeName(path).toStdString(), error); // a link goes, not its target
    }
}

// Without a runtime folder the per-run folders lie in the cache's "tmp". A cache folder that is a link the user made,
// to a folder of theirs holding a "tmp" of their own open to others, leaves that "tmp" and all in it as it was,
// under a new name.
TEST_F(AppFoldersTest, WithoutARuntimeFolderAUsersTmpInTheLinkedCacheIsSetAsideNotRemoved)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString users = home() + "/mine";
    ASSERT_TRUE(QDir().mkpath(users + "/tmp/a/b"));
    ASSERT_TRUE(QDir().mkpath(users + "/tmp/c"));
    for (const char *file : {"/tmp/one.txt", "/tmp/a/two.txt", "/tmp/a/b/three.txt"})
        touch(users + file);
    ASSERT_EQ(::chmod(QFile::encodeName(users + "/tmp").constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(home() + "/cache"));
    ASSERT_TRUE(QFile::link(users, home() + "/cache/com.Inkora.Inkora"));
    log().expectWarning("no folder of the user's own");

    inkora::AppFolders::removeLeftTempDirs();
    const QString temp = MRKOUtils::tempDir();

    EXPECT_TRUE(temp.startsWith(home() + "/cache/com.Inkora.Inkora/tmp/")) << temp.toStdString();
    const QStringList aside = QDir(users).entryList({"tmp.set-aside-*"}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    QStringList kept;
    QDirIterator entries(users + "/" + aside.first(), QDir::AllEntries | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        kept << QDir(users + "/" + aside.first()).relativeFilePath(entries.next());
    kept.sort();
    EXPECT_EQ(kept, (QStringList{"a", "a/b", "a/b/three.txt", "a/two.txt", "c", "one.txt"}));
}

// Older versions left the cache folder and its thumbnails open to other users: at start they are the user's alone,
// and what a link leads to is left as it is.
TEST_F(AppFoldersTest, TheCacheAndAllItHoldsAreClosedToOthers)
{
    const QString cache = home() + "/cache/com.Inkora.Inkora";
    ASSERT_TRUE(QDir().mkpath(cache + "/Snapshots/F1"));
    touch(cache + "/Snapshots/F1/a.png");
    touch(home() + "/outside.png");
    ASSERT_TRUE(QFile::link(home() + "/outside.png", cache + "/Snapshots/link.png"));
    for (const QString &path : {cache, cache + "/Snapshots", cache + "/Snapshots/F1"})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    for (const QString &path : {cache + "/Snapshots/F1/a.png", home() + "/outside.png"})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    inkora::AppFolders::makeCachesPrivate();

    const auto mode = [](const QString &path) {
        struct stat status = {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        return status.st_mode & 07777;
    };
    EXPECT_EQ(mode(cache), 0700u);
    EXPECT_EQ(mode(cache + "/Snapshots"), 0700u);
    EXPECT_EQ(mode(cache + "/Snapshots/F1"), 0700u);
    EXPECT_EQ(mode(cache + "/Snapshots/F1/a.png"), 0600u);
    EXPECT_EQ(mode(home() + "/outside.png"), 0644u);
}

// Every folder the program makes in its data and cache folders may be a link the user made (shots kept on a bigger
// disk): the folder it leads to is used, keeps its mode and takes what is made below it. A link to another user's
// folder is none of the user's setup: it is refused with one line and left as it is.
TEST_F(AppFoldersTest, EveryFolderOfOursUsesTheUsersFolderALinkInItsPlaceLeadsTo)
{
    qunsetenv("XDG_RUNTIME_DIR"); // the per-run folders lie in the cache's "tmp"
    const QString cache = home() + "/cache/com.Inkora.Inkora";
    const struct
    {
        const char *name;
        QString place;
        std::function<QString()> make; // makes the folder, or what lies below it; what it hands out
        QString expected;
    } rows[] = {
        {"Snapshots", support() + "/Snapshots", [] { return MRKOUtils::snapshotsDir(); }, support() + "/Snapshots"},
        {"DazadUdizs", support() + "/DazadUdizs", [] { return MRKOUtils::dazadUdizsDir(); }, support() + "/DazadUdizs"},
        {"Trash", support() + "/Trash", [] { return MRKOUtils::trashDir(); }, support() + "/Trash"},
        {"Presets", support() + "/Presets", [] { return MRKOUtils::shortcutPresetsDir(); },
         support() + "/Presets/Shortcuts"},
        {"ShortcutPresets", support() + "/Presets/Shortcuts", [] { return MRKOUtils::shortcutPresetsDir(); },
         support() + "/Presets/Shortcuts"},
        {"ASequence", support() + "/Snapshots/F1",
         [&] { return MRKOUtils::createDirectoryAtURLIfNeeded(support() + "/Snapshots/F1"); },
         support() + "/Snapshots/F1"},
        {"Thumbnails", cache + "/Snapshots", [] { return MRKOUtils::snapshotsCacheDir(); }, cache + "/Snapshots"},
        {"PerRunFolders", cache + "/tmp",
         [] {
             inkora::AppFolders::removeLeftTempDirs();
             return QFileInfo(MRKOUtils::tempDir()).path();
         },
         cache + "/tmp"},
    };
    const QString others = home() + "/others";
    ASSERT_TRUE(QDir().mkpath(others));
    const bool root = ::chown(QFile::encodeName(others).constData(), 65534, 65534) == 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        inkora::AppFolders::forgetMadeFolders();
        std::error_code error;
        std::filesystem::remove_all(QFile::encodeName(support()).toStdString(), error);
        std::filesystem::remove_all(QFile::encodeName(cache).toStdString(), error);
        std::filesystem::remove_all(QFile::encodeName(home() + "/bigger").toStdString(), error);
        ASSERT_TRUE(QDir().mkpath(home() + "/bigger"));
        ASSERT_EQ(::chmod(QFile::encodeName(home() + "/bigger").constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(row.place).path()));
        ASSERT_TRUE(QFile::link(home() + "/bigger", row.place));

        EXPECT_EQ(row.make(), row.expected);
        EXPECT_TRUE(QFileInfo(row.place).isSymLink());
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(home() + "/bigger").constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0755u) << "the user's folder keeps its mode";

        if (!root)
            continue; // another user's folder needs root
        inkora::AppFolders::forgetMadeFolders();
        MRKOUtils::removeTempDir();
        ASSERT_TRUE(QFile::remove(row.place));
        ASSERT_TRUE(QFile::link(others, row.place));
        log().expectWarning(QStringLiteral("leads to %1, which belongs to another user").arg(others));
        log().expectWarning(QStringLiteral("is no folder of the user's own that only they can enter; it was moved"));
        const QString made = row.make();
        EXPECT_TRUE(QDir(others).isEmpty());
        if (row.place.endsWith("/tmp")) {
            // Where the start removes ended runs' folders: what is not the user's there is set aside, as ever.
            EXPECT_EQ(made, row.expected);
            EXPECT_FALSE(QFileInfo(row.place).isSymLink());
            continue;
        }
        EXPECT_TRUE(made.isEmpty());
        EXPECT_TRUE(
            log().contains(QStringLiteral("%1 leads to %2, which belongs to another user").arg(row.place, others)));
        EXPECT_TRUE(QFileInfo(row.place).isSymLink());
    }
}

TEST_F(AppFoldersTest, FolderThatCannotBeMadeIsLoggedAndRetriedLater)
{
    // A file where the program's folder belongs.
    touch(support());
    log().expectWarning("Error creating folder \"com.Inkora.Inkora\"");

    EXPECT_TRUE(MRKOUtils::applicationSupportDir().isNull());
    EXPECT_TRUE(MRKOUtils::snapshotsDir().isNull());
    EXPECT_TRUE(MRKOUtils::snapshotsURL().isNull());

    ASSERT_TRUE(QFile::remove(support()));
    EXPECT_EQ(MRKOUtils::applicationSupportDir(), support());
}

TEST_F(AppFoldersTest, FreeFileNamesCountUpFromOne)
{
    const QString folder = home() + "/Documents";
    const QString elsewhere = home() + "/tmp";

    // A path with nothing there is returned unchanged, whatever folder is given.
    EXPECT_EQ(MRKOUtils::uniqueFilePathWithPathFolder(elsewhere + "/a.png", folder), elsewhere + "/a.png");

    touch(folder + "/a.png");
    EXPECT_EQ(MRKOUtils::uniqueFilePathWithPathFolder(folder + "/a.png", folder), folder + "/a (1).png");
    touch(folder + "/a (1).png");
    EXPECT_EQ(MRKOUtils::uniqueFilePathWithPathFolder(folder + "/a.png", folder), folder + "/a (2).png");

    // Without an extension there is no trailing dot; a leading dot starts no extension.
    touch(folder + "/notes");
    EXPECT_EQ(MRKOUtils::uniqueFilePathWithPathFolder(folder + "/notes", folder), folder + "/notes (1)");
    touch(folder + "/.hidden");
    EXPECT_EQ(MRKOUtils::uniqueFilePathWithPathFolder(folder + "/.hidden", folder), folder + "/.hidden (1)");

    // A link to nothing still holds its name: writing there would follow it.
    ASSERT_TRUE(QFile::link(home() + "/nowhere.png", folder + "/c.png"));
    EXPECT_EQ(MRKOUtils::uniqueFilePathWithPathFolder(folder + "/c.png", folder), folder + "/c (1).png");
}

TEST_F(AppFoldersTest, FuturePathsCountAsTakenAndTheCounterEndsInAUniqueName)
{
    const QString folder = home() + "/Documents";

    // The future-paths form never hands back the path itself when it is listed.
    EXPECT_EQ(MRKOUtils::uniqueFilePathWithPathFolderFuturePaths(folder + "/b.pdf", folder, {folder + "/b.pdf"}),
              folder + "/b (1).pdf");
    EXPECT_EQ(MRKOUtils::uniqueFilePathWithPathFolderFuturePaths(folder + "/b.pdf", folder, {}), folder + "/b.pdf");

    // With the name and the numbers 1 to 9999 taken, the name carries a unique string instead of 10000.
    QStringList taken = {folder + "/b.pdf"};
    for (int n = 1; n <= 9999; ++n)
        taken << QStringLiteral("%1/b (%2).pdf").arg(folder).arg(n);
    const QString unique = MRKOUtils::uniqueFilePathWithPathFolderFuturePaths(folder + "/b.pdf", folder, taken);
    EXPECT_TRUE(unique.startsWith(folder + "/b (")) << qPrintable(unique);
    EXPECT_TRUE(unique.endsWith(").pdf"));
    EXPECT_FALSE(taken.contains(unique));
    EXPECT_NE(unique, folder + "/b (10000).pdf");
}

TEST_F(AppFoldersTest, RemovingContentRemovesFilesAndFolders)
{
    const QString folder = home() + "/Documents/old";
    ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
    touch(folder + "/inner/x.png");

    MRKOUtils::removeContentAtURLIfNeeded(folder);
    MRKOUtils::removeContentAtURLIfNeeded(folder); // nothing there any more: nothing happens

    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(AppFoldersTablesTest, SequenceNamesAndExtensions)
{
    struct Row
    {
        qint64 type;
        const char *sequence;
        const char *title;
    };
    for (const Row row :
         {Row{0, "Snapshots", "Snapshots"}, Row{1, "DazadUdizs", "DazadUdizs"}, Row{2, "Trash", "Recently Deleted"},
          Row{5, "Snapshots", "Snapshots"}, Row{-1, "Snapshots", "Snapshots"}}) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(MRKOUtils::sequenceNameWithType(row.type), QLatin1String(row.sequence));
        EXPECT_EQ(MRKOUtils::shotsViewNameWithType(row.type), QLatin1String(row.title));
    }
    EXPECT_EQ(MRKOUtils::sequenceTypeWithName(QStringLiteral("Trash")), 2);
    EXPECT_EQ(MRKOUtils::sequenceTypeWithName(QStringLiteral("DazadUdizs")), 1);
    EXPECT_EQ(MRKOUtils::sequenceTypeWithName(QStringLiteral("Recently Deleted")), 0);

    const char *exports[] = {"psd", "png", "pdf", "psd", "png", "pdf", "pdf", "pdf", "png", "png"};
    for (qint64 method = 0; method < 10; ++method)
        EXPECT_EQ(MRKOUtils::extentionWithExportMethod(method), QLatin1String(exports[method])) << method;
    EXPECT_EQ(MRKOUtils::extentionWithGraphicFormat(0), QStringLiteral("png"));
    EXPECT_EQ(MRKOUtils::extentionWithGraphicFormat(1), QStringLiteral("psd"));
    EXPECT_EQ(MRKOUtils::extentionWithGraphicFormat(2), QStringLiteral("pdf"));
    EXPECT_EQ(MRKOUtils::extentionWithGraphicFormat(3), QStringLiteral("png"));
}

TEST_F(AppFoldersTest, SafeFileNamesCannotLeaveTheFolderAndFitTheFileSystem)
{
    struct Row
    {
        const char *name;
        QString given;
        QString expected;
    };
    const std::vector<Row> rows = {
        {"Plain", QStringLiteral("Snapshot 4"), QStringLiteral("Snapshot 4.iksnapshot")},
        {"PathLike", QStringLiteral("../../x"), QStringLiteral("-..-x.iksnapshot")},
        {"Hidden", QStringLiteral(".profile"), QStringLiteral("profile.iksnapshot")},
        {"Nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a-b.iksnapshot")},
        {"Empty", QString(), QStringLiteral("Snapshot.iksnapshot")},
        {"OnlyDots", QStringLiteral("..."), QStringLiteral("Snapshot.iksnapshot")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MRKOUtils::safeFileName(row.given, QStringLiteral("iksnapshot"), QStringLiteral("Snapshot")),
                  row.expected);
    }
    EXPECT_EQ(MRKOUtils::safeFileName(QStringLiteral("x"), QString(), QStringLiteral("DazadUdiz")),
              QStringLiteral("x"));

    // Long names are cut between characters, leaving room for " (10000)" and the extension in 255 bytes.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // four bytes, two UTF-16 units
    const QString cut = MRKOUtils::safeFileName(emoji.repeated(100), QStringLiteral("iksnapshot"), QStringLiteral("S"));
    EXPECT_LE(cut.toUtf8().size() + 8, 255);
    EXPECT_GT(cut.toUtf8().size() + 8, 255 - 4);
    EXPECT_TRUE(cut.endsWith(emoji + QStringLiteral(".iksnapshot"))) << "no half character";
}
