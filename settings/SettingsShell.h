#pragma once

#include "foundation/ShellSlot.h"

#include <QtGlobal>

namespace inkora {

/// What the Preferences, the options window and the presets ask of the application shell; the overlay's windows,
/// canvases and flags come from `inkora::overlay()`. The shell hands its implementation over when it starts; until then
/// every question gets the answer written here, as if no application delegate existed.
class SettingsShell
{
public:
    virtual ~SettingsShell() = default;

    // The overlay
    virtual void closeAllDrawableScreens() {}
    /// Asks, then quits; without a delegate the program quits at once.
    virtual void terminate();
    /// Whether buttons describe themselves on hover.
    [[nodiscard]] virtual bool useToolTips() const { return false; }
    [[nodiscard]] virtual bool wantsCursorHaloToShowInGhostMode() const { return false; }

    // Settings the shell applies
    /// Rereads every setting.
    virtual void updateAllSettings() {}
    virtual void updateAllowDrawBaseLayer() {}
    virtual void updateDrawCroppedChunks() {}
    virtual void updateDrawBaseLayerInAllControllers() {}
    /// Saves the drawings across quits or stops doing so, as "SaveBeforeQuit" says.
    virtual void updateProxyDocIfNeeded() {}
    /// Sets the listen-only event tap up where clicks are highlighted or sound, else suspends it.
    virtual void updateEventTapMonitor() {}
    /// The status icon's green dot follows its setting.
    virtual void updateGreenForCurrentPhase() {}
    /// The overlay windows move to the stored window level.
    virtual void updateLevelForAllWindowsIfNeeded() {}

    // Click sounds: the volume of one sound by its Preferences selector, 0 ... 1
    [[nodiscard]] virtual float soundVolume(qint64) const { return 0; }
    virtual void setSoundVolume(float, qint64) {}
};

extern template class ShellSlot<SettingsShell>;

/// The shell's implementation once handed over, else one that answers as above.
[[nodiscard]] inline SettingsShell &settingsShell()
{
    return ShellSlot<SettingsShell>::get();
}
/// Hands an implementation over (not owned; it must outlive its use); null takes it back.
inline void setSettingsShell(SettingsShell *shell)
{
    ShellSlot<SettingsShell>::set(shell);
}

} // namespace inkora
