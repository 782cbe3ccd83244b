#pragma once

#include <chrono>
#include <functional>

namespace inkora {

/// How long nothing may move in a process whose quit has begun, or whose main thread has not taken a termination
/// signal, before a watch ends it. A few seconds: a working program moves many times over in that time even on a
/// machine that is busy with other work (a part of a file reaches the disk, an event is handled, its threads run),
/// while a session's end waits longer than that before it kills what is still there.
constexpr std::chrono::seconds kNothingMovesFor{5};

/// Runs `quit` on the main thread when the process gets SIGTERM, SIGINT, SIGHUP or SIGQUIT, so that a signal quits the
/// same way as the quit command. A watch thread then looks at the process while a signal waits to be taken or a quit
/// has begun: as long as something moves (platform::WorkUnderWay, the program's threads working) it waits, however
/// long a start or a quit takes; once nothing has moved for `bound` it logs one line naming the work it could not
/// finish and ends the process: as the signal would have, when the main thread never took it, else with the quit's
/// status. Call once, from the main thread, after the application object exists.
void quitOnTerminationSignals(std::function<void()> quit, std::chrono::milliseconds bound = kNothingMovesFor);

/// Whether a quit has begun: the user's (from its question on), a signal's, a lost display's. False again when the
/// user cancels, and then nothing of an earlier quit is kept. Async-signal-safe to read; main thread only to set.
void setQuitUnderWay(bool underWay);
[[nodiscard]] bool isQuitUnderWay();
/// The quit goes ahead and nothing can hold it back any more (its question was answered, or nobody is asked): from
/// here on the process ends within the bound once nothing moves, with `status`. The first quit's status holds. Main
/// thread only.
void setQuitBegun(int status = 0);
/// The quit has done its work (everything is saved); what is left is the process's own end. Main thread only.
void setQuitWorkDone();

/// What the watch does after a look.
enum class SignalWatch { StandDown, LookAgain, EndBySignal, EndWithQuitStatus };
/// The watch's rule: with neither a signal waiting to be taken nor a quit begun it stands down; while something moves
/// it looks again; once nothing has moved for the bound it ends the process by a signal that was never taken, else
/// with the quit's status.
[[nodiscard]] SignalWatch nextWatchStep(bool signalWaiting, bool quitBegun, bool stalled);

} // namespace inkora
