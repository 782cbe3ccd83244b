#include "platform/linux/XcbGrabWatch.h"

#include "platform/linux/XcbCalls.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace platform {

using namespace xcbcalls;

namespace {

// Windows asked to be configured whose answers never came (a window manager that ended meanwhile): the oldest go.
constexpr std::size_t kMaxAsked = 16;

constexpr std::uint32_t kTopLevelEvents = XCB_EVENT_MASK_FOCUS_CHANGE;
// Its destruction too: the server may give its id to another program's window afterwards.
constexpr std::uint32_t kFocusWindowEvents = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

} // namespace

XcbGrabWatch::XcbGrabWatch(xcb_connection_t *connection, xcb_window_t root, Handler judged, Forget forgetEnd)
    : m_connection(connection), m_root(root), m_judged(std::move(judged)), m_forgetEnd(std::move(forgetEnd)),
      m_outcome(root)
{
    const std::uint32_t rootMask = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootMask);
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            m_outcome.addTopLevel(children[i]);
            follow(children[i], kTopLevelEvents);
        }
    }
    const std::vector<xcb_window_t> focus = focusAndAncestors(connection);
    if (!focus.empty())
        m_outcome.setFocusTopLevel(focus.back());
    followFocus();
    xcb_flush(connection);
}

XcbGrabWatch::~XcbGrabWatch()
{
    for (const xcb_window_t window : m_asked)
        xcb_destroy_window(m_connection, window);
    xcb_flush(m_connection);
}

bool XcbGrabWatch::read(const xcb_generic_event_t &event)
{
    // An event the server sent after it answered where the focus was comes after that answer.
    if (m_focusAsked && std::int16_t(std::uint16_t(event.sequence - std::uint16_t(*m_focusAsked))) >= 0)
        readAskedFocus();
    switch (event.response_type & 0x7f) {
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        return readFocus(reinterpret_cast<const xcb_focus_in_event_t &>(event));
    case XCB_CREATE_NOTIFY: {
        const auto &created = reinterpret_cast<const xcb_create_notify_event_t &>(event);
        if (created.parent != m_root || std::find(m_asked.begin(), m_asked.end(), created.window) != m_asked.end())
            return false;
        m_outcome.addTopLevel(created.window);
        follow(created.window, kTopLevelEvents);
        askFocus(created.window);
        return true;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto &reparented = reinterpret_cast<const xcb_reparent_notify_event_t &>(event);
        if (reparented.event != m_root)
            return false;
        if (reparented.parent == m_root) {
            m_outcome.addTopLevel(reparented.window);
            follow(reparented.window, kTopLevelEvents);
            askFocus(reparented.window);
        } else {
            m_outcome.removeTopLevel(reparented.window); // into a frame
        }
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto &destroyed = reinterpret_cast<const xcb_destroy_notify_event_t &>(event);
        if (destroyed.event == m_root)
            m_outcome.removeTopLevel(destroyed.window);
        m_focusWindows.erase(destroyed.window);
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<const xcb_configure_notify_event_t &>(event).window;
        if (std::find(m_asked.begin(), m_asked.end(), window) == m_asked.end())
            return false;
        answered(window);
        return true;
    }
    default:
        return false;
    }
}

bool XcbGrabWatch::caughtUp()
{
    if (m_focusAsked) {
        readAskedFocus();
        return true;
    }
    if (!m_focusUnknown)
        return false;
    followFocus();
    return true;
}

// The mask replaces the one this connection selected on the window before.
void XcbGrabWatch::follow(xcb_window_t window, std::uint32_t mask)
{
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
}

// A grab that begins and ends inside the top-level window with the focus (IceWM's window menu, on a button of the
// frame) sends its events to the windows inside it only, the one with the focus among them.
void XcbGrabWatch::followFocus()
{
    m_focusUnknown = false;
    const xcb_window_t focus = focusWindow(m_connection);
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == m_root || m_focusWindows.count(focus))
        return;
    m_focusWindows.insert(focus);
    follow(focus, kFocusWindowEvents);
    xcb_flush(m_connection);
}

// A window made and given the focus at once may have had it before the server took our wish for its focus events:
// where the focus is, asked after, tells.
void XcbGrabWatch::askFocus(xcb_window_t newTopLevel)
{
    m_newTopLevels.insert(newTopLevel);
    if (!m_focusAsked)
        m_focusAsked = xcb_get_input_focus(m_connection).sequence;
    xcb_flush(m_connection);
}

void XcbGrabWatch::readAskedFocus()
{
    const Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus_cookie_t{*m_focusAsked}, nullptr));
    m_focusAsked.reset();
    const std::set<xcb_window_t> added = std::exchange(m_newTopLevels, {});
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return;
    // Up to the child of the root window; one that went meanwhile tells nothing.
    for (xcb_window_t window = focus->focus; window != XCB_NONE && window != m_root;) {
        if (added.count(window)) {
            m_outcome.focusFound(window);
            return;
        }
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        window = tree ? tree->parent : XCB_NONE;
    }
}

bool XcbGrabWatch::readFocus(const xcb_focus_in_event_t &event)
{
    if (event.mode == XCB_NOTIFY_MODE_GRAB && !m_outcome.grabbed() && m_outcome.endUnjudged() && m_forgetEnd &&
        m_forgetEnd())
        m_outcome.forgetEnd();
    if (m_outcome.read(event))
        askForAnswer();
    // The focus a window set moved: into which window below the ones followed, the server tells when asked.
    if (event.mode == XCB_NOTIFY_MODE_NORMAL || event.mode == XCB_NOTIFY_MODE_WHILE_GRABBED)
        m_focusUnknown = true;
    return true;
}

// A window of ours that is never mapped, to be made wider. The window manager decides on that as it decides on any
// window's size, when it comes to the request in its turn; where none runs, the server answers at once. Not one
// window for every request: the window manager may answer one request twice (a synthetic event), or a window manager
// that ends may leave one unanswered.
void XcbGrabWatch::askForAnswer()
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(m_connection, 0, window, m_root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const std::uint32_t width = 2; // a change: the same size would be no configuration to answer
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH, &width);
    m_asked.push_back(window);
    if (m_asked.size() > kMaxAsked) {
        xcb_destroy_window(m_connection, m_asked.front());
        m_asked.pop_front();
    }
    xcb_flush(m_connection);
}

void XcbGrabWatch::answered(xcb_window_t window)
{
    const bool latest = window == m_asked.back();
    // Answers come in order: those asked before it are not needed any more.
    while (!m_asked.empty()) {
        const xcb_window_t asked = m_asked.front();
        m_asked.pop_front();
        xcb_destroy_window(m_connection, asked);
        if (asked == window)
            break;
    }
    xcb_flush(m_connection);
    if (!latest)
        return;
    if (const std::optional<xcb_window_t> moved = m_outcome.settled())
        m_judged(*moved);
}

} // namespace platform
