/*
 * Records the latest core and XInput key and button presses that reach Qt's connection in a ring,
 * so that reached() can later say whether a press with a given server time came to this process.
 * The native event filter only watches and always returns false, so Qt still handles every event.
 * The constructor takes XInput's major opcode to recognise that extension's generic events;
 * without the extension, only core events are kept.
 */
#include "platform/linux/XcbOwnPresses.h"

#include "platform/Keys.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

// The pointer's buttons that are presses here; the others (the middle one, the wheel) choose nothing.
std::optional<EventType> buttonPress(quint32 button)
{
    // In X's numbering, 1 is the left button and 3 the right; 2 and 4 upward, the wheel among
    // them, are never kept.
    switch (button) {
    case 1:
        return EventType::LeftMouseDown;
    case 3:
        return EventType::RightMouseDown;
    default:
        return std::nullopt;
    }
}

} // namespace

XcbOwnPresses::XcbOwnPresses(xcb_connection_t *connection)
{
    if (const xcb_query_extension_reply_t *xi = xcb_get_extension_data(connection, &xcb_input_id); xi && xi->present)
        m_inputOpcode = xi->major_opcode;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbOwnPresses::~XcbOwnPresses()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XcbOwnPresses::reached(EventType type, quint16 keyCode, quint32 time) const
{
    // Only the first m_kept slots hold presses, so the defaults of a fresh ring (KeyDown at time
    // 0) never match. A button press matches by type and time alone, since its keyCode is stored
    // as 0.
    return std::any_of(m_presses.begin(), m_presses.begin() + std::ptrdiff_t(m_kept), [&](const Press &press) {
        return press.time == time && press.type == type && (type != EventType::KeyDown || press.keyCode == keyCode);
    });
}

bool XcbOwnPresses::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Masking off the sent-event bit lets a press that another client sent count as one of ours.
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        keep(EventType::KeyDown, keyCodeFromX11(key->detail), key->time);
        break;
    }
    case XCB_BUTTON_PRESS: {
        const auto *button = reinterpret_cast<const xcb_button_press_event_t *>(event);
        if (const std::optional<EventType> type = buttonPress(button->detail))
            keep(*type, 0, button->time);
        break;
    }
    case XCB_GE_GENERIC: {
        const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        // With no XInput opcode (0), no generic event is taken for one of XInput's.
        if (!m_inputOpcode || ge->extension != m_inputOpcode)
            break;
        // A key press and a button press of a device keep their detail and time at the same place.
        const auto *device = reinterpret_cast<const xcb_input_key_press_event_t *>(event);
        if (ge->event_type == XCB_INPUT_KEY_PRESS) {
            keep(EventType::KeyDown, keyCodeFromX11(device->detail), device->time);
        } else if (ge->event_type == XCB_INPUT_BUTTON_PRESS) {
            if (const std::optional<EventType> type = buttonPress(device->detail))
                keep(*type, 0, device->time);
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void XcbOwnPresses::keep(EventType type, quint16 keyCode, quint32 time)
{
    // Once the ring is full, the oldest slot is overwritten: the 33rd press lands in slot 0 and
    // the first is forgotten, while m_kept stays at 32.
    m_presses[m_next] = {type, keyCode, time};
    m_next = (m_next + 1) % m_presses.size();
    m_kept = std::min(m_kept + 1, m_presses.size());
}

} // namespace platform
