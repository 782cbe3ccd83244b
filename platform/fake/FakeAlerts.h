#pragma once

#include "platform/Alerts.h"

#include <QList>

#include <functional>

namespace platform {

/// Records every error, alert and beep and answers as scripted: errors are not dealt with, alerts answer the first
/// button. While one is open it runs `whileOpen`, as an alert's loop runs what the main queue holds meanwhile.
class FakeAlerts final : public Alerts
{
public:
    bool presentError(const ErrorReport &error) override
    {
        errors.append(error);
        if (whileOpen)
            whileOpen();
        return errorDealtWith;
    }
    int runModal(const AlertContent &alert) override
    {
        alerts.append(alert);
        if (whileOpen)
            whileOpen();
        return answer;
    }
    void beep() override { ++beeps; }

    bool errorDealtWith = false;
    int answer = kFirstButton;
    std::function<void()> whileOpen;
    QList<ErrorReport> errors;
    QList<AlertContent> alerts;
    int beeps = 0;
};

} // namespace platform
