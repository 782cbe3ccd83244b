#include "tools/ToolsShell.h"

namespace inkora {

template class ShellSlot<ToolsShell>;

} // namespace inkora
