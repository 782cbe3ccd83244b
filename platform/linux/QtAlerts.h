#pragma once

#include "platform/Alerts.h"

namespace platform {

/// Alerts as Qt message boxes, above the overlay windows. An alert whose window another program destroys ends as
/// Escape would end it.
class QtAlerts final : public Alerts
{
public:
    bool presentError(const ErrorReport &error) override;
    int runModal(const AlertContent &alert) override;
    void beep() override;
};

} // namespace platform
