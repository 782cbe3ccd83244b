#include "tests/support/DesktopPanel.h"

#include "platform/HelperLink.h"
#include "tests/support/WaitFor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <csignal>

namespace {

constexpr auto kWatcher = "org.kde.StatusNotifierWatcher";

/// A connection to the session bus of the test's own, closed when done.
class SessionBus
{
public:
    SessionBus() : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kName)) {}
    ~SessionBus() { QDBusConnection::disconnectFromBus(kName); }
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    QDBusConnection &connection() { return m_connection; }

private:
    static inline const QString kName = QStringLiteral("inkora-test-desktop-panel");
    QDBusConnection m_connection;
};

} // namespace

bool panelTrayHostsItemOf(qint64 pid)
{
    SessionBus session;
    QDBusConnection &bus = session.connection();
    // A plain call: an interface object would read the watcher's introspection into a cache that outlives the test.
    const auto property = [&](const char *name) {
        QDBusMessage get =
            QDBusMessage::createMethodCall(QLatin1String(kWatcher), QStringLiteral("/StatusNotifierWatcher"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QLatin1String(kWatcher) << QLatin1String(name);
        const QDBusMessage reply = bus.call(get);
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    };
    if (!property("IsStatusNotifierHostRegistered").toBool())
        return false;
    // Each item is "<its connection>/<its path>".
    for (const QString &item : property("RegisteredStatusNotifierItems").toStringList()) {
        const QString service = item.section(u'/', 0, 0);
        if (bus.interface() && bus.interface()->servicePid(service).value() == quint32(pid))
            return true;
    }
    return false;
}

QRect workArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void endHelperOnSessionBus()
{
    SessionBus session;
    QDBusConnectionInterface *bus = session.connection().interface();
    if (!bus || !bus->isServiceRegistered(QLatin1String(platform::helperlink::kHelperId)))
        return;
    const quint32 pid = bus->servicePid(QLatin1String(platform::helperlink::kHelperId)).value();
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    (void)waitFor([&] { return !bus->isServiceRegistered(QLatin1String(platform::helperlink::kHelperId)).value(); },
                  20000);
}
