// Emptying a bin of 1,000 and 5,000 shots for good: the removals listed, then carried out by the bin's file work,
// each dropped from the list once done; the seconds until all are gone and the list with them. Every run is a child
// process with a data folder of its own.
#include "bench/snapshots/SnapshotBenchSupport.h"
#include "snapshots/BinFileWork.h"
#include "snapshots/RemovedShotFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace snapshotbench;

double emptyTheBin(int shots)
{
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/com.Inkora.Inkora/Trash/F0");
    if (!QDir().mkpath(folder))
        return -1;
    std::vector<inkora::RemovedShotFiles::Removal> removals;
    for (int i = 0; i < shots; ++i) {
        const QString path = QStringLiteral("%1/Shot %2.iksnapshot").arg(folder).arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        file.write(QByteArray(4096, 'x'));
        removals.push_back({path, {}});
    }
    const auto start = Clock::now();
    if (!inkora::RemovedShotFiles::note(removals))
        return -1;
    inkora::BinFileWork::shared().carryOut(removals);
    inkora::BinFileWork::shared().wait();
    const double seconds = since(start);
    const bool allGone = QDir(folder).isEmpty() && !QFileInfo::exists(inkora::RemovedShotFiles::listPath());
    return allGone ? seconds : -1;
}

void BM_EmptyTheBinForGood(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir run;
        report(state, inChildAt(run.path(), [shots = int(state.range(0))](double *) { return emptyTheBin(shots); }));
    }
}

} // namespace

BENCHMARK(BM_EmptyTheBinForGood)->Arg(1000)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
