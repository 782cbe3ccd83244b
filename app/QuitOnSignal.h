#pragma once

#include <functional>

namespace inkora {

/// Runs `quit` on the main thread when the process gets SIGTERM, SIGINT, SIGHUP or SIGQUIT, so that a signal quits the
/// same way as the quit command. A main thread that has not taken the quit `secondsToTakeIt` after the signal is
/// stuck somewhere (a start that waits on a file that never answers): the signal then ends the process as it would
/// without us. Call once, from the main thread, after the application object exists.
void quitOnTerminationSignals(std::function<void()> quit, unsigned secondsToTakeIt = 5);

} // namespace inkora
