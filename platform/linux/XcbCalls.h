#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

/// The few X requests that the window system, the synthetic input and the key hand-over all make, each answered
/// synchronously on the connection given.
namespace platform::xcbcalls {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
/// An xcb reply or error, freed with it.
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

/// The atom of the name, made when it does not exist yet; XCB_ATOM_NONE when the server does not answer.
[[nodiscard]] xcb_atom_t atomOf(xcb_connection_t *c, const char *name);
/// The 32-bit values of a property of the type, at most `count`; empty when it is not set or not of that type.
[[nodiscard]] std::vector<quint32> propertyValues(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                                  xcb_atom_t type, quint32 count = 4096);
/// The first 32-bit value of the property; 0 when it is not set or not of that type.
[[nodiscard]] quint32 propertyValue(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
/// Whether `window` exists and its property (of type WINDOW) names `window` itself, as a client marks a window to show
/// that it still runs: a window gone, or one another client made with the same id, does not.
[[nodiscard]] bool namesItself(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property);
/// The running window manager's own window, which the root window names in _NET_SUPPORTING_WM_CHECK (`checkAtom`) and
/// which names itself there too; XCB_NONE where none runs: one that ended leaves the root's name behind, for a window
/// gone or one another client made with its id since.
[[nodiscard]] xcb_window_t windowManagerCheck(xcb_connection_t *c, xcb_window_t root, xcb_atom_t checkAtom);
/// Whether the window is mapped and all its ancestors are: a window that is gone is not.
[[nodiscard]] bool isViewable(xcb_connection_t *c, xcb_window_t window);
/// The window with the input focus: a window, XCB_NONE or XCB_INPUT_FOCUS_POINTER_ROOT.
[[nodiscard]] xcb_window_t focusWindow(xcb_connection_t *c);
/// The focused window, then its parents, up to the child of the root window; empty when the focus is on no window
/// (nothing, the pointer's root, the root window itself).
[[nodiscard]] std::vector<xcb_window_t> focusAndAncestors(xcb_connection_t *c);
/// Whether the focus is `window` or lies inside it.
[[nodiscard]] bool focusLiesIn(xcb_connection_t *c, xcb_window_t window);
/// Asks the window manager to activate `window` (a client window) as a pager asks, which every window manager
/// grants, and with no timestamp, which stands for the server's time: one of ours, older than the last change of the
/// focus, would have the server refuse the window manager.
void askToActivate(xcb_connection_t *c, xcb_window_t root, xcb_atom_t activeWindowAtom, xcb_window_t window);

} // namespace platform::xcbcalls
