#include "platform/Services.h"
#include "platform/linux/XTestSyntheticInput.h"
#include "remote/MRKOClicker.h"
#include "tests/remote/FakeRemoteShell.h"
#include "tests/remote/PhoneProgramFixture.h"
#include "tests/remote/PrevAppShell.h"
#include "tests/remote/TestPhone.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/KeyPrinter.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <numbers>
#include <optional>

namespace {

using RemoteX11Test = PhoneProgramFixture;

TEST_F(RemoteX11Test, ArrowKeysTurnTheSlideInTheWindowBelowThePointer)
{
    auto input = platform::XTestSyntheticInput::create();
    ASSERT_TRUE(input);
    platform::services().syntheticInput = std::move(input);
    auto shell = std::make_unique<FakeRemoteShell>();
    shell->arrowKeys = true;
    inkora::installRemoteShell(std::move(shell));

    // Declared before xev: xev's end delivers its last output into it.
    QByteArray output;
    // Line-buffered: xev names its window before any event would flush its output.
    Process xev;
    xev.process.start(QStringLiteral("stdbuf"),
                      {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-geometry"),
                       QStringLiteral("300x300+50+50"), QStringLiteral("-event"), QStringLiteral("keyboard")});
    ASSERT_TRUE(xev.process.waitForStarted(10000));
    QObject::connect(&xev.process, &QProcess::readyReadStandardOutput,
                     [&] { output += xev.process.readAllStandardOutput(); });
    static const QRegularExpression outer(QStringLiteral("Outer window is 0x([0-9a-f]+)"));
    XcbWindowProbe probe;
    ASSERT_TRUE(waitFor([&] {
        const QRegularExpressionMatch named = outer.match(QString::fromLatin1(output));
        return named.hasMatch() &&
               probe.window(named.captured(1).toUInt(nullptr, 16)).value_or(XcbWindowProbe::Window()).mapped;
    })) << "xev's window maps\n"
        << output.constData();
    // Without a window manager the keyboard follows the pointer: it is there once the move is, and the program
    // records xev's window as the one in front.
    ASSERT_TRUE(movePointer({200, 200}));
    PrevAppShell prevApp(qint32(xev.process.processId()),
                         outer.match(QString::fromLatin1(output)).captured(1).toULongLong(nullptr, 16));
    inkora::setFoundationShell(&prevApp);
    const auto unset = qScopeGuard([] { inkora::setFoundationShell(nullptr); });
    output.clear();

    MRKOClicker::sharedClicker().nextSlide();
    drainMainQueue();
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.count("KeyRelease event") >= 1; }, 10000)) << output.constData();
    EXPECT_EQ(output.count("KeyPress event"), 1);
    EXPECT_TRUE(output.contains("(keysym 0xff53, Right)")) << output.constData();
    inkora::installRemoteShell(nullptr);
}

// The program itself finds the phone through the test's Avahi daemon, connects by itself and draws what the phone
// sweeps.
TEST_F(RemoteX11Test, ThePhoneConnectsByItselfAndDrawsAStroke)
{
    ASSERT_TRUE(startProgram());
    const auto receives = [&](int count) { return QTest::qWaitFor([&] { return phone.poll() >= count; }, 30000); };
    // A sanitised program launches slowly on a busy machine; it looks for the phone once launched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.contains("finishAppLaunching"); }, 120000)) << output.constData();
    ASSERT_TRUE(receives(1)) << output.constData();
    // Requests go round the phone's addresses; the one to ::1 finds nobody, so the first to arrive may be the
    // second request, 239.
    EXPECT_TRUE(phone.received.at(0) == hex("FEEDFACEED") || phone.received.at(0) == hex("FEEDFACEEF"));
    ASSERT_TRUE(sessionReaches(3)) << output.constData();
    EXPECT_EQ(session().at(0), hex("FEEDFACEA0"));
    EXPECT_EQ(session().at(1), hex("FEEDFACEA2"));
    EXPECT_EQ(session().at(2).left(5), hex("FEEDFACEF0"));
    EXPECT_EQ(session().at(2).size(), 25);

    // The stroke is held at each end until it reaches there (at yaw 0.15 the pointer comes to x 445.5, at -0.15 to
    // x 994.5).
    const auto holdUntilStrokeAt = [&](double yaw, int x) { return holdUntilChangedAt(0, yaw, QPoint(x, 450)); };
    // Press, go to the left of the middle, sweep to the right, release.
    const int beforePress = phone.poll();
    phone.reply(hex("FEEDFACEB0"));
    ASSERT_TRUE(holdUntilStrokeAt(0.15, 446)) << "the stroke reaches the left end";
    for (int step = 0; step <= 60; ++step) {
        phone.reply(motion(0, 0.15 - 0.3 * step / 60.0));
        QTest::qWait(15); // the phone's own pace as it sweeps
    }
    ASSERT_TRUE(holdUntilStrokeAt(-0.15, 994)) << "the stroke reaches the right end";
    phone.reply(hex("FEEDFACEB1"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            phone.poll();
            for (const QByteArray &datagram : phone.received.mid(beforePress))
                if (datagram.size() == 9 && datagram.startsWith(hex("FEEDFACEF2")))
                    return true;
            return false;
        },
        10000))
        << "a 242 answers the release";

    // The stroke runs along the middle of the 1440 x 900 screen, from about x 445 to x 995.
    const auto changedAlongTheMiddle = [&] {
        const QImage after = screenshot();
        int changed = 0;
        for (int x = 600; x <= 840; x += 20)
            changed += screenshotPixel(after, x, 450) != screenshotPixel(before, x, 450) ? 1 : 0;
        return changed;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return changedAlongTheMiddle() >= 10; }, 10000))
        << changedAlongTheMiddle() << " of 13 points changed\n"
        << output.constData();

    signalProgram(program.process, SIGTERM);
    ASSERT_TRUE(program.process.waitForFinished(60000));
    phone.poll();
    EXPECT_EQ(phone.received.last(), hex("FEEDFACEA1")) << "leaving tells the phone";
}

