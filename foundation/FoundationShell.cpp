/*
 * Instantiates the shell slot here; without a shell there is no status-icon description.
 */
#include "foundation/FoundationShell.h"

#include <QWidget>

namespace inkora {

template class ShellSlot<FoundationShell>;

std::unique_ptr<QWidget> FoundationShell::makeStatusBarIconDescription()
{
    return nullptr;
}

} // namespace inkora
