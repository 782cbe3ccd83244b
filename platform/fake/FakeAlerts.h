#pragma once

#include "platform/Alerts.h"

#include <QList>

namespace platform {

/// Records every error, alert and beep and answers as scripted: errors are not dealt with, alerts answer the first
/// button.
class FakeAlerts final : public Alerts
{
public:
    bool presentError(const ErrorReport &error) override
    {
        errors.append(error);
        return errorDealtWith;
    }
    int runModal(const AlertContent &alert) override
    {
        alerts.append(alert);
        return answer;
    }
    void beep() override { ++beeps; }

    bool errorDealtWith = false;
    int answer = kFirstButton;
    QList<ErrorReport> errors;
    QList<AlertContent> alerts;
    int beeps = 0;
};

} // namespace platform
