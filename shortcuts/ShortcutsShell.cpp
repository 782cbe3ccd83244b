/*
 * Instantiates ShellSlot<ShortcutsShell> here, once, matching the header's extern template.
 */
#include "shortcuts/ShortcutsShell.h"

namespace inkora {

template class ShellSlot<ShortcutsShell>;

} // namespace inkora
