#pragma once

#include "foundation/ShellSlot.h"

#include <QtGlobal>

namespace inkora {

/// What the tool bar, its buttons and its key routing ask of the application shell, the quick tour among them; the
/// tool bar in use and the canvas under the pointer come from `inkora::overlay()`. The shell hands its implementation
/// over when it starts; until then every question gets the answer written here, as if no application delegate
/// existed.
class ToolsShell
{
public:
    virtual ~ToolsShell() = default;

    /// Whether an application delegate exists: some work is done only for the one the shell runs.
    [[nodiscard]] virtual bool hasApplicationDelegate() const { return false; }

    // The keys
    /// Whether tool-bar buttons describe themselves on hover.
    [[nodiscard]] virtual bool useToolTips() const { return false; }
    virtual void registerEscape() {}
    virtual void unregisterEscape() {}
    virtual void handleFlagsChangedWithCurrentEvent() {}

    // The flashlight, the hand and the scissors
    [[nodiscard]] virtual bool darkOverlayIsActive() const { return false; }
    virtual void toggleDarkOverlay() {}
    /// Whether the canvas under the pointer has the hand or the scissors on.
    [[nodiscard]] virtual bool hasAuxActions() const { return false; }
    virtual void removeAuxActionIfNeeded() {}
    virtual void toggleScissors() {}
    virtual void toggleHand() {}

    // Tools, single keys and forwarded keys
    /// Brush, arrow, rectangle or text command by `index & 3`.
    virtual void selectToolWithSectionIndex(quint64) {}
    /// The group (0 brush ... 3 text) that recent-tool switching goes back to.
    virtual void setRecentToolType(quint64) {}
    /// Whether the numbered command was handled.
    virtual bool invokeExtraAction(quint64) { return false; }
    [[nodiscard]] virtual bool zoomByZKey() const { return false; }
    [[nodiscard]] virtual bool unusedKeysForwarding() const { return false; }

    // The quick tour
    [[nodiscard]] virtual bool quickTourHasPrevStep() const { return false; }
    virtual void quickTourPrev() {}
    virtual void quickTourNext() {}
    virtual void quickTourSkip() {}
    /// Starts the tour unless it is shown already.
    virtual void startQuickTourIfNeeded() {}
};

extern template class ShellSlot<ToolsShell>;

/// The shell's implementation once handed over, else one that answers as above.
[[nodiscard]] inline ToolsShell &toolsShell()
{
    return ShellSlot<ToolsShell>::get();
}
/// Hands an implementation over (not owned; it must outlive its use); null takes it back.
inline void setToolsShell(ToolsShell *shell)
{
    ShellSlot<ToolsShell>::set(shell);
}

} // namespace inkora
