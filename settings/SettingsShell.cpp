/*
 * Instantiates the settings shell's slot; the default terminate quits immediately.
 */
#include "settings/SettingsShell.h"

#include <QCoreApplication>

namespace inkora {

template class ShellSlot<SettingsShell>;

void SettingsShell::terminate()
{
    QCoreApplication::quit();
}

} // namespace inkora
