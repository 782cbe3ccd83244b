#include "app/QuitOnSignal.h"

#include "platform/WorkUnderWay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A main thread that waits on something that never comes: a read of a pipe nobody writes.
void waitForEver()
{
    int never[2] = {-1, -1};
    if (::pipe(never) == 0) {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(never[0], &byte, 1);
    }
}

// The quit's writes on a slow disk: each part that reaches it counts as moving, well within the watch's bound.
void writeSlowlyFor(int ms)
{
    const QDeadlineTimer writing(ms);
    while (!writing.hasExpired()) {
        ::usleep(100000);
        platform::WorkUnderWay::moved();
    }
}

// A start stuck where no event is handled: a read that never returns.
void signalAndNeverTakeTheQuit()
{
    inkora::quitOnTerminationSignals([] {}, 1s);
    inkora::setQuitUnderWay(false);
    ::raise(SIGTERM);
    waitForEver();
    ::_exit(3);
}

// Watches with a quit that ends the event loop, as the program's does, and says in `quitRan` that it ran.
void quitOnSignalsEndingTheLoop(bool &quitRan)
{
    inkora::quitOnTerminationSignals(
        [&quitRan] {
            quitRan = true;
            QCoreApplication::exit(0);
        },
        1s);
}

void signalAndTakeTheQuit()
{
    bool quitRan = false;
    quitOnSignalsEndingTheLoop(quitRan);
    ::raise(SIGTERM);
    QCoreApplication::exec();
    // The watch stands down once the quit is taken, past several of its bounds: this quit never says it has begun.
    const QDeadlineTimer ending(2500);
    while (!ending.hasExpired())
        ::usleep(10000);
    ::_exit(quitRan ? 7 : 8);
}

// The quit sequence writing on a slow or full disk: the main thread writes, past several bounds of the watch, without
// coming back to its loop.
void signalDuringAQuitThatTakesLong()
{
    inkora::quitOnTerminationSignals([] {}, 1s);
    inkora::setQuitUnderWay(true);
    ::raise(SIGTERM);
    writeSlowlyFor(2500);
    ::_exit(5);
}

// A quit whose work is done and whose end then waits for ever, as on a thread that never ends: a signal that came
// during the quit ends the process once nothing has moved for the bound.
void signalDuringAQuitWhoseEndNeverComes()
{
    inkora::quitOnTerminationSignals([] {}, 1s);
    inkora::setQuitUnderWay(true);
    ::raise(SIGTERM);
    writeSlowlyFor(1500);
    inkora::setQuitWorkDone();
    waitForEver();
    ::_exit(3);
}

// The user's quit, begun without a signal, stuck in a write to a disk that stopped answering.
void quitStuckInAWrite()
{
    inkora::quitOnTerminationSignals([] {}, 1s);
    inkora::setQuitBegun(3);
    const platform::WorkUnderWay quit("applicationWillTerminate");
    const platform::WorkUnderWay write("Defaults::synchronize", QStringLiteral("/held/settings.plist"));
    waitForEver();
    ::_exit(4);
}

// The user's quit writing on a slow disk, past several bounds: it ends by itself.
void quitWritingSlowly()
{
    inkora::quitOnTerminationSignals([] {}, 1s);
    inkora::setQuitBegun(3);
    writeSlowlyFor(3000);
    ::_exit(5);
}

// A start whose main thread works, without finishing a step or coming back to its loop, for longer than the bound
// after a signal came; then it takes the signal, whose quit runs.
void signalDuringABusyStart()
{
    bool quitRan = false;
    quitOnSignalsEndingTheLoop(quitRan);
    ::raise(SIGTERM);
    const QDeadlineTimer starting(3000);
    volatile std::uint64_t sum = 0;
    while (!starting.hasExpired()) {
        for (std::uint64_t i = 0; i < 100000; ++i)
            sum = sum + i * i;
    }
    QCoreApplication::exec();
    ::_exit(quitRan ? 6 : 8);
}

} // namespace

