#include "tests/support/ProgramFixture.h"
#include "tests/support/PythonReader.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XcbWindowProbe.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

// The real program on the test's private bus, watched by dbus-monitor. The program starts its helper itself when the
// helper does not run, and a tool chosen on the panel is announced to it only when notifications are asked for.
class ToolNotificationsX11Test : public ProgramFixture
{
protected:
    void TearDown() override
    {
        if (m_monitor.state() != QProcess::NotRunning) {
            m_monitor.terminate();
            if (!m_monitor.waitForFinished(10000))
                m_monitor.kill();
        }
        ProgramFixture::TearDown();
        // A helper the program left behind would outlive the test.
        if (const qint64 pid = helperPid(); pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    }

    void startMonitor()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        m_monitor.setProcessEnvironment(env);
        m_monitor.setProcessChannelMode(QProcess::MergedChannels);
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), m_bus.address(),
                         QStringLiteral("type='method_call',interface='com.Inkora.InkoraHelper'")});
        ASSERT_TRUE(m_monitor.waitForStarted(10000));
        // Becoming a monitor costs dbus-monitor its unique name: once it says so, its match is in place.
        ASSERT_TRUE(QTest::qWaitFor([&] { return watched().contains("member=NameLost"); }, 30000))
            << watched().constData();
    }

    /// Shows the overlay, waits for the helper the program starts, and clicks the panel's Rectangle button until the
    /// tool is stored; `meanwhile` runs as often as the stored tool is looked at.
    void chooseTool(
        qint64 expected, const std::function<void()> &meanwhile = [] {})
    {
        ASSERT_TRUE(startAndShowOverlay());
        ASSERT_TRUE(m_bus.waitForService(QString::fromLatin1(kHelper))) << "the program starts its helper";
        // The panel: 60 x 446 at the left edge, its bottom 341 points above the 900-pixel display's bottom; the
        // Rectangle button's centre lies 124 pixels below its top. The overlay may show before it: a click then
        // would draw instead.
        const QRect panel(0, 900 - 341 - 446, 60, 446);
        XcbWindowProbe probe;
        ASSERT_TRUE(probe.isConnected());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto windows = probe.mappedWindowsOfProcess(m_inkora.processId());
                return std::any_of(windows.cbegin(), windows.cend(),
                                   [&](const XcbWindowProbe::Window &window) { return window.geometry == panel; });
            },
            30000))
            << "the tool panel shows\n"
            << m_output.constData();
        if (m_monitor.state() == QProcess::NotRunning)
            ASSERT_NO_FATAL_FAILURE(startMonitor());
        (void)watched();
        m_watched.clear(); // what the launch and activation sent is not the click's
        const int x = panel.left() + 30;
        const int y = panel.top() + 124;
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x),
                           QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                meanwhile();
                return storedInteger("ToolTypeKey") == expected;
            },
            30000))
            << "ToolTypeKey " << storedInteger("ToolTypeKey") << "\n"
            << m_output.constData();
        // A call the tool change makes has time to arrive; what shows only for a moment is still looked at.
        const QDeadlineTimer settle(1000);
        while (!settle.hasExpired()) {
            meanwhile();
            QTest::qWait(20);
        }
    }

    [[nodiscard]] QByteArray watched()
    {
        m_watched += m_monitor.readAll();
        return m_watched;
    }

    static constexpr char kHelper[] = "com.Inkora.InkoraHelper";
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
    ASSERT_GT(helperPid(), 0) << "the helper is there to hear";
    EXPECT_FALSE(watched().contains("member=showToolForToolType")) << watched().constData();
}

TEST_F(ToolNotificationsX11Test, TheHelperTheProgramStartsShowsTheToolAndLeavesWithTheProgram)
{
    ASSERT_TRUE(m_bus.isRunning());
    writeSettings(QStringLiteral("'ShowNotificationsKey': 1"));
    XcbWindowProbe probe;
    ASSERT_TRUE(probe.isConnected());
    // The indicator shows for a moment only: it is looked for from the click on.
    bool indicatorShown = false;
    const auto lookForIndicator = [&] {
        if (const qint64 pid = helperPid(); pid > 0 && !indicatorShown)
            indicatorShown = probe.mappedWindowOfProcess(pid).has_value();
    };
    chooseTool(2, lookForIndicator);
    const qint64 helper = helperPid();
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            lookForIndicator();
            return indicatorShown;
        },
        20000))
        << "the Rectangle indicator shows in this session";

    // Not started at log-in ("runOnStartupKey" 0): it is not wanted once the program has quit.
    m_inkora.terminate();
    ASSERT_TRUE(m_inkora.waitForFinished(60000));
    EXPECT_TRUE(m_bus.waitForService(QString::fromLatin1(kHelper), false)) << m_output.constData();
}

// The helper's indicator stands above everything, the overlay and its ink included, for as long as it shows.
TEST_F(ToolNotificationsX11Test, TheToolIndicatorStaysAboveTheOverlay)
{
    ASSERT_TRUE(m_bus.isRunning());
    writeSettings(QStringLiteral("'ShowNotificationsKey': 1"));
    XcbWindowProbe probe;
    ASSERT_TRUE(probe.isConnected());
    int looks = 0;
    int below = 0;
    bool shown = false;
    const auto look = [&] {
        shown = false;
        const qint64 pid = helperPid();
        const std::optional<XcbWindowProbe::Window> indicator =
            pid > 0 ? probe.mappedWindowOfProcess(pid) : std::nullopt;
        if (!indicator)
            return;
        shown = true;
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.geometry.size() == QSize(1440, 900)) {
                ++looks;
                below += indicator->stackIndex < w.stackIndex ? 1 : 0;
            }
        }
    };
    chooseTool(2, look);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            look();
            return looks > 0 && !shown;
        },
        20000))
        << "the indicator shows and goes";
    EXPECT_EQ(below, 0) << "of " << looks << " looks";
}
