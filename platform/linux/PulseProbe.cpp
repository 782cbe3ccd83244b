#include "platform/linux/PulseProbe.h"

#include <algorithm>
#include <memory>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>

namespace platform {

namespace {

constexpr std::chrono::microseconds kLook{100000};

struct LoopEnd
{
    void operator()(pa_mainloop *loop) const { pa_mainloop_free(loop); }
};

struct ContextEnd
{
    void operator()(pa_context *context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

} // namespace

PulseProbe::Answer PulseProbe::ask(std::chrono::steady_clock::time_point deadline,
                                   const std::function<bool()> &calledOff)
{
    // A loop of the probe's own: it shares nothing with Qt's connection, and waits only as long as we say.
    const std::unique_ptr<pa_mainloop, LoopEnd> loop(pa_mainloop_new());
    if (!loop)
        return Answer::Fails;
    const std::unique_ptr<pa_context, ContextEnd> context(pa_context_new(pa_mainloop_get_api(loop.get()), "Inkora"));
    // With the flags Qt's audio connects with, so that both find the same server.
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return Answer::Fails;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_READY)
            return Answer::Answers;
        if (!PA_CONTEXT_IS_GOOD(state))
            return pa_context_errno(context.get()) == PA_ERR_TIMEOUT ? Answer::Silent : Answer::Fails;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || (calledOff && calledOff()))
            return Answer::Silent;
        const auto slice = std::min(kLook, std::chrono::duration_cast<std::chrono::microseconds>(deadline - now));
        if (pa_mainloop_prepare(loop.get(), int(slice.count())) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0)
            return Answer::Fails;
    }
}

} // namespace platform
