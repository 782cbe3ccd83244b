/*
 * Watches other programs' windows over an X connection of its own, telling each watch's handler
 * which program a window belongs to (class, pid, client leader, transient-for). A handler hears
 * this once when the watch begins, again when one of those properties changes, and finally when
 * the window is destroyed. create() opens the connection and looks up the atoms, and a socket
 * notifier on it drives readEvents(). watch() selects events on the window, reads it once and
 * returns a Watch that keeps this object alive. Entries are owned by their watches and listed here
 * weakly; unwatch() deselects a window once no live entry names it.
 */
#include "platform/linux/XcbProgramWatches.h"

#include "platform/linux/XcbCalls.h"

#include <QByteArray>
#include <QList>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <vector>

namespace platform {

using namespace xcbcalls;

namespace {

using PropertyReply = Reply<xcb_get_property_reply_t>;

// The first 32-bit value, or 0 when the property is unset, missing or of another format, so an
// unset leader or transient-for reads as 0.
quint32 firstValue(const PropertyReply &reply)
{
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

} // namespace

struct XcbProgramWatches::Entry
{
    quint32 window = 0;
    Handler handler;
    // Once set, the first reading queued by watch() is dropped because an event has already
    // answered.
    bool told = false; // since the watch began
    // Set once the handler has heard that the window is gone; tell() passes over the entry after
    // that.
    bool destroyed = false;
};

struct XcbProgramWatches::Private
{
    xcb_connection_t *connection = nullptr;
    xcb_atom_t pid = XCB_ATOM_NONE;
    xcb_atom_t leader = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<std::weak_ptr<Entry>> entries; // owned by the watches

    // The notifier goes first, so it stops watching the socket before xcb_disconnect closes it.
    ~Private()
    {
        notifier.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    bool namesProgram(xcb_atom_t atom) const
    {
        // Only these four properties, the ones read() takes, make a watched window be read again.
        return atom == pid || atom == leader || atom == XCB_ATOM_WM_CLASS || atom == XCB_ATOM_WM_TRANSIENT_FOR;
    }

    std::vector<std::shared_ptr<Entry>> entriesOf(quint32 window)
    {
        std::vector<std::shared_ptr<Entry>> found;
        for (const std::weak_ptr<Entry> &weak : entries) {
            if (const std::shared_ptr<Entry> entry = weak.lock(); entry && entry->window == window)
                found.push_back(entry);
        }
        return found;
    }

    // The four properties in one round trip; window 0 when the window is gone.
    FrontmostWindow read(xcb_window_t window)
    {
        // All four requests are sent before any reply is awaited, so together they cost one round
        // trip. WM_CLASS is asked for 256 four-byte units, which is up to 1024 bytes.
        const std::array<xcb_get_property_cookie_t, 4> cookies{
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            xcb_get_property(connection, 0, window, pid, XCB_ATOM_CARDINAL, 0, 1),
            xcb_get_property(connection, 0, window, leader, XCB_ATOM_WINDOW, 0, 1),
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1)};
        std::array<PropertyReply, 4> replies;
        bool gone = false;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            // A window that is gone answers BadWindow: taken and freed with the reply.
            xcb_generic_error_t *error = nullptr;
            replies[i].reset(xcb_get_property_reply(connection, cookies[i], &error));
            const Reply<xcb_generic_error_t> taken(error);
            // A single missing reply counts the whole window as gone, and read() then returns
            // window 0.
            gone = gone || error || !replies[i];
        }
        if (gone)
            return {};
        return {applicationIdOfClass(classIn(replies[0].get())), qint64(firstValue(replies[1])), window,
                firstValue(replies[2]), firstValue(replies[3])};
    }

