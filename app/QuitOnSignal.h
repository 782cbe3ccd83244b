#pragma once

#include <functional>

namespace inkora {

/// Runs `quit` on the main thread when the process gets SIGTERM, SIGINT, SIGHUP or SIGQUIT, so that a signal quits the
/// same way as the quit command. A watch looks at the main thread every `secondsToTakeIt` after a signal that the main
/// thread has not taken: a main thread that has stopped making progress (a start that waits on a file that never
/// answers) is ended as the signal would end it without us; a quit under way is left to finish, however long it
/// writes, and once its work has ended a process that is still there after a few more looks is ended too. Call once,
/// from the main thread, after the application object exists.
void quitOnTerminationSignals(std::function<void()> quit, unsigned secondsToTakeIt = 5);

/// Whether a quit has begun: the user's (from its question on), a signal's, a lost display's. False again when the
/// user cancels. Async-signal-safe to read; main thread only to set.
void setQuitUnderWay(bool underWay);
[[nodiscard]] bool isQuitUnderWay();
/// The quit has done its work (everything is saved); what is left is the process's own end. Main thread only.
void setQuitWorkDone();

/// How far a quit has come when the watch looks.
enum class QuitStage { None, UnderWay, WorkDone };
/// What the watch does when it looks after a signal.
enum class SignalWatch { StandDown, LookAgain, EndProcess };
/// Looks of the watch that a process gets to end by itself once its quit's work is done.
constexpr int kLooksAfterQuitWork = 2;
/// The watch's rule: every signal taken by the main thread, whose quit then runs, the watch stands down; a quit whose
/// work is done but whose process is still there after `kLooksAfterQuitWork` looks is stuck in its end, and the process
/// ends; a quit under way, or a main thread that beat since the last look, it looks again later; a main thread that did
/// neither has stopped, and the process ends.
[[nodiscard]] SignalWatch watchAfterSignal(bool allTaken, QuitStage stage, int looksSinceQuitWork, bool mainThreadBeat);

} // namespace inkora
