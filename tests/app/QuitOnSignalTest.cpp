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
    // The watch stands down once the quit is taken, past several of its looks.
    const QDeadlineTimer ending(2500);
    while (!ending.hasExpired())
        ::usleep(10000);
    ::_exit(quitRan ? 7 : 8);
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

// A quit whose work is done and whose end then waits for ever, as on a thread that never ends: a signal that came
// during the quit ends the process a few looks later.
void signalDuringAQuitWhoseEndNeverComes()
{
    inkora::quitOnTerminationSignals([] {}, 1);
    inkora::setQuitUnderWay(true);
    ::raise(SIGTERM);
    const QDeadlineTimer writing(1500);
    while (!writing.hasExpired())
        ::usleep(10000);
    inkora::setQuitWorkDone();
    int never[2] = {-1, -1};
    if (::pipe(never) == 0) {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(never[0], &byte, 1);
    }
    ::_exit(3);
}

} // namespace

// The rule the watch follows at each look.
TEST(QuitOnSignalTest, TheWatchEndsAStoppedMainThreadOutsideAQuitAndAQuitThatOutlivesItsWork)
{
    using inkora::QuitStage;
    using inkora::SignalWatch;
    constexpr int kLast = inkora::kLooksAfterQuitWork;
    struct Row
    {
        const char *name;
        bool allTaken;
        QuitStage stage;
        int looksSinceQuitWork;
        bool mainThreadBeat;
        SignalWatch watch;
    };
    for (const Row &row : {
             Row{"the signal's quit taken", true, QuitStage::UnderWay, 0, false, SignalWatch::StandDown},
             Row{"the signal's quit taken, its work done", true, QuitStage::WorkDone, kLast, false,
                 SignalWatch::StandDown},
             Row{"a quit under way, the main thread busy writing", false, QuitStage::UnderWay, 0, false,
                 SignalWatch::LookAgain},
             Row{"a quit under way, the main thread beating", false, QuitStage::UnderWay, 0, true,
                 SignalWatch::LookAgain},
             Row{"the quit's work just done", false, QuitStage::WorkDone, kLast - 1, false, SignalWatch::LookAgain},
             Row{"the quit's work done looks ago", false, QuitStage::WorkDone, kLast, false, SignalWatch::EndProcess},
             Row{"no quit, the loop turning", false, QuitStage::None, 0, true, SignalWatch::LookAgain},
             Row{"no quit, the main thread stopped", false, QuitStage::None, 0, false, SignalWatch::EndProcess},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(inkora::watchAfterSignal(row.allTaken, row.stage, row.looksSinceQuitWork, row.mainThreadBeat),
                  row.watch);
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

// A signal during a quit ends it once the quit's work is done, however its end hangs.
TEST(QuitOnSignalTest, ASignalDuringAQuitEndsItOnceItsWorkIsDone)
{
    EXPECT_EXIT(signalDuringAQuitWhoseEndNeverComes(), testing::KilledBySignal(SIGTERM), "");
}
