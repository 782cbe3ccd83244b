/*
 * Runs a dbus-daemon child on a configuration written to a temporary folder and reads the address
 * it prints. Connections made through connect are named so that stop can close them before it
 * signals the daemon, and pause freezes or resumes the daemon with signals while those connections
 * stay open.
 */
#include "tests/support/PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QTest>

#include <csignal>

namespace {

// The stock session configuration without its service directories.
constexpr char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateBus::PrivateBus()
{
    // Any failure before the address is read leaves it empty, so isRunning answers false.
    if (!m_config.isValid())
        return;
    const QString config = m_config.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(kConfig) < 0)
        return;
    file.close();
    // --nofork keeps the daemon as this child so it can be signalled and awaited;
    // --print-address=1 writes the address to standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    // Waits for a whole line, giving up after 10 s with no output; a partial or empty line then
    // becomes the address.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    stop();
}

void PrivateBus::stop()
{
    // Each named connection is closed before the daemon ends; clearing the list makes a later
    // stop, such as the destructor's after an explicit one, close nothing twice.
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_connections.clear();
    if (m_daemon.state() != QProcess::NotRunning) {
        pause(false); // a stopped daemon would take the signal to end only once it goes on
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }
}

void PrivateBus::pause(bool paused)
{
    // SIGSTOP freezes the daemon without closing its sockets, so calls to it wait until SIGCONT.
    if (m_daemon.state() == QProcess::Running && m_daemon.processId() > 0)
        ::kill(pid_t(m_daemon.processId()), paused ? SIGSTOP : SIGCONT);
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    // Naming by bus address keeps two buses' "probe" connections apart in Qt's registry; the same
    // name on the same bus gives back the existing connection.
    const QString unique = name + QLatin1Char('@') + m_address;
    m_connections.append(unique);
    return QDBusConnection::connectToBus(m_address, unique);
}

bool PrivateBus::waitForService(const QString &service, bool owned)
{
    QDBusConnection probe = connect(QStringLiteral("probe"));
    // Polls, while events run, until the answer matches `owned` or 60000 ms pass.
    return QTest::qWaitFor([&] { return probe.interface()->isServiceRegistered(service).value() == owned; }, 60000);
}
