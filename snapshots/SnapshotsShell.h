#pragma once

#include "foundation/ShellSlot.h"

#include <QString>

#include <memory>

class KQShortCut;
class MRKOSnapshot;
namespace platform {
struct Event;
}

namespace inkora {

/// What the snapshot roll, its panel and the snapshot documents ask of the application shell; the overlay's windows,
/// canvases and shown state come from `inkora::overlay()`. The shell hands its implementation over when it starts;
/// until then every question gets the answer written here, as if no application delegate existed.
class SnapshotsShell
{
public:
    virtual ~SnapshotsShell() = default;

    /// Whether an application delegate exists: some work is done only for the one the shell runs.
    [[nodiscard]] virtual bool hasApplicationDelegate() const { return false; }

    // The overlay
    [[nodiscard]] virtual bool wasActiveAndShown() const { return false; }
    virtual void prepareToLaunchIfNeeded() {}
    /// Hides the overlay when shown, else shows it with its tool bar.
    virtual void runInkora(const platform::Event *) {}
    virtual void handleFlagsChangedWithCurrentEvent() {}

    // Snapshots
    virtual void takeASnapshotWithEvent(const platform::Event *) {}
    virtual void takeADazadUdizWithEvent(const platform::Event *) {}
    /// The canvas of the snapshot's display loads it.
    virtual void applySnapshot(const std::shared_ptr<MRKOSnapshot> &) {}
    /// Whether the drawings are kept across quits.
    [[nodiscard]] virtual bool wantsToSaveAndLoad() const { return false; }
    [[nodiscard]] virtual bool snapshotNotification() const { return false; }
    /// The export format of one snapshot and of several (`MRKOExportMethod`).
    [[nodiscard]] virtual qint64 snapshotExportFormat() const { return 0; }
    [[nodiscard]] virtual qint64 snapshotMultiExportFormat() const { return 0; }
    /// The live shortcut of a command by its property name ("snapshotShortCut"); null until first bound.
    [[nodiscard]] virtual std::shared_ptr<KQShortCut> shortCutForProperty(const QString &) const { return nullptr; }
    /// Once editing in the panel has ended, the tool bar takes the keyboard back, so that single keys reach it at once.
    virtual void updateToolbarKeyStatus() {}
};

extern template class ShellSlot<SnapshotsShell>;

/// The shell's implementation once handed over, else one that answers as above.
[[nodiscard]] inline SnapshotsShell &snapshotsShell()
{
    return ShellSlot<SnapshotsShell>::get();
}
/// Hands an implementation over (not owned; it must outlive its use); null takes it back.
inline void setSnapshotsShell(SnapshotsShell *shell)
{
    ShellSlot<SnapshotsShell>::set(shell);
}

} // namespace inkora