/// The keycode of the display's first key that types `keysym` ("Right"), as xmodmap reads the keymap; 0 for none.
int keycodeOf(const QString &keysym)
{
    const QRegularExpression line(QStringLiteral("^keycode\\s+(\\d+) = %1\\b").arg(keysym),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = line.match(runForOutput(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}));
    return found.hasMatch() ? found.captured(1).toInt() : 0;
}

// A keymap without Right: the phone's next slide types it on a key code lent for a moment. The program killed
// meanwhile leaves the key code lent, and its next start gives it back.
TEST_F(RemoteX11Test, AKeyCodeLentForTheSlideKeyIsGivenBackByTheStartAfterAKill)
{
    const int right = keycodeOf(QStringLiteral("Right"));
    ASSERT_NE(right, 0);
    // The display serves the next tests with the keymap it started with.
    const auto restore = qScopeGuard([] { EXPECT_TRUE(run(QStringLiteral("setxkbmap"), {QStringLiteral("us")})); });
    ASSERT_TRUE(run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode %1 =").arg(right)}));
    ASSERT_EQ(keycodeOf(QStringLiteral("Right")), 0);
    KeyPrinter presentation;
    const quint64 window = presentation.start(QStringLiteral("400x300+200+200"));
    ASSERT_NE(window, 0u) << presentation.output().constData();
    ASSERT_TRUE(giveKeyboardTo(window));
    ASSERT_TRUE(startConnected());

    // Stopped as soon as the keymap has the lent key code, so that the program never gets to give it back itself.
    int lent = 0;
    for (int attempt = 0; attempt < 3 && lent == 0; ++attempt) {
        phone.reply(hex("FEEDFACEE1"));
        ASSERT_TRUE(waitFor([&] { return keycodeOf(QStringLiteral("Right")) != 0; })) << "a key code is lent to Right\n"
                                                                                      << output.constData();
        ASSERT_TRUE(signalProgram(program.process, SIGSTOP));
        lent = keycodeOf(QStringLiteral("Right"));
        if (lent == 0)
            ASSERT_TRUE(signalProgram(program.process, SIGCONT)); // it was given back first: again
    }
    ASSERT_NE(lent, 0);
    ASSERT_NE(lent, right);
    ASSERT_TRUE(signalProgram(program.process, SIGKILL));
    ASSERT_TRUE(program.process.waitForFinished(10000));
    ASSERT_EQ(keycodeOf(QStringLiteral("Right")), lent) << "killed, the program leaves it lent";

    QByteArray nextOutput; // before the program, whose end delivers its last output into it
    Process next;
    next.process.setProcessEnvironment(testDaemonEnvironment());
    next.process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&next.process, &QProcess::readyRead, [&] { nextOutput += next.process.readAll(); });
    next.process.start(QStringLiteral(INKORA_PROGRAM), {});
    ASSERT_TRUE(next.process.waitForStarted(10000));
    // A sanitised program launches slowly on a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return keycodeOf(QStringLiteral("Right")) == 0; }, 120000))
        << "the next start gives it back\n"
        << nextOutput.constData();
    signalProgram(next.process, SIGTERM);
    EXPECT_TRUE(next.process.waitForFinished(60000));
}

// The phone's angles that bring the pointer to a point of the 1440 x 900 screen (view points run up).
double yawFor(int x)
{
    return (std::numbers::pi / 2 - x * std::numbers::pi / 1440) / 4;
}

double pitchFor(int y)
{
    return (std::numbers::pi / 2 - y * std::numbers::pi / 900) / 6;
}

