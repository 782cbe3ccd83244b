#pragma once

#include "platform/Alerts.h"

#include <memory>

namespace platform {

/// Alerts that take their turn (AlertTurns): none runs its event loop while a shared object is being made or above
/// another alert; an error or a notice then waits and is shown in its turn, in the order asked. A question whose
/// answer is needed at once is shown after those that wait, and while an object is being made it is not shown: its
/// first button, the default, answers it.
class TurnTakingAlerts final : public Alerts
{
public:
    explicit TurnTakingAlerts(std::unique_ptr<Alerts> shown);
    ~TurnTakingAlerts() override;
    TurnTakingAlerts(const TurnTakingAlerts &) = delete;
    TurnTakingAlerts &operator=(const TurnTakingAlerts &) = delete;

    bool presentError(const ErrorReport &error) override;
    int runModal(const AlertContent &alert) override;
    void beep() override;

private:
    std::unique_ptr<Alerts> m_shown;
};

} // namespace platform
