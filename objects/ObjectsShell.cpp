#include "objects/ObjectsShell.h"

#include "foundation/ShellSlot.h"

namespace inkora {

namespace {

ShellSlot<ObjectsShell> &slot()
{
    static ShellSlot<ObjectsShell> s_slot;
    return s_slot;
}

} // namespace

ObjectsShell &objectsShell()
{
    return slot().get();
}

void setObjectsShell(ObjectsShell *shell)
{
    slot().set(shell);
}

} // namespace inkora
