#include "foundation/FoundationShell.h"

#include <QWidget>

namespace inkora {

template class ShellSlot<FoundationShell>;

QPushButton *FoundationShell::makeLinkButton(const MRKOLink &, QWidget *)
{
    return nullptr;
}

std::unique_ptr<QWidget> FoundationShell::makeStatusBarIconDescription()
{
    return nullptr;
}

} // namespace inkora