// The rule the watch follows at each look.
TEST(QuitOnSignalTest, TheWatchEndsAProcessOnlyOnceNothingMovedWhileASignalWaitsOrAQuitRuns)
{
    using inkora::SignalWatch;
    struct Row
    {
        const char *name;
        bool signalWaiting;
        bool quitBegun;
        bool stalled;
        SignalWatch step;
    };
    for (const Row &row : {
             Row{"no signal, no quit", false, false, true, SignalWatch::StandDown},
             Row{"the signal's quit taken, never begun", false, false, false, SignalWatch::StandDown},
             Row{"a signal waiting, the start working", true, false, false, SignalWatch::LookAgain},
             Row{"a signal waiting, nothing moving", true, false, true, SignalWatch::EndBySignal},
             Row{"a quit begun, its writes moving", false, true, false, SignalWatch::LookAgain},
             Row{"a quit begun, nothing moving", false, true, true, SignalWatch::EndWithQuitStatus},
             Row{"a quit begun and a signal waiting, moving", true, true, false, SignalWatch::LookAgain},
             Row{"a quit begun and a signal waiting, nothing moving", true, true, true, SignalWatch::EndBySignal},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(inkora::nextWatchStep(row.signalWaiting, row.quitBegun, row.stalled), row.step);
    }
}

// Each case runs in a child process of its own: the handlers are installed once per process.

// A quit under way is never cut short by a signal, however long it writes, while its writes move.
TEST(QuitOnSignalTest, AQuitUnderWayIsLeftToFinishHoweverLongItTakes)
{
    EXPECT_EXIT(signalDuringAQuitThatTakesLong(), testing::ExitedWithCode(5), "");
}

// A start stuck somewhere still ends on SIGTERM, as a program without handlers would.
TEST(QuitOnSignalTest, ASignalEndsAProcessWhoseMainThreadNeverTakesTheQuit)
{
    EXPECT_EXIT(signalAndNeverTakeTheQuit(), testing::KilledBySignal(SIGTERM),
                "QuitWatch: signal 15 was never taken and nothing moved for 1 s; the program ends by the signal");
}

// A main thread that takes the quit runs it, and nothing ends the process behind the quit's back.
TEST(QuitOnSignalTest, AMainThreadThatTakesTheQuitRunsItAndIsLeftToFinish)
{
    EXPECT_EXIT(signalAndTakeTheQuit(), testing::ExitedWithCode(7), "");
}

// A signal during a quit ends it once the quit's work is done, however its end hangs.
TEST(QuitOnSignalTest, ASignalDuringAQuitEndsItOnceItsWorkIsDone)
{
    EXPECT_EXIT(signalDuringAQuitWhoseEndNeverComes(), testing::KilledBySignal(SIGTERM), "");
}

// A quit stuck in a write ends with the quit's status, one line naming what it could not finish; one that writes
// slowly is waited for.
TEST(QuitOnSignalTest, AQuitStuckInAWriteEndsWithItsStatusAndOneWritingSlowlyIsWaitedFor)
{
    EXPECT_EXIT(quitStuckInAWrite(), testing::ExitedWithCode(3),
                "QuitWatch: nothing moved for 1 s as the program quits, its quit's work not done; it ends with status "
                "3 without finishing: applicationWillTerminate \\([0-9]+ s\\); Defaults::synchronize "
                "/held/settings.plist \\([0-9]+ s\\)");
    EXPECT_EXIT(quitWritingSlowly(), testing::ExitedWithCode(5), "");
}

// A start whose main thread works past the bound is no stopped one: it takes the signal once it is free.
TEST(QuitOnSignalTest, ASignalDuringABusyStartIsTakenOnceTheStartIsDone)
{
    EXPECT_EXIT(signalDuringABusyStart(), testing::ExitedWithCode(6), "");
}
