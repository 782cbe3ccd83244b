#include "platform/linux/XTestSyntheticInput.h"

#include "platform/Keys.h"
#include "platform/PlatformLog.h"
#include "platform/linux/XTestKeyHandOver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

constexpr quint8 kLeftButton = 1;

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

XTestSyntheticInput::XTestSyntheticInput(xcb_connection_t *connection)
    : m_connection(connection), m_keys(std::make_unique<XTestKeyHandOver>(connection))
{
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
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
    const bool ok = fake(m_connection, XCB_BUTTON_PRESS, kLeftButton, XCB_NONE, 0, 0) &&
                    fake(m_connection, XCB_BUTTON_RELEASE, kLeftButton, XCB_NONE, 0, 0);
    xcb_flush(m_connection);
    return ok;
}

bool XTestSyntheticInput::postKeystroke(quint16 keyCode, qint64 processId, quint64 given)
{
    const quint32 x11Key = x11KeyCodeFromKeyCode(keyCode);
    if (x11Key == 0 || x11Key > 255) {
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
    return m_keys->post({x11Key, window, false});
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
    // The key being forwarded is usually still held: it goes once it has come up.
    return m_keys->post({x11Key, window, true});
}

bool XTestSyntheticInput::isHandingOver() const
{
    return m_keys->isHandingOver();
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

bool XTestSyntheticInput::isOwnWindow(quint32 window)
{
    const std::vector<quint32> pid =
        cardinalsOf(m_connection, window, atomOf(m_connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    return !pid.empty() && qint64(pid.front()) == QCoreApplication::applicationPid();
}

bool NullSyntheticInput::unavailable()
{
    if (!m_logged)
        qCInfo(lcPlatform) << "SyntheticInput: no X server; synthetic input is not sent";
    m_logged = true;
    return false;
}

} // namespace platform
