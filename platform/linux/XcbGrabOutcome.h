#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <set>

namespace platform {

/// Judges keyboard grabs by how they end, from the focus events one connection reads on the root window, on every
/// top-level window and on the window with the focus, in the server's order: a grab that ends with the focus in another
/// top-level window than the one that had it as the grab began moved the focus there. A window manager may give the
/// focus only after it let go of the keyboard (openbox, xfwm4, kwin), or move it while it holds the keyboard and move
/// it back after it let go, as its switcher is cancelled (IceWM): the end is judged once whoever decides on the windows
/// has done with the key that ended the grab (settled()). Grabs that follow one another before that are one.
class XcbGrabOutcome
{
public:
    explicit XcbGrabOutcome(xcb_window_t root) : m_root(root) {}

    /// A child of the root window, as made or put there.
    void addTopLevel(xcb_window_t window) { m_topLevels.insert(window); }
    /// One that was destroyed, or put into another window.
    void removeTopLevel(xcb_window_t window);
    /// The top-level window with the focus as the watch begins; 0 for none.
    void setFocusTopLevel(xcb_window_t window) { m_focusTop = window; }
    /// The top-level window the focus lies in, as the server answered in order with the events read: one followed too
    /// late to see the focus enter it.
    void focusFound(xcb_window_t window);

    /// Reads a FocusIn or FocusOut event; true when a grab of the keyboard ended with it.
    bool read(const xcb_focus_in_event_t &event);
    /// Whether a grab holds the keyboard, as the events read so far tell.
    [[nodiscard]] bool grabbed() const { return m_grabbed; }
    /// Whether a grab ended that is not judged yet: one that begins now is judged with it.
    [[nodiscard]] bool endUnjudged() const { return !m_grabbed && m_startTop.has_value(); }
    /// The grab that ended is not judged: one that begins next is judged from the focus as it begins.
    void forgetEnd() { m_startTop.reset(); }
    /// Once the window manager has done with what came before: the top-level window that a grab ended since moved the
    /// focus to, 0 where it stayed or went to no window; none where no grab ended, or where one holds the keyboard
    /// again, which is judged with it as it ends. Judged once.
    [[nodiscard]] std::optional<xcb_window_t> settled();

private:
    // The focus went to a top-level window not followed yet: where, only the server's answer tells.
    static constexpr xcb_window_t kElsewhere = ~xcb_window_t(0);

    xcb_window_t m_root = XCB_NONE;
    std::set<xcb_window_t> m_topLevels;
    xcb_window_t m_focusTop = XCB_NONE; // holds the focus a window set, which a grab leaves; 0 for none, or kElsewhere
    std::optional<xcb_window_t> m_startTop; // had it as a grab began, until the grab is judged
    bool m_grabbed = false;
};

} // namespace platform
