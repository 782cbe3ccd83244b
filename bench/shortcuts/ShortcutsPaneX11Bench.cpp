// Restore Defaults and a full shortcut preset load in the Shortcuts pane with the X11 hot-key service: from the
// action until every shortcut is grabbed again (each grab is checked, so the server answers each).
// Run under an X server such as Xvfb: DISPLAY=:N build/bench/bench/shortcuts/bench_shortcuts_pane_x11
#include "app/AppDelegate.h"
#include "bench/support/BenchProgram.h"
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "platform/linux/LinuxServices.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "shortcuts/MRKOShortcutsViewController.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

qint64 s_expected = 0; // shortcuts bound after the action, as a slow run of it finds

qint64 boundCount()
{
    qint64 bound = 0;
    for (const auto &shortCut : KQShortCutMonitor::defaultMonitor().allShortCuts())
        bound += shortCut->hotKeyRef() != 0 ? 1 : 0;
    return bound;
}

void settle()
{
    for (int turn = 0; turn < 20; ++turn) {
        platform::drainMainQueue();
        QCoreApplication::processEvents();
    }
}

/// Runs the main queue until every shortcut is bound again (the pane binds some on the next turn).
void untilAllBound()
{
    for (int turn = 0; turn < 1000 && boundCount() < s_expected; ++turn) {
        platform::drainMainQueue();
        QCoreApplication::processEvents();
    }
}

void BM_RestoreDefaults(benchmark::State &state)
{
    MRKOShortcutsViewController &pane = MRKOShortcutsViewController::sharedController();
    pane.restoreDefaults();
    settle();
    s_expected = boundCount();
    for (auto _ : state) {
        pane.restoreDefaults();
        untilAllBound();
    }
    state.counters["bound"] = double(boundCount());
}
BENCHMARK(BM_RestoreDefaults)->Unit(benchmark::kMillisecond)->Iterations(30);

// Two presets in turn that differ in the undo shortcut, so that each load changes the bindings.
void BM_LoadFullPreset(benchmark::State &state)
{
    MRKOShortcutsViewController &pane = MRKOShortcutsViewController::sharedController();
    const QVariantMap defaults = pane.shortcutsPresetDict();
    QVariantMap other = defaults;
    QVariantMap shortcuts = other.value(QStringLiteral("PresetShortcuts")).toMap();
    shortcuts.insert(QStringLiteral("ShortcutUndo"), QStringLiteral("dW5kb1dpdGhFdmVudDosMTE3OTY0OCwzMiww"));
    other.insert(QStringLiteral("PresetShortcuts"), shortcuts);
    pane.applyShortcutsFromPreset(other, MRKOShortcutPresetLoadTypeFull);
    settle();
    const qint64 boundWithOther = boundCount();
    pane.applyShortcutsFromPreset(defaults, MRKOShortcutPresetLoadTypeFull);
    settle();
    const qint64 boundWithDefaults = boundCount();
    state.counters["bound_other"] = double(boundWithOther);
    bool flip = false;
    for (auto _ : state) {
        s_expected = flip ? boundWithDefaults : boundWithOther;
        pane.applyShortcutsFromPreset(flip ? defaults : other, MRKOShortcutPresetLoadTypeFull);
        untilAllBound();
        flip = !flip;
    }
    state.counters["bound"] = double(boundCount());
}
BENCHMARK(BM_LoadFullPreset)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    const inkora::bench::TemporaryHome home;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    (void)platform::install(platform::makeLinuxServices());
    {
        AppDelegate delegate;
        inkora::bench::launch(delegate);
        MRKOShortcutsViewController &pane = MRKOShortcutsViewController::sharedController();
        pane.loadShortcutsViewIfNeeded();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        delete &pane;
    }
    platform::shutDown();
    return 0;
}
