/*
 * Checks that once QuitSafeAlerts::beginQuitting has run, errors and questions no longer reach the
 * alerts the user sees: errors are written to the settings instead, and LaunchNotices shows what
 * was kept at the next start. Each test plays two runs. It keeps notices, then reloads or resets
 * the settings as a new start would, then calls presentAtLaunch twice to prove that the kept list
 * is used up by the first call. The fake alerts record what was really shown. Each expected
 * warning is announced to the log before it comes, and drainMainQueue lets alerts queued on the
 * main thread arrive.
 */
#include "app/QuitSafeAlerts.h"

#include "app/LaunchNotices.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Services.h"
#include "platform/fake/FakeAlerts.h"
#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using inkora::LaunchNotices;
using inkora::QuitSafeAlerts;

class QuitSafeAlertsTest : public InkoraFixture
{
protected:
    // The fixture's own set-up runs first, so install is in place over the fixture's services
    // before any test body asks for an alert.
    void SetUp() override
    {
        InkoraFixture::SetUp();
        QuitSafeAlerts::install();
    }
    // The alerts as the program reaches them, through the services registry; fakes().alerts is
    // where the test reads what was actually shown.
    platform::Alerts &alerts() { return *platform::services().alerts; }
};

TEST_F(QuitSafeAlertsTest, OnceQuittingNothingIsShownAndErrorsWaitForTheNextStart)
{
    const platform::ErrorReport damaged{
        QStringLiteral("YOUR_ERROR_DOMAIN"), 9999, QStringLiteral("Failed to initialize the application's saved data"),
        QStringLiteral("The saved data in \u201cTrash.db\u201d is damaged."), QStringLiteral("file is not a database")};
    // Before quitting a question goes through: the fake answers the second button and records one
    // alert, the count the checks after quitting compare against.
    fakes().alerts->answer = platform::Alerts::kFirstButton + 1;
    EXPECT_EQ(alerts().runModal({QStringLiteral("Asked"), {}, {QStringLiteral("Yes"), QStringLiteral("No")}}),
              platform::Alerts::kFirstButton + 1);
    ASSERT_EQ(fakes().alerts->alerts.size(), 1);

    // Both warnings are announced before beginQuitting, since they come from the calls that follow
    // it.
    log().expectWarning(QStringLiteral("is shown at the next start"));
    log().expectWarning(QStringLiteral("is not asked while quitting"));
    QuitSafeAlerts::beginQuitting();
    // While quitting, presentError shows nothing and returns false; the report is kept for the
    // next start instead.
    EXPECT_FALSE(alerts().presentError(damaged));
    // The question is not asked at all: runModal answers kFirstButton at once, here Quit anyway.
    EXPECT_EQ(alerts().runModal({QStringLiteral("Could not save changes while quitting. Quit anyway?"),
                                 {},
                                 {QStringLiteral("Quit anyway"), QStringLiteral("Cancel")}}),
              platform::Alerts::kFirstButton);
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());
    EXPECT_EQ(fakes().alerts->alerts.size(), 1);
    // Exactly one kept error: the question logs its own, different warning and is not kept.
    EXPECT_EQ(log().count(QStringLiteral("is shown at the next start")), 1);

    // Reading the file again shows that the kept report reached the settings on disk, not only
    // memory.
    MRKOUtils::userDefaults().reload();
    EXPECT_EQ(MRKOUtils::userDefaults().arrayForKey(QStringLiteral("ErrorsKeptAtQuit")).size(), 1);
}

TEST_F(QuitSafeAlertsTest, TheNextStartShowsWhatTheQuitKeptOnce)
{
    log().expectWarning(QStringLiteral("is shown at the next start"));
    // The fields go domain, code, description, failure reason and underlying description; the last
    // is empty here.
    LaunchNotices::keepForNextStart({QStringLiteral("SQLite"), 0, QStringLiteral("The changes could not be saved."),
                                     QStringLiteral("disk full"), QString()});
    MRKOUtils::userDefaults().reload(); // as the next start reads it

    // Called twice: the second call finds nothing, so the first one empties the kept list.
    LaunchNotices::presentAtLaunch();
    LaunchNotices::presentAtLaunch();

    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors[0].description, QStringLiteral("The changes could not be saved."));
    EXPECT_EQ(fakes().alerts->errors[0].failureReason, QStringLiteral("disk full"));
    // With an empty underlying description, only the note of when is shown.
    EXPECT_EQ(fakes().alerts->errors[0].underlyingDescription, QStringLiteral("Found while Inkora last quit."));
}

TEST_F(QuitSafeAlertsTest, WhatTheQuitFoundEndsItsSentenceBeforeTheNoteOfWhen)
{
    log().expectWarning(QStringLiteral("is shown at the next start"));
    // A text without an ending mark gets a full stop before the note, a trailing space is dropped,
    // and a question mark already ends the sentence.
    const struct
    {
        QString found;
        QString shown;
    } cases[] = {
        {QStringLiteral("database disk image is malformed"),
         QStringLiteral("database disk image is malformed. Found while Inkora last quit.")},
        {QStringLiteral("The disk is full. "), QStringLiteral("The disk is full. Found while Inkora last quit.")},
        {QStringLiteral("Why?"), QStringLiteral("Why? Found while Inkora last quit.")},
    };
    // All three are kept before a single presentAtLaunch, which shows them in the order they were
    // kept.
    for (const auto &c : cases)
        LaunchNotices::keepForNextStart({QStringLiteral("SQLite"), 0, QStringLiteral("Not saved."), {}, c.found});
    MRKOUtils::userDefaults().reload();

    LaunchNotices::presentAtLaunch();

    ASSERT_EQ(fakes().alerts->errors.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fakes().alerts->errors[qsizetype(i)].underlyingDescription, cases[i].shown);
}

