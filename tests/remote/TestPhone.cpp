/*
 * Gives tests a UDP peer on a loopback address and a way to ask the test's Avahi daemon what it
 * still advertises. TestPhone binds a non-blocking datagram socket, gathers whatever has arrived
 * into received each time poll runs, and sends either to the last sender or to any raw socket
 * address. The address bytes it hands out are a whole sockaddr_in, the same form that sendTo and
 * the controller's delivery path take back.
 */
#include "tests/remote/TestPhone.h"

#include <QProcess>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TestPhone::TestPhone(const char *host)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    // The port is left at zero, so bind lets the kernel pick a free port, which port() reads back.
    sockaddr_in in{};
    in.sin_family = AF_INET;
    ::inet_pton(AF_INET, host, &in.sin_addr);
    (void)::bind(m_fd, reinterpret_cast<const sockaddr *>(&in), sizeof(in));
}

TestPhone::~TestPhone()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray TestPhone::address() const
{
    sockaddr_in in{};
    socklen_t length = sizeof(in);
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&in), &length);
    return {reinterpret_cast<const char *>(&in), sizeof(in)};
}

quint16 TestPhone::port() const
{
    sockaddr_in in{};
    socklen_t length = sizeof(in);
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&in), &length);
    return ntohs(in.sin_port);
}

// The socket is non-blocking, so recvfrom fails at once when the queue is empty and ends the loop.
// The count returned covers every datagram kept so far, not only the new ones.
int TestPhone::poll()
{
    char buffer[65536];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr *>(&from), &length);
        if (n < 0)
            break;
        received << QByteArray(buffer, int(n));
        // This is overwritten on every datagram, so reply goes to whoever sent the latest one.
        lastSender = QByteArray(reinterpret_cast<const char *>(&from), sizeof(from));
    }
    return int(received.size());
}

void TestPhone::reply(const QByteArray &data)
{
    sendTo(data, lastSender);
}

void TestPhone::sendTo(const QByteArray &data, const QByteArray &address)
{
    (void)::sendto(m_fd, data.constData(), size_t(data.size()), 0,
                   reinterpret_cast<const sockaddr *>(address.constData()), socklen_t(address.size()));
}

QProcessEnvironment testDaemonEnvironment()
{
    // The process starts from the whole system environment and only redirects the system bus,
    // through which Avahi's tools reach the daemon, to the test's own bus.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), qEnvironmentVariable("INKORA_TEST_SYSTEM_BUS_ADDRESS"));
    return env;
}

bool waitUntilTheDaemonHoldsNoPhone()
{
    // Retries for up to ten seconds. Each attempt lists only the daemon's cached entries and
    // succeeds when avahi-browse exits normally with status 0 and prints no '+', the mark that
    // parsable output gives a found service.
    return QTest::qWaitFor(
        [] {
            // What the daemon would answer a new browser at once.
            QProcess browse;
            browse.setProcessEnvironment(testDaemonEnvironment());
            browse.start(QStringLiteral("avahi-browse"),
                         {QStringLiteral("--cache"), QStringLiteral("--parsable"), QStringLiteral("_inkora._udp")});
            return browse.waitForFinished(5000) && browse.exitStatus() == QProcess::NormalExit &&
                   browse.exitCode() == 0 && !browse.readAllStandardOutput().contains('+');
        },
        10000);
}
