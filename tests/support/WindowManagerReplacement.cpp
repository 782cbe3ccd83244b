#include "tests/support/WindowManagerReplacement.h"

#include "tests/support/WaitFor.h"
#include "tests/support/XcbDisplay.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Disconnect
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

// What the window manager shows of itself and of one window, as the X server has it now.
class Reading
{
public:
    Reading() : m_connection(connectToDisplay(m_root))
    {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t *atom =
            m_root
                ? xcb_intern_atom_reply(m_connection.get(),
                                        xcb_intern_atom(m_connection.get(), 0, std::uint16_t(std::strlen(name)), name),
                                        nullptr)
                : nullptr;
        m_check = atom ? atom->atom : XCB_ATOM_NONE;
        std::free(atom);
    }

    [[nodiscard]] bool isConnected() const { return m_check != XCB_ATOM_NONE; }

    /// The window the window manager names itself by; 0 while none does.
    [[nodiscard]] std::uint32_t managerWindow()
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection.get(), xcb_get_property(m_connection.get(), 0, m_root, m_check, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        std::uint32_t window = 0;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            window = *static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return window;
    }

    [[nodiscard]] bool isViewable(std::uint32_t window)
    {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            m_connection.get(), xcb_get_window_attributes(m_connection.get(), window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    /// From now on, hears how `window` is moved between frames.
    void follow(std::uint32_t window)
    {
        m_window = window;
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection.get(), window, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr));
    }

    /// Whether the window followed was let go of (moved to the root window) and then put into a frame again, as heard
    /// so far. The window manager's windows may take the same ids as the old one's had: only the moves tell.
    [[nodiscard]] bool framedAnew()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection.get())) {
            if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY) {
                const auto *reparent = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
                if (reparent->window == m_window && reparent->parent == m_root)
                    m_letGo = true;
                else if (reparent->window == m_window && m_letGo)
                    m_framedAnew = true;
            }
            std::free(event);
        }
        return m_framedAnew;
    }

private:
    std::uint32_t m_root = 0;
    std::unique_ptr<xcb_connection_t, Disconnect> m_connection;
    xcb_atom_t m_check = XCB_ATOM_NONE;
    std::uint32_t m_window = 0;
    bool m_letGo = false;
    bool m_framedAnew = false;
};

/// Whether the process is gone or only waits to be reaped: detached, its parent is whoever adopts orphans.
bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 || line.mid(nameEnd + 2, 1) == "Z";
}

} // namespace

bool replaceWindowManager(std::uint32_t window)
{
    const QStringList command = qEnvironmentVariable("INKORA_TEST_WM").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Reading reading;
    if (command.isEmpty() || !reading.isConnected()) {
        ADD_FAILURE() << "no window manager to replace on the display (INKORA_TEST_WM, as scripts/test sets it)";
        return false;
    }
    reading.follow(window);

    // Its own settings, not the test's home: the folders the test made go with it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "TMPDIR"})
        environment.remove(QString::fromLatin1(name));
    for (const QString &setting :
         qEnvironmentVariable("INKORA_TEST_WM_ENV").split(QLatin1Char(' '), Qt::SkipEmptyParts))
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess manager;
    manager.setProgram(command.first());
    manager.setArguments(command.mid(1) << QStringLiteral("--replace"));
    manager.setProcessEnvironment(environment);
    manager.setStandardOutputFile(QProcess::nullDevice());
    manager.setStandardErrorFile(QProcess::nullDevice());
    const auto framed = [&] { return reading.framedAnew() && reading.managerWindow() && reading.isViewable(window); };
    // On a busy display the old one may not let go in the time the new one gives it (xfwm4 waits 15 s, then ends):
    // the old one goes later all the same, and leaves the display with none. A user starts it again; so do we.
    for (int attempt = 0; attempt < 3; ++attempt) {
        qint64 pid = 0;
        // Not a child of the test's: it runs on once the test ends.
        if (!manager.startDetached(&pid)) {
            ADD_FAILURE() << command.join(QLatin1Char(' ')).toStdString() << " --replace does not start";
            return false;
        }
        if (waitFor([&] { return framed() || hasEnded(pid); }, 40000) && framed())
            return true;
        if (!hasEnded(pid))
            break;
    }
    ADD_FAILURE() << "the new window manager does not show window " << window << " in a frame of its own";
    return false;
}
