/*
 * Runs the built helper program as a separate process against a private session bus and checks
 * from outside what it launches, notes and serves. install copies the helper to a chosen path and
 * writes a shell script at the main program's path, which records the bus address it was given and
 * appends a line to a marker file each time it runs. launch and start run the helper with the
 * private bus and with a file that receives copies of its system log notices. call and
 * postTerminate reach the helper over the test's own connection. Registering the main program's
 * name on that connection before start makes the helper treat the main program as running. Pausing
 * the bus and an X window probe cover the silent-bus and indicator cases.
 */
#include "platform/HelperLink.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/XcbWindowProbe.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

using namespace platform::helperlink;

// The built helper program, copied into a bundle whose main program is a script that notes each start.
class HelperProgramTest : public InkoraFixture
{
protected:
    // The bus must be up before the test's connection is made. That connection is used for method
    // calls and signals, and for owning the main program's name.
    void SetUp() override
    {
        InkoraFixture::SetUp();
        ASSERT_TRUE(m_bus.isRunning());
        m_test = m_bus.connect(QStringLiteral("test"));
    }

    // A helper still running is killed so that it cannot outlive the test. The fixture is torn
    // down only after the helper has ended.
    void TearDown() override
    {
        if (m_helper.state() != QProcess::NotRunning) {
            m_helper.kill();
            m_helper.waitForFinished(10000);
        }
        InkoraFixture::TearDown();
    }

    // Every path the tests use lies under the fixture's home folder.
    QString bundle() const { return home() + QStringLiteral("/Apps/Inkora"); }
    QString launchedMarker() const { return home() + QStringLiteral("/launched"); }
    /// The session bus address the stand-in main program was started with.
    QString launchedBus() const { return readFile(home() + QStringLiteral("/launched-bus")).trimmed(); }
    QString notices() const { return readFile(home() + QStringLiteral("/notices")); }

    // A missing file reads as an empty string, so the checks for "nothing noted" compare with
    // QString().
    static QString readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    /// Copies the helper to `helperPath` and puts the stand-in main program at `main` (by default into the bundle).
    void install(const QString &helperPath, QString main = QString())
    {
        // QFile::copy does not overwrite an existing file, so the copy fails if the target path is
        // already taken.
        QDir().mkpath(QFileInfo(helperPath).absolutePath());
        ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(INKORA_HELPER_PROGRAM), helperPath));
        // By default the script goes to the bundle's Contents/MacOS, which is where a helper in
        // helperInBundle() looks for the main program.
        if (main.isEmpty())
            main = bundle() + QStringLiteral("/Contents/MacOS/Inkora");
        QDir().mkpath(QFileInfo(main).absolutePath());
        QFile script(main);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The bus address is overwritten on each run, but the marker only grows. Two launches
        // would therefore read "started\nstarted\n", and the equality checks on the marker would
        // fail.
        script.write(QStringLiteral("#!/bin/sh\necho \"$DBUS_SESSION_BUS_ADDRESS\" > '%1'\necho started >> '%2'\n")
                         .arg(home() + QStringLiteral("/launched-bus"), launchedMarker())
                         .toUtf8());
        script.close();
        // Without the owner's execute bit the helper could not start the script.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    QString helperInBundle() const
    {
        // Four folders below the bundle, matching the layout from which mainApplicationPath works
        // back to bundle().
        return bundle() + QStringLiteral("/Contents/Library/LoginItems/InkoraHelper/Contents/MacOS/InkoraHelper");
    }

    /// Starts the helper and waits until it serves on the bus.
    void start(const QString &helperPath, const QStringList &arguments = {})
    {
        launch(m_helper, helperPath, arguments);
        // The helper takes its bus name only after its launch decision. Once the name appears, the
        // tests can check the marker and the notices right away.
        ASSERT_TRUE(m_bus.waitForService(QString::fromLatin1(kHelperId)));
    }
    void launch(QProcess &helper, const QString &helperPath, const QStringList &arguments,
                QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        // Starts from the test's own environment and changes only what the helper must see.
        // Removing INKORA_QUIT_AFTER_MS keeps any value set for the test runner from reaching the
        // helper.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("INKORA_SYSTEM_LOG_COPY"), home() + QStringLiteral("/notices"));
        env.remove(QStringLiteral("INKORA_QUIT_AFTER_MS"));
        // Every end of the helper is also checked for a use of the X connection after the application closed it.
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(INKORA_XCB_CLOSED_GUARD));
        helper.setProcessEnvironment(env);
        // By default stderr is forwarded to the test's output. The silent-bus case merges the
        // channels instead, so that the helper's messages can be read back.
        helper.setProcessChannelMode(channels);
        helper.start(helperPath, arguments);
        ASSERT_TRUE(helper.waitForStarted(10000));
    }

    QDBusMessage call(const char *method, const QVariantList &arguments = {})
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QString::fromLatin1(kHelperId), QString::fromLatin1(kHelperObjectPath),
                                           QString::fromLatin1(kHelperInterface), QString::fromLatin1(method));
        message.setArguments(arguments);
        // The call is asynchronous and is waited for with qWaitFor, which keeps the test's event
        // loop turning. On a timeout only an EXPECT fails, and the reply returned is not a
        // ReplyMessage.
        QDBusPendingCall pending = m_test.asyncCall(message);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 10000));
        return pending.reply();
    }

    void postTerminate(const QString &object)
    {
        // A broadcast signal whose only argument is the object name. The helper decides from that
        // argument whether to quit.
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kNotificationPath),
                                                         QString::fromLatin1(kNotificationInterface),
                                                         QString::fromLatin1(kTerminateHelperNotification));
        signal << object;
        ASSERT_TRUE(m_test.send(signal));
    }

    /// Launches the helper alone on the bus, stopped as a daemon too busy to answer is, and waits until it has
    /// launched the main program all the same.
    void launchOnASilentBus()
    {
        install(helperInBundle());
        // The bus is paused before the launch, so the helper meets a bus that takes the connection
        // but does not answer.
        m_bus.pause(true);
        launch(m_helper, helperInBundle(), {}, QProcess::MergedChannels);
        // A launch that waited for the bus would never write the marker. The 60-second wait then
        // fails and prints what the helper said.
        ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(launchedMarker()) == QStringLiteral("started\n"); }, 60000))
            << "the start waited for the bus: " << m_helper.readAll().constData();
    }

    // Members are destroyed in reverse order: the helper process first, then the test's
    // connection, and the bus last.
    PrivateBus m_bus;
    // Built with an empty name and replaced by a real connection in SetUp.
    QDBusConnection m_test{QString()};
    QProcess m_helper;
};

