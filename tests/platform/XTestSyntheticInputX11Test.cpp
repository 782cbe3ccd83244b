#include "platform/Keys.h"
#include "platform/linux/XTestSyntheticInput.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <thread>

namespace {

/// Counts the keys that reach it.
class KeyCounter final : public QWidget
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keys; }
};

class XTestSyntheticInputX11Test : public InkoraFixture
{
protected:
    void TearDown() override
    {
        if (m_xev.state() != QProcess::NotRunning) {
            m_xev.kill();
            m_xev.waitForFinished(5000);
        }
        InkoraFixture::TearDown();
    }

    /// Starts xev and answers its window.
    quint64 startXev()
    {
        // Line-buffered: xev names its window before any event would flush its output.
        m_xev.start(QStringLiteral("stdbuf"),
                    {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-geometry"),
                     QStringLiteral("300x300+50+50"), QStringLiteral("-event"), QStringLiteral("keyboard")});
        if (!m_xev.waitForStarted(10000))
            return 0;
        QObject::connect(&m_xev, &QProcess::readyReadStandardOutput,
                         [this] { m_output += m_xev.readAllStandardOutput(); });
        static const QRegularExpression outer(QStringLiteral("Outer window is 0x([0-9a-f]+)"));
        QRegularExpressionMatch match;
        const bool named = waitFor([&] {
            match = outer.match(QString::fromLatin1(m_output));
            return match.hasMatch();
        });
        return named ? match.captured(1).toULongLong(nullptr, 16) : 0;
    }

    QProcess m_xev;
    QByteArray m_output;
};

} // namespace

// A key pressed in one of our windows goes on to the other program's window, and never back to ours.
TEST_F(XTestSyntheticInputX11Test, AForwardedKeyReachesTheOtherWindowAndNeverOurs)
{
    const auto input = platform::XTestSyntheticInput::create();
    ASSERT_TRUE(input);
    const quint64 xev = startXev();
    ASSERT_NE(xev, 0u) << m_output.constData();

    KeyCounter ours;
    ours.setGeometry(500, 100, 200, 200);
    ours.show();
    ours.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ours, 10000));
    XcbWindowProbe probe;
    ASSERT_TRUE(waitFor([&] { return probe.window(std::uint32_t(xev)).value_or(XcbWindowProbe::Window()).mapped; }))
        << "xev's window maps";
    m_output.clear();

    EXPECT_TRUE(input->forwardKeystroke(platform::kKeyJ, 0, xev));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_output.contains("KeyRelease event"); }, 10000)) << m_output.constData();
    EXPECT_EQ(m_output.count("KeyPress event"), 1);
    EXPECT_TRUE(m_output.contains("(keysym 0x6a, j)")) << m_output.constData();

    // Our own window, or none: nothing is sent, so nothing can come back.
    ours.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ours.isActiveWindow(); }, 10000));
    m_output.clear();
    log().expectWarning(QStringLiteral("forwardKeystroke: no window of another program"));
    EXPECT_FALSE(input->forwardKeystroke(platform::kKeyJ, 0, ours.winId()));
    log().expectWarning(QStringLiteral("forwardKeystroke: no window of another program"));
    EXPECT_FALSE(input->forwardKeystroke(platform::kKeyJ, 0, 0));
    QTest::qWait(500); // time for a key that was sent after all to arrive: none must
    EXPECT_EQ(ours.keys, 0);
    EXPECT_FALSE(m_output.contains("KeyPress event"));
}

// The key being forwarded is still held, as a person holds it for a moment: the X server takes no second press of a
// key that is down, so the other program gets the press once the key has come up, not only the release.
TEST_F(XTestSyntheticInputX11Test, AKeyStillHeldReachesTheOtherWindowWholeOnceItComesUp)
{
    const auto input = platform::XTestSyntheticInput::create();
    ASSERT_TRUE(input);
    const quint64 xev = startXev();
    ASSERT_NE(xev, 0u) << m_output.constData();
    // xev has the keyboard already, so that nothing waits for its window to take it.
    ASSERT_TRUE(waitFor([&] {
        (void)xdotool({QStringLiteral("windowfocus"), QString::number(xev)});
        return runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong() ==
               xev;
    }));
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("j")}));
    auto release = qScopeGuard([] { (void)xdotool({QStringLiteral("keyup"), QStringLiteral("j")}); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_output.contains("KeyPress event"); }, 10000)) << m_output.constData();
    m_output.clear();

    // Forwarded on another thread, as the program's main thread would while the key is let go.
    std::atomic<bool> forwarded = false;
    std::thread forwarding([&] { forwarded = input->forwardKeystroke(platform::kKeyJ, 0, xev); });
    EXPECT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("j")}));
    forwarding.join();
    release.dismiss();

    EXPECT_TRUE(forwarded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_output.count("KeyRelease event") == 2; }, 10000))
        << m_output.constData();
    EXPECT_EQ(m_output.count("KeyPress event"), 1) << m_output.constData();
}
