#pragma once

#include "platform/HelperLink.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace platform {

/// The helper's log-in item and its service on the session bus; without a bus no connection can be made.
class DBusHelperLink final : public HelperLink
{
public:
    /// `mainExecutable` is the main program's path, from which the helper's path follows.
    explicit DBusHelperLink(const QString &mainExecutable);
    /// Over `bus` instead of our session bus; a bus given arrives no later.
    DBusHelperLink(const QString &mainExecutable, const QDBusConnection &bus);

    [[nodiscard]] bool setLoginItemEnabled(bool enabled, QString *error) override;
    [[nodiscard]] bool startHelperIfNotRunning(QString *error) override;
    [[nodiscard]] std::shared_ptr<HelperConnection> connectToHelper(QString *error) override;
    void setBusArrivalHandler(std::function<void()> handler) override;

private:
    [[nodiscard]] QString helperExecutable() const;
    [[nodiscard]] QDBusConnection busInUse() const;

    QString m_mainExecutable;
    std::optional<QDBusConnection> m_bus; // our session bus, looked up at each use, when empty
    QObject m_arrivalWatch;               // goes with us, and its handler with it
};

} // namespace platform
