#include "tools/ToolsShell.h"

#include "foundation/ShellSlot.h"

namespace inkora {

namespace {

ShellSlot<ToolsShell> &slot()
{
    static ShellSlot<ToolsShell> s_slot;
    return s_slot;
}

} // namespace

ToolsShell &toolsShell()
{
    return slot().get();
}

void setToolsShell(ToolsShell *shell)
{
    slot().set(shell);
}

} // namespace inkora
