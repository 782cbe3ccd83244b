#include "platform/linux/XTestKeyHandOver.h"

#include "platform/KeySyms.h"
#include "platform/Keys.h"
#include "platform/PlatformLog.h"
#include "platform/RawInput.h"
#include "platform/Services.h"
#include "platform/linux/XcbCalls.h"

#include <QScopeGuard>

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace platform {

using namespace xcbcalls;

namespace {

using std::chrono::milliseconds;

// How often a waiting key looks again.
constexpr milliseconds kPoll{10};
// How long a key still held waits to come up: the X server takes no second press of a key that is down. Shorter than
// the keyboard's repeat delay.
constexpr milliseconds kReleaseWait{500};
// How long the window manager has to give a window the keyboard before the focus is set directly, and how long that
// has before the key is given up.
constexpr milliseconds kWindowManagerWait{500};
constexpr milliseconds kDirectWait{300};
// How long the keyboard has to come back before the hand-over counts as over all the same.
constexpr milliseconds kReturnWait{300};
// A phone sends a command per tap; more waiting than this is a flood.
constexpr std::size_t kMaxQueued = 32;

bool fake(xcb_connection_t *c, quint8 type, quint8 detail)
{
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_test_fake_input_checked(c, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0)));
    return !error;
}

QString hex(quint32 window)
{
    return QStringLiteral("0x%1").arg(window, 0, 16);
}

} // namespace

