/*
 * Stands in for the helper link and its connections, recording each call made on a live connection
 * in the link's `calls` vector. Each connection holds a weak pointer to the link's `m_alive`
 * token, so it can tell when the link itself is gone. Calls on a gone link or an invalidated
 * connection do not record; they report to the error handler on the main queue instead. The
 * interruption and bus-arrival handlers are posted to the main queue and cleared as they go, so
 * each runs at most once per time it is set.
 */
#include "platform/fake/FakeHelperLink.h"

#include "platform/Dispatch.h"

namespace platform {

class FakeHelperLink::Connection final : public HelperConnection
{
public:
    Connection(FakeHelperLink &link, std::weak_ptr<void> linkAlive) : m_link(link), m_linkAlive(std::move(linkAlive)) {}

    void setInterruptionHandler(std::function<void()> handler) override { m_interrupted = std::move(handler); }
    void setErrorHandler(ErrorHandler handler) override { m_error = std::move(handler); }
    // The error handler stays set, so calls after this report the invalidation. A later
    // interrupt() finds no handler and does nothing.
    void invalidate() override
    {
        m_valid = false;
        m_interrupted = nullptr;
    }

    void killApp() override { record(QStringLiteral("killApp"), 0); }
    void showToolForToolType(std::uint64_t toolType) override
    {
        record(QStringLiteral("showToolForToolType"), toolType);
    }
    void showDissolveMode(std::uint64_t mode) override { record(QStringLiteral("showDissolveMode"), mode); }

    void interrupt()
    {
        // The exchange clears the handler, so a second interrupt() posts nothing until a new
        // handler is set.
        if (auto handler = std::exchange(m_interrupted, nullptr))
            DispatchQueue::main().async(std::move(handler));
    }

private:
    void record(const QString &method, std::uint64_t value)
    {
        // A connection may outlive its link (a process-wide owner keeps it): a call then fails as on a link that is
        // gone.
        if (m_valid && !m_linkAlive.expired()) {
            m_link.calls.push_back({method, value});
            return;
        }
        if (m_error) {
            // Invalidation wins over a gone link: after invalidate(), killApp posts "killApp: the
            // connection was invalidated".
            const QString failure = method + (m_valid ? QStringLiteral(": the helper link is gone")
                                                      : QStringLiteral(": the connection was invalidated"));
            // The failure is delivered later on the main queue and never inside the failing call.
            // The lambda captures its own copy of the handler.
            DispatchQueue::main().async([handler = m_error, failure] { handler(failure); });
        }
    }

    FakeHelperLink &m_link; // not owned; touched only while m_linkAlive holds
    std::weak_ptr<void> m_linkAlive;
    std::function<void()> m_interrupted;
    ErrorHandler m_error;
    bool m_valid = true;
};

bool FakeHelperLink::setLoginItemEnabled(bool enabled, QString *error)
{
    // Recorded even when the request is refused.
    loginItemRequests.push_back(enabled);
    if (loginItemFails && error)
        *error = QStringLiteral("refused by the test");
    return !loginItemFails;
}

std::shared_ptr<HelperConnection> FakeHelperLink::connectToHelper(QString *error)
{
    // A refused connection is not counted in `connections` and leaves `m_last` unchanged.
    if (connectionFails || !busAnswers) {
        if (error)
            *error = QStringLiteral("no session bus");
        return nullptr;
    }
    ++connections;
    auto connection = std::make_shared<Connection>(*this, m_alive);
    // Held weakly, so interrupt() reaches only a connection that someone still owns.
    m_last = connection;
    return connection;
}

bool FakeHelperLink::startHelperIfNotRunning(QString *error)
{
    // Without a bus this reports success but starts nothing, and `helperStarts` stays unchanged.
    if (helperRunning || !busAnswers)
        return true;
    if (startFails) {
        if (error)
            *error = QStringLiteral("cannot start the helper");
        return false;
    }
    ++helperStarts;
    helperRunning = true;
    return true;
}

void FakeHelperLink::interrupt()
{
    if (auto connection = m_last.lock())
        connection->interrupt();
}

void FakeHelperLink::busArrives()
{
    busAnswers = true;
    if (auto handler = std::exchange(m_busArrival, nullptr))
        DispatchQueue::main().async(std::move(handler));
}

} // namespace platform
