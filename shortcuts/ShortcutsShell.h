#pragma once

#include "foundation/ShellSlot.h"

#include <QString>

#include <memory>

class KQShortCut;

namespace inkora {

/// What the shortcut fields and the Shortcuts pane ask of the application shell. The shell hands its implementation
/// over when it starts; until then every question gets the answer written here, as if no shell existed.
class ShortcutsShell
{
public:
    virtual ~ShortcutsShell() = default;

    /// Passes the current event to the shell's modifier-change handling.
    virtual void handleFlagsChangedWithCurrentEvent() {}
    /// The two activation commands, bound for the whole run.
    virtual void registerCommonShortCuts() {}
    virtual void unregisterCommonShortCuts() {}
    /// The in-overlay commands, bound while the overlay is shown.
    virtual void registerApplicationShortCuts() {}
    virtual void unregisterApplicationShortCuts() {}
    /// The live shortcut of a command by its property name ("undoShortCut"); null until first bound.
    [[nodiscard]] virtual std::shared_ptr<KQShortCut> shortCutForProperty(const QString &) const { return nullptr; }
};

extern template class ShellSlot<ShortcutsShell>;

/// The shell's implementation once handed over, else one that answers as above.
[[nodiscard]] inline ShortcutsShell &shortcutsShell()
{
    return ShellSlot<ShortcutsShell>::get();
}
/// Hands an implementation over (not owned; it must outlive its use); null takes it back.
inline void setShortcutsShell(ShortcutsShell *shell)
{
    ShellSlot<ShortcutsShell>::set(shell);
}

} // namespace inkora
