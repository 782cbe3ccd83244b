#pragma once

#include <functional>

namespace platform {

/// Whose turn it is to show a modal alert, process-wide and on the main thread. An alert's own event loop runs
/// whatever comes meanwhile, so it must never run while a shared object is being made (a `Making` mark is held): one
/// asked for then waits (`showOnceMade`) and is shown from the event loop once nothing is being made and no alert is
/// up, in the order asked. A `Showing` mark is held while an alert is up; what must not run beside it waits
/// (`whenNoAlertIsUp`) or is refused (`isAlertUp`).
class AlertTurns final
{
public:
    /// Held while a shared object is being made; makings nest.
    class Making final
    {
    public:
        Making();
        ~Making();
        Making(const Making &) = delete;
        Making &operator=(const Making &) = delete;
    };
    /// Held while a modal alert is up; alerts stack.
    class Showing final
    {
    public:
        Showing();
        ~Showing();
        Showing(const Showing &) = delete;
        Showing &operator=(const Showing &) = delete;
    };

    AlertTurns() = delete;

    /// Runs `make` under a `Making` mark and returns what it made: for the first use of a shared object.
    template <class Make> static auto whileMaking(Make &&make)
    {
        const Making making;
        return make();
    }

    [[nodiscard]] static bool isMaking();
    [[nodiscard]] static bool isAlertUp();
    /// Whether an alert shown now would keep its turn: nothing is being made, none is up, and none asked before waits
    /// (or this runs as the turn of the one that waited).
    [[nodiscard]] static bool isFreeToShow();
    /// Queues `show`, which shows an alert, for when nothing is being made and no alert is up, after those asked
    /// before; from the event loop, never from inside the call.
    static void showOnceMade(std::function<void()> show);
    /// Runs `block` at once when no alert is up and nothing is being made, else in its turn, from the event loop.
    static void whenNoAlertIsUp(std::function<void()> block);
    /// Runs now what waits, in order, when nothing is being made and no alert is up: before a question whose answer
    /// is needed at once, so that it does not overtake them.
    static void showWaiting();
    /// Forgets what waits and every mark; for test fixtures.
    static void reset();
};

} // namespace platform
