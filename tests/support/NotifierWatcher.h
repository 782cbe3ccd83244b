#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

/// A tray of the test's own on a session bus that hosts StatusNotifierItems and keeps their places to itself, as
/// xfce4-panel's does: it serves the watcher that programs register their items with and says a host shows them.
class NotifierWatcher final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    /// Serves the watcher on `bus`, a connection that stays open while the object lives.
    explicit NotifierWatcher(QDBusConnection bus);
    ~NotifierWatcher() override;
    Q_DISABLE_COPY_MOVE(NotifierWatcher)

    /// Whether it owns the watcher's name on the bus.
    [[nodiscard]] bool isServing() const { return m_serving; }
    [[nodiscard]] bool isStatusNotifierHostRegistered() const { return true; }
    /// The items registered so far, by their bus names.
    [[nodiscard]] QStringList registeredStatusNotifierItems() const { return m_items; }
    [[nodiscard]] int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &service);

signals:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection m_bus;
    QStringList m_items;
    bool m_serving = false;
};
