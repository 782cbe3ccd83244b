#include "platform/linux/XTestSyntheticInput.h"

#include "platform/Keys.h"
#include "platform/PlatformLog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

constexpr quint8 kLeftButton = 1;
// How long a forwarded key waits for the other program's window to take the keyboard, twice at most: 20 x 10 ms.
constexpr int kFocusPolls = 20;
constexpr unsigned long kFocusPollMilliseconds = 10;
// How long a forwarded key waits for its own key to come up: 50 x 10 ms, shorter than the keyboard's repeat delay.
constexpr int kReleasePolls = 50;

xcb_atom_t atomOf(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::vector<quint32> cardinalsOf(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<quint32> values;
    if (property == XCB_ATOM_NONE)
        return values;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

bool fake(xcb_connection_t *c, quint8 type, quint8 detail, xcb_window_t root, qint16 x, qint16 y)
{
    xcb_generic_error_t *error =
        xcb_request_check(c, xcb_test_fake_input_checked(c, type, detail, XCB_CURRENT_TIME, root, x, y, 0));
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

} // namespace

std::unique_ptr<XTestSyntheticInput> XTestSyntheticInput::create()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t *c = x11->connection();
    xcb_test_get_version_reply_t *version = xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 2), nullptr);
    const bool present = version != nullptr;
    std::free(version);
    if (!present) {
        qCInfo(lcPlatform) << "XTestSyntheticInput: the X server has no XTEST; synthetic input is off";
        return nullptr;
    }
    return std::make_unique<XTestSyntheticInput>(c);
}

XTestSyntheticInput::XTestSyntheticInput(xcb_connection_t *connection) : m_connection(connection)
{
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

bool XTestSyntheticInput::movePointerTo(QPointF p)
{
    const bool ok =
        fake(m_connection, XCB_MOTION_NOTIFY, 0, m_root, qint16(std::lround(p.x())), qint16(std::lround(p.y())));
    xcb_flush(m_connection);
    return ok;
}

bool XTestSyntheticInput::clickAt(QPointF p)
{
    if (!movePointerTo(p))
        return false;
    const bool ok = fake(m_connection, XCB_BUTTON_PRESS, kLeftButton, XCB_NONE, 0, 0) &&
                    fake(m_connection, XCB_BUTTON_RELEASE, kLeftButton, XCB_NONE, 0, 0);
    xcb_flush(m_connection);
    return ok;
}

bool XTestSyntheticInput::postKeystroke(quint16 keyCode, qint64 processId)
{
    const quint32 x11Key = x11KeyCodeFromKeyCode(keyCode);
    if (x11Key == 0 || x11Key > 255) {
        qCWarning(lcPlatform) << "postKeystroke: no X key for key code" << keyCode << "; nothing sent";
        return false;
    }
    if (processId != 0) {
        if (const quint32 window = windowOfProcess(processId))
            activate(window);
        else
            qCWarning(lcPlatform) << "postKeystroke: no window of process" << processId
                                  << "; the key goes to the focused window";
    }
    return sendKey(x11Key);
}

bool XTestSyntheticInput::forwardKeystroke(quint16 keyCode, qint64 processId, quint64 given)
{
    const quint32 x11Key = x11KeyCodeFromKeyCode(keyCode);
    if (x11Key == 0 || x11Key > 255) {
        qCWarning(lcPlatform) << "forwardKeystroke: no X key for key code" << keyCode << "; nothing sent";
        return false;
    }
    quint32 window = quint32(given);
    if (!window && processId > 0 && processId != QCoreApplication::applicationPid())
        window = windowOfProcess(processId);
    if (!window || isOwnWindow(window)) {
        qCWarning(lcPlatform) << "forwardKeystroke: no window of another program (process" << processId
                              << ") to send key code" << keyCode << "to; nothing sent";
        return false;
    }
    // The key being forwarded is usually still held: the X server takes no second press of a key that is down, so the
    // other program would get only the release. Its release comes to us first; held past the repeat delay, the
    // keyboard's own repeats reach the other program once it has the focus.
    for (int i = 0; i < kReleasePolls && isKeyDown(x11Key); ++i)
        QThread::msleep(kFocusPollMilliseconds);
    // The key goes where the focus is: only once the other program has it, or it would come back to us. The window
    // manager is asked first; without one (or when it declines) the focus is set directly.
    const auto waitForFocus = [this, window] {
        for (int i = 0; i < kFocusPolls; ++i) {
            if (hasFocus(window))
                return true;
            QThread::msleep(kFocusPollMilliseconds);
        }
        return hasFocus(window);
    };
    if (!hasFocus(window)) {
        activate(window);
        if (!waitForFocus()) {
            xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
            xcb_flush(m_connection);
            if (!waitForFocus()) {
                qCWarning(lcPlatform) << "forwardKeystroke: the window of process" << processId
                                      << "did not take the keyboard; nothing sent";
                return false;
            }
        }
    }
    return sendKey(x11Key);
}

bool XTestSyntheticInput::sendKey(quint32 x11Key)
{
    const bool ok = fake(m_connection, XCB_KEY_PRESS, quint8(x11Key), XCB_NONE, 0, 0) &&
                    fake(m_connection, XCB_KEY_RELEASE, quint8(x11Key), XCB_NONE, 0, 0);
    xcb_flush(m_connection);
    return ok;
}

quint32 XTestSyntheticInput::windowOfProcess(qint64 processId)
{
    xcb_connection_t *c = m_connection;
    const xcb_atom_t clientList = atomOf(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = atomOf(c, "_NET_WM_PID");
    for (const quint32 window : cardinalsOf(c, m_root, clientList, XCB_ATOM_WINDOW)) {
        const std::vector<quint32> pid = cardinalsOf(c, window, wmPid, XCB_ATOM_CARDINAL);
        if (!pid.empty() && qint64(pid.front()) == processId)
            return window;
    }
    return 0;
}

void XTestSyntheticInput::activate(quint32 window)
{
    xcb_connection_t *c = m_connection;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atomOf(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // from a pager: the window manager does as asked
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

bool XTestSyntheticInput::isOwnWindow(quint32 window)
{
    const std::vector<quint32> pid =
        cardinalsOf(m_connection, window, atomOf(m_connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    return !pid.empty() && qint64(pid.front()) == QCoreApplication::applicationPid();
}

bool XTestSyntheticInput::hasFocus(quint32 window)
{
    xcb_connection_t *c = m_connection;
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    xcb_window_t current = focus ? focus->focus : xcb_window_t(XCB_NONE);
    std::free(focus);
    // Up from the focused window: it may be a child of the program's top-level window.
    for (int depth = 0; depth < 32 && current != XCB_NONE && current != XCB_INPUT_FOCUS_POINTER_ROOT; ++depth) {
        if (current == window)
            return true;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, current), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_NONE);
        const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_NONE);
        std::free(tree);
        if (parent == root)
            return false;
        current = parent;
    }
    return false;
}

bool XTestSyntheticInput::isKeyDown(quint32 x11Key)
{
    xcb_query_keymap_reply_t *keymap = xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr);
    const bool down = keymap && (keymap->keys[x11Key / 8] & (1u << (x11Key % 8))) != 0;
    std::free(keymap);
    return down;
}

bool NullSyntheticInput::unavailable()
{
    if (!m_logged)
        qCInfo(lcPlatform) << "SyntheticInput: no X server; synthetic input is not sent";
    m_logged = true;
    return false;
}

} // namespace platform
