/*
 * Picks the shell in use: an owned one installed with installRemoteShell wins over the unowned
 * pointer that setRemoteShell stores in the shell slot, and installing null falls back to that
 * slot.
 */
#include "remote/RemoteShell.h"

#include "foundation/ShellSlot.h"

namespace inkora {

namespace {

std::unique_ptr<RemoteShell> &installed()
{
    static std::unique_ptr<RemoteShell> s_shell;
    return s_shell;
}

} // namespace

RemoteShell &remoteShell()
{
    return installed() ? *installed() : ShellSlot<RemoteShell>::get();
}

void installRemoteShell(std::unique_ptr<RemoteShell> shell)
{
    installed() = std::move(shell);
}

void setRemoteShell(RemoteShell *shell)
{
    ShellSlot<RemoteShell>::set(shell);
}

} // namespace inkora
