/*
 * Reads the server's modifier map and keyboard mapping over a connection it does not own, keeping
 * a table of X modifier bits by keycode and the keycode that types Menu. read() refreshes both,
 * and callers pass incoming events to isKeymapChange() to learn when to call it again.
 */
#include "platform/linux/XcbModifierKeys.h"

#include "platform/linux/XcbCalls.h"
#include "platform/linux/XcbSpareKeys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>

namespace platform {

using xcbcalls::Reply;

XcbModifierKeys::XcbModifierKeys(xcb_connection_t *connection) : m_connection(connection) {}

bool XcbModifierKeys::isKeymapChange(const xcb_generic_event_t *event)
{
    // The top bit of response_type marks an event sent by another client; masking it off lets a
    // sent MappingNotify count too.
    if ((event->response_type & 0x7f) != XCB_MAPPING_NOTIFY)
        return false;
    const auto request = reinterpret_cast<const xcb_mapping_notify_event_t *>(event)->request;
    return request == XCB_MAPPING_KEYBOARD || request == XCB_MAPPING_MODIFIER;
}

bool XcbModifierKeys::read()
{
    readModifierMap();
    return readMenu();
}

void XcbModifierKeys::readModifierMap()
{
    const Reply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!map)
        return;
    // Cleared only once a reply has arrived, so a failed request keeps the previous table; a
    // keycode listed under two modifiers keeps the later modifier's bit.
    m_modifierOf.fill(0);
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            // Zero entries pad a modifier's row up to keycodes_per_modifier and name no key. With
            // 2 per modifier, Control (modifier 2) has its keycodes at codes[4] and codes[5], each
            // stored as 1 << 2 = 0x4.
            if (const xcb_keycode_t code = codes[modifier * perModifier + i])
                m_modifierOf[code] = quint16(1u << modifier);
        }
    }
}

bool XcbModifierKeys::readMenu()
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const quint32 min = setup->min_keycode;
    const quint32 max = setup->max_keycode;
    const Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, xcb_keycode_t(min), quint8(max - min + 1)), nullptr));
    if (!map || map->keysyms_per_keycode == 0)
        return false;
    const int perKey = map->keysyms_per_keycode;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(map.get());
    xcb_keycode_t menu = 0;
    // Only the first two keysyms of each key, its plain and shifted levels, are checked, and the
    // loop stops at the first match, so the lowest keycode wins.
    for (quint32 code = min; code <= max && menu == 0; ++code) {
        const xcb_keysym_t *of = keysyms + (code - min) * perKey;
        // A key code lent for a moment to type Menu is no key of the keyboard.
        if (std::find(of, of + std::min(perKey, 2), xcb_keysym_t(XKB_KEY_Menu)) != of + std::min(perKey, 2) &&
            !XcbSpareKeys::isLent(code))
            menu = xcb_keycode_t(code);
    }
    // Compared before storing, so read() reports a move of Menu only, never a change of the
    // modifier table.
    const bool changed = menu != m_menu;
    m_menu = menu;
    return changed;
}

} // namespace platform
