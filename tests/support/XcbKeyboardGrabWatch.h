#pragma once

#include <cstdint>

struct xcb_connection_t;

/// Follows, on a connection of its own, whether a keyboard grab (a menu's) holds the keyboard that `window` had, or the
/// top-level window around it: the server tells the window it leaves and the one it comes back to, and the focus
/// stays. A grab inside the frame (IceWM's window menu) shows to the window with the focus only.
class XcbKeyboardGrabWatch
{
public:
    explicit XcbKeyboardGrabWatch(std::uint32_t window);
    ~XcbKeyboardGrabWatch();
    XcbKeyboardGrabWatch(const XcbKeyboardGrabWatch &) = delete;
    XcbKeyboardGrabWatch &operator=(const XcbKeyboardGrabWatch &) = delete;

    /// As the server has told so far.
    [[nodiscard]] bool grabbed();

private:
    xcb_connection_t *m_connection = nullptr;
    bool m_grabbed = false;
};
