#pragma once

#include "platform/HelperLink.h"

#include <utility>
#include <vector>

namespace platform {

/// Records what the main program asks of the helper; can refuse the log-in item and the connection.
class FakeHelperLink final : public HelperLink
{
public:
    struct Call
    {
        QString method;
        std::uint64_t value = 0;
        bool operator==(const Call &) const = default;
    };

    [[nodiscard]] bool setLoginItemEnabled(bool enabled, QString *error) override;
    [[nodiscard]] std::shared_ptr<HelperConnection> connectToHelper(QString *error) override;
    [[nodiscard]] bool startHelperIfNotRunning(QString *error) override;
    void setBusArrivalHandler(std::function<void()> handler) override { m_busArrival = std::move(handler); }

    /// Behaves as if the helper had quit: the last connection's interruption handler runs on the main queue.
    void interrupt();
    /// Behaves as if a session bus that did not answer at the start answered (`busAnswers` false until then): the
    /// handler set runs on the main queue.
    void busArrives();

    /// Every log-in item request, in order.
    std::vector<bool> loginItemRequests;
    bool loginItemFails = false;
    bool connectionFails = false;
    /// Without a bus no helper is started and no connection made, as on a session bus that does not answer.
    bool busAnswers = true;
    /// Whether the helper serves; a start makes it serve unless `startFails`.
    bool helperRunning = false;
    bool startFails = false;
    /// How many times the helper was started.
    int helperStarts = 0;
    /// Calls made on any connection, in order.
    std::vector<Call> calls;
    /// How many connections were made.
    int connections = 0;

private:
    class Connection;
    std::weak_ptr<Connection> m_last;
    std::function<void()> m_busArrival;
    std::shared_ptr<void> m_alive = std::make_shared<int>(); // expires with the link
};

} // namespace platform