TEST_F(HelperProgramTest, StartedAloneLaunchesTheMainProgramAndSaysSo)
{
    install(helperInBundle());
    start(helperInBundle());

    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(launchedMarker()) == QStringLiteral("started\n"); }, 10000));
    // "isActive - 1" is noted when the launch of the main program succeeded.
    EXPECT_EQ(notices(), QStringLiteral("Launch Inkora at login\nInkora Launched using Helper. isActive - 1\n"));
}

TEST_F(HelperProgramTest, InstalledHelperLaunchesTheInstalledMainProgram)
{
    const QString prefix = home() + QStringLiteral("/usr");
    // Installed layout: prefix/libexec/inkora/inkora-helper starts prefix/bin/inkora, both placed
    // under the test's home here.
    install(prefix + QStringLiteral("/libexec/inkora/inkora-helper"), prefix + QStringLiteral("/bin/inkora"));
    start(prefix + QStringLiteral("/libexec/inkora/inkora-helper"));

    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(launchedMarker()) == QStringLiteral("started\n"); }, 10000));
    EXPECT_EQ(notices(), QStringLiteral("Launch Inkora at login\nInkora Launched using Helper. isActive - 1\n"));
}

TEST_F(HelperProgramTest, StartedWhileTheMainProgramRunsLaunchesNothing)
{
    // Owning the main program's name makes the helper see it as running.
    ASSERT_TRUE(m_test.registerService(QString::fromLatin1(kMainId)));
    install(helperInBundle());
    start(helperInBundle());

    // The helper serves only after its launch decision, so nothing can be under way any more.
    EXPECT_EQ(notices(), QString());
    // The marker file is created only by the script, so its absence shows that the main program
    // never ran.
    EXPECT_FALSE(QFile::exists(launchedMarker()));
}

