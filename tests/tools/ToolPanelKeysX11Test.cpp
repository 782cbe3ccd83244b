#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <csignal>

namespace {

/// Another program's window, white all over so that a shade over it shows: the window that was in front when the
/// overlay came up. It keeps the text of the keys that reach it.
class FrontWindow final : public QWidget
{
public:
    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override { typed += event->text(); }
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::white); }
};

int grey(const QImage &shot, int x, int y)
{
    const QColor c = screenshotPixel(shot, x, y);
    return c.isValid() ? qGray(c.rgb()) : -1;
}

} // namespace

// The real program under Xvfb: keys typed while the tool panel has the keyboard, with a window of the test's own in
// front before the overlay came up.
class ToolPanelKeysX11Test : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        m_front.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        m_front.setGeometry(QGuiApplication::primaryScreen()->geometry());
        m_front.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_front));
        m_front.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_front, 10000));
    }

    /// Starts the program over the front window and gives the panel the keyboard.
    void startWithPanelFocused(const QString &settings)
    {
        writeSettings(settings);
        ASSERT_TRUE(startAndShowOverlay());
        focusPanel();
    }

    /// Clicks the panel's background, beside a separator left of the buttons, once the panel is under the pointer,
    /// and waits until it has the keyboard. The panel: 60 x 446 at the left edge, its bottom 341 points above the
    /// 900-pixel display's bottom.
    void focusPanel()
    {
        const QString x = QString::number(3);
        const QString y = QString::number(900 - 341 - 446 + 223);
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), x, y});
        ASSERT_TRUE(waitFor(
            [] {
                const QString location = runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")});
                const QRegularExpressionMatch window =
                    QRegularExpression(QStringLiteral("window:(\\d+)")).match(location);
                return window.hasMatch() && isPanel(window.captured(1));
            },
            30000))
            << "the panel did not show under the pointer\n"
            << m_output.constData();
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_TRUE(waitFor(panelHasFocus, 30000)) << "the panel did not take the keyboard\n" << m_output.constData();
    }

    /// Whether the window is the 60 x 446 panel.
    static bool isPanel(const QString &id)
    {
        static const QRegularExpression size(QStringLiteral("Width:\\s+60\\s+Height:\\s+446\\b"));
        return !id.isEmpty() &&
               size.match(runForOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})).hasMatch();
    }

    /// Whether the window with the X input focus is the panel.
    static bool panelHasFocus()
    {
        return isPanel(runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed());
    }

    static void type(const QString &key) { xdotool({QStringLiteral("key"), key}); }

    /// Whether the middle of the screen is shaded, as by a flashlight away from the pointer, within `milliseconds`.
    static bool shaded(int milliseconds)
    {
        return QTest::qWaitFor([] { return grey(screenshot(), 800, 450) < 200; }, milliseconds);
    }

    /// Starts xev, which sets neither a process id nor a class on its window; its window, or empty.
    QString startXev()
    {
        // Line-buffered: xev names its window before any event would flush its output.
        m_xev.start(QStringLiteral("stdbuf"),
                    {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-geometry"),
                     QStringLiteral("300x300+500+50"), QStringLiteral("-event"), QStringLiteral("keyboard")});
        if (!m_xev.waitForStarted(10000))
            return {};
        QObject::connect(&m_xev, &QProcess::readyReadStandardOutput,
                         [this] { m_xevOutput += m_xev.readAllStandardOutput(); });
        static const QRegularExpression outer(QStringLiteral("Outer window is (0x[0-9a-f]+)"));
        QRegularExpressionMatch match;
        const bool named = waitFor([&] {
            match = outer.match(QString::fromLatin1(m_xevOutput));
            return match.hasMatch();
        });
        return named ? match.captured(1) : QString();
    }

    void TearDown() override
    {
        if (m_xev.state() != QProcess::NotRunning) {
            m_xev.kill();
            m_xev.waitForFinished(5000);
        }
        ProgramFixture::TearDown();
    }

    FrontWindow m_front;
    QProcess m_xev;
    QByteArray m_xevOutput;
};

// Z is bound to the magnifier by default: without a flashlight it does nothing unless zooming by Z is on, when it
// brings the magnifying flashlight. Either way the key goes no further. Escape then puts away the flashlight if there
// is one, else hides the overlay; and the program quits on a termination signal even while the magnifier's first-use
// tip still shows.
TEST_F(ToolPanelKeysX11Test, ZWaitsForAFlashlightUnlessZoomingByZIsOn)
{
    struct Case
    {
        int zoomByZ;
        bool shade;
    };
    for (const Case &c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.zoomByZ);
        m_output.clear();
        startWithPanelFocused(QStringLiteral("'UseZoomByZKey': %1").arg(c.zoomByZ));
        ASSERT_EQ(grey(screenshot(), 800, 450), 255) << "no shade before the key";
        type(QStringLiteral("z"));
        EXPECT_EQ(shaded(c.shade ? 20000 : 3000), c.shade) << m_output.constData();
        EXPECT_TRUE(overlayVisible());
        EXPECT_EQ(m_front.typed, QString());

        if (c.shade) {
            type(QStringLiteral("Escape"));
            EXPECT_TRUE(QTest::qWaitFor([] { return grey(screenshot(), 800, 450) == 255; }, 20000))
                << "the flashlight goes first";
            EXPECT_TRUE(overlayVisible());
        } else {
            ASSERT_TRUE(panelHasFocus());
            type(QStringLiteral("Escape"));
            EXPECT_TRUE(QTest::qWaitFor([] { return !overlayVisible(); }, 20000)) << m_output.constData();
        }
        EXPECT_EQ(m_front.typed, QString()) << "Escape is the program's";

        signalProgram(m_inkora, SIGTERM);
        ASSERT_TRUE(m_inkora.waitForFinished(60000)) << "still running after the signal";
        m_output += m_inkora.readAll();
        EXPECT_EQ(m_output.count("applicationWillTerminate: done"), 1) << m_output.constData();
    }
}

// With forwarding on, a key the panel has no use for goes to the window that was in front, and the overlay stays: a
// window of the test's own, which names its process, or xev's, which names neither its process nor a class.
TEST_F(ToolPanelKeysX11Test, AnUnusedKeyReachesTheWindowThatWasInFront)
{
    for (const bool xev : {false, true}) {
        SCOPED_TRACE(xev ? "xev" : "the test's window");
        m_output.clear();
        m_front.typed.clear();
        if (xev) {
            const QString window = startXev();
            ASSERT_FALSE(window.isEmpty()) << m_xevOutput.constData();
            xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        }
        startWithPanelFocused(QStringLiteral("'ForwardUnusedKeys': 1"));
        m_xevOutput.clear();
        type(QStringLiteral("j"));
        if (xev) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return m_xevOutput.contains("(keysym 0x6a, j)"); }, 20000))
                << m_xevOutput.constData() << "\n"
                << m_output.constData();
            EXPECT_EQ(m_front.typed, QString());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return m_front.typed == QLatin1String("j"); }, 20000))
                << "typed '" << qPrintable(m_front.typed) << "'\n"
                << m_output.constData();
        }
        EXPECT_TRUE(overlayVisible());
        m_inkora.terminate();
        ASSERT_TRUE(m_inkora.waitForFinished(60000));
    }
}
