#pragma once

#include "platform/RawInput.h"

#include <QObject>
#include <QtGlobal>

#include <memory>

class AppDelegate;
class MRKODraw;
class MRKOEventTap;
namespace platform {
struct Event;
}

namespace inkora {

/// The modifier keys everywhere while the overlay shows (the Function key, the flashlight by Shift, the hand and
/// scissors previews, ghost mode's keys), whether the overlay takes the mouse, and the listen-only tap behind click
/// sounds and highlights. Works on its delegate through a reference.
class ModifierMonitors final
{
public:
    explicit ModifierMonitors(AppDelegate &app);
    ~ModifierMonitors();
    ModifierMonitors(const ModifierMonitors &) = delete;
    ModifierMonitors &operator=(const ModifierMonitors &) = delete;

    /// While the overlay shows: a modifier monitor on every keyboard and one on our windows where the display
    /// reports no raw input. The Menu key, which stands for Function, is ours meanwhile: it types nothing into the
    /// program that has the keyboard.
    void setUpFlagMonitors();
    void removeFlagMonitorsIfNeeded();
    [[nodiscard]] bool hasFlagMonitors() const;
    /// Passes the current event to the modifier-change handling; a press calls it once when modifiers changed.
    void handleFlagsChangedWithCurrentEvent();
    /// The Function (Menu) key, Shift, Ctrl and Super outside ghost mode; in ghost mode `handlePinnedFlagsChanged`.
    void handleFlagsChanged(const platform::Event &event);
    void handlePinnedFlagsChanged(const platform::Event &event);
    /// The flashlight by Shift: held, it shows while held; tapped within 0.3 s, it stays until the next press.
    void validateShiftWithEvent(const platform::Event &event);
    void validateDrawingInProgressWithEvent(const platform::Event &event);
    /// Every overlay window takes the mouse again; whiteboards turn opaque.
    void enableMouseEventsIfNeeded();
    /// Every overlay window lets clicks through; whiteboards turn semi-transparent.
    void disableMouseEventsIfNeeded();
    void stopDrawingIfNeeded();
    /// Whether the global event tap exists and is not suspended.
    [[nodiscard]] bool eventTapActive() const;
    /// Made once when wanted and trusted; resumed at each showing.
    void setUpEventTapMonitor();
    /// Suspends the tap unless click sounds are on.
    void suspendEventTapMonitorIfNeeded();
    void handleGlobalSoundEvent(const platform::Event &event);
    void handleGlobalMouseEvent(const platform::Event &event);

    [[nodiscard]] bool fnPressed() const { return m_fnPressed; }
    [[nodiscard]] bool cmdPressed() const { return m_cmdPressed; }
    [[nodiscard]] bool shftPressed() const { return m_shftPressed; }
    [[nodiscard]] const MRKOEventTap *eventTap() const { return m_eventTap.get(); }

private:
    /// Ctrl previews the hand and Super the scissors on the tool bar; otherwise the canvas's own action shows.
    void showAuxButtonsForFlags(quint64 flags, MRKODraw *canvas);
    void eventTapReceived(const platform::Event &event);

    AppDelegate &m_app; // the owner
    bool m_shftPressed = false;
    bool m_cmdPressed = false;
    bool m_fnPressed = false;
    double m_shftPressingTime = -1e300; // the distant past
    std::unique_ptr<MRKOEventTap> m_eventTap;
    std::unique_ptr<platform::RawInput::Monitor> m_flagsChangedGlobalMonitor;
    std::unique_ptr<platform::RawInput::Reservation> m_functionKey; // with the global monitor
    std::unique_ptr<QObject> m_flagsChangedLocalMonitor;
};

} // namespace inkora
