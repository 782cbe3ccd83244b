/*
 * Finds where a tray shows a process's status icon and ends a helper left on the session bus.
 * statusIconOf first looks for an XEmbed window owned by the process. Failing that, it asks the
 * StatusNotifierWatcher on the session bus whether a host holds an item of the process, and if so
 * it finds the icon on a screenshot of the top panel. Each bus helper opens its own named session
 * connection through SessionBus, which disconnects it at the end of the scope.
 */
#include "tests/support/DesktopPanel.h"

#include "platform/HelperLink.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbDisplay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QStringList>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// This name serves both as the watcher's bus name and as the interface whose properties are read.
constexpr auto kWatcher = "org.kde.StatusNotifierWatcher";

/// A connection to the session bus of the test's own, closed when done.
class SessionBus
{
public:
    // Connects under the fixed kName; two live instances would share the one connection, because
    // Qt returns an existing connection for a name.
    SessionBus() : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kName)) {}
    ~SessionBus() { QDBusConnection::disconnectFromBus(kName); }
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    QDBusConnection &connection() { return m_connection; }

private:
    static inline const QString kName = QStringLiteral("inkora-test-desktop-panel");
    QDBusConnection m_connection;
};

} // namespace

bool panelTrayHostsItemOf(qint64 pid)
{
    SessionBus session;
    QDBusConnection &bus = session.connection();
    // A plain call: an interface object would read the watcher's introspection into a cache that outlives the test.
    const auto property = [&](const char *name) {
        QDBusMessage get =
            QDBusMessage::createMethodCall(QLatin1String(kWatcher), QStringLiteral("/StatusNotifierWatcher"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QLatin1String(kWatcher) << QLatin1String(name);
        const QDBusMessage reply = bus.call(get);
        // A reply without arguments yields a null QVariant, which reads as false or as an empty
        // list below.
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
    };
    if (!property("IsStatusNotifierHostRegistered").toBool())
        return false;
    // Each item is "<its connection>/<its path>".
    for (const QString &item : property("RegisteredStatusNotifierItems").toStringList()) {
        // The text before the first '/': ":1.42/StatusNotifierItem" gives ":1.42".
        const QString service = item.section(u'/', 0, 0);
        // The item belongs to pid when the bus reports that process as the owner of the item's
        // connection.
        if (bus.interface() && bus.interface()->servicePid(service).value() == quint32(pid))
            return true;
    }
    return false;
}

QRect workArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the result is a null QRect.
    return screen ? screen->availableGeometry() : QRect();
}

namespace {

// xcb replies are allocated with malloc, so they are freed with std::free; a null reply needs no
// free.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

/// A viewable window of the process below the root's children, in root coordinates: what an XEmbed tray embedded.
std::optional<QRect> embeddedWindowOf(qint64 pid)
{
    // root stays 0 when the display cannot be reached, and the guard still disconnects c.
    std::uint32_t root = 0;
    xcb_connection_t *c = connectToDisplay(root);
    const auto done = qScopeGuard([c] { xcb_disconnect(c); });
    if (!root)
        return std::nullopt;
    const QByteArray name("_NET_WM_PID");
    const Reply<xcb_intern_atom_reply_t> pidAtom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, quint16(name.size()), name.constData()), nullptr), &std::free);
    if (!pidAtom)
        return std::nullopt;
    std::vector<xcb_window_t> level;
    const Reply<xcb_query_tree_reply_t> top(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!top)
        return std::nullopt;
    level.assign(xcb_query_tree_children(top.get()),
                 xcb_query_tree_children(top.get()) + xcb_query_tree_children_length(top.get()));
    // Breadth first: level starts with the root's children, and each pass examines their children,
    // down to six levels below them.
    for (int depth = 0; depth < 6 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (const xcb_window_t window : level) {
            const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr),
                                                     &std::free);
            if (!tree)
                continue;
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                const xcb_window_t child = xcb_query_tree_children(tree.get())[i];
                // Every child is queued for the next level, whether or not it belongs to pid.
                next.push_back(child);
                const Reply<xcb_get_property_reply_t> owner(
                    xcb_get_property_reply(c, xcb_get_property(c, 0, child, pidAtom->atom, XCB_ATOM_CARDINAL, 0, 1),
                                           nullptr),
                    &std::free);
                // The property must be exactly one 32-bit cardinal, 4 bytes, equal to pid.
                if (!owner || xcb_get_property_value_length(owner.get()) != 4 ||
                    *static_cast<const std::uint32_t *>(xcb_get_property_value(owner.get())) != quint32(pid))
                    continue;
                const Reply<xcb_get_window_attributes_reply_t> attributes(
                    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, child), nullptr), &std::free);
                const Reply<xcb_get_geometry_reply_t> geometry(
                    xcb_get_geometry_reply(c, xcb_get_geometry(c, child), nullptr), &std::free);
                const Reply<xcb_translate_coordinates_reply_t> place(
                    xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, child, root, 0, 0), nullptr),
                    &std::free);
                // The first matching child that is viewable, and whose geometry and root position
                // could be read, wins.
                if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry && place)
                    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
            }
        }
        level = std::move(next);
    }
    return std::nullopt;
}

/// The first thing drawn right of the middle of the panel along the top, whose middle its expanding separator keeps
/// plain.
std::optional<QRect> firstMarkRightOfThePanelsMiddle()
{
    // The panel along the top reserves the strip above the work area, so its height is the work
    // area's top; under 8 pixels counts as no panel.
    const int height = workArea().top();
    const QImage shot = screenshot();
    if (height < 8 || shot.isNull())
        return std::nullopt;
    const int middle = shot.width() / 2;
    // The panel's background colour, sampled at its middle, which the expanding separator keeps
    // plain.
    const QRgb plain = shot.pixel(middle, height / 2);
    const auto drawn = [&](int x) {
        // Leaves 2 pixels at the top and bottom out of the check, so the panel's edges do not
        // count as drawn.
        for (int y = 2; y < height - 2; ++y) {
            if (shot.pixel(x, y) != plain)
                return true;
        }
        return false;
    };
    int left = middle;
    while (left < shot.width() && !drawn(left))
        ++left;
    int right = left;
    while (right < shot.width() && drawn(right))
        ++right;
    // For example, drawn columns 1010 to 1033 give QRect(1010, 0, 24, height). Reaching the
    // screen's edge, or a mark narrower than 4 pixels, gives none.
    if (left == shot.width() || right - left < 4)
        return std::nullopt;
    return QRect(left, 0, right - left, height);
}

} // namespace

std::optional<QRect> statusIconOf(qint64 pid)
{
    // An XEmbed window is checked first, because it is the process's own window with an exact
    // place.
    if (const std::optional<QRect> embedded = embeddedWindowOf(pid))
        return embedded;
    if (!panelTrayHostsItemOf(pid))
        return std::nullopt;
    return firstMarkRightOfThePanelsMiddle();
}

void endHelperOnSessionBus()
{
    SessionBus session;
    QDBusConnectionInterface *bus = session.connection().interface();
    if (!bus || !bus->isServiceRegistered(QLatin1String(platform::helperlink::kHelperId)))
        return;
    // Sends SIGTERM and then waits up to 20 s for the helper's name to leave the bus; whether it
    // left is not reported.
    const quint32 pid = bus->servicePid(QLatin1String(platform::helperlink::kHelperId)).value();
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    (void)waitFor([&] { return !bus->isServiceRegistered(QLatin1String(platform::helperlink::kHelperId)).value(); },
                  20000);
}
