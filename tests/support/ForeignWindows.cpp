/*
 * Creates and changes X windows through a connection of its own, separate from the program's.
 * Every change ends with a round trip, so the server has applied it before the method returns.
 */
#include "tests/support/ForeignWindows.h"

#include "tests/support/XcbDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

ForeignWindows::ForeignWindows()
{
    m_connection = connectToDisplay(m_root);
}

ForeignWindows::~ForeignWindows()
{
    xcb_disconnect(m_connection);
}

bool ForeignWindows::isConnected() const
{
    // root stays 0 when the display could not be reached.
    return m_root != 0;
}

std::uint32_t ForeignWindows::create(bool mapped)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    const std::uint32_t overrideRedirect = 1;
    // A 50x50 window at (10, 10). Mapped windows are override-redirect so that the window manager
    // leaves them alone; unmapped ones are created with no attributes.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 10, 10, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, mapped ? XCB_CW_OVERRIDE_REDIRECT : 0,
                      mapped ? &overrideRedirect : nullptr);
    if (mapped)
        xcb_map_window(m_connection, window);
    roundTrip();
    return window;
}

void ForeignWindows::setProperty(std::uint32_t window, const char *name, std::uint32_t type, std::uint32_t value)
{
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (atom)
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom->atom, type, 32, 1, &value);
    std::free(atom);
    roundTrip();
}

void ForeignWindows::setClass(std::uint32_t window, const QByteArray &instance, const QByteArray &windowClass)
{
    // WM_CLASS holds two NUL-terminated strings: the instance first, then the class.
    const QByteArray value = instance + '\0' + windowClass + '\0';
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        std::uint32_t(value.size()), value.constData());
    roundTrip();
}

void ForeignWindows::destroy(std::uint32_t window)
{
    xcb_destroy_window(m_connection, window);
    roundTrip();
}

void ForeignWindows::reparent(std::uint32_t window, std::uint32_t parent)
{
    // A parent of 0 means the root window.
    xcb_reparent_window(m_connection, window, parent ? parent : m_root, 0, 0);
    roundTrip();
}

void ForeignWindows::unmap(std::uint32_t window)
{
    xcb_unmap_window(m_connection, window);
    roundTrip();
}

void ForeignWindows::roundTrip()
{
    // GetInputFocus has a reply, so waiting for it flushes the connection and makes the server
    // process every earlier request first.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