    // Once GetInputFocus is answered, the server has sent every event that came before the answer,
    // so catchUp() can then poll them all.
    void roundTrip() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
};

class XcbProgramWatches::Watch final : public WindowSystem::Monitor
{
public:
    Watch(std::shared_ptr<XcbProgramWatches> owner, std::shared_ptr<Entry> entry)
        : m_owner(std::move(owner)), m_entry(std::move(entry))
    {}
    ~Watch() override
    {
        // The entry is dropped before unwatch(), so the window stays selected only if another
        // watch still holds an entry for it.
        const quint32 window = m_entry->window;
        m_entry.reset();
        m_owner->unwatch(window);
    }
    Q_DISABLE_COPY_MOVE(Watch)

    void catchUp() override { m_owner->catchUp(); }
    [[nodiscard]] bool isWatching() const override { return m_owner->isConnected(); }

private:
    std::shared_ptr<XcbProgramWatches> m_owner; // the connection lives as long as a watch does
    std::shared_ptr<Entry> m_entry;
};

XcbProgramWatches::XcbProgramWatches(std::unique_ptr<Private> d) : d(std::move(d)) {}

XcbProgramWatches::~XcbProgramWatches() = default;

std::shared_ptr<XcbProgramWatches> XcbProgramWatches::create()
{
    return create(xcb_connect(nullptr, nullptr));
}

std::shared_ptr<XcbProgramWatches> XcbProgramWatches::create(xcb_connection_t *connection)
{
    auto d = std::make_unique<Private>();
    d->connection = connection;
    // Returning here destroys d, whose destructor disconnects even a connection that failed; a
    // null connection is skipped.
    if (!d->connection || xcb_connection_has_error(d->connection))
        return nullptr;
    d->pid = atomOf(d->connection, "_NET_WM_PID");
    d->leader = atomOf(d->connection, "WM_CLIENT_LEADER");
    if (d->pid == XCB_ATOM_NONE || d->leader == XCB_ATOM_NONE)
        return nullptr;
    auto watches = std::shared_ptr<XcbProgramWatches>(new XcbProgramWatches(std::move(d)));
    watches->d->notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(watches->d->connection), QSocketNotifier::Read);
    QObject::connect(watches->d->notifier.get(), &QSocketNotifier::activated,
                     [self = watches.get()] { self->readEvents(); });
    return watches;
}

std::unique_ptr<WindowSystem::Monitor> XcbProgramWatches::watch(quint32 window, Handler handler)
{
    if (!window || !isConnected())
        return nullptr;
    auto entry = std::make_shared<Entry>(Entry{window, std::move(handler)});
    // Expired entries are pruned here and in unwatch(), so the list grows only with live watches.
    std::erase_if(d->entries, [](const std::weak_ptr<Entry> &weak) { return weak.expired(); });
    d->entries.push_back(entry);
    // Selected before it is read: a change after the reading comes as an event.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->connection, window, XCB_CW_EVENT_MASK, &mask);
    const FrontmostWindow first = d->read(window);
    // The first reading is delivered on a later turn of the event loop, so the caller already has
    // the Watch when the handler runs. Using the notifier as context drops the call once the
    // object is gone.
    QTimer::singleShot(0, d->notifier.get(), [weak = std::weak_ptr<Entry>(entry), first] {
        // A change heard meanwhile is newer than this reading.
        const std::shared_ptr<Entry> entry = weak.lock();
        if (!entry || entry->told)
            return;
        entry->told = true;
        // A window already gone at the reading (window 0) marks the entry destroyed, so a later
        // DestroyNotify is not passed on again.
        entry->destroyed = !first.window;
        const Handler handler = entry->handler; // the handler may end the watch
        handler(first);
    });
    return std::make_unique<Watch>(shared_from_this(), std::move(entry));
}

