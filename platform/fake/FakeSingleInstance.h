/*
 * Scripts the single-instance check: claim returns setClaimAnswer's value, true by default, and
 * handOver records each argument list and always succeeds.
 */
#pragma once

#include "platform/SingleInstance.h"

namespace platform {

/// Claims as scripted and records hand-overs; `activate()` stands for a later start handing over to us.
class FakeSingleInstance final : public SingleInstance
{
public:
    [[nodiscard]] bool claim() override { return m_claimAnswer; }
    [[nodiscard]] bool handOver(const QStringList &arguments) override
    {
        // Each call appends one list, so handedOver keeps them in call order, duplicates included.
        m_handedOver.append(arguments);
        return true;
    }
    void setActivationHandler(ActivationHandler handler) override { m_handler = std::move(handler); }
    [[nodiscard]] bool anotherCopyOnDisplay() const override { return m_anotherCopy; }

    void setClaimAnswer(bool answer) { m_claimAnswer = answer; }
    void setAnotherCopyOnDisplay(bool another) { m_anotherCopy = another; }
    [[nodiscard]] const QList<QStringList> &handedOver() const { return m_handedOver; }
    void activate(const QStringList &arguments = {})
    {
        // Without a handler set, the activation is dropped.
        if (m_handler)
            m_handler(arguments);
    }

private:
    bool m_claimAnswer = true;
    bool m_anotherCopy = false;
    QList<QStringList> m_handedOver;
    ActivationHandler m_handler;
};

} // namespace platform
