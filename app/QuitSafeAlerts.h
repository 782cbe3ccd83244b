#pragma once

#include "platform/Alerts.h"

#include <memory>

namespace inkora {

/// The program's alerts, which never hold a quit up: once quitting has begun an error is logged and kept for the
/// next start, and a question is logged and answered with its first button, the one a dialog would default to.
class QuitSafeAlerts final : public platform::Alerts
{
public:
    explicit QuitSafeAlerts(std::unique_ptr<platform::Alerts> shown);
    ~QuitSafeAlerts() override;
    QuitSafeAlerts(const QuitSafeAlerts &) = delete;
    QuitSafeAlerts &operator=(const QuitSafeAlerts &) = delete;

    /// Wraps the installed alerts once; for the program's start.
    static void install();
    /// From now on, for the rest of the process, nothing is shown: the quit has begun.
    static void beginQuitting();
    [[nodiscard]] static bool isQuitting();

    bool presentError(const platform::ErrorReport &error) override;
    int runModal(const platform::AlertContent &alert) override;
    void beep() override;

private:
    std::unique_ptr<platform::Alerts> m_shown;
};

} // namespace inkora
