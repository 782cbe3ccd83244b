#include "settings/SettingsShell.h"

#include "foundation/ShellSlot.h"

#include <QCoreApplication>

namespace inkora {

namespace {

ShellSlot<SettingsShell> &slot()
{
    static ShellSlot<SettingsShell> s_slot;
    return s_slot;
}

} // namespace

void SettingsShell::terminate()
{
    QCoreApplication::quit();
}

SettingsShell &settingsShell()
{
    return slot().get();
}

void setSettingsShell(SettingsShell *shell)
{
    slot().set(shell);
}

} // namespace inkora
