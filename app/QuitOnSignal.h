#pragma once

#include <functional>

namespace inkora {

/// Runs `quit` on the main thread when the process gets SIGTERM, SIGINT, SIGHUP or SIGQUIT, so that a signal quits the
/// same way as the quit command. A watch looks at the main thread every `secondsToTakeIt` after the signal: a main
/// thread that has stopped making progress (a start that waits on a file that never answers) is ended as the signal
/// would end it without us; a quit under way is left to finish, however long it writes. Call once, from the main
/// thread, after the application object exists.
void quitOnTerminationSignals(std::function<void()> quit, unsigned secondsToTakeIt = 5);

/// Whether a quit has begun: the user's (from its question on), a signal's, a lost display's. False again when the
/// user cancels. Async-signal-safe to read; main thread only to set.
void setQuitUnderWay(bool underWay);
[[nodiscard]] bool isQuitUnderWay();

/// What the watch does when it looks after a signal.
enum class SignalWatch { StandDown, LookAgain, EndProcess };
/// The watch's rule: the signal's quit taken, the watch stands down; a quit under way or a main thread that beat
/// since the last look, it looks again later; a main thread that did neither has stopped, and the process ends.
[[nodiscard]] SignalWatch watchAfterSignal(bool quitTaken, bool quitUnderWay, bool mainThreadBeat);

} // namespace inkora
