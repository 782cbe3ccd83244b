#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>

#include <chrono>

namespace platform {

/// The session bus of our own code, in one place. Before Qt starts the bus is asked for a hello under a deadline: one
/// that does not answer (its daemon stopped, or too busy) is hidden from Qt and from the programs we start, whose own
/// connections would wait on it for ever, and the program starts without it. A thread asks on until it answers; then
/// our connection is made, the environment shows the bus again and `cameUp` tells those who went without. States: at
/// the start Answered, None or Silent; Silent becomes Up once the bus answers.
class SessionBus final : public QObject
{
    Q_OBJECT
public:
    /// How long the start waits for the bus's first answer before it goes on without it.
    static constexpr std::chrono::milliseconds kAnswerWithin{2000};

    /// Once, on the main thread, before the application object exists: chooses the address (DBUS_SESSION_BUS_ADDRESS,
    /// else "$XDG_RUNTIME_DIR/bus"; with neither the bus library is kept from launching a daemon of its own) and asks
    /// the bus. Returns at its first answer, or after `answerWithin`; a bus silent by then is logged in one line that
    /// ends with `withoutIt`, what the program does without it.
    static void prepare(const char *withoutIt, std::chrono::milliseconds answerWithin = kAnswerWithin);
    /// The address chosen, also while the bus is hidden: for a program we start that asks the bus by itself.
    [[nodiscard]] static QByteArray address();
    /// The one instance; main thread, once the application object exists. Without `prepare` the environment's bus is
    /// taken as it is.
    [[nodiscard]] static SessionBus &shared();

    /// Our connection: connected while the bus is up; not connected without a bus, and before a silent bus answers.
    [[nodiscard]] QDBusConnection connection();
    /// The bus was silent at the start and has not answered since.
    [[nodiscard]] bool isSilent() const;
    /// Stops asking a silent bus; the quit does it.
    void stopAsking();

signals:
    /// A bus that was silent at the start answers, and `connection()` is connected to it now.
    void cameUp();

private slots:
    /// Once the asking thread heard a bus that was silent at the start.
    void takeUp();

private:
    SessionBus();

    bool m_connected = false; // our connection was made (it may have failed)
    bool m_up = false;        // a silent bus answered and was taken up
};

} // namespace platform
