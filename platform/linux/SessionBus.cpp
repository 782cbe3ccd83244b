#include "platform/linux/SessionBus.h"

#include "platform/PlatformLog.h"
#include "platform/linux/BusProbe.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

namespace {

const QString kConnectionName = QStringLiteral("inkora-session");
// An address of no known kind makes every connection fail at once, where an unset one would launch a daemon that
// outlives us.
constexpr char kNoBus[] = "disabled:";
// A silent bus that hung up or refused meanwhile is asked again after this, in case it comes back at its address.
constexpr std::chrono::seconds kAskAgainAfter{1};

enum class Start { Unprepared, Answered, None, Silent };

/// The thread that asks the bus, and what it heard. Made by `prepare` and never freed: a bus that never answers is
/// asked until the process ends.
struct Asker
{
    std::mutex mutex;
    std::condition_variable changed;
    QByteArray address;
    std::optional<BusProbe::Answer> first; // the answer heard while the start waited for it
    bool startWentOn = false;              // the start waits no longer: what comes now is taken up
    bool answeredLate = false;
    bool stop = false;
    SessionBus *receiver = nullptr; // told of a late answer once it exists
    std::thread thread;

    void run();
    [[nodiscard]] bool stopped()
    {
        const std::lock_guard lock(mutex);
        return stop;
    }
};

Start s_start = Start::Unprepared;
Asker *s_asker = nullptr;
SessionBus *s_shared = nullptr;

void Asker::run()
{
    for (;;) {
        // Without a deadline: a stopped daemon answers the connection in its queue as soon as it goes on.
        const BusProbe::Answer answer =
            BusProbe::ask(address, std::chrono::steady_clock::time_point::max(), [this] { return stopped(); });
        std::unique_lock lock(mutex);
        if (stop)
            return;
        if (!startWentOn) {
            first = answer;
            changed.notify_all();
            return;
        }
        if (answer == BusProbe::Answer::Answers) {
            answeredLate = true;
            if (receiver)
                QMetaObject::invokeMethod(receiver, "takeUp", Qt::QueuedConnection);
            return;
        }
        if (changed.wait_for(lock, kAskAgainAfter, [this] { return stop; }))
            return;
    }
}

/// DBUS_SESSION_BUS_ADDRESS, else the bus of "$XDG_RUNTIME_DIR/bus" when it exists; else none.
QByteArray chooseAddress()
{
    if (const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS"); !address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    if (!runtime.isEmpty() && QFileInfo(socket).exists())
        return "unix:path=" + QFile::encodeName(socket);
    return kNoBus;
}

} // namespace

void SessionBus::prepare(const char *withoutIt, std::chrono::milliseconds answerWithin)
{
    if (s_start != Start::Unprepared)
        return;
    const QByteArray address = chooseAddress();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    if (address == kNoBus) {
        // The single-instance claim tells the log; a start that ends at once says only why it ends.
        s_start = Start::None;
        return;
    }
    s_asker = new Asker;
    s_asker->address = address;
    s_asker->thread = std::thread([asker = s_asker] { asker->run(); });
    std::unique_lock lock(s_asker->mutex);
    if (s_asker->changed.wait_for(lock, answerWithin, [] { return s_asker->first.has_value(); })) {
        // A bus that is not there or refused fails every client at once by itself.
        s_start = *s_asker->first == BusProbe::Answer::Answers ? Start::Answered : Start::None;
        lock.unlock();
        s_asker->thread.join();
        return;
    }
    s_asker->startWentOn = true;
    s_start = Start::Silent;
    // Qt's own connection, made at the first window shown (its accessibility bridge) and by its tray, would wait for
    // ever; it fails at once instead, and keeps that answer for the run.
    qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBus);
    qCWarning(lcPlatform).noquote() << "SessionBus: the session bus does not answer;" << withoutIt;
}

QByteArray SessionBus::address()
{
    return s_asker ? s_asker->address : qgetenv("DBUS_SESSION_BUS_ADDRESS");
}

SessionBus &SessionBus::shared()
{
    if (!s_shared)
        s_shared = new SessionBus; // lives as long as the process: the asking thread may tell it at any time
    return *s_shared;
}

SessionBus::SessionBus()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SessionBus::stopAsking);
    if (s_start != Start::Silent)
        return;
    const std::lock_guard lock(s_asker->mutex);
    s_asker->receiver = this;
    if (s_asker->answeredLate)
        QMetaObject::invokeMethod(this, "takeUp", Qt::QueuedConnection);
}

QDBusConnection SessionBus::connection()
{
    if (isSilent())
        return QDBusConnection(kConnectionName); // made by nobody yet: not connected
    if (!std::exchange(m_connected, true)) {
        return QDBusConnection::connectToBus(QString::fromUtf8(address()), kConnectionName);
    }
    return QDBusConnection(kConnectionName);
}

bool SessionBus::isSilent() const
{
    return s_start == Start::Silent && !m_up;
}

void SessionBus::stopAsking()
{
    if (!s_asker)
        return;
    {
        const std::lock_guard lock(s_asker->mutex);
        s_asker->stop = true;
        s_asker->changed.notify_all();
    }
    if (s_asker->thread.joinable())
        s_asker->thread.join();
}

void SessionBus::takeUp()
{
    if (!isSilent())
        return;
    m_up = true;
    if (!connection().isConnected()) {
        qCWarning(lcPlatform).noquote() << "SessionBus: the session bus answered but cannot be connected ("
                                        << connection().lastError().message() << "); Inkora goes on without it";
        return;
    }
    // The programs we start from now on (the helper) reach it too.
    qputenv("DBUS_SESSION_BUS_ADDRESS", s_asker->address);
    qCInfo(lcPlatform) << "SessionBus: the session bus answers now; Inkora takes it up";
    emit cameUp();
}

} // namespace platform
