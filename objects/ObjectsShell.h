#pragma once

#include "foundation/ShellSlot.h"

class MRKODraw;

namespace inkora {

/// What the drawn objects ask of the application shell. The shell hands its implementation over when it starts;
/// until then every question gets the answer written here, as if no shell existed.
class ObjectsShell
{
public:
    virtual ~ObjectsShell() = default;

    /// The canvas of the active window controller; null when there is none.
    [[nodiscard]] virtual MRKODraw *activeDrawView() const { return nullptr; }
};

extern template class ShellSlot<ObjectsShell>;

/// The shell's implementation once handed over, else one that answers as above.
[[nodiscard]] inline ObjectsShell &objectsShell()
{
    return ShellSlot<ObjectsShell>::get();
}
/// Hands an implementation over (not owned; it must outlive its use); null takes it back.
inline void setObjectsShell(ObjectsShell *shell)
{
    ShellSlot<ObjectsShell>::set(shell);
}

} // namespace inkora
