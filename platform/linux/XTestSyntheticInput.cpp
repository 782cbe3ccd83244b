#include "platform/linux/XTestSyntheticInput.h"

#include "platform/KeySyms.h"
#include "platform/Keys.h"
#include "platform/PlatformLog.h"
#include "platform/RawInput.h"
#include "platform/Services.h"
#include "platform/linux/XTestKeyHandOver.h"
#include "platform/linux/XcbCalls.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform {

using namespace xcbcalls;

namespace {

constexpr quint8 kLeftButton = 1;

bool fake(xcb_connection_t *c, quint8 type, quint8 detail, xcb_window_t root, qint16 x, qint16 y)
{
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_test_fake_input_checked(c, type, detail, XCB_CURRENT_TIME, root, x, y, 0)));
    return !error;
}

} // namespace

std::unique_ptr<XTestSyntheticInput> XTestSyntheticInput::create()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t *c = x11->connection();
    const Reply<xcb_test_get_version_reply_t> version(
        xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 2), nullptr));
    if (!version) {
        qCInfo(lcPlatform) << "XTestSyntheticInput: the X server has no XTEST; synthetic input is off";
        return nullptr;
    }
    return std::make_unique<XTestSyntheticInput>(c);
}

XTestSyntheticInput::XTestSyntheticInput(xcb_connection_t *connection)
    : m_connection(connection), m_keys(std::make_unique<XTestKeyHandOver>(connection))
{
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    m_pidAtom = atomOf(connection, "_NET_WM_PID");
}

XTestSyntheticInput::~XTestSyntheticInput() = default;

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
    const bool pressed = fake(m_connection, XCB_BUTTON_PRESS, kLeftButton, XCB_NONE, 0, 0);
    // The press comes back as raw input, and is no act of the user's.
    if (pressed) {
        if (RawInput *raw = services().rawInput.get())
            raw->expectSentPress(EventType::LeftMouseDown);
    }
    const bool ok = pressed && fake(m_connection, XCB_BUTTON_RELEASE, kLeftButton, XCB_NONE, 0, 0);
    xcb_flush(m_connection);
    return ok;
}

bool XTestSyntheticInput::postKeystroke(quint16 keyCode, qint64 processId, quint64 given)
{
    if (!isTypeable(keyCode)) {
        qCWarning(lcPlatform) << "postKeystroke: no X key for key code" << keyCode << "; nothing sent";
        return false;
    }
    quint32 window = quint32(given);
    if (!window && processId != 0) {
        window = windowOfProcess(processId);
        if (!window)
            qCWarning(lcPlatform) << "postKeystroke: no window of process" << processId
                                  << "; the key goes to the focused window";
    }
    if (window && isOwnWindow(window)) {
        qCWarning(lcPlatform) << "postKeystroke: window" << QStringLiteral("0x%1").arg(window, 0, 16)
                              << "is ours, not another program's; key code" << keyCode << "not sent";
        return false;
    }
    return m_keys->post({keyCode, window, false});
}

bool XTestSyntheticInput::forwardKeystroke(quint16 keyCode, qint64 processId, quint64 given)
{
    if (!isTypeable(keyCode)) {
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
    // The key being forwarded is usually still held: it goes once it has come up.
    return m_keys->post({keyCode, window, true});
}

bool XTestSyntheticInput::isTypeable(quint16 keyCode)
{
    // A keysym that no key types has a key code lent to it when the key goes.
    const quint32 x11Key = x11KeyCodeFromKeyCode(keyCode);
    return (x11Key != 0 && x11Key <= 255) || keysymOfKeyCode(keyCode) != 0;
}

bool XTestSyntheticInput::isHandingOver() const
{
    return m_keys->isHandingOver();
}

quint32 XTestSyntheticInput::windowOfProcess(qint64 processId)
{
    xcb_connection_t *c = m_connection;
    for (const quint32 window : propertyValues(c, m_root, atomOf(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        if (qint64(propertyValue(c, window, m_pidAtom, XCB_ATOM_CARDINAL)) == processId)
            return window;
    }
    return 0;
}

bool XTestSyntheticInput::isOwnWindow(quint32 window)
{
    return qint64(propertyValue(m_connection, window, m_pidAtom, XCB_ATOM_CARDINAL)) ==
           QCoreApplication::applicationPid();
}

bool NullSyntheticInput::unavailable()
{
    if (!m_logged)
        qCInfo(lcPlatform) << "SyntheticInput: no X server; synthetic input is not sent";
    m_logged = true;
    return false;
}

} // namespace platform