// The main program starts the helper when it does not run; it may have quit again by the time the helper looks.
TEST_F(HelperProgramTest, StartedByTheMainProgramLaunchesNothing)
{
    install(helperInBundle());
    // The argument tells the helper that the main program started it, so it launches nothing even
    // though the main program's name is free.
    start(helperInBundle(), {QString::fromLatin1(kStartedByMainArgument)});

    EXPECT_EQ(notices(), QString());
    EXPECT_FALSE(QFile::exists(launchedMarker()));
}

TEST_F(HelperProgramTest, ASecondHelperEndsWhileTheFirstServes)
{
    ASSERT_TRUE(m_test.registerService(QString::fromLatin1(kMainId)));
    install(helperInBundle());
    start(helperInBundle());

    QProcess second;
    // The second helper finds the name already taken. It must exit with code 0 within 20 seconds,
    // while the first keeps running and answering.
    launch(second, helperInBundle(), {});
    ASSERT_TRUE(second.waitForFinished(20000)) << "it would serve nobody";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(m_helper.state(), QProcess::Running);
    EXPECT_EQ(call("getVersionWithReply").type(), QDBusMessage::ReplyMessage);
}

TEST_F(HelperProgramTest, OutsideABundleTheFailedLaunchIsOnlyNotedAndTheHelperServes)
{
    // Only four folders below home, so the path worked out for the main program is not the script.
    // The launch fails.
    install(home() + QStringLiteral("/a/b/c/d/InkoraHelper"));
    start(home() + QStringLiteral("/a/b/c/d/InkoraHelper"));

    // The failed launch is noted with "isActive - 0". The helper still takes its name and answers.
    EXPECT_EQ(notices(), QStringLiteral("Launch Inkora at login\nInkora Launched using Helper. isActive - 0\n"));
    EXPECT_EQ(call("getVersionWithReply").type(), QDBusMessage::ReplyMessage);
}

TEST_F(HelperProgramTest, GdbusAsksForTheVersion)
{
    ASSERT_TRUE(m_test.registerService(QString::fromLatin1(kMainId)));
    install(helperInBundle());
    start(helperInBundle());

    // gdbus is a client separate from Qt. Its output prints the reply as a tuple of one string,
    // hence the parentheses and trailing comma.
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--address"), m_bus.address(), QStringLiteral("--dest"),
                 QString::fromLatin1(kHelperId), QStringLiteral("--object-path"),
                 QString::fromLatin1(kHelperObjectPath), QStringLiteral("--method"),
                 QString::fromLatin1(kHelperInterface) + QStringLiteral(".getVersionWithReply")});
    ASSERT_TRUE(gdbus.waitForFinished(20000));
    EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(gdbus.readAllStandardOutput()),
              QStringLiteral("('Inkora Helper Version: %1',)\n").arg(QStringLiteral(INKORA_VERSION)));
}

