#include "platform/linux/XcbMenuRepeat.h"

#include "platform/PlatformLog.h"
#include "platform/linux/XcbCalls.h"

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

using xcbcalls::Reply;

constexpr char kPropertyName[] = "_INKORA_MENU_REPEAT";

} // namespace

XcbMenuRepeat::XcbMenuRepeat(xcb_connection_t *connection, xcb_window_t root) : m_connection(connection), m_root(root)
{
    m_atom = xcbcalls::atomOf(connection, kPropertyName);
}

// What a property of `window` notes: the holder's window and the keycode; none when `window` is gone.
XcbMenuRepeat::Note XcbMenuRepeat::noteOn(xcb_window_t window) const
{
    xcb_generic_error_t *error = nullptr; // a window that is gone: not an event for the owner's reader
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_atom, XCB_ATOM_WINDOW, 0, 2), &error));
    std::free(error);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return {};
    const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    Note note;
    note.holder = values[0];
    if (xcb_get_property_value_length(reply.get()) >= 8 && values[1] <= 255)
        note.keycode = xcb_keycode_t(values[1]);
    return note;
}

void XcbMenuRepeat::restoreLeftOff()
{
    if (m_atom == XCB_ATOM_NONE || m_keycode != 0)
        return;
    const Note note = noteOn(m_root);
    // A running holder's window names itself while it holds; an id the server gave out again names nothing.
    if (note.holder == 0 || noteOn(note.holder).holder == note.holder)
        return;
    putBackLeftOff(note);
}

void XcbMenuRepeat::putBackLeftOff(const Note &note)
{
    if (note.keycode != 0)
        setRepeat(note.keycode, true);
    xcb_delete_property(m_connection, m_root, m_atom);
    xcb_flush(m_connection);
    qCInfo(lcPlatform) << "reserveFunctionKey: Menu's autorepeat (key" << note.keycode
                       << ") was left off by a run that ended uncleanly; it repeats again";
}

bool XcbMenuRepeat::isOn(xcb_keycode_t keycode) const
{
    const Reply<xcb_get_keyboard_control_reply_t> control(
        xcb_get_keyboard_control_reply(m_connection, xcb_get_keyboard_control(m_connection), nullptr));
    return control && (control->auto_repeats[keycode / 8] & (1u << (keycode % 8))) != 0;
}

void XcbMenuRepeat::turnOff(xcb_keycode_t keycode)
{
    if (m_keycode != 0 || m_atom == XCB_ATOM_NONE || keycode == 0)
        return;
    // Its holder would hold Menu's grab: it is gone, and what is off now is not the user's choice.
    if (const Note left = noteOn(m_root); left.holder != 0)
        putBackLeftOff(left);
    if (!isOn(keycode))
        return; // the user's own setting
    if (m_holder == 0) {
        m_holder = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, 0, m_holder, m_root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    // Noted before it is turned off: a crash in between leaves it on, which is what the next start sets.
    const std::uint32_t note[] = {m_holder, keycode};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_holder, m_atom, XCB_ATOM_WINDOW, 32, 2, note);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_atom, XCB_ATOM_WINDOW, 32, 2, note);
    setRepeat(keycode, false);
    xcb_flush(m_connection);
    m_keycode = keycode;
}

void XcbMenuRepeat::restore()
{
    if (m_keycode == 0)
        return;
    setRepeat(m_keycode, true);
    xcb_delete_property(m_connection, m_root, m_atom);
    xcb_delete_property(m_connection, m_holder, m_atom);
    // Done before this returns: a start right after this run ends must not find it still noted.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_keycode = 0;
}

// For every keyboard: the core keyboard's controls go to each device of it.
void XcbMenuRepeat::setRepeat(xcb_keycode_t keycode, bool on)
{
    const std::uint32_t values[] = {keycode, on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF};
    xcb_change_keyboard_control(m_connection, XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, values);
}

} // namespace platform
