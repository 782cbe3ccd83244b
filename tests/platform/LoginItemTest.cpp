/*
 * Checks that a login item writes and removes a desktop autostart entry that really starts its
 * program. Paths holding shell or quoting characters must still launch through gio, percent signs
 * are doubled in Exec, and programs that cannot be started are refused with no file left behind.
 * Each test makes a small shell script that appends a word to a marker file, so a launch shows up
 * as that word in the marker. DBusHelperLink is checked to find the helper beside a bundled or
 * installed main program, and the autostart folder is checked to go only when it was made for the
 * entry and holds nothing else.
 */
#include "platform/LoginItem.h"

#include "platform/HelperLink.h"
#include "platform/linux/DBusHelperLink.h"
#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// A program that appends `word` to `marker` when it runs.
void writeProgram(const QString &path, const QString &marker, const QString &word)
{
    // Parent folders are made first because rows use folders such as "with space" or "100%" that
    // do not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The marker path is single-quoted in the script but the word is written bare, so callers pass
    // plain words like the row names.
    file.write(QStringLiteral("#!/bin/sh\necho %1 >> '%2'\n").arg(word, marker).toUtf8());
    file.close();
    // Without the owner's execute bit gio could not run the script as a program.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QString readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so contains() checks on it simply fail.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class LoginItemTest : public InkoraFixture
{
protected:
    QString autostartFile() const
    {
        // Matches the identifier given to each LoginItem here, with .desktop appended.
        return home() + QStringLiteral("/config/autostart/com.Inkora.InkoraHelper.desktop");
    }
};

TEST_F(LoginItemTest, DesktopFileStartsTheProgramWhateverItsPathHolds)
{
    // GLib's reader stands in for the session's autostart: it must find and start the very program.
    struct Row
    {
        const char *name;
        const char *folder;
    };
    // Each folder but Plain holds one character that needs quoting or escaping in the Exec line:
    // space, dollar, double quote, backslash or backtick.
    const Row rows[] = {
        {"Plain", "plain"},     {"Space", "with space"}, {"Dollar", "cost$HOME"},
        {"Quote", "say\"hi\""}, {"Backslash", "a\\b"},   {"Backtick", "tick`id`"},
    };
    // All rows share one marker; each row waits for its own name, so words from earlier rows
    // cannot satisfy a later one.
    const QString marker = home() + QStringLiteral("/marker");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString program = home() + QLatin1Char('/') + QString::fromUtf8(row.folder) + QStringLiteral("/prog");
        writeProgram(program, marker, QString::fromLatin1(row.name));
        platform::LoginItem item(QStringLiteral("com.Inkora.InkoraHelper"), program);
        QString error;
        ASSERT_TRUE(item.setEnabled(true, &error)) << error.toStdString();
        ASSERT_EQ(item.filePath(), autostartFile());
        EXPECT_TRUE(QFile::exists(autostartFile()));

        QProcess gio;
        // gio launch parses the entry as a desktop file and runs its Exec line, so a badly quoted
        // path fails here or starts the wrong program.
        gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), item.filePath()});
        ASSERT_TRUE(gio.waitForFinished(10000));
        ASSERT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().constData();
        // The script may finish after gio exits, so the marker is polled for up to 10 seconds
        // rather than read once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(marker).contains(QString::fromLatin1(row.name)); }, 10000));
    }
    // Name is taken from the program's file name, prog, not from its folder.
    EXPECT_TRUE(readFile(autostartFile()).contains(QStringLiteral("\nName=prog\n")));
}

TEST_F(LoginItemTest, PercentSignIsDoubledInTheExecLine)
{
    const QString program = home() + QStringLiteral("/100%/prog");
    writeProgram(program, home() + QStringLiteral("/marker"), QStringLiteral("x"));
    platform::LoginItem item(QStringLiteral("com.Inkora.InkoraHelper"), program);
    ASSERT_TRUE(item.setEnabled(true));
    // In a desktop entry's Exec line a literal % is written %%, so the folder 100% appears as
    // 100%% inside the quoted path.
    EXPECT_TRUE(
        readFile(autostartFile()).contains(QStringLiteral("Exec=\"") + home() + QStringLiteral("/100%%/prog\"\n")));
}

TEST_F(LoginItemTest, RefusesWhatCannotBeStartedAndKeepsNoFile)
{
    struct Row
    {
        const char *name;
        QString program;
        bool create;
        const char *reason;
    };
    // A missing path and a folder both fail the existence check; LineBreak makes a real program,
    // whose path is still refused because one entry line cannot hold it.
    const Row rows[] = {
        {"Missing", home() + QStringLiteral("/nowhere/prog"), false, "no program at"},
        {"Folder", home(), false, "no program at"},
        {"LineBreak", home() + QStringLiteral("/two\nlines/prog"), true, "line break"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.create)
            writeProgram(row.program, home() + QStringLiteral("/marker"), QStringLiteral("x"));
        platform::LoginItem item(QStringLiteral("com.Inkora.InkoraHelper"), row.program);
        QString error;
        EXPECT_FALSE(item.setEnabled(true, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(row.reason))) << error.toStdString();
        // A refusal must leave no entry behind, checked after each row.
        EXPECT_FALSE(QFile::exists(autostartFile()));
    }
}

