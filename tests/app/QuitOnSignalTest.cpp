#include "app/QuitOnSignal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// A start stuck where no event is handled: a read that never returns.
void signalAndNeverTakeTheQuit()
{
    inkora::quitOnTerminationSignals([] {}, 1);
    inkora::setQuitUnderWay(false);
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

// The quit sequence writing on a slow or full disk: the main thread works, past several looks of the watch, without
// coming back to its loop.
void signalDuringAQuitThatTakesLong()
{
    inkora::quitOnTerminationSignals([] {}, 1);
    inkora::setQuitUnderWay(true);
    ::raise(SIGTERM);
    const QDeadlineTimer writing(2500);
    while (!writing.hasExpired())
        ::usleep(10000);
    ::_exit(5);
}

} // namespace

// The rule the watch follows at each look.
TEST(QuitOnSignalTest, TheWatchEndsOnlyAMainThreadThatHasStoppedOutsideAQuit)
{
    using inkora::SignalWatch;
    struct Row
    {
        const char *name;
        bool quitTaken;
        bool quitUnderWay;
        bool mainThreadBeat;
        SignalWatch watch;
    };
    for (const Row &row : {
             Row{"the signal's quit taken", true, false, false, SignalWatch::StandDown},
             Row{"the signal's quit taken while another runs", true, true, true, SignalWatch::StandDown},
             Row{"a quit under way, the main thread busy writing", false, true, false, SignalWatch::LookAgain},
             Row{"a quit under way, the main thread beating", false, true, true, SignalWatch::LookAgain},
             Row{"no quit, the loop turning", false, false, true, SignalWatch::LookAgain},
             Row{"no quit, the main thread stopped", false, false, false, SignalWatch::EndProcess},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(inkora::watchAfterSignal(row.quitTaken, row.quitUnderWay, row.mainThreadBeat), row.watch);
    }
}

// Each case runs in a child process of its own: the handlers are installed once per process.

// A quit under way is never cut short by a signal, however long it writes.
TEST(QuitOnSignalTest, AQuitUnderWayIsLeftToFinishHoweverLongItTakes)
{
    EXPECT_EXIT(signalDuringAQuitThatTakesLong(), testing::ExitedWithCode(5), "");
}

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
