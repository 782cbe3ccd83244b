#include "foundation/MRKOUtils.h"
#include "foundation/NSString+Bezier.h"
#include "platform/Defaults.h"
#include "snapshots/MRKOSnapshot.h"
#include "tests/snapshots/SnapshotsFixture.h"
#include "tests/support/AccessibleTexts.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

/// Pixels of the screen that are plainly red.
int redPixels()
{
    const QImage shot = screenshot();
    int red = 0;
    for (int y = 0; y < shot.height(); y += 2) {
        for (int x = 0; x < shot.width(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 170 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    }
    return red;
}

} // namespace

// The real program and a file manager's way of opening files: the desktop entry and the file types registered in
// a data folder of the test's own, `gio` on a bus of the test's own.
class SnapshotDocumentsX11Test : public SnapshotsFixture
{
protected:
    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime"));
        defaults.setInteger(1, QStringLiteral("DissolveModeKey")); // drawings stay
        defaults.setObject(Bezier::base64EncodedString(QStringLiteral("runInkora:,786432,2,0")),
                           QStringLiteral("ShortcutActivate"));
        (void)defaults.flush(); // the program reads the file
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
        SnapshotsFixture::TearDown();
    }

    /// Starts the program with the alerts' texts readable, waits until it has launched, and hands `document` to it
    /// by a second start, which ends at once.
    void handOverToARunningCopy(const QString &document)
    {
        QProcessEnvironment env = m_env;
        AccessibleTexts::prepareProgramEnvironment(env);
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_program, &QProcess::readyRead, [this] { m_output += m_program.readAll(); });
        m_program.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_output.contains("finishAppLaunching"); }, 120000))
            << m_output.constData();

        QProcess second;
        second.setProcessEnvironment(m_env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QStringLiteral(INKORA_PROGRAM), {document});
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitCode(), 0) << second.readAll().constData();
    }
    /// Runs a command to its end with the test's bus; its standard output, or null when it failed.
    QByteArray run(const QString &command, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(command, arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            ADD_FAILURE() << qPrintable(command) << " failed: " << process.readAllStandardError().constData();
            return QByteArray();
        }
        return process.readAllStandardOutput() + " ";
    }

    PrivateBus m_bus;
    QProcessEnvironment m_env;
    QProcess m_program;
    QByteArray m_output;
};

TEST_F(SnapshotDocumentsX11Test, ASnapshotOpenedFromTheFileManagerGoesToTheRunningCopy)
{
    ASSERT_TRUE(m_bus.isRunning());
    // The desktop entry runs the program through a wrapper that notes each copy's exit status.
    const QString exits = home() + QStringLiteral("/copy-exits");
    const QString wrapper = home() + QStringLiteral("/inkora-copy");
    {
        QFile script(wrapper);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Its output goes to a file: the pipe of `gio`, which started it, closes when `gio` ends.
        script.write(QStringLiteral("#!/bin/sh\n\"%1\" \"$@\" >>\"%2.log\" 2>&1\necho $? >>\"%2\"\n")
                         .arg(QStringLiteral(INKORA_PROGRAM), exits)
                         .toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
    ASSERT_FALSE(run(QStringLiteral(INKORA_SOURCE_DIR "/scripts/register-file-types"), {wrapper}).isNull());
    EXPECT_TRUE(run(QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("application/x-inkora-snapshot")})
                    .contains("com.Inkora.Inkora.desktop"));

    // A shot of a red drawing in the middle of the display.
    auto shot = MRKOSnapshot::snapshotWithLayers({drawing(QRectF(560, 300, 320, 240), 1, QColor(230, 20, 20))},
                                                 QImage(), QRectF(0, 0, 1440, 900), 0);
    const QString document = home() + QStringLiteral("/Meeting.iksnapshot");
    {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(shot->encodedSnapshotData());
    }

    m_program.setProcessEnvironment(m_env);
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_program, &QProcess::readyRead, [this] { m_output += m_program.readAll(); });
    m_program.start(QStringLiteral(INKORA_PROGRAM), {});
    ASSERT_TRUE(m_program.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_output.contains("finishAppLaunching"); }, 120000))
        << m_output.constData();
    ASSERT_EQ(redPixels(), 0);

    ASSERT_FALSE(run(QStringLiteral("gio"), {QStringLiteral("open"), document}).isNull());
    EXPECT_TRUE(QTest::qWaitFor([] { return redPixels() > 2000; }, 60000)) << "the shot shows on the overlay\n"
                                                                           << m_output.constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(exits); }, 60000));
    QFile statuses(exits);
    ASSERT_TRUE(statuses.open(QIODevice::ReadOnly));
    EXPECT_EQ(statuses.readAll(), QByteArray("0\n")) << "the copy handed the file over and ended";
    statuses.close();

    // With Alt held the shot joins the roll instead.
    const int before = records();
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("alt")}).size() > 0);
    const bool opened = !run(QStringLiteral("gio"), {QStringLiteral("open"), document}).isNull();
    const bool joined = QTest::qWaitFor([&] { return records() == before + 1; }, 60000);
    (void)run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("alt")});
    EXPECT_TRUE(opened);
    EXPECT_TRUE(joined) << records() << " records\n" << m_output.constData();

    signalProgram(m_program, SIGTERM);
    ASSERT_TRUE(m_program.waitForFinished(60000));
    EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
}

