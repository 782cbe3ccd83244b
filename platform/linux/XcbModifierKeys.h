#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>

#include <array>

namespace platform {

/// The keys that act as modifiers in the server's keymap, read by what they type rather than by the keycodes of one
/// keyboard driver: the keycodes of each X modifier, and the key that types Menu, which stands in for the Function
/// key. Read again on every change of the keymap (MappingNotify, which reaches every connection uninvited).
class XcbModifierKeys final
{
public:
    /// `connection`: not owned, outlives this.
    explicit XcbModifierKeys(xcb_connection_t *connection);

    /// Reads the modifier map and Menu's keycode from the server; a part that cannot be read keeps what it had.
    /// True when Menu's keycode changed.
    bool read();
    /// Whether the event tells of a change of the keyboard's keymap or modifier map.
    [[nodiscard]] static bool isKeymapChange(const xcb_generic_event_t *event);

    /// The X modifier bit (XCB_MOD_MASK_*) of the keycode; 0 for a key of no modifier.
    [[nodiscard]] quint16 modifierOf(quint8 keycode) const { return m_modifierOf[keycode]; }
    /// The lowest keycode that types Menu, plain or shifted; 0 when no key does.
    [[nodiscard]] xcb_keycode_t menuKeycode() const { return m_menu; }

private:
    void readModifierMap();
    [[nodiscard]] bool readMenu();

    xcb_connection_t *m_connection = nullptr; // not owned
    std::array<quint16, 256> m_modifierOf{};
    xcb_keycode_t m_menu = 0;
};

} // namespace platform
