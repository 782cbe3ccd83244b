#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace platform {

/// Asks the sound server on a thread of its own, so that a server which takes the connection and never answers holds
/// up no start. Tells the main thread once: `told(true)` when the server answers, at once or later, `told(false)`
/// when there is none (nothing there, or it refused) at the first asking. A server still silent after `silentAfter` is
/// said so in one line and asked on, again each time it gives up, until it answers or the watch ends.
class SoundServerWatch final
{
public:
    /// How long the server may take to answer before the log says it does not.
    static constexpr std::chrono::milliseconds kSilentAfter{2000};

    explicit SoundServerWatch(std::function<void(bool answers)> told,
                              std::chrono::milliseconds silentAfter = kSilentAfter);
    /// Calls the asking off, within a tenth of a second; nothing is told from then on. Main thread.
    ~SoundServerWatch();
    SoundServerWatch(const SoundServerWatch &) = delete;
    SoundServerWatch &operator=(const SoundServerWatch &) = delete;

private:
    struct State;

    std::shared_ptr<State> m_state; // shared with the asking thread and the answer it posts
    std::thread m_thread;
};

} // namespace platform
