#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XcbMapRecorder.h"
#include "tests/support/XcbWindowProbe.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <csignal>
#include <optional>

namespace {

QString trimmedOutput(const QString &program, const QStringList &arguments)
{
    return runForOutput(program, arguments).trimmed();
}

/// The visible welcome window's id; empty while there is none.
QString welcomeWindow()
{
    const QList<quint64> windows =
        searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Welcome to Inkora$")});
    return windows.isEmpty() ? QString() : QString::number(windows.first());
}

// The welcome window's picture and texts, above its buttons: what a turned page changes.
QRect pageArea(const QRect &window)
{
    return {window.topLeft(), QSize(window.width(), 440)};
}

bool near(const QColor &colour, int red, int green, int blue)
{
    return std::abs(colour.red() - red) <= 4 && std::abs(colour.green() - green) <= 4 &&
           std::abs(colour.blue() - blue) <= 4;
}

} // namespace

// The program itself under Xvfb and a compositing manager, with a settings file of a new user.
class WelcomeX11Test : public InkoraFixture
{
protected:
    void TearDown() override
    {
        qunsetenv("QT_SCALE_FACTOR");
        stop();
        if (m_other.state() != QProcess::NotRunning) {
            m_other.kill();
            m_other.waitForFinished(5000);
        }
        InkoraFixture::TearDown();
    }
    void start()
    {
        m_output.clear();
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_program, &QProcess::readyRead, [this] { m_output += m_program.readAll(); });
        m_program.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_output.contains("applicationDidFinishLaunching:"); }, 30000));
    }
    void stop()
    {
        if (m_program.state() == QProcess::NotRunning)
            return;
        signalProgram(m_program, SIGTERM);
        m_program.waitForFinished(60000);
        QObject::disconnect(&m_program, nullptr, nullptr, nullptr);
    }
    /// Focuses the welcome window, presses the key there and waits until its page changes.
    void press(const QString &window, const QString &key)
    {
        XcbWindowProbe probe;
        const std::optional<XcbWindowProbe::Window> welcome = probe.window(window.toUInt());
        ASSERT_TRUE(welcome.has_value());
        ASSERT_TRUE(actUntilAreaChanges(pageArea(welcome->geometry), [&] {
            return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}) &&
                   xdotool({QStringLiteral("key"), key});
        })) << "the page changes";
    }
    QString storedFirstTimeRun()
    {
        const QString plist = qEnvironmentVariable("XDG_CONFIG_HOME") + "/com.Inkora.Inkora/com.Inkora.Inkora.plist";
        return trimmedOutput(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import plistlib,sys\nprint(plistlib.load(open(sys.argv[1],'rb')).get('FirstTimeRun'))"),
             plist});
    }

    QProcess m_program;
    QProcess m_other;
    QByteArray m_output;
};

TEST_F(WelcomeX11Test, FiveReturnsCloseTheWelcomeForGood)
{
    start();
    QString window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = welcomeWindow()).isEmpty(); }, 20000)) << m_output.data();
    for (int page = 0; page < 5; ++page)
        ASSERT_NO_FATAL_FAILURE(press(window, QStringLiteral("Return")));
    EXPECT_TRUE(QTest::qWaitFor([] { return welcomeWindow().isEmpty(); }, 10000));
    // The settings are written a moment after the window goes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedFirstTimeRun() == QStringLiteral("True"); }, 10000))
        << storedFirstTimeRun().toStdString();
    stop();

    start();
    QTest::qWait(2000); // the welcome would come half a second after the launch: time for it to show, as none must
    EXPECT_TRUE(welcomeWindow().isEmpty()) << "a second launch shows no welcome";
}

TEST_F(WelcomeX11Test, SpaceOnTheLastPageStartsTheTourOverTheFirstDisplay)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Another program's blue window away from the tool bar's hole and from the texts.
    const QPoint probe(screen.width() - 200, 150);
    m_other.start(QStringLiteral("xmessage"),
                  {QStringLiteral("-geometry"),
                   QStringLiteral("300x200+%1+%2").arg(probe.x() - 150).arg(probe.y() - 100), QStringLiteral("-bg"),
                   QStringLiteral("blue"), QStringLiteral("-fg"), QStringLiteral("blue"), QStringLiteral("below")});
    ASSERT_TRUE(m_other.waitForStarted(10000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return near(screenshotPixel(screenshot(), probe.x(), probe.y()), 0, 0, 255); }, 30000));
    start();
    QString window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = welcomeWindow()).isEmpty(); }, 20000)) << m_output.data();
    for (int page = 0; page < 4; ++page)
        ASSERT_NO_FATAL_FAILURE(press(window, QStringLiteral("Return")));
    ASSERT_NO_FATAL_FAILURE(press(window, QStringLiteral("space")));

    // The veil: 60 % black over the blue window.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return near(screenshotPixel(screenshot(), probe.x(), probe.y()), 0, 0, 102); }, 20000))
        << m_output.data();
    // The settings are written a moment after the window goes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedFirstTimeRun() == QStringLiteral("True"); }, 10000))
        << storedFirstTimeRun().toStdString();

    // Skip, 410 points from the right edge and 50 above the bottom (y up), 160 × 100.
    const QPoint skip(screen.width() - 410 + 80, screen.height() - 50 - 50);
    xdotool({QStringLiteral("mousemove"), QString::number(skip.x()), QString::number(skip.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return near(screenshotPixel(screenshot(), probe.x(), probe.y()), 0, 0, 255); }, 20000))
        << m_output.data();
}

// At two pixels a point the window of 560 by 540 points is taller than this display: it fits the display from the
// moment it first shows, Continue included.
TEST_F(WelcomeX11Test, TheWholeWindowLiesOnADisplaySmallerThanItAtScaleTwo)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect display(QPoint(0, 0), screen->size() * screen->devicePixelRatio());
    ASSERT_LT(display.height(), 540 * 2) << "a display less than 1080 pixels high";
    XcbMapRecorder maps;
    ASSERT_TRUE(maps.isConnected());
    qputenv("QT_SCALE_FACTOR", "2");
    start();
    QString window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = welcomeWindow()).isEmpty(); }, 20000)) << m_output.data();

    std::optional<QRect> first;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const XcbMapRecorder::FirstMap &map : maps.firstMaps()) {
                if (map.id == window.toUInt())
                    first = map.geometry;
            }
            return first.has_value();
        },
        10000));
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(display.contains(*first))
        << "first shown at " << first->x() << "," << first->y() << " " << first->width() << "x" << first->height();
    XcbWindowProbe probe;
    const std::optional<XcbWindowProbe::Window> now = probe.window(window.toUInt());
    ASSERT_TRUE(now.has_value());
    EXPECT_TRUE(display.contains(now->geometry));
    EXPECT_EQ(now->geometry.width(), 560 * 2) << "only the picture gives way";

    // Its pages still turn with Return.
    ASSERT_NO_FATAL_FAILURE(press(window, QStringLiteral("Return")));
}
