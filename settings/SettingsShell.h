#pragma once

#include "foundation/ShellSlot.h"

#include <QWidget>
#include <QtGlobal>

#include <memory>

class MRKODraw;

namespace inkora {

enum class SettingFollowUp : quint8;

/// What a Preferences control asks the shell to reread once it has written its setting.
enum class PreferenceUpdate : quint8 {
    FontSize,
    BadgeFontSize,
    ClearScreenWhenHides,
    SaveBeforeQuit, // and saves the drawings across quits, or stops doing so
    SplashMethod,
    QuickArrowHeadStyle,
    EraserSize,
    LimitMouseFPS,
    ConstantArrowHeadSize,
    ArrowHeadRatio,
    QuickArrowHeadSize,
    CursorHaloOpacity,
    CursorHaloSize,
    FadeTime,
    FlashlightRadius,
    FlashlightEdgeSmoothness,
    MagnifyToggleScale,
};

/// What the Preferences, the options window and the presets ask of the application shell; the overlay's windows,
/// canvases and flags come from `inkora::overlay()`. The shell hands its implementation over when it starts; until then
/// every question gets the answer written here, as if no application delegate existed.
class SettingsShell
{
public:
    virtual ~SettingsShell() = default;

    // The overlay
    /// The canvas whose flashlight or magnifier is on.
    [[nodiscard]] virtual MRKODraw *drawViewWithDarkOverlay() const { return nullptr; }
    virtual void closeAllDrawableScreens() {}
    /// Asks, then quits; without a delegate the program quits at once.
    virtual void terminate();
    /// Whether buttons describe themselves on hover.
    [[nodiscard]] virtual bool useToolTips() const { return false; }
    [[nodiscard]] virtual bool wantsCursorHaloToShowInGhostMode() const { return false; }

    // Settings the shell applies
    /// Whether an application delegate runs: only it takes the live copies of plain settings.
    [[nodiscard]] virtual bool appliesSettings() const { return false; }
    /// What a changed setting of the table asks beyond its live copy, where the shell holds it.
    virtual void runSettingFollowUp(SettingFollowUp) {}
    virtual void applyPreferenceUpdate(PreferenceUpdate) {}
    /// Moves the overlay windows to the level the Preferences' menu chose, and stores it.
    virtual void setAppLevel(int) {}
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

    /// The About and Feedback panes of the options window; none without a shell.
    [[nodiscard]] virtual std::unique_ptr<QWidget> makeAboutPane() const { return nullptr; }
    [[nodiscard]] virtual std::unique_ptr<QWidget> makeFeedbackPane() const { return nullptr; }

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
