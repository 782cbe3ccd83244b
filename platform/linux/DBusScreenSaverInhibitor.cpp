/*
 * Asks the desktop's screen saver service over D-Bus to hold off sleep, and to let it go again.
 * Each method picks its bus afresh through busInUse: the bus given at construction if there was
 * one, else the shared session bus as it stands at that moment. Both methods send their request
 * through the call helper and wait at most two seconds. inhibit returns the service's cookie,
 * which the caller hands back to unInhibit to end the hold.
 */
#include "platform/linux/DBusScreenSaverInhibitor.h"

#include "platform/PlatformLog.h"
#include "platform/linux/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The service name doubles as the interface name, so kService is passed twice.
QDBusMessage call(QDBusConnection &bus, const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kService, method);
    message.setArguments(arguments);
    // A desktop that does not answer soon has no screen saver to hold off.
    return bus.call(message, QDBus::Block, 2000);
}

} // namespace

DBusScreenSaverInhibitor::DBusScreenSaverInhibitor(const QDBusConnection &bus) : m_bus(bus) {}

QDBusConnection DBusScreenSaverInhibitor::busInUse() const
{
    return m_bus ? *m_bus : SessionBus::shared().connection();
}

// Empty means no hold was taken, either because no bus is connected or because the reply was an
// error or timed out. Otherwise the value is the service's cookie.
std::optional<quint32> DBusScreenSaverInhibitor::inhibit(const QString &applicationName, const QString &reason)
{
    QDBusConnection bus = busInUse();
    if (!bus.isConnected()) {
        qCWarning(lcPlatform) << "inhibit: no session bus; the display may sleep";
        return std::nullopt;
    }
    const QDBusReply<quint32> reply = call(bus, QStringLiteral("Inhibit"), {applicationName, reason});
    if (!reply.isValid()) {
        qCWarning(lcPlatform).noquote() << "inhibit: the screen saver service refused (" + reply.error().message() +
                                               "); the display may sleep";
        return std::nullopt;
    }
    return reply.value();
}

// No value is read from the reply; only an error reply counts as failure. Without a bus it fails
// silently, with no log line, unlike inhibit.
bool DBusScreenSaverInhibitor::unInhibit(quint32 cookie)
{
    QDBusConnection bus = busInUse();
    if (!bus.isConnected())
        return false;
    const QDBusMessage reply = call(bus, QStringLiteral("UnInhibit"), {cookie});
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcPlatform).noquote() << "unInhibit:" << reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace platform
