#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>

/// The phone's end of the link in tests: a plain UDP socket on a loopback address.
class TestPhone
{
public:
    /// Binds to `host` ("127.0.0.1", "127.0.0.2") on a free port.
    explicit TestPhone(const char *host = "127.0.0.1");
    ~TestPhone();
    TestPhone(const TestPhone &) = delete;
    TestPhone &operator=(const TestPhone &) = delete;

    /// Its socket address (AF_INET, 16 bytes), as a service resolves to it.
    [[nodiscard]] QByteArray address() const;
    [[nodiscard]] quint16 port() const;
    /// Takes every datagram that has arrived; answers with how many are kept in all.
    int poll();
    /// Sends to the address the last datagram came from.
    void reply(const QByteArray &data);
    void sendTo(const QByteArray &data, const QByteArray &address);

    QList<QByteArray> received;
    QByteArray lastSender;

private:
    int m_fd = -1;
};

/// The environment of a process that reaches the test's Avahi daemon, to advertise a phone or to find it: a test's
/// own processes meet none (see tests/support/TestMain.cpp).
[[nodiscard]] QProcessEnvironment testDaemonEnvironment();

/// Waits until the test's daemon holds no phone: it keeps a phone whose advertiser has gone for about a second, and a
/// program started meanwhile would offer the phone of the test that ran before on the display.
[[nodiscard]] bool waitUntilTheDaemonHoldsNoPhone();