XTestKeyHandOver::XTestKeyHandOver(xcb_connection_t *connection) : m_connection(connection), m_spares(connection)
{
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    m_activeAtom = atomOf(connection, "_NET_ACTIVE_WINDOW");
    m_wmCheckAtom = atomOf(connection, "_NET_SUPPORTING_WM_CHECK");
    m_timer.setSingleShot(true);
    m_timer.setInterval(kPoll);
    connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

XTestKeyHandOver::~XTestKeyHandOver() = default;

bool XTestKeyHandOver::post(const Key &key)
{
    if (m_keys.size() >= kMaxQueued) {
        if (!m_overflowLogged)
            qCWarning(lcPlatform) << "XTestKeyHandOver: more than" << kMaxQueued
                                  << "keys wait for other programs' windows; further keys are dropped";
        m_overflowLogged = true;
        return false;
    }
    m_overflowLogged = false;
    m_keys.push_back(key);
    step();
    return true;
}

void XTestKeyHandOver::step()
{
    if (m_stepping)
        return;
    m_stepping = true;
    while (advance()) {
    }
    m_stepping = false;
    if (m_phase != Phase::Idle || !m_keys.empty())
        m_timer.start();
}

bool XTestKeyHandOver::advance()
{
    if (m_phase == Phase::Returning)
        return giveKeyboardBack();
    if (m_keys.empty()) {
        if (m_phase != Phase::Taking)
            return false;
        beginReturning();
        return true;
    }
    const Key key = m_keys.front();
    if (key.waitForRelease && isKeyDown(x11KeyCodeFromKeyCode(key.keyCode))) {
        if (!m_releaseWaiting) {
            m_releaseWaiting = true;
            m_releaseDeadline.setRemainingTime(kReleaseWait);
        }
        if (!m_releaseDeadline.hasExpired())
            return false;
    }
    if (key.window && !isViewable(key.window)) {
        qCWarning(lcPlatform) << "XTestKeyHandOver: window" << hex(key.window) << "is not on screen; key not sent";
        finishKey();
        return true;
    }
    if (sendIfHeldBy(key.keyCode, key.window)) {
        finishKey();
        return true;
    }
    return takeKeyboard(key.window);
}

bool XTestKeyHandOver::takeKeyboard(quint32 window)
{
    Q_ASSERT(m_phase != Phase::Returning);
    if (m_phase == Phase::Idle) {
        m_phase = Phase::Taking;
        // What holds the keyboard now gets it back. A window inside the window manager's active window is given it
        // by the window manager, which keeps its own account of who has the keyboard; another (ours, which it does
        // not manage) gets it directly. Without a window manager the focus may follow the pointer.
        const quint32 focus = focusWindow();
        const quint32 active = windowManager() ? activeWindow() : XCB_NONE;
        m_returnThroughWm = active != XCB_NONE && holdsKeyboard(active);
        if (m_returnThroughWm)
            m_returnTo = active;
        else if (focus == XCB_INPUT_FOCUS_POINTER_ROOT)
            m_returnTo = windowManager() ? XCB_NONE : focus;
        else
            m_returnTo = focus == XCB_NONE || focus == m_root ? XCB_NONE : focus;
    }
    if (m_asked == Asked::Nothing || m_askedFor != window) {
        m_askedFor = window;
        // The window manager is asked where a window it manages has the keyboard: it keeps its own account of who has
        // it. Where ours that it does not manage has it, or none does, the focus goes there and back directly, past a
        // window manager that never knew: one that names the window active already would ignore the request.
        const quint32 active = windowManager() ? activeWindow() : XCB_NONE;
        if (active != XCB_NONE && active != window && holdsKeyboard(active)) {
            askWindowManagerToActivate(window);
            m_asked = Asked::WindowManager;
            m_deadline.setRemainingTime(kWindowManagerWait);
        } else {
            setFocus(window);
            m_asked = Asked::Directly;
            m_deadline.setRemainingTime(kDirectWait);
        }
        return true; // a focus set directly holds already
    }
    if (!m_deadline.hasExpired())
        return false;
    if (m_asked == Asked::WindowManager) {
        setFocus(window);
        m_asked = Asked::Directly;
        m_deadline.setRemainingTime(kDirectWait);
        return true;
    }
    qCWarning(lcPlatform) << "XTestKeyHandOver: window" << hex(window) << "did not take the keyboard; key not sent";
    finishKey();
    return true;
}

void XTestKeyHandOver::finishKey()
{
    m_keys.pop_front();
    m_releaseWaiting = false;
    m_asked = Asked::Nothing;
    m_askedFor = 0;
}

void XTestKeyHandOver::beginReturning()
{
    Q_ASSERT(m_phase == Phase::Taking && m_keys.empty());
    const bool pointerRoot = m_returnTo == XCB_INPUT_FOCUS_POINTER_ROOT;
    if (m_returnTo == XCB_NONE || (!pointerRoot && !isViewable(m_returnTo))) {
        m_phase = Phase::Idle; // gone meanwhile: the keyboard stays where the key went
        return;
    }
    m_phase = Phase::Returning;
    if (m_returnThroughWm)
        askWindowManagerToActivate(m_returnTo);
    else
        setFocus(m_returnTo);
    m_deadline.setRemainingTime(kReturnWait);
}

bool XTestKeyHandOver::giveKeyboardBack()
{
    Q_ASSERT(m_phase == Phase::Returning);
    const bool back =
        m_returnTo == XCB_INPUT_FOCUS_POINTER_ROOT ? focusWindow() == m_returnTo : holdsKeyboard(m_returnTo);
    if (!back && !m_deadline.hasExpired())
        return false;
    if (!back)
        qCInfo(lcPlatform) << "XTestKeyHandOver: the keyboard did not come back to window" << hex(m_returnTo);
    m_phase = Phase::Idle;
    m_returnTo = XCB_NONE;
    return true;
}

bool XTestKeyHandOver::sendIfHeldBy(quint16 keyCode, quint32 window)
{
    // Nobody can move the keyboard between the look and the key.
    xcb_grab_server(m_connection);
    const auto ungrab = qScopeGuard([this] {
        xcb_ungrab_server(m_connection);
        xcb_flush(m_connection);
    });
    if (window && !holdsKeyboard(window))
        return false;
    const quint32 x11Key = x11KeyFor(keyCode);
    if (x11Key == 0) {
        char name[64] = {};
        (void)xkb_keysym_get_name(keysymOfKeyCode(keyCode), name, sizeof name);
        qCWarning(lcPlatform) << "XTestKeyHandOver: no key types" << name
                              << "and no key code is free to lend it; key code" << keyCode << "not sent";
    } else if (!sendKey(x11Key)) {
        qCWarning(lcPlatform) << "XTestKeyHandOver: the X server refused key" << x11Key;
    }
    return true;
}

quint32 XTestKeyHandOver::x11KeyFor(quint16 keyCode)
{
    if (const quint32 placed = x11KeyCodeFromKeyCode(keyCode); placed != 0 && placed <= 255)
        return placed;
    const quint32 keysym = keysymOfKeyCode(keyCode);
    return keysym != 0 ? m_spares.lend(keysym) : 0;
}

bool XTestKeyHandOver::sendKey(quint32 x11Key)
{
    if (!fake(m_connection, XCB_KEY_PRESS, quint8(x11Key)))
        return false;
    // The press comes back as raw input, and is no act of the user's.
    if (RawInput *raw = services().rawInput.get())
        raw->expectSentPress(EventType::KeyDown, keyCodeFromX11(quint8(x11Key)));
    return fake(m_connection, XCB_KEY_RELEASE, quint8(x11Key));
}

quint32 XTestKeyHandOver::focusWindow()
{
    return xcbcalls::focusWindow(m_connection);
}

bool XTestKeyHandOver::holdsKeyboard(quint32 window)
{
    // The focus may be on a child of the program's top-level window.
    return focusLiesIn(m_connection, window);
}

bool XTestKeyHandOver::isKeyDown(quint32 x11Key)
{
    const Reply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr));
    return keymap && (keymap->keys[x11Key / 8] & (1u << (x11Key % 8))) != 0;
}

bool XTestKeyHandOver::isViewable(quint32 window)
{
    return xcbcalls::isViewable(m_connection, window);
}

quint32 XTestKeyHandOver::windowManager()
{
    return windowManagerCheck(m_connection, m_root, m_wmCheckAtom);
}

quint32 XTestKeyHandOver::activeWindow()
{
    return propertyValue(m_connection, m_root, m_activeAtom, XCB_ATOM_WINDOW);
}

void XTestKeyHandOver::askWindowManagerToActivate(quint32 window)
{
    askToActivate(m_connection, m_root, m_activeAtom, window);
}

void XTestKeyHandOver::setFocus(quint32 window)
{
    // No timestamp: ours may be older than the last change of the focus, which the server would then keep.
    if (window == XCB_INPUT_FOCUS_POINTER_ROOT)
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    else
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

} // namespace platform