// A start naming a FIFO hands it over like any document. The running copy refuses it unread, with the alert of a
// damaged document, and goes on: its shortcut shows the overlay and SIGTERM ends it.
TEST_F(SnapshotDocumentsX11Test, APipeHandedOverLeavesTheRunningCopyFree)
{
    ASSERT_TRUE(m_bus.isRunning());
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    const QString pipe = home() + QStringLiteral("/Pipe.iksnapshot");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    ASSERT_NO_FATAL_FAILURE(handOverToARunningCopy(pipe));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return texts.shows(m_program.processId(),
                               QStringLiteral("The document \u201cPipe.iksnapshot\u201d could not be opened."));
        },
        60000))
        << m_output.constData();

    const qint64 pid = m_program.processId();
    EXPECT_TRUE(showOverlayOnceLaunched([this] { return m_output; },
                                        [pid] { return overlayInputRects(pid).has_value(); },
                                        QStringLiteral("ctrl+alt+d")))
        << m_output.constData();
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(m_program.waitForFinished(60000)) << "SIGTERM ends the program";
    EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
}

// The alert of a document handed over comes from the running copy's answer to the hand-over; its shortcut still
// hides the overlay the document showed, and shows it again, while the alert waits for its OK.
TEST_F(SnapshotDocumentsX11Test, TheShortcutHidesAndShowsTheOverlayWhileTheAlertOfAHandedOverDocumentIsUp)
{
    ASSERT_TRUE(m_bus.isRunning());
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());
    const QString document = home() + QStringLiteral("/Damaged.iksnapshot");
    {
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("bplist00") + QByteArray(200, '\xa5'));
    }

    ASSERT_NO_FATAL_FAILURE(handOverToARunningCopy(document));
    const qint64 pid = m_program.processId();
    const auto alertShows = [&] {
        return texts.shows(pid, QStringLiteral("The document \u201cDamaged.iksnapshot\u201d could not be opened."));
    };
    ASSERT_TRUE(QTest::qWaitFor(alertShows, 60000)) << m_output.constData();
    const auto shown = [pid] { return overlayInputRects(pid).has_value(); };
    ASSERT_TRUE(QTest::qWaitFor(shown, 60000)) << "the hand-over shows the overlay\n" << m_output.constData();

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(); }, 60000)) << "the shortcut hides it\n" << m_output.constData();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    EXPECT_TRUE(QTest::qWaitFor(shown, 60000)) << "and shows it again\n" << m_output.constData();
    EXPECT_TRUE(alertShows()) << "the alert still waits";

    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(m_program.waitForFinished(60000)) << "SIGTERM ends the program";
    EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
}
