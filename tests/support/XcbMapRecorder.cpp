/*
 * Tracks the place of each direct child of the root from substructure events and records each such
 * window's first map. The constructor subscribes on the root and sets m_root only when that
 * succeeds; otherwise isConnected is false and firstMaps returns the empty list without reading.
 * firstMaps drains queued events, updates m_places in event order, and appends to m_firstMaps,
 * which only grows.
 */
#include "tests/support/XcbMapRecorder.h"

#include "tests/support/XcbDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

XcbMapRecorder::XcbMapRecorder()
{
    std::uint32_t root = 0;
    m_connection = connectToDisplay(root);
    if (root == 0)
        return;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so a refused selection leaves m_root at 0 instead of failing silently later.
    xcb_generic_error_t *error = xcb_request_check(
        m_connection, xcb_change_window_attributes_checked(m_connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::free(error);
        return;
    }
    m_root = root;
}

XcbMapRecorder::~XcbMapRecorder()
{
    xcb_disconnect(m_connection);
}

bool XcbMapRecorder::isConnected() const
{
    return m_root != 0 && !xcb_connection_has_error(m_connection);
}

const std::vector<XcbMapRecorder::FirstMap> &XcbMapRecorder::firstMaps()
{
    if (!isConnected())
        return m_firstMaps;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            if (created->parent == m_root)
                m_places[created->window] = QRect(created->x, created->y, created->width, created->height);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configured = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            // Only configure events reported on the root, that is for its own children, update
            // places.
            if (configured->event == m_root)
                m_places[configured->window] =
                    QRect(configured->x, configured->y, configured->width, configured->height);
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto *reparented = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
            if (reparented->parent == m_root)
                m_places[reparented->window] = QRect(reparented->x, reparented->y, 0, 0); // size unknown
            else
                m_places.erase(reparented->window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            const auto place = m_places.find(mapped->window);
            // m_mapped counts each id once, so a window unmapped and mapped again is not recorded
            // twice; one with no known place is skipped.
            if (mapped->event == m_root && place != m_places.end() && m_mapped.insert(mapped->window).second)
                m_firstMaps.push_back({mapped->window, place->second});
            break;
        }
        case XCB_DESTROY_NOTIFY:
            m_places.erase(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
            break;
        default:
            break;
        }
    }
    return m_firstMaps;
}
