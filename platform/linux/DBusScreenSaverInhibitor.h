#pragma once

#include "platform/ScreenSaverInhibitor.h"

#include <QDBusConnection>

#include <optional>

namespace platform {

/// The desktop's org.freedesktop.ScreenSaver service on the session bus.
class DBusScreenSaverInhibitor final : public ScreenSaverInhibitor
{
public:
    /// On our session bus, looked up at each use: one that did not answer at the start serves once it does.
    DBusScreenSaverInhibitor() = default;
    explicit DBusScreenSaverInhibitor(const QDBusConnection &bus);

    [[nodiscard]] std::optional<quint32> inhibit(const QString &applicationName, const QString &reason) override;
    [[nodiscard]] bool unInhibit(quint32 cookie) override;

private:
    [[nodiscard]] QDBusConnection busInUse() const;

    std::optional<QDBusConnection> m_bus; // our session bus when empty
};

} // namespace platform
