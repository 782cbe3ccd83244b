/*
 * Instantiates ShellSlot for ObjectsShell once, matching the header's extern declaration.
 */
#include "objects/ObjectsShell.h"

namespace inkora {

template class ShellSlot<ObjectsShell>;

} // namespace inkora
