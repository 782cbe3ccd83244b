#pragma once

#include <cstdint>

struct xcb_connection_t;

/// Follows, on a connection of its own, whether a keyboard grab (a menu's) holds the keyboard that the top-level window
/// around `window` had: the server tells the window it leaves and the one it comes back to, and the focus stays.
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
