#pragma once

#include <chrono>
#include <functional>

namespace platform {

/// Whether the sound server answers, asked on a connection of our own: Qt's audio connects by blocking calls on the
/// thread that first asks for an output, and a server that takes the connection and never answers (one stopped, or
/// too busy) holds them until the sound library gives up, half a minute later. Qt is let loose only on a server that
/// has just answered.
class PulseProbe
{
public:
    enum class Answer {
        Answers, ///< the server let us in
        Fails,   ///< no server there, or it refused: Qt's audio finds out at once by itself
        Silent,  ///< no answer by the deadline, or by the sound library's own time-out, or the probe was called off
    };

    /// Connects to the server the environment names, as Qt's audio would (PULSE_SERVER, the client configuration),
    /// and waits until it lets us in, looking at `calledOff` every tenth of a second. Any thread.
    [[nodiscard]] static Answer ask(std::chrono::steady_clock::time_point deadline,
                                    const std::function<bool()> &calledOff = {});
};

} // namespace platform
