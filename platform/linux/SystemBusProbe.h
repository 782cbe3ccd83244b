#pragma once

#include <chrono>
#include <functional>

namespace platform {

/// Whether the system bus answers, asked without the bus library's blocking calls: a bus that takes the connection
/// and never lets it in holds those calls for ever, and with them the library's process-wide locks, which every other
/// bus connection of the process needs to close. Libraries that connect by themselves (Avahi's client) are let loose
/// only on a bus that has just answered.
class SystemBusProbe
{
public:
    enum class Answer {
        Answers, ///< the bus said hello back
        Fails,   ///< no bus there, or it refused: a client finds out at once by itself
        Silent,  ///< no answer by the deadline, or the probe was called off
    };

    /// Connects to the system bus (DBUS_SYSTEM_BUS_ADDRESS, else the standard socket) and says hello, looking at
    /// `calledOff` every tenth of a second. Any thread.
    [[nodiscard]] static Answer ask(std::chrono::steady_clock::time_point deadline,
                                    const std::function<bool()> &calledOff = {});
};

} // namespace platform
