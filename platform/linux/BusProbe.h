#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>

namespace platform {

/// Whether a bus answers, asked without the bus library's blocking calls: a bus that takes the connection and never
/// lets it in (one too busy, or a daemon that was stopped) holds those calls for ever, and with them the library's
/// process-wide locks, which every other bus connection of the process needs to close. Libraries that connect by
/// themselves (Avahi's client, Qt's own bus connection) are let loose only on a bus that has just answered.
class BusProbe
{
public:
    enum class Answer {
        Answers, ///< the bus said hello back
        Fails,   ///< no bus there, or it refused: a client finds out at once by itself
        Silent,  ///< no answer by the deadline, or the probe was called off
    };

    /// DBUS_SYSTEM_BUS_ADDRESS, else the standard socket.
    [[nodiscard]] static QByteArray systemBusAddress();
    /// Connects to the bus at `address` (a D-Bus address, as the environment gives it) and says hello, looking at
    /// `calledOff` every tenth of a second. Any thread.
    [[nodiscard]] static Answer ask(const QByteArray &address, std::chrono::steady_clock::time_point deadline,
                                    const std::function<bool()> &calledOff = {});
};

} // namespace platform
