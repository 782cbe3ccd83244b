#include "shortcuts/ShortcutsShell.h"

#include "foundation/ShellSlot.h"

namespace inkora {

namespace {

ShellSlot<ShortcutsShell> &slot()
{
    static ShellSlot<ShortcutsShell> s_slot;
    return s_slot;
}

} // namespace

ShortcutsShell &shortcutsShell()
{
    return slot().get();
}

void setShortcutsShell(ShortcutsShell *shell)
{
    slot().set(shell);
}

} // namespace inkora