TEST_F(HelperProgramTest, QuitsOnTheNotificationFromTheMainProgramOnly)
{
    ASSERT_TRUE(m_test.registerService(QString::fromLatin1(kMainId)));
    install(helperInBundle());
    start(helperInBundle());

    postTerminate(QStringLiteral("com.Example.Other"));
    // Answered after the notification, which came first from the same connection: the helper still runs.
    EXPECT_EQ(call("getVersionWithReply").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(m_helper.state(), QProcess::Running);

    // Only the main program's name as the argument makes the helper quit, and it ends normally
    // with code 0.
    postTerminate(QString::fromLatin1(kMainId));
    ASSERT_TRUE(m_helper.waitForFinished(20000));
    EXPECT_EQ(m_helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_helper.exitCode(), 0);
}

TEST_F(HelperProgramTest, KillCallQuitsTheHelper)
{
    ASSERT_TRUE(m_test.registerService(QString::fromLatin1(kMainId)));
    install(helperInBundle());
    start(helperInBundle());

    QDBusMessage kill =
        QDBusMessage::createMethodCall(QString::fromLatin1(kHelperId), QString::fromLatin1(kHelperObjectPath),
                                       QString::fromLatin1(kHelperInterface), QStringLiteral("killApp"));
    // Sent without waiting for a reply, since the helper may end before it answers.
    ASSERT_TRUE(m_test.send(kill));
    ASSERT_TRUE(m_helper.waitForFinished(20000));
    EXPECT_EQ(m_helper.exitCode(), 0);
}

TEST_F(HelperProgramTest, TheHelperEndsWithTheSessionBus)
{
    ASSERT_TRUE(m_test.registerService(QString::fromLatin1(kMainId)));
    install(helperInBundle());
    start(helperInBundle());

    // With the bus gone, the helper must notice it and exit normally rather than hang or crash.
    m_bus.stop();
    ASSERT_TRUE(m_helper.waitForFinished(20000)) << "nobody could reach it any more";
    EXPECT_EQ(m_helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_helper.exitCode(), 0);
}

TEST_F(HelperProgramTest, ShowRequestPutsTheArrowIndicatorOnTheDisplayUntilItFades)
{
    ASSERT_TRUE(m_test.registerService(QString::fromLatin1(kMainId)));
    install(helperInBundle());
    start(helperInBundle());
    // Connects to the X display to look at the windows that belong to the helper's process.
    XcbWindowProbe probe;
    ASSERT_TRUE(probe.isConnected());

    // Tool type 1 is the arrow tool.
    ASSERT_TRUE(m_test.send(
        QDBusMessage::createMethodCall(QString::fromLatin1(kHelperId), QString::fromLatin1(kHelperObjectPath),
                                       QString::fromLatin1(kHelperInterface), QStringLiteral("showToolForToolType"))
        << QVariant::fromValue<qulonglong>(1)));
    std::optional<XcbWindowProbe::Window> indicator;
    // The assignment inside the lambda keeps the last window found, so the checks below can use
    // it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (indicator = probe.mappedWindowOfProcess(m_helper.processId())).has_value(); }, 20000));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window's centre is at the screen's horizontal middle and 70% of the way down. For
    // example, on a 900-pixel-high screen it is at y + 630.
    EXPECT_EQ(indicator->geometry.x() + indicator->geometry.width() / 2, screen.x() + screen.width() / 2);
    EXPECT_EQ(indicator->geometry.y() + indicator->geometry.height() / 2, screen.y() + qRound(screen.height() * 0.7));
    // Override-redirect keeps the window manager from placing it. With no input rectangles, clicks
    // pass through to the windows below.
    EXPECT_TRUE(indicator->overrideRedirect);
    EXPECT_EQ(indicator->inputRects, 0);

    // It closes by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !probe.mappedWindowOfProcess(m_helper.processId()); }, 20000));
}

// A session bus that does not answer holds no start: the helper launches the main program as it would without a bus,
// handing on the bus for the program to ask by itself, and serves once the bus answers; SIGTERM ends it meanwhile.
TEST_F(HelperProgramTest, OnASilentBusTheHelperLaunchesAtOnceAndServesOnceTheBusAnswers)
{
    // Wrapped so that a failed ASSERT inside launchOnASilentBus stops this test here.
    ASSERT_NO_FATAL_FAILURE(launchOnASilentBus());
    // The script recorded the address the helper passed on, which must be this bus even though it
    // did not answer.
    EXPECT_EQ(launchedBus(), m_bus.address());
    EXPECT_EQ(m_helper.state(), QProcess::Running) << "it waits for the bus instead of quitting";

    // Once the bus answers again, the helper must take its name without being restarted.
    m_bus.pause(false);
    ASSERT_TRUE(m_bus.waitForService(QString::fromLatin1(kHelperId))) << m_helper.readAll().constData();
    EXPECT_EQ(call("getVersionWithReply").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(notices(), QStringLiteral("Launch Inkora at login\nInkora Launched using Helper. isActive - 1\n"))
        << "launched once";
    // The channels are merged, so this reads everything the helper wrote. Each message must appear
    // exactly once.
    const QByteArray said = m_helper.readAll();
    EXPECT_EQ(said.count("the session bus does not answer; InkoraHelper starts without it"), 1) << said.constData();
    EXPECT_EQ(said.count("the session bus answers now"), 1) << said.constData();
}

TEST_F(HelperProgramTest, SigtermEndsAHelperWaitingForASilentBus)
{
    ASSERT_NO_FATAL_FAILURE(launchOnASilentBus());

    // QProcess::terminate sends SIGTERM, which must end the helper even while it is still waiting
    // for the bus.
    m_helper.terminate();
    EXPECT_TRUE(m_helper.waitForFinished(20000)) << "while the bus is still silent";
}
