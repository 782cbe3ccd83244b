#pragma once

#include "platform/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <cstdint>
#include <memory>

namespace platform {

class DBusSingleInstance;

/// The object the running copy exports: the one method that a later start calls.
class DBusInstanceListener final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.Inkora.Inkora")
public:
    explicit DBusInstanceListener(DBusSingleInstance *owner) : m_owner(owner) {}

public slots:
    Q_SCRIPTABLE void activate(const QStringList &arguments);

private:
    DBusSingleInstance *m_owner = nullptr; // not owned; owns us
};

/// The claim is a lock file of the user and display ("$XDG_RUNTIME_DIR", else the cache folder), with or without a
/// bus, and the ownership of the program's id on the session bus; the running copy exports one method that a later
/// start calls. Only callers under our own user are served. A copy that claimed by its lock alone claims the name once
/// a bus comes. The name goes when the application quits. On X11 the copy that claimed also owns a selection of the
/// display, by which a copy that runs all the same (another user's, or one whose lock lies elsewhere) is known.
class DBusSingleInstance final : public QObject, public SingleInstance
{
    Q_OBJECT
public:
    /// On our session bus, taken up once a bus that was silent at the start answers.
    DBusSingleInstance();
    explicit DBusSingleInstance(const QDBusConnection &bus);
    ~DBusSingleInstance() override;

    [[nodiscard]] bool claim() override;
    [[nodiscard]] bool handOver(const QStringList &arguments) override;
    void setActivationHandler(ActivationHandler handler) override { m_handler = std::move(handler); }
    [[nodiscard]] bool anotherCopyOnDisplay() const override;
    /// A bus that was not there at a claim by the lock alone: the name is claimed on it.
    void takeUpBus(const QDBusConnection &bus);

private:
    friend class DBusInstanceListener;

    /// Gives up the name and the exported object; must run while the application exists, since the bus
    /// connection's thread ends with it.
    void release();
    /// A call that reached the listener, on the listener's thread; false when the caller is refused. Acted on from
    /// the main queue, after the call has been answered.
    [[nodiscard]] bool activated(const QDBusMessage &message, const QStringList &arguments);
    [[nodiscard]] bool runsUnderOurUser(const QString &peer) const;
    /// Exports the listener and asks for the name; false when another copy owns it.
    [[nodiscard]] bool claimName();
    /// Takes the lock of this user and display; false when another copy holds it.
    [[nodiscard]] bool lockDisplay();
    /// Owns the display's selection of running copies unless another copy does.
    void markDisplay();

    QDBusConnection m_bus;
    // The listener answers from a thread of its own: a main thread busy launching or saving would keep a later start
    // waiting past its timeout, and that start would end without handing over.
    QThread m_listenerThread;
    std::unique_ptr<DBusInstanceListener> m_listener; // exported while it exists
    bool m_claimed = false;           // the name is ours, or was asked for and not refused: given back at the quit
    bool m_claimedByLockOnly = false; // claimed without a bus
    int m_lockFd = -1;                // held open while we run; the system lets go of the lock when the process ends
    std::uint32_t m_markWindow = 0;   // ours, owning the display's selection; 0 without X11 or when another owns it
    ActivationHandler m_handler;
    const QPointer<DBusSingleInstance> m_self; // made here on the main thread, copied on the listener's
};

} // namespace platform
