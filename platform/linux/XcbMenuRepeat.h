#pragma once

#include <xcb/xcb.h>

namespace platform {

/// The autorepeat of Menu's key on the whole display: off while Menu is reserved, then back to the user's own
/// setting. While it is off, a property of the root window says that the user had it on, names a window of the holder
/// and the keycode, so that a start after a crash, a kill or a lost connection, which leave it off, gives the user back
/// what they had.
class XcbMenuRepeat final
{
public:
    /// `connection`: not owned, outlives this.
    XcbMenuRepeat(xcb_connection_t *connection, xcb_window_t root);
    XcbMenuRepeat(const XcbMenuRepeat &) = delete;
    XcbMenuRepeat &operator=(const XcbMenuRepeat &) = delete;

    /// Turns the autorepeat on again where a holder that is gone left it off.
    void restoreLeftOff();
    /// Turns it off for the key if it is on. Called while Menu's grab is ours, so no running holder can have noted it
    /// off.
    void turnOff(xcb_keycode_t keycode);
    /// Back on for the key that turnOff() turned it off for, if it did.
    void restore();

private:
    struct Note
    {
        xcb_window_t holder = 0;
        xcb_keycode_t keycode = 0;
    };
    [[nodiscard]] Note noteOn(xcb_window_t window) const;
    [[nodiscard]] bool isOn(xcb_keycode_t keycode) const;
    void putBackLeftOff(const Note &note);
    void setRepeat(xcb_keycode_t keycode, bool on);

    xcb_connection_t *m_connection = nullptr; // not owned
    xcb_window_t m_root = 0;
    xcb_atom_t m_atom = 0;
    xcb_window_t m_holder = 0;   // ours, made when first needed
    xcb_keycode_t m_keycode = 0; // whose autorepeat we turned off; 0 for none
};

} // namespace platform
