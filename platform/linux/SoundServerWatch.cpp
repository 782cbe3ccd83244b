#include "platform/linux/SoundServerWatch.h"

#include "platform/Dispatch.h"
#include "platform/PlatformLog.h"
#include "platform/linux/PulseProbe.h"

#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

// A server that refused after it was silent is asked again after this, in case it comes back.
constexpr std::chrono::seconds kAskAgainAfter{1};

} // namespace

struct SoundServerWatch::State
{
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;

    [[nodiscard]] bool hasEnded()
    {
        const std::lock_guard lock(mutex);
        return ended;
    }
    /// Waits `delay` unless the watch ends first; whether it ended.
    [[nodiscard]] bool endsWithin(std::chrono::seconds delay)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, delay, [this] { return ended; });
    }
};

SoundServerWatch::SoundServerWatch(std::function<void(bool answers)> told, std::chrono::milliseconds silentAfter)
    : m_state(std::make_shared<State>())
{
    m_thread = std::thread([state = m_state, told = std::move(told), silentAfter]() mutable {
        const auto hasEnded = [&state] { return state->hasEnded(); };
        PulseProbe::Answer answer = PulseProbe::ask(std::chrono::steady_clock::now() + silentAfter, hasEnded);
        if (answer == PulseProbe::Answer::Silent && !hasEnded()) {
            qCWarning(lcPlatform) << "SoundServerWatch: the sound server does not answer; Inkora starts without "
                                     "sounds and takes them up once it answers";
            do {
                if (answer == PulseProbe::Answer::Fails && state->endsWithin(kAskAgainAfter))
                    return;
                answer = PulseProbe::ask(std::chrono::steady_clock::time_point::max(), hasEnded);
            } while (answer != PulseProbe::Answer::Answers && !hasEnded());
            if (answer == PulseProbe::Answer::Answers)
                qCInfo(lcPlatform) << "SoundServerWatch: the sound server answers now; Inkora takes its sounds up";
        }
        if (hasEnded())
            return;
        // The watch ends on the main thread too: what it has ended by then is not told.
        DispatchQueue::main().async([state, told = std::move(told), answers = answer == PulseProbe::Answer::Answers] {
            if (!state->hasEnded())
                told(answers);
        });
    });
}

SoundServerWatch::~SoundServerWatch()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->ended = true;
    }
    m_state->changed.notify_all();
    m_thread.join();
}

} // namespace platform