// Settings that cannot be written (the folder is in the way) are told once while the program runs; when they still
// cannot be written at quit, the next start tells that they were lost, though the settings could not keep the note.
TEST_F(QuitSafeAlertsTest, SettingsThatCannotBeSavedAreToldOnceAndAgainAtTheNextStartAfterTheQuit)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(20, QStringLiteral("EraserSize"));
    // The first write succeeds, so the folder exists before it is replaced by a file.
    ASSERT_TRUE(defaults.flush());
    // Started after the good flush; the failing writes below are what it tells.
    LaunchNotices::watchSettingsWrites();
    // With a plain file at this path, no flush can make the settings file inside it.
    const QString folder = QFileInfo(defaults.filePath()).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    blocker.close();
    log().expectWarning(QStringLiteral("cannot write"));
    log().expectWarning(QStringLiteral("is shown at the next start"));

    // Two failing flushes give one alert: the failure is told once while the program runs.
    for (const int size : {30, 40}) {
        defaults.setInteger(size, QStringLiteral("EraserSize"));
        EXPECT_FALSE(defaults.flush());
    }
    // The alert comes through the main queue, so the queue is drained before counting.
    drainMainQueue();
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors[0].description, QStringLiteral("Your settings could not be saved."));
    EXPECT_TRUE(fakes().alerts->errors[0].underlyingDescription.contains(defaults.filePath()));

    QuitSafeAlerts::beginQuitting();
    // While quitting, the save still fails and returns false, but its alert is kept instead of
    // shown.
    EXPECT_FALSE(LaunchNotices::saveSettingsAtQuit());
    drainMainQueue();
    EXPECT_EQ(fakes().alerts->errors.size(), 1) << "nothing is shown while quitting";

    // The next start, with the folder back.
    QuitSafeAlerts::forgetQuitting();
    // The blocker goes so that settings can be written again; resetStandard then drops the
    // in-memory settings, so reads come from disk as at a fresh start.
    ASSERT_TRUE(QFile::remove(folder));
    platform::Defaults::resetStandard();
    fakes().alerts->errors.clear();
    LaunchNotices::presentAtLaunch();
    LaunchNotices::presentAtLaunch();

    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_EQ(fakes().alerts->errors[0].description, QStringLiteral("Your settings could not be saved."));
    // The changes were never written, so the reason says they are lost; the underlying description
    // still ends with the note of when.
    EXPECT_EQ(fakes().alerts->errors[0].failureReason,
              QStringLiteral("The changes made to them in the last run are lost."));
    EXPECT_TRUE(
        fakes().alerts->errors[0].underlyingDescription.endsWith(QStringLiteral(". Found while Inkora last quit.")));
}

TEST_F(QuitSafeAlertsTest, UnreadableSettingsAreToldOnceWithWhereTheOldFileIsKept)
{
    // One value nested 200 levels deep: more than a settings file may hold.
    QString xml = QStringLiteral("<plist version=\"1.0\"><dict><key>Deep</key>");
    for (int i = 0; i < 200; ++i)
        xml += QStringLiteral("<array>");
    for (int i = 0; i < 200; ++i)
        xml += QStringLiteral("</array>");
    xml += QStringLiteral("<key>EraserSize</key><integer>20</integer></dict></plist>");
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    const QString path = defaults.filePath();
    // The folder is made first so that each row can create its file or link in it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const struct
    {
        const char *name;
        std::function<void()> make;
        QString problem; // each sentence of the alert has its subject
    } rows[] = {
        {"TooDeep",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(xml.toUtf8());
         },
         QStringLiteral("What it holds does not read as settings (nested deeper than ")},
        {"Device", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path)); },
         QStringLiteral("The file is no regular file (a character device).")},
    };
    // Announced once, before either row runs.
    log().expectWarning(QStringLiteral("is damaged"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fakes().alerts->errors.clear();
        // Clears any leftover at the path, since QFile::link fails when the link's path already
        // exists.
        QFile::remove(path);
        row.make();

        // Reading the damaged file moves it aside and falls back to defaults; the two
        // presentAtLaunch calls must show that once.
        defaults.reload();
        LaunchNotices::presentAtLaunch();
        LaunchNotices::presentAtLaunch();

        ASSERT_EQ(fakes().alerts->errors.size(), 1);
        const platform::ErrorReport &told = fakes().alerts->errors[0];
        EXPECT_EQ(told.description,
                  QStringLiteral("Your settings could not be read. Inkora uses its default settings."));
        EXPECT_TRUE(told.failureReason.startsWith(QStringLiteral("The old settings file is kept at \u201c") + path +
                                                  QStringLiteral(".damaged-")))
            << told.failureReason.toStdString();
        EXPECT_TRUE(told.underlyingDescription.startsWith(row.problem)) << told.underlyingDescription.toStdString();
        EXPECT_TRUE(told.underlyingDescription.endsWith(QLatin1Char('.')));
        // Takes the text between the curly quotes: from "…kept at “/s.plist.damaged-x”." it gives
        // "/s.plist.damaged-x".
        const QString kept = told.failureReason.section(QChar(0x201c), 1).section(QChar(0x201d), 0, 0);
        // A symlink is moved aside as the link itself, still pointing at /dev/null; a regular file
        // keeps its bytes.
        if (QFileInfo(kept).isSymLink()) {
            EXPECT_EQ(QFileInfo(kept).symLinkTarget(), QStringLiteral("/dev/null")) << "moved aside as it is";
        } else {
            QFile aside(kept);
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            EXPECT_EQ(aside.readAll(), xml.toUtf8()); // intact
        }
        // Nothing is registered in this fixture, so the fallback reads 0 and not the file's 20.
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("EraserSize")), 0);
    }
}
