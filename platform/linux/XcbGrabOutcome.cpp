#include "platform/linux/XcbGrabOutcome.h"

#include <utility>

namespace platform {

void XcbGrabOutcome::removeTopLevel(xcb_window_t window)
{
    m_topLevels.erase(window);
    if (m_focusTop == window)
        m_focusTop = XCB_NONE; // gone, or inside another that tells as the focus moves
}

bool XcbGrabOutcome::read(const xcb_focus_in_event_t &event)
{
    const bool grab = event.mode == XCB_NOTIFY_MODE_GRAB || event.mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
    const bool began = grab && !m_grabbed;
    const bool ended = !grab && m_grabbed;
    m_grabbed = grab;
    if (began && !m_startTop)
        m_startTop = m_focusTop;
    const bool focusMoved = event.mode == XCB_NOTIFY_MODE_NORMAL || event.mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
    // The focus left a top-level window for another: the FocusIn that follows names it, if it is followed.
    if ((event.response_type & 0x7f) == XCB_FOCUS_OUT && focusMoved && m_topLevels.count(event.event) &&
        (event.detail == XCB_NOTIFY_DETAIL_NONLINEAR || event.detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL))
        m_focusTop = kElsewhere;
    // The focus a window set (not a grab's) enters the top-level window it lies in, or goes to no window. The events of
    // a grab's end go to where it lies, as it was moved meanwhile.
    if ((event.response_type & 0x7f) == XCB_FOCUS_IN && event.mode != XCB_NOTIFY_MODE_GRAB &&
        event.detail != XCB_NOTIFY_DETAIL_POINTER) {
        if (event.event == m_root)
            m_focusTop = XCB_NONE;
        else if (event.detail <= XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL && m_topLevels.count(event.event))
            m_focusTop = event.event;
    }
    return ended;
}

void XcbGrabOutcome::focusFound(xcb_window_t window)
{
    // Nothing told of the focus since it went there, before a grab began: it lay there as the grab began too.
    if (m_focusTop == kElsewhere && m_startTop == kElsewhere)
        m_startTop = window;
    m_focusTop = window;
}

std::optional<xcb_window_t> XcbGrabOutcome::settled()
{
    if (m_grabbed || !m_startTop)
        return std::nullopt;
    const xcb_window_t start = *std::exchange(m_startTop, std::nullopt);
    // Ended where no answer told yet: no window to name.
    return m_focusTop != start && m_focusTop != kElsewhere ? m_focusTop : XCB_NONE;
}

} // namespace platform
