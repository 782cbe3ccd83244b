#include "platform/linux/DBusHelperLink.h"

#include "platform/Dispatch.h"
#include "platform/LoginItem.h"
#include "platform/ProgramLayout.h"
#include "platform/linux/SessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QProcess>
#include <QVariant>

#include <optional>

namespace platform {

namespace {

using namespace helperlink;

// A bus too busy to answer this soon is taken for one on which the helper cannot be reached now; its watcher tells when
// the helper's name gains an owner.
constexpr int kOwnerLookMs = 2000;

/// Whether the helper's name has an owner; nothing when the bus does not answer in time.
std::optional<bool> helperHasOwner(const QDBusConnection &bus)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << QString::fromLatin1(kHelperId);
    const QDBusReply<bool> reply = bus.call(call, QDBus::Block, kOwnerLookMs);
    if (!reply.isValid())
        return std::nullopt;
    return reply.value();
}

// One-way calls to the helper's object. The bus tells us when the helper's name gains or loses its owner: losing
// it after the helper had been there is the interruption.
class DBusHelperConnection final : public HelperConnection
{
public:
    explicit DBusHelperConnection(const QDBusConnection &bus)
        : m_bus(bus), m_watcher(QString::fromLatin1(kHelperId), bus, QDBusServiceWatcher::WatchForOwnerChange)
    {
        m_helperPresent = helperHasOwner(bus).value_or(false);
        QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged,
                         [this](const QString &, const QString &, const QString &newOwner) {
                             if (!newOwner.isEmpty()) {
                                 m_helperPresent = true;
                                 return;
                             }
                             if (!m_helperPresent)
                                 return;
                             m_helperPresent = false;
                             if (auto handler = std::exchange(m_interrupted, nullptr))
                                 DispatchQueue::main().async(std::move(handler));
                         });
    }

    void setInterruptionHandler(std::function<void()> handler) override { m_interrupted = std::move(handler); }
    void setErrorHandler(ErrorHandler handler) override { m_error = std::move(handler); }
    void invalidate() override
    {
        m_valid = false;
        m_interrupted = nullptr;
    }

    void killApp() override { send(QStringLiteral("killApp"), {}); }
    void showToolForToolType(std::uint64_t toolType) override
    {
        send(QStringLiteral("showToolForToolType"), {QVariant::fromValue<qulonglong>(toolType)});
    }
    void showDissolveMode(std::uint64_t mode) override
    {
        send(QStringLiteral("showDissolveMode"), {QVariant::fromValue<qulonglong>(mode)});
    }

private:
    void send(const QString &method, const QVariantList &arguments)
    {
        QString failure;
        if (!m_valid) {
            failure = QStringLiteral("%1: the connection was invalidated").arg(method);
        } else {
            QDBusMessage call =
                QDBusMessage::createMethodCall(QString::fromLatin1(kHelperId), QString::fromLatin1(kHelperObjectPath),
                                               QString::fromLatin1(kHelperInterface), method);
            call.setArguments(arguments);
            call.setAutoStartService(false);
            // send() marks a method call as expecting no reply.
            if (!m_bus.send(call))
                failure = QStringLiteral("%1: %2").arg(method, m_bus.lastError().message());
        }
        if (!failure.isEmpty() && m_error)
            DispatchQueue::main().async([handler = m_error, failure] { handler(failure); });
    }

    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
    std::function<void()> m_interrupted;
    ErrorHandler m_error;
    bool m_helperPresent = false;
    bool m_valid = true;
};

} // namespace

DBusHelperLink::DBusHelperLink(const QString &mainExecutable) : m_mainExecutable(mainExecutable) {}

DBusHelperLink::DBusHelperLink(const QString &mainExecutable, const QDBusConnection &bus)
    : m_mainExecutable(mainExecutable), m_bus(bus)
{}

QDBusConnection DBusHelperLink::busInUse() const
{
    return m_bus ? *m_bus : SessionBus::shared().connection();
}

void DBusHelperLink::setBusArrivalHandler(std::function<void()> handler)
{
    if (m_bus)
        return;
    QObject::disconnect(&SessionBus::shared(), nullptr, &m_arrivalWatch, nullptr);
    QObject::connect(&SessionBus::shared(), &SessionBus::cameUp, &m_arrivalWatch, std::move(handler),
                     Qt::SingleShotConnection);
}

QString DBusHelperLink::helperExecutable() const
{
    return ProgramLayout::ofMainProgram(m_mainExecutable).helperProgram;
}

bool DBusHelperLink::setLoginItemEnabled(bool enabled, QString *error)
{
    LoginItem item(QString::fromLatin1(kHelperId), helperExecutable());
    return item.setEnabled(enabled, error);
}

bool DBusHelperLink::startHelperIfNotRunning(QString *error)
{
    // Without a bus a helper could not be reached and would show nothing; the connection reports the missing bus.
    const QDBusConnection bus = busInUse();
    if (!bus.isConnected())
        return true;
    // A bus that does not answer could not carry a word to a helper started now either.
    if (helperHasOwner(bus).value_or(true))
        return true;
    const QString executable = helperExecutable();
    // Detached: the helper outlives us as it would when started at log-in, and it ends itself when asked. It writes
    // nothing into the terminal or pipe we write to, as when it starts at log-in.
    QProcess helper;
    helper.setProgram(executable);
    helper.setArguments({QString::fromLatin1(kStartedByMainArgument)});
    helper.setWorkingDirectory(QDir::homePath());
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.setStandardOutputFile(QProcess::nullDevice());
    helper.setStandardErrorFile(QProcess::nullDevice());
    if (!helper.startDetached()) {
        if (error)
            *error = QStringLiteral("cannot start %1").arg(executable);
        return false;
    }
    return true;
}

std::shared_ptr<HelperConnection> DBusHelperLink::connectToHelper(QString *error)
{
    const QDBusConnection bus = busInUse();
    if (!bus.isConnected()) {
        if (error)
            *error = SessionBus::shared().isSilent() && !m_bus
                         ? QStringLiteral("the session bus does not answer yet")
                         : QStringLiteral("no session bus: ") + bus.lastError().message();
        return nullptr;
    }
    return std::make_shared<DBusHelperConnection>(bus);
}

} // namespace platform
