/*
 * Runs the real program as a QProcess on the fixture's private session bus and keeps all it prints
 * in m_output. writeSettings() must come before start(); startAndShowOverlay() adds the launch
 * shortcut on top of start(), and TearDown() or quitBySigterm() ends the process.
 */
#include "tests/support/ProgramFixture.h"

#include "platform/HelperLink.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/PythonReader.h"
#include "tests/support/Screenshot.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QProcessEnvironment>

#include <csignal>

void ProgramFixture::TearDown()
{
    // The program is ended first, with SIGTERM and up to 20 s, so it no longer runs when the base
    // fixture's teardown starts.
    if (m_inkora.state() != QProcess::NotRunning) {
        m_inkora.terminate();
        m_inkora.waitForFinished(20000);
    }
    InkoraFixture::TearDown();
}

void ProgramFixture::writeSettings(const QString &entries)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/com.Inkora.Inkora");
    ASSERT_TRUE(QDir().mkpath(folder));
    // `entries` is pasted into the dict literal, so it must be Python key-value pairs; a key
    // repeated there overrides the default before it.
    const QString script = QStringLiteral("import plistlib, sys\n"
                                          "settings = {'FirstTimeRun': True, 'StatusBarIndicationFirstTime': True, "
                                          "'ColorTypeKey': 1, 'ToolTypeKey': 0, 'AllToolsThicknessKey': 5,\n"
                                          "            # Super+Alt+D, whatever the default of the day\n"
                                          "            'ShortcutActivate': 'cnVuSW5rb3JhOiw3ODY0MzIsMiww', %1}\n"
                                          "with open(sys.argv[1], 'wb') as f:\n"
                                          "    plistlib.dump(settings, f, fmt=plistlib.FMT_BINARY)\n"
                                          "print('written')\n")
                               .arg(entries);
    // The empty data only creates the file; the script then overwrites that path, its sys.argv[1],
    // with the binary plist.
    const PythonResult result =
        runPythonOnData(QByteArray(), folder + QStringLiteral("/com.Inkora.Inkora.plist"), script);
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
}

bool ProgramFixture::start()
{
    if (!m_bus.isRunning()) {
        ADD_FAILURE() << "no private bus for the program";
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    m_inkora.setProcessEnvironment(env);
    // Merged channels put stdout and stderr into one stream, so output() shows warnings and log
    // lines together in order.
    m_inkora.setProcessChannelMode(QProcess::MergedChannels);
    m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
    if (!m_inkora.waitForStarted(10000)) {
        ADD_FAILURE() << "the program did not start: " << qPrintable(m_inkora.errorString());
        return false;
    }
    return true;
}

bool ProgramFixture::startAndShowOverlay(const std::function<bool()> &shown)
{
    if (!start())
        return false;
    // The probe gets output() as a callable, not a copy, so each call reads what the program has
    // printed up to then.
    if (!showOverlayOnceLaunched([&] { return output(); }, shown)) {
        ADD_FAILURE() << "the program did not launch, or Super+Alt+D did not show the overlay:\n"
                      << m_output.constData();
        return false;
    }
    return true;
}

void ProgramFixture::quitBySigterm()
{
    ASSERT_TRUE(signalProgram(m_inkora, SIGTERM));
    ASSERT_TRUE(m_inkora.waitForFinished(60000)) << output().constData();
    EXPECT_EQ(m_inkora.exitStatus(), QProcess::NormalExit) << output().constData();
    EXPECT_EQ(m_inkora.exitCode(), 0) << output().constData();
    EXPECT_TRUE(output().contains("applicationWillTerminate: done")) << output().constData();
}

qint64 ProgramFixture::helperPid()
{
    if (!m_bus.isRunning())
        return 0;
    QDBusConnection bus = m_bus.connect(QStringLiteral("probe"));
    const QDBusReply<uint> pid = bus.interface()->servicePid(QString::fromLatin1(platform::helperlink::kHelperId));
    // A name nobody owns gives an invalid reply, which maps to 0.
    return pid.isValid() ? qint64(pid.value()) : 0;
}

QColor ProgramFixture::drawnColour(int from, int to, int probe, const QColor &expected)
{
    return screenshotPixel(screenshotWhileDraggingDiagonally(from, to, probe, expected), probe, probe);
}

QByteArray ProgramFixture::output()
{
    // readAll() drains the process's buffer, so the text is kept here: every call returns the
    // whole log, not only what arrived since the last one.
    m_output += m_inkora.readAll();
    return m_output;
}
