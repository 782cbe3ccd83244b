// Shots whose files the disk refuses, at the quit and at the next start: 30 shots of 2880 x 1800 at scale 2 that
// cannot be written (their sequence folder is a file in the way), then the user's quit answered "Quit anyway".
// - the quit: how long the main thread is held by the quit (the question's part and, apart, the part after "Quit
//   anyway"), and how many shots wait in "Kept at quit" once it is over;
// - a kill 2 s into the quit: how many shots "Kept at quit" holds then, and how many the next start has in its roll;
// - the next start: how long the take-back of the 30 kept shots takes until all are in the roll, and the longest the
//   main thread went without turning its event loop meanwhile.
// Every run is a child process with stores of its own, as a launch meets them.
#include "bench/snapshots/SnapshotBenchSupport.h"
#include "platform/Dispatch.h"
#include "snapshots/MRKOPersistentData.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace snapshotbench;

constexpr int kShots = 30;

/// The folder of the prepared roll's one sequence, where the shots go.
QString sequenceFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/com.Inkora.Inkora/Snapshots/F0");
}

int keptFiles(const QString &home)
{
    int count = 0;
    QDirIterator it(home + QStringLiteral("/cache/com.Inkora.Inkora/Kept at quit"), {QStringLiteral("*.iksnapshot")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

/// In a child: 30 shots whose files cannot be written, each told (the fake alert answers at once).
void unwrittenShots()
{
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    const QString folder = sequenceFolder();
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    blocker.open(QIODevice::WriteOnly);
    blocker.write("in the way");
    blocker.close();
    for (int i = 0; i < kShots; ++i)
        (void)roll.addSnapshotForSequenceType(bigShot(), 0);
    roll.settlePendingWrites();
    platform::drainMainQueue();
}

/// The user's quit, "Quit anyway" answered; seconds after it, with the part after the answer in `afterAnswer`.
double quit(double *afterAnswer)
{
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    const auto start = Clock::now();
    (void)roll.applicationShouldTerminate();
    const auto answered = Clock::now();
    roll.saveAtQuit();
    *afterAnswer = since(answered);
    return since(start);
}

/// A run folder whose cache holds the 30 shots kept at a quit, their places free again; made once.
const QString &keptHome()
{
    static QTemporaryDir run;
    static bool made = false;
    if (!made) {
        made = true;
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), home(0) + QStringLiteral("/."), run.path()});
        (void)inChildAt(run.path(), [](double *) {
            unwrittenShots();
            double ignored = 0;
            (void)quit(&ignored);
            QFile::remove(sequenceFolder()); // room again
            return 0.0;
        });
    }
    static QString path;
    path = run.path();
    return path;
}

/// The mean over the iterations, as the time is.
benchmark::Counter mean(double sum)
{
    return benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
}

void BM_QuitWith30UnwrittenShots(benchmark::State &state)
{
    double afterAnswer = 0;
    double kept = 0;
    for (auto _ : state) {
        QTemporaryDir run;
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), home(0) + QStringLiteral("/."), run.path()});
        double extra[4] = {};
        report(state, inChildAt(
                          run.path(),
                          [](double *figures) {
                              unwrittenShots();
                              return quit(&figures[0]);
                          },
                          extra));
        afterAnswer += extra[0];
        kept += keptFiles(run.path());
    }
    state.counters["after_quit_anyway_s"] = mean(afterAnswer);
    state.counters["kept"] = mean(kept);
}

void BM_KillTwoSecondsIntoTheQuit(benchmark::State &state)
{
    double kept = 0;
    double inRoll = 0;
    for (auto _ : state) {
        QTemporaryDir run;
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), home(0) + QStringLiteral("/."), run.path()});
        (void)inChildAt(
            run.path(),
            [](double *) {
                unwrittenShots();
                markKillClockStart();
                double ignored = 0;
                (void)quit(&ignored);
                QThread::sleep(60); // the kill comes first
                return 0.0;
            },
            nullptr, 2.0);
        kept += keptFiles(run.path());
        // The next start, with room again: how many shots its roll has once its take-back is over.
        double extra[4] = {};
        const double seconds = inChildAt(
            run.path(),
            [](double *figures) {
                QFile::remove(sequenceFolder());
                const auto start = Clock::now();
                MRKOPersistentData &roll = MRKOPersistentData::sharedData();
                // Until the kept files are all taken in, however many there were.
                while (roll.items().size() < size_t(kShots) && keptFiles(qEnvironmentVariable("HOME")) > 0 &&
                       since(start) < 600)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                figures[0] = double(roll.items().size());
                return since(start);
            },
            extra);
        report(state, seconds);
        inRoll += extra[0];
    }
    state.counters["kept"] = mean(kept);
    state.counters["in_roll_at_next_start"] = mean(inRoll);
}

void BM_TakeBackOf30KeptShots(benchmark::State &state)
{
    const QString kept = keptHome();
    double longest = 0;
    double inRoll = 0;
    for (auto _ : state) {
        double extra[4] = {};
        report(state, inChild(
                          kept,
                          [](double *figures) {
                              // A timer every 10 ms: the longest gap between its ticks is the longest the main
                              // thread was held.
                              QElapsedTimer gap;
                              double longest = 0;
                              QTimer tick;
                              QObject::connect(&tick, &QTimer::timeout,
                                               [&] { longest = std::max(longest, gap.restart() / 1000.0); });
                              tick.start(10);
                              const auto start = Clock::now();
                              gap.start();
                              MRKOPersistentData &roll = MRKOPersistentData::sharedData();
                              longest = std::max(longest, gap.restart() / 1000.0);
                              while (roll.items().size() < size_t(kShots) && since(start) < 600)
                                  QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                              const double seconds = since(start);
                              longest = std::max(longest, gap.elapsed() / 1000.0);
                              figures[0] = longest;
                              figures[1] = double(roll.items().size());
                              return seconds;
                          },
                          extra));
        longest += extra[0];
        inRoll += extra[1];
    }
    state.counters["longest_main_thread_hold_s"] = mean(longest);
    state.counters["in_roll"] = mean(inRoll);
}

} // namespace

BENCHMARK(BM_QuitWith30UnwrittenShots)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KillTwoSecondsIntoTheQuit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TakeBackOf30KeptShots)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
