#pragma once

#include <xcb/xcb.h>

namespace platform {

inline constexpr xcb_keycode_t kMenuKeycode = 135; // evdev Menu + 8: stands in for the Function key

/// Menu's autorepeat on the whole display: off while Menu is reserved, then back to the user's own setting. While it
/// is off, a property of the root window says that the user had it on and names a window of the holder, so that a
/// start after a crash, a kill or a lost connection, which leave it off, gives the user back what they had.
class XcbMenuRepeat final
{
public:
    /// `connection`: not owned, outlives this.
    XcbMenuRepeat(xcb_connection_t *connection, xcb_window_t root);
    XcbMenuRepeat(const XcbMenuRepeat &) = delete;
    XcbMenuRepeat &operator=(const XcbMenuRepeat &) = delete;

    /// Turns the autorepeat on again where a holder that is gone left it off.
    void restoreLeftOff();
    /// Turns it off if it is on. Called while Menu's grab is ours, so no running holder can have noted it off.
    void turnOff();
    /// Back on if turnOff() turned it off.
    void restore();

private:
    [[nodiscard]] xcb_window_t holderNamedBy(xcb_window_t window) const;
    [[nodiscard]] bool isOn() const;
    void putBackLeftOff();
    void setRepeat(bool on);

    xcb_connection_t *m_connection = nullptr; // not owned
    xcb_window_t m_root = 0;
    xcb_atom_t m_atom = 0;
    xcb_window_t m_holder = 0; // ours, made when first needed
    bool m_off = false;        // turned off by us
};

} // namespace platform