QString XcbProgramWatches::classIn(const xcb_get_property_reply_t *wmClass)
{
    if (!wmClass || wmClass->format != 8)
        return {};
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(wmClass)),
                           xcb_get_property_value_length(wmClass));
    // WM_CLASS holds the instance and the class, each ending in a NUL: "xterm\0XTerm\0" splits
    // into "xterm", "XTerm" and "", which gives "XTerm". A single string gives an empty class.
    const QList<QByteArray> parts = value.split('\0');
    return parts.size() >= 2 ? QString::fromUtf8(parts.at(1)) : QString();
}

QString XcbProgramWatches::applicationIdOfClass(const QString &windowClass)
{
    return windowClass == QLatin1String("InkoraHelper") ? QStringLiteral("com.Inkora.InkoraHelper") : windowClass;
}

bool XcbProgramWatches::isConnected() const
{
    return !xcb_connection_has_error(d->connection);
}

void XcbProgramWatches::catchUp()
{
    if (!isConnected())
        return;
    d->roundTrip();
    readEvents();
}

void XcbProgramWatches::readEvents()
{
    const std::shared_ptr<XcbProgramWatches> self = shared_from_this(); // a handler may end the last watch
    // Reading a program waits for its answer, while further events queue up where the notifier does not see them:
    // read until none is left.
    for (;;) {
        std::vector<quint32> changed;
        std::set<quint32> destroyed;
        bool any = false;
        // Each pass drains the queue first, collecting each changed window once and every
        // destroyed window, and only then answers them.
        while (xcb_generic_event_t *raw = xcb_poll_for_event(d->connection)) {
            any = true;
            const Reply<xcb_generic_event_t> event(raw);
            switch (event->response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
                if (d->namesProgram(property->atom) &&
                    std::find(changed.begin(), changed.end(), property->window) == changed.end())
                    changed.push_back(property->window);
                break;
            }
            case XCB_DESTROY_NOTIFY:
                destroyed.insert(reinterpret_cast<const xcb_destroy_notify_event_t *>(event.get())->window);
                break;
            default:
                break; // errors too: a window destroyed before its watch began or ended
            }
        }
        // On a broken connection the notifier is disabled, so no further reads are tried, and
        // isWatching() reports false for every watch.
        if (!isConnected()) {
            d->notifier->setEnabled(false);
            return;
        }
        // The outer loop ends only when a pass found no event at all.
        if (!any)
            return;
        // In the server's order: what a window told before it was destroyed comes first.
        for (const quint32 window : changed) {
            // A window that both changed and was destroyed in one pass is told only of its
            // destruction. Windows that no watch names any more are not read.
            if (destroyed.count(window) || d->entriesOf(window).empty())
                continue;
            // If the reading finds the window gone, nothing is said yet; its DestroyNotify tells
            // the handlers in a later pass.
            if (const FrontmostWindow now = d->read(window); now.window)
                tell(window, now);
        }
        for (const quint32 window : destroyed)
            tell(window, {});
    }
}

void XcbProgramWatches::tell(quint32 window, const FrontmostWindow &program)
{
    // entriesOf() returns owning pointers, which keep each entry alive while its handler runs,
    // even if the handler ends its watch.
    for (const std::shared_ptr<Entry> &entry : d->entriesOf(window)) {
        if (entry->destroyed)
            continue;
        entry->told = true;
        entry->destroyed = !program.window;
        const Handler handler = entry->handler; // the handler may end the watch
        handler(program);
    }
}

void XcbProgramWatches::unwatch(quint32 window)
{
    std::erase_if(d->entries, [](const std::weak_ptr<Entry> &weak) { return weak.expired(); });
    // Another watch of the same window keeps its events selected, and a broken connection is sent
    // no request.
    if (!d->entriesOf(window).empty() || !isConnected())
        return;
    // A window destroyed meanwhile answers BadWindow, which only says so.
    const quint32 none = 0;
    // A mask of 0 clears only this connection's selection on the window; other clients' selections
    // are their own.
    xcb_change_window_attributes(d->connection, window, XCB_CW_EVENT_MASK, &none);
    xcb_flush(d->connection);
}

} // namespace platform
