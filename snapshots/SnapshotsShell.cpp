/*
 * Instantiates the shell slot for SnapshotsShell once, as the header's extern declaration
 * requires.
 */
#include "snapshots/SnapshotsShell.h"

namespace inkora {

template class ShellSlot<SnapshotsShell>;

} // namespace inkora