TEST_F(LoginItemTest, DisablingRemovesTheFileAndSucceedsWhenThereIsNone)
{
    const QString program = home() + QStringLiteral("/bin/prog");
    writeProgram(program, home() + QStringLiteral("/marker"), QStringLiteral("x"));
    platform::LoginItem item(QStringLiteral("com.Inkora.InkoraHelper"), program);
    ASSERT_TRUE(item.setEnabled(true));
    ASSERT_TRUE(QFile::exists(autostartFile()));

    EXPECT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(QFile::exists(autostartFile()));
    // Disabling when no entry is present still counts as success.
    EXPECT_TRUE(item.setEnabled(false));
}

TEST_F(LoginItemTest, SessionLinkRegistersTheHelperInsideTheMainBundle)
{
    const QString bundle = home() + QStringLiteral("/Apps/Inkora");
    // The link is given the main program in Contents/MacOS and must derive this helper path in
    // Contents/Library/LoginItems from it.
    const QString helper =
        bundle + QStringLiteral("/Contents/Library/LoginItems/InkoraHelper/Contents/MacOS/InkoraHelper");
    writeProgram(helper, home() + QStringLiteral("/marker"), QStringLiteral("x"));
    platform::DBusHelperLink link(bundle + QStringLiteral("/Contents/MacOS/Inkora"));

    QString error;
    ASSERT_TRUE(link.setLoginItemEnabled(true, &error)) << error.toStdString();
    EXPECT_TRUE(readFile(autostartFile()).contains(QStringLiteral("Exec=\"") + helper + QStringLiteral("\"\n")));
    ASSERT_TRUE(link.setLoginItemEnabled(false, &error));
    EXPECT_FALSE(QFile::exists(autostartFile()));

    // A main program without its helper cannot register it.
    QFile::remove(helper);
    // With the helper removed, enabling fails and the error names the helper path it expected.
    EXPECT_FALSE(link.setLoginItemEnabled(true, &error));
    EXPECT_TRUE(error.contains(helper)) << error.toStdString();
}

TEST_F(LoginItemTest, SessionLinkOfAnInstalledProgramRegistersTheInstalledHelper)
{
    const QString prefix = home() + QStringLiteral("/usr");
    const QString helper = prefix + QStringLiteral("/libexec/inkora/inkora-helper");
    writeProgram(helper, home() + QStringLiteral("/marker"), QStringLiteral("x"));
    // For a main program at prefix/bin, the helper is expected at
    // prefix/libexec/inkora/inkora-helper.
    platform::DBusHelperLink link(prefix + QStringLiteral("/bin/inkora"));

    QString error;
    ASSERT_TRUE(link.setLoginItemEnabled(true, &error)) << error.toStdString();
    EXPECT_TRUE(readFile(autostartFile()).contains(QStringLiteral("Exec=\"") + helper + QStringLiteral("\"\n")));
}

// The autostart folder is the desktop's. One the entry needed made goes with the entry once nothing else is in it,
// so that a run that keeps no login item leaves none; one that was there before stays, and so does one that holds
// another program's entry.
TEST_F(LoginItemTest, AnAutostartFolderMadeForTheEntryGoesWithIt)
{
    const QString program = home() + QStringLiteral("/bin/prog");
    writeProgram(program, home() + QStringLiteral("/marker"), QStringLiteral("x"));
    const QString folder = QFileInfo(autostartFile()).absolutePath();
    const QString others = folder + QStringLiteral("/other.desktop");
    const struct
    {
        const char *name;
        bool there;        // the folder is there before
        int enables;       // how often the entry is written before it is removed
        bool anotherEntry; // another program's entry comes meanwhile
        bool stays;
    } rows[] = {
        {"ThereBefore", true, 1, false, true},
        {"MadeForTheEntry", false, 1, false, false},
        {"MadeAndWrittenAgain", false, 2, false, false},
        {"MadeAndThenHoldingAnotherEntry", false, 1, true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts without the folder and makes it only when the row says it was there
        // before.
        QDir(folder).removeRecursively();
        if (row.there)
            ASSERT_TRUE(QDir().mkpath(folder));
        platform::LoginItem item(QStringLiteral("com.Inkora.InkoraHelper"), program);
        // MadeAndWrittenAgain writes twice to check that a second write still lets the folder go
        // afterwards.
        for (int i = 0; i < row.enables; ++i)
            ASSERT_TRUE(item.setEnabled(true));
        if (row.anotherEntry) {
            QFile entry(others);
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        }

        // A fresh LoginItem disables, so removing the folder cannot depend on state kept in the
        // item that wrote the entry.
        ASSERT_TRUE(platform::LoginItem(QStringLiteral("com.Inkora.InkoraHelper"), program).setEnabled(false));

        EXPECT_FALSE(QFileInfo::exists(autostartFile()));
        // Only MadeForTheEntry and MadeAndWrittenAgain expect the folder gone.
        EXPECT_EQ(QFileInfo(folder).isDir(), row.stays);
        EXPECT_EQ(QFileInfo::exists(others), row.anotherEntry);
    }
}