// The phone's draw end may never come. Its stroke ends as the draw end would when the phone falls silent, when the
// presenter draws with the mouse and when the overlay hides: the phone's motion after that draws nothing, and the
// mouse's stroke has no segment to the phone's pointer.
TEST_F(RemoteX11Test, ThePhonesStrokeEndsWithoutItsDrawEnd)
{
    ASSERT_TRUE(startConnected());
    QPoint pointer;
    const auto pointTo = [&](QPoint to) {
        pointer = to;
        return holdUntilChangedAt(pitchFor(to.y()), yawFor(to.x()), to);
    };
    // The phone sends its motion all the time while it points, as a phone does.
    QTimer talking;
    QObject::connect(&talking, &QTimer::timeout,
                     [&] { phone.reply(motion(pitchFor(pointer.y()), yawFor(pointer.x()))); });
    const auto changed = [&](QPoint at) {
        return screenshotPixel(screenshot(), at.x(), at.y()) != screenshotPixel(before, at.x(), at.y());
    };
    const auto presenterDrags = [&](QPoint from, QPoint to) {
        if (!movePointer(from) || !xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        for (int step = 1; step <= 15; ++step) {
            const QPoint at = from + (to - from) * step / 15;
            (void)xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        }
        return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}) &&
               QTest::qWaitFor([&] { return changed((from + to) / 2); }, 20000);
    };
    const auto presenterTogglesTheOverlay = [&](bool shown) {
        return xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}) &&
               QTest::qWaitFor([&] { return overlayVisible() == shown; }, 20000);
    };

    struct Way
    {
        const char *name;
        int y; // the band of the screen it draws in
        std::function<bool()> end;
        std::optional<QPoint> mouseEnd; // where the presenter's stroke ends
    };
    const QList<Way> ways = {
        {"the phone falls silent", 200,
         [&] {
             talking.stop();
             const qsizetype ended = output.count("its stroke ends");
             const bool ends = QTest::qWaitFor([&] { return output.count("its stroke ends") > ended; }, 20000);
             talking.start(10);
             return ends;
         },
         std::nullopt},
        {"the presenter draws with the mouse", 450,
         [&] {
             return presenterDrags({800, 300}, {1100, 300});
         },
         QPoint(1100, 300)},
        {"the overlay hides and shows", 700,
         [&] { return presenterTogglesTheOverlay(false) && presenterTogglesTheOverlay(true); }, std::nullopt},
    };
    // The phone's pointer shows on the overlay only, which a connection leaves hidden, as does the Connect offer of
    // another test's phone found on the same daemon: the presenter shows it.
    ASSERT_TRUE(presenterTogglesTheOverlay(true)) << output.constData();
    talking.start(10);
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        const QPoint start(300, way.y);
        const QPoint end(600, way.y);
        ASSERT_TRUE(pointTo(start)) << "the pointer comes to the start";
        phone.reply(hex("FEEDFACEB0"));
        for (int step = 1; step <= 30; ++step) {
            pointer = start + (end - start) * step / 30;
            QTest::qWait(15); // the phone's own pace as it sweeps
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed((start + end) / 2) && changed(end); }, 30000))
            << "the phone's stroke is drawn";

        EXPECT_TRUE(way.end()) << output.constData();

        const QPoint later(1000, way.y);
        ASSERT_TRUE(pointTo(later)) << "the pointer comes to its later place";
        QTest::qWait(200); // a few more of the phone's samples there
        EXPECT_FALSE(changed((end + later) / 2)) << "the phone's later motion drew";
        if (way.mouseEnd)
            EXPECT_FALSE(changed((*way.mouseEnd + end) / 2)) << "the mouse's stroke goes on to the phone's pointer";
    }
    talking.stop();
}

// A phone advertised for one test is not offered in the program another test watches at the same time: its Connect
// popover would stand over what that test looks at.
using PhoneOfAnotherTestX11Test = ProgramFixture;

TEST_F(PhoneOfAnotherTestX11Test, IsNotOfferedInTheProgram)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("INKORA_TEST_SYSTEM_BUS_ADDRESS")) << "scripts/test starts the daemon";
    TestPhone phone;
    Process advertisement;
    advertisement.process.setProcessEnvironment(testDaemonEnvironment());
    advertisement.process.start(QStringLiteral("avahi-publish"),
                                {QStringLiteral("-s"), QStringLiteral("Another Test's Phone"),
                                 QStringLiteral("_inkora._udp"), QString::number(phone.port())});
    ASSERT_TRUE(advertisement.process.waitForStarted(10000));
    writeSettings(QStringLiteral("'DissolveModeKey': 1"));
    ASSERT_TRUE(startAndShowOverlay());

    // Once the program has looked for phones and met no daemon, it cannot find one.
    ASSERT_TRUE(waitFor([&] {
        m_output += m_inkora.readAll();
        return m_output.contains("ServiceBrowser: no Avahi daemon");
    })) << m_output.constData();
    EXPECT_FALSE(m_output.contains("didFindService")) << m_output.constData();
}

} // namespace
