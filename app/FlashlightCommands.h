#pragma once

#include <QRectF>

class AppDelegate;
class MRKODraw;
namespace platform {
struct Event;
}

namespace inkora {

/// The flashlight, magnifier and whiteboard commands over every canvas, and their rows of the action table. Works on
/// its delegate through a reference.
class FlashlightCommands final
{
public:
    explicit FlashlightCommands(AppDelegate &app);
    ~FlashlightCommands();
    FlashlightCommands(const FlashlightCommands &) = delete;
    FlashlightCommands &operator=(const FlashlightCommands &) = delete;

    void registerFlashlightActions();
    [[nodiscard]] MRKODraw *drawViewWithDarkOverlay() const;
    /// The canvas with the flashlight; without one, switches it on and answers the canvas under the pointer.
    MRKODraw *drawViewWithDarkOverlayForceEnableIfNeeded();
    /// Every canvas that has the flashlight on switches it off; the tool bar's light goes off.
    void removeAllDarkOverlaysIfNeeded();
    /// Off everywhere when on anywhere, else on under the pointer.
    void toggleDarkOverlay();
    /// The magnifier toggle of the command, Option during a selective flashlight and smart zoom: answers whether
    /// it acted.
    bool toggleMagnifyGIfNeeded();
    void flashlightWithEvent(const platform::Event *sender);
    void magnifyGWithEvent(const platform::Event *sender);
    void whiteboardWithEvent(const platform::Event *sender);
    void toggleWhiteboard(const platform::Event *sender);
    /// At least one display shows its whiteboard.
    void validateAllWhiteboards();
    /// Every display shows its whiteboard again, and whiteboard mode starts.
    void enableAllWhiteboards();

    [[nodiscard]] bool magFlashlightEnabledByShortcut() const { return m_magFlashlightEnabledByShortcut; }
    void setMagFlashlightEnabledByShortcut(bool enabled) { m_magFlashlightEnabledByShortcut = enabled; }

private:
    AppDelegate &m_app; // the owner
    bool m_magFlashlightEnabledByShortcut = false;
    bool m_magFlashlightHasMagnification = false;
};

} // namespace inkora
