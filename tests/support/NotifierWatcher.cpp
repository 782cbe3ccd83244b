/*
 * Exports this object at the watcher's path, then claims the watcher's bus name, and undoes both
 * on destruction. Registering an item records its bus name and announces it; registering a host
 * only announces that one exists.
 */
#include "tests/support/NotifierWatcher.h"

#include <utility>

namespace {

constexpr auto kService = "org.kde.StatusNotifierWatcher";
constexpr auto kPath = "/StatusNotifierWatcher";

} // namespace

NotifierWatcher::NotifierWatcher(QDBusConnection bus) : m_bus(std::move(bus))
{
    m_serving = m_bus.isConnected() &&
                m_bus.registerObject(QLatin1String(kPath), this,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                         QDBusConnection::ExportAllProperties) &&
                m_bus.registerService(QLatin1String(kService));
}

NotifierWatcher::~NotifierWatcher()
{
    m_bus.unregisterService(QLatin1String(kService));
    m_bus.unregisterObject(QLatin1String(kPath));
}

void NotifierWatcher::RegisterStatusNotifierItem(const QString &service)
{
    // A second registration of the same name is ignored and sends no signal.
    if (m_items.contains(service))
        return;
    m_items.append(service);
    emit StatusNotifierItemRegistered(service);
}

void NotifierWatcher::RegisterStatusNotifierHost(const QString &)
{
    emit StatusNotifierHostRegistered();
}
