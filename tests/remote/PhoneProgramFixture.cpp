/*
 * Runs the real program against a phone socket on loopback, which the program finds through the
 * test's Avahi daemon. startProgram writes the settings the program reads, advertises the phone
 * with avahi-publish, takes a screenshot and launches the program while collecting its output.
 * sessionReaches plays the phone's side of the handshake, and session picks out what the program
 * sent from its last connection on. m_answered and m_acknowledged persist across calls, so each
 * datagram is looked at once. holdUntilChangedAt keeps sending motion until a pixel differs from
 * the starting screenshot.
 */
#include "tests/remote/PhoneProgramFixture.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/Screenshot.h"

#include <QTest>

#include <cmath>

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Each angle is scaled by 10000, rounded to a signed 16-bit number and written little-endian,
// pitch first. For example, pitch 0.1 becomes 1000 = 0x03E8, sent as E8 03.
QByteArray motion(double pitch, double yaw)
{
    const qint16 p = qint16(std::lround(pitch * 10000));
    const qint16 y = qint16(std::lround(yaw * 10000));
    QByteArray data(4, '\0');
    data[0] = char(p & 0xFF);
    data[1] = char((p >> 8) & 0xFF);
    data[2] = char(y & 0xFF);
    data[3] = char((y >> 8) & 0xFF);
    return data;
}

Process::~Process()
{
    // A running process is killed and given up to 5 s to finish, so it does not outlive the test.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool PhoneProgramFixture::startProgram(bool advertised)
{
    // A name of the test's own. A service name holds 63 bytes at most.
    const QString name =
        QStringLiteral("Test Phone %1").arg(testing::UnitTest::GetInstance()->current_test_info()->name()).left(63);
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setBool(true, QStringLiteral("FirstTimeRun"));
    defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
    defaults.setObject(name, QStringLiteral("CurrentServiceName"));
    defaults.setInteger(1, QStringLiteral("ConnectAutomatically"));
    defaults.setInteger(1, QStringLiteral("WantsMouseTracking"));
    defaults.setInteger(1, QStringLiteral("DissolveModeKey")); // freeze: the stroke stays
    defaults.setInteger(3, QStringLiteral("AllToolsThicknessKey"));
    defaults.setObject(QStringLiteral("cnVuSW5rb3JhOiw3ODY0MzIsMiww"), QStringLiteral("ShortcutActivate"));
    (void)defaults.flush(); // the program reads the file

    EXPECT_FALSE(qEnvironmentVariableIsEmpty("INKORA_TEST_SYSTEM_BUS_ADDRESS")) << "scripts/test starts the daemon";
    // A phone left over from an earlier test could be found and connected in place of this one.
    if (!waitUntilTheDaemonHoldsNoPhone()) {
        ADD_FAILURE() << "the daemon forgets the phones of the tests before";
        return false;
    }
    if (advertised && !advertise(advertisement, name, phone))
        return false;
    // The baseline that holdUntilChangedAt compares pixels against.
    before = screenshot();
    program.process.setProcessEnvironment(testDaemonEnvironment());
    program.process.setProcessChannelMode(QProcess::MergedChannels);
    // Output and errors are merged and appended as they come, so output grows for the whole run.
    QObject::connect(&program.process, &QProcess::readyRead, [this] { output += program.process.readAll(); });
    program.process.start(QStringLiteral(INKORA_PROGRAM), {});
    if (!program.process.waitForStarted(10000)) {
        ADD_FAILURE() << "the program does not start";
        return false;
    }
    return true;
}

bool PhoneProgramFixture::advertise(Process &advertisement, const QString &name, const TestPhone &phone)
{
    advertisement.process.setProcessEnvironment(testDaemonEnvironment());
    advertisement.process.start(
        QStringLiteral("avahi-publish"),
        {QStringLiteral("-s"), name, QStringLiteral("_inkora._udp"), QString::number(phone.port())});
    if (!advertisement.process.waitForStarted(10000)) {
        ADD_FAILURE() << "avahi-publish does not start";
        return false;
    }
    return true;
}

QList<QByteArray> PhoneProgramFixture::session() const
{
    qsizetype start = -1;
    // The search stops at the first A2 after any A0, so start is the last A0 before that
    // acknowledgement, or the last A0 of all if none came.
    for (qsizetype i = 0; i < phone.received.size() && (start < 0 || phone.received.at(i) != hex("FEEDFACEA2")); ++i) {
        if (phone.received.at(i) == hex("FEEDFACEA0"))
            start = i;
    }
    QList<QByteArray> messages;
    // Requests and repeats in a row are dropped. For example, ED A0 ED A0 A2 A2 F0 gives A0 A2 F0.
    for (qsizetype i = start; start >= 0 && i < phone.received.size(); ++i) {
        const QByteArray &datagram = phone.received.at(i);
        const bool request = datagram == hex("FEEDFACEED") || datagram == hex("FEEDFACEEF");
        if (!request && (messages.isEmpty() || messages.last() != datagram))
            messages << datagram;
    }
    return messages;
}

bool PhoneProgramFixture::sessionReaches(int count)
{
    return QTest::qWaitFor(
        [&] {
            phone.poll();
            bool requested = false;
            bool connected = false;
            // Only datagrams new since the last poll are scanned, and the acknowledgement flag
            // stays set once A2 has been seen.
            for (; m_answered < phone.received.size(); ++m_answered) {
                const QByteArray &datagram = phone.received.at(m_answered);
                requested |= datagram == hex("FEEDFACEED") || datagram == hex("FEEDFACEEF");
                connected |= datagram == hex("FEEDFACEA0");
                m_acknowledged |= datagram == hex("FEEDFACEA2");
            }
            // Until acknowledged, each new request is answered by echoing ED, and each new
            // connection by echoing A0.
            if (requested && !m_acknowledged)
                phone.reply(hex("FEEDFACEED"));
            if (connected && !m_acknowledged)
                phone.reply(hex("FEEDFACEA0"));
            return session().size() >= count;
        },
        30000);
}

bool PhoneProgramFixture::startConnected()
{
    if (!startProgram())
        return false;
    // A sanitised program launches slowly on a busy machine; it looks for the phone once launched.
    if (!QTest::qWaitFor([&] { return output.contains("finishAppLaunching"); }, 120000) || !sessionReaches(3)) {
        ADD_FAILURE() << "the phone is not connected\n" << output.constData();
        return false;
    }
    return true;
}

bool PhoneProgramFixture::holdUntilChangedAt(double pitch, double yaw, QPoint at)
{
    return QTest::qWaitFor(
        [&] {
            // Each try sends the motion again and compares the pixel with the screen from before
            // the program started.
            phone.reply(motion(pitch, yaw));
            return screenshotPixel(screenshot(), at.x(), at.y()) != screenshotPixel(before, at.x(), at.y());
        },
        30000);
}
