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

// The window a property of `window` names; 0 when it names none or `window` is gone.
xcb_window_t XcbMenuRepeat::holderNamedBy(xcb_window_t window) const
{
    xcb_generic_error_t *error = nullptr; // a window that is gone: not an event for the owner's reader
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_atom, XCB_ATOM_WINDOW, 0, 1), &error));
    std::free(error);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

void XcbMenuRepeat::restoreLeftOff()
{
    if (m_atom == XCB_ATOM_NONE || m_off)
        return;
    const xcb_window_t holder = holderNamedBy(m_root);
    // A running holder's window names itself while it holds; an id the server gave out again names nothing.
    if (holder == 0 || holderNamedBy(holder) == holder)
        return;
    putBackLeftOff();
}

void XcbMenuRepeat::putBackLeftOff()
{
    setRepeat(true);
    xcb_delete_property(m_connection, m_root, m_atom);
    xcb_flush(m_connection);
    qCInfo(lcPlatform) << "reserveFunctionKey: Menu's autorepeat was left off by a run that ended uncleanly; it "
                          "repeats again";
}

bool XcbMenuRepeat::isOn() const
{
    const Reply<xcb_get_keyboard_control_reply_t> control(
        xcb_get_keyboard_control_reply(m_connection, xcb_get_keyboard_control(m_connection), nullptr));
    return control && (control->auto_repeats[kMenuKeycode / 8] & (1u << (kMenuKeycode % 8))) != 0;
}

void XcbMenuRepeat::turnOff()
{
    if (m_off || m_atom == XCB_ATOM_NONE)
        return;
    // Its holder would hold Menu's grab: it is gone, and what is off now is not the user's choice.
    if (holderNamedBy(m_root) != 0)
        putBackLeftOff();
    if (!isOn())
        return; // the user's own setting
    if (m_holder == 0) {
        m_holder = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, 0, m_holder, m_root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    // Noted before it is turned off: a crash in between leaves it on, which is what the next start sets.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_holder, m_atom, XCB_ATOM_WINDOW, 32, 1, &m_holder);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_atom, XCB_ATOM_WINDOW, 32, 1, &m_holder);
    setRepeat(false);
    xcb_flush(m_connection);
    m_off = true;
}

void XcbMenuRepeat::restore()
{
    if (!m_off)
        return;
    setRepeat(true);
    xcb_delete_property(m_connection, m_root, m_atom);
    xcb_delete_property(m_connection, m_holder, m_atom);
    // Done before this returns: a start right after this run ends must not find it still noted.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_off = false;
}

// For every keyboard: the core keyboard's controls go to each device of it.
void XcbMenuRepeat::setRepeat(bool on)
{
    const std::uint32_t values[] = {kMenuKeycode, on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF};
    xcb_change_keyboard_control(m_connection, XCB_KB_KEY | XCB_KB_AUTO_REPEAT_MODE, values);
}

} // namespace platform
