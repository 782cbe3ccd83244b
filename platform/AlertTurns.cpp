#include "platform/AlertTurns.h"

#include "platform/Dispatch.h"

#include <deque>

namespace platform {

namespace {

// Main thread only, as every alert is.
int s_making = 0;
int s_showing = 0;
bool s_turnGiven = false;   // a waiting one runs now: it shows at once, ahead of those after it
bool s_drainPosted = false; // a turn is posted to the event loop
std::deque<std::function<void()>> s_waiting;
unsigned s_generation = 0; // a reset drops a turn posted before it

bool canRun()
{
    return s_making == 0 && s_showing == 0;
}

void drain()
{
    while (canRun() && !s_waiting.empty()) {
        const std::function<void()> next = std::move(s_waiting.front());
        s_waiting.pop_front();
        const bool given = std::exchange(s_turnGiven, true);
        next();
        s_turnGiven = given;
    }
}

void postDrain()
{
    if (s_drainPosted || s_waiting.empty())
        return;
    s_drainPosted = true;
    DispatchQueue::main().async([generation = s_generation] {
        if (generation != s_generation)
            return;
        s_drainPosted = false;
        drain();
    });
}

} // namespace

AlertTurns::Making::Making()
{
    ++s_making;
}

AlertTurns::Making::~Making()
{
    if (--s_making == 0)
        postDrain();
}

AlertTurns::Showing::Showing()
{
    ++s_showing;
}

AlertTurns::Showing::~Showing()
{
    if (--s_showing == 0)
        postDrain();
}

bool AlertTurns::isMaking()
{
    return s_making > 0;
}

bool AlertTurns::isAlertUp()
{
    return s_showing > 0;
}

bool AlertTurns::isFreeToShow()
{
    return canRun() && (s_waiting.empty() || s_turnGiven);
}

void AlertTurns::showOnceMade(std::function<void()> show)
{
    s_waiting.push_back(std::move(show));
    postDrain();
}

void AlertTurns::whenNoAlertIsUp(std::function<void()> block)
{
    if (canRun() && s_waiting.empty()) {
        block();
        return;
    }
    showOnceMade(std::move(block));
}

void AlertTurns::showWaiting()
{
    if (!s_turnGiven)
        drain();
}

void AlertTurns::reset()
{
    s_waiting.clear();
    s_making = 0;
    s_showing = 0;
    s_turnGiven = false;
    s_drainPosted = false;
    ++s_generation;
}

} // namespace platform
