#include "app/QuitOnSignal.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// A start stuck where no event is handled: a read that never returns.
void signalAndNeverTakeTheQuit()
{
    inkora::quitOnTerminationSignals([] {}, 1);
    ::raise(SIGTERM);
    int never[2] = {-1, -1};
    if (::pipe(never) == 0) {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(never[0], &byte, 1);
    }
    ::_exit(3);
}

void signalAndTakeTheQuit()
{
    bool quitRan = false;
    inkora::quitOnTerminationSignals(
        [&quitRan] {
            quitRan = true;
            QCoreApplication::exit(0);
        },
        1);
    ::raise(SIGTERM);
    QCoreApplication::exec();
    // The watch is called off once the quit is taken.
    ::_exit(quitRan && ::alarm(0) == 0 ? 7 : 8);
}

} // namespace

// Each case runs in a child process of its own: the handlers are installed once per process.

// A start stuck somewhere still ends on SIGTERM, as a program without handlers would.
TEST(QuitOnSignalTest, ASignalEndsAProcessWhoseMainThreadNeverTakesTheQuit)
{
    EXPECT_EXIT(signalAndNeverTakeTheQuit(), testing::KilledBySignal(SIGTERM), "");
}

// A main thread that takes the quit runs it, and nothing ends the process behind the quit's back.
TEST(QuitOnSignalTest, AMainThreadThatTakesTheQuitRunsItAndIsLeftToFinish)
{
    EXPECT_EXIT(signalAndTakeTheQuit(), testing::ExitedWithCode(7), "");
}
