// The main of a bench that needs no more than an application: Qt's offscreen platform, so no display is needed,
// and a home of its own, so that the settings store never touches the user's.
#include "bench/support/BenchProgram.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    const inkora::bench::TemporaryHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
