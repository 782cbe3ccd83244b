/*
 * Starts real copies of the program as child processes on one display, each with an environment
 * built for it, and reads their merged output to see when they have launched and what they say.
 * SetUp writes the settings every copy reads before any copy starts, and TearDown ends each copy
 * still running before the fixture's own teardown. One test shows that the lock alone ends a
 * second copy even when only that copy has a bus. The other gives each copy its own bus and lock
 * folder, so both run and meet only over the display's shortcuts, which a tray and a reader of
 * shown texts let the test see.
 */
#include "tests/support/AccessibleTexts.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/PrivateBus.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <memory>

// Copies of the real program on one display, with and without a session bus.
class SingleInstanceX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        writeSettings();
    }
    void TearDown() override
    {
        // Terminate first and kill only after 20 s, so a copy stuck in its quit cannot keep the
        // test from ending; a copy never started is NotRunning and is skipped.
        for (QProcess *process : {&m_first, &m_second, &m_tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(20000))
                    process->kill();
            }
        }
        InkoraFixture::TearDown();
    }

    static void writeSettings()
    {
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/com.Inkora.Inkora");
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcess python;
        // A short python3 run writes the settings as a binary property list, with the first run
        // and the status-bar tip both marked as seen.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import plistlib,sys\n"
                                     "plistlib.dump({'FirstTimeRun': True, 'StatusBarIndicationFirstTime': True}, "
                                     "open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)"),
                      folder + QStringLiteral("/com.Inkora.Inkora.plist")});
        ASSERT_TRUE(python.waitForFinished(30000));
        ASSERT_EQ(python.exitCode(), 0);
    }

    /// Starts a copy; `bus` empty for none. `runtime` stands for the folder of the copy's lock.
    void start(QProcess &process, const QString &bus, const QString &runtime = QString(), bool readable = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The inherited session bus is always dropped, so an empty `bus` leaves the copy with no
        // bus at all rather than the test's own.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (!bus.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        // The runtime folder is dropped the same way: copies started without one look for their
        // lock in the same place and so see each other's, while different runtime folders give
        // separate locks.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (!runtime.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(runtime));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        }
        if (readable)
            AccessibleTexts::prepareProgramEnvironment(env);
        process.setProcessEnvironment(env);
        // Merged channels let readAll see what the program writes to stderr as well.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    static bool launched(QProcess &process, QByteArray &output)
    {
        return QTest::qWaitFor(
            [&] {
                // readAll consumes what it returns, so `output` keeps the sum across polls and the
                // caller can print all of it on failure.
                output += process.readAll();
                return output.contains("finishAppLaunching");
            },
            60000);
    }

    PrivateBus m_bus;
    QProcess m_first;
    QProcess m_second;
    QProcess m_tray;
    QByteArray m_firstOutput;
    QByteArray m_secondOutput;
};

TEST_F(SingleInstanceX11Test, ACopyStartedWithABusEndsWhenOneWithoutABusRuns)
{
    ASSERT_TRUE(m_bus.isRunning());
    start(m_first, QString());
    ASSERT_TRUE(launched(m_first, m_firstOutput)) << m_firstOutput.constData();

    // Only this copy has a bus, and the first copy owns no name on it, so this copy's end comes
    // from the shared lock alone.
    start(m_second, m_bus.address());
    ASSERT_TRUE(m_second.waitForFinished(60000)) << "a second copy on the same display ends";
    EXPECT_EQ(m_first.state(), QProcess::Running);
    EXPECT_TRUE(m_second.readAll().contains("Inkora runs already"));
}

// Two copies that do not see each other's lock (as two users' copies would not): the later one's shortcuts are taken,
// and its balloon names the holder.
TEST_F(SingleInstanceX11Test, TheBalloonOfACopyWhoseShortcutsAnotherCopyHoldsNamesIt)
{
    PrivateBus secondBus;
    ASSERT_TRUE(m_bus.isRunning());
    ASSERT_TRUE(secondBus.isRunning());
    AccessibleTexts texts(secondBus.address());
    ASSERT_TRUE(texts.isRunning());
    // trayer puts a tray at the top right of the display for the copies' status items.
    m_tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                            QStringLiteral("right"), QStringLiteral("--widthtype"),
                                            QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("100")});
    ASSERT_TRUE(m_tray.waitForStarted(10000));

    start(m_first, m_bus.address(), home() + QStringLiteral("/run-first"));
    ASSERT_TRUE(launched(m_first, m_firstOutput)) << m_firstOutput.constData();
    // Separate buses and runtime folders mean neither copy finds the other by name or by lock, so
    // both launch; only the second is made readable to the texts reader.
    start(m_second, secondBus.address(), home() + QStringLiteral("/run-second"), true);
    ASSERT_TRUE(launched(m_second, m_secondOutput)) << m_secondOutput.constData();

    const QString expected = QStringLiteral(
        "Super+Alt+D and Super+Alt+Shift+D are taken by another copy of Inkora on this display, so this copy cannot "
        "be shown with them.");
    // Polls for up to 30 s, since the balloon comes after the launch; on failure it prints every
    // text the second copy shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts.shows(m_second.processId(), expected); }, 30000))
        << texts.showingTexts(m_second.processId()).join(QLatin1Char('\n')).toStdString();
}
