#include "tests/support/ProgramFixture.h"
#include "tests/support/PythonReader.h"
#include "tests/support/Screenshot.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

// The real program and the real helper on the test's private bus, watched by dbus-monitor: a tool chosen on the
// panel is announced to the helper only when notifications are asked for.
class ToolNotificationsX11Test : public ProgramFixture
{
protected:
    void TearDown() override
    {
        for (QProcess *process : {&m_monitor, &m_helper}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000))
                    process->kill();
            }
        }
        ProgramFixture::TearDown();
    }

    void startOnBus(QProcess &process, const QString &program, const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(10000)) << qPrintable(program);
    }

    [[nodiscard]] qint64 storedToolType() const
    {
        const PythonResult result =
            runPythonOnData(QByteArray(), home() + QStringLiteral("/read.py"),
                            QStringLiteral("import plistlib\n"
                                           "with open('%1/com.Inkora.Inkora/com.Inkora.Inkora.plist', 'rb') as f:\n"
                                           "    print(plistlib.load(f).get('ToolTypeKey', -1))\n")
                                .arg(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));
        return result.ok && !result.lines.isEmpty() ? result.lines.first().toLongLong() : -2;
    }

    /// Shows the overlay, makes sure the helper runs (it launches the program itself when the program does not run,
    /// so it comes second), and clicks the panel's Rectangle button until the tool is stored.
    void chooseTool(qint64 expected)
    {
        ASSERT_TRUE(startAndShowOverlay());
        if (m_helper.state() == QProcess::NotRunning) {
            startOnBus(m_helper, QStringLiteral(INKORA_HELPER_PROGRAM), {});
            ASSERT_TRUE(m_bus.waitForService(QStringLiteral("com.Inkora.InkoraHelper")))
                << m_helper.readAll().constData();
        }
        if (m_monitor.state() == QProcess::NotRunning) {
            startOnBus(m_monitor, QStringLiteral("dbus-monitor"),
                       {QStringLiteral("--address"), m_bus.address(),
                        QStringLiteral("type='method_call',interface='com.Inkora.InkoraHelper'")});
            QTest::qWait(1000); // the monitor's match is in place
        }
        (void)watched();
        m_watched.clear(); // what the launch and activation sent is not the click's
        // The panel: 60 x 446 at the left edge, its bottom 341 points above the 900-pixel display's bottom; the
        // Rectangle button's centre lies 124 pixels below its top.
        const int x = 30;
        const int y = 900 - 341 - 446 + 124;
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x),
                           QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return storedToolType() == expected; }, 30000))
            << "ToolTypeKey " << storedToolType() << "\n"
            << m_output.constData();
        QTest::qWait(1000); // a call the tool change makes has time to arrive
    }

    [[nodiscard]] QByteArray watched()
    {
        m_watched += m_monitor.readAll();
        return m_watched;
    }

    QProcess m_helper;
    QProcess m_monitor;
    QByteArray m_watched;
};

TEST_F(ToolNotificationsX11Test, AChosenToolReachesTheHelperOnlyWithNotificationsOn)
{
    ASSERT_TRUE(m_bus.isRunning());
    writeSettings(QStringLiteral("'ShowNotificationsKey': 1"));
    chooseTool(2);
    static const QRegularExpression rectangle(QStringLiteral("member=showToolForToolType\\s*\\n\\s*uint64 2\\b"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rectangle.match(QString::fromLatin1(watched())).hasMatch(); }, 20000))
        << watched().constData();

    // Again with the tool bar shown and notifications off ("ShowNotificationsKey" 0): the same click on the selected
    // Rectangle gives the Ellipse, and the helper hears nothing.
    m_inkora.terminate();
    m_inkora.waitForFinished(60000);
    m_output.clear();
    writeSettings(QStringLiteral("'ShowNotificationsKey': 0, 'ToolTypeKey': 2"));
    chooseTool(6);
    ASSERT_EQ(m_helper.state(), QProcess::Running) << "the helper is there to hear";
    EXPECT_FALSE(watched().contains("member=showToolForToolType")) << watched().constData();
}
