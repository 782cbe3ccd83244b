#include "snapshots/SnapshotsShell.h"

#include "foundation/ShellSlot.h"

namespace inkora {

namespace {

ShellSlot<SnapshotsShell> &slot()
{
    static ShellSlot<SnapshotsShell> s_slot;
    return s_slot;
}

} // namespace

SnapshotsShell &snapshotsShell()
{
    return slot().get();
}

void setSnapshotsShell(SnapshotsShell *shell)
{
    slot().set(shell);
}

} // namespace inkora
