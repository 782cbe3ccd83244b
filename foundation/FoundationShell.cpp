#include "foundation/FoundationShell.h"

#include "foundation/ShellSlot.h"

#include <QWidget>

namespace inkora {

namespace {

ShellSlot<FoundationShell> &slot()
{
    static ShellSlot<FoundationShell> s_slot;
    return s_slot;
}

} // namespace

QPushButton *FoundationShell::makeLinkButton(const MRKOLink &, QWidget *)
{
    return nullptr;
}

std::unique_ptr<QWidget> FoundationShell::makeStatusBarIconDescription()
{
    return nullptr;
}

FoundationShell &foundationShell()
{
    return slot().get();
}

void setFoundationShell(FoundationShell *shell)
{
    slot().set(shell);
}

} // namespace inkora
