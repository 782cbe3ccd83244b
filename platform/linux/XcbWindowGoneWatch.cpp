#include "platform/linux/XcbWindowGoneWatch.h"

#include "platform/linux/XcbCalls.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <optional>

namespace platform {

using namespace xcbcalls;

namespace {

// Server times wrap after 49 days: the later of two close ones.
quint32 later(quint32 a, quint32 b)
{
    return qint32(a - b) > 0 ? a : b;
}

} // namespace

struct XcbWindowGoneWatch::Private
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t window = XCB_NONE;
    xcb_window_t stamp = XCB_NONE; // ours, whose property change tells the server's time
    quint8 inputOpcode = 0;        // 0 without XInput 2
    std::unique_ptr<QSocketNotifier> notifier;
    Handler handler;
    std::optional<quint32> start;     // the server's time as the watch began
    std::optional<quint32> lastPress; // the last press seen before the window went
    std::optional<quint32> lastPressBeforeUnmap;
    bool unmapped = false; // and not mapped again since, as far as read
    bool went = false;
    bool told = false;

    ~Private()
    {
        notifier.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    void watchPresses()
    {
        const xcb_query_extension_reply_t *xi = xcb_get_extension_data(connection, &xcb_input_id);
        if (!xi || !xi->present)
            return;
        const Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
        if (!version || version->major_version < 2)
            return;
        inputOpcode = xi->major_opcode;
        selectRawPresses(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
    }

    void selectRawPresses(quint32 mask)
    {
        struct
        {
            xcb_input_event_mask_t head;
            quint32 mask;
        } request{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
        xcb_input_xi_select_events(connection, root, 1, &request.head);
    }

    // An input-only window of our own that is never mapped: the property change on it comes back with the server's
    // time.
    void askTime()
    {
        stamp = xcb_generate_id(connection);
        const quint32 values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, stamp, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, stamp, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    }

    void read()
    {
        while (xcb_generic_event_t *raw = xcb_poll_for_event(connection)) {
            const Reply<xcb_generic_event_t> event(raw);
            switch (event->response_type & 0x7f) {
            case XCB_UNMAP_NOTIFY:
                if (!went && reinterpret_cast<const xcb_unmap_notify_event_t *>(event.get())->window == window) {
                    unmapped = true;
                    lastPressBeforeUnmap = lastPress;
                }
                break;
            case XCB_MAP_NOTIFY:
                unmapped = unmapped && reinterpret_cast<const xcb_map_notify_event_t *>(event.get())->window != window;
                break;
            case XCB_DESTROY_NOTIFY:
                if (!went && reinterpret_cast<const xcb_destroy_notify_event_t *>(event.get())->window == window) {
                    went = true;
                    if (unmapped) // it went as it was unmapped
                        lastPress = lastPressBeforeUnmap;
                }
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
                if (property->window == stamp && !start)
                    start = property->time;
                break;
            }
            case XCB_GE_GENERIC: {
                const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event.get());
                if (went || !inputOpcode || ge->extension != inputOpcode)
                    break;
                // A raw key press and a raw button press keep their time at the same place.
                if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS || ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS)
                    lastPress = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event.get())->time;
                break;
            }
            default:
                break; // errors too: a window gone before the watch began answers BadWindow
            }
        }
    }

    // Reads what the server has told, and whether an unmap was the window's going. A window manager that frames a
    // window or lets go of it, as it starts or ends, reparents it, which unmaps it and maps it again within the one
    // request: after a round trip, the map of the same request has come too. A window unmapped and left so went.
    void readAndSettle()
    {
        read();
        if (!unmapped || went)
            return;
        roundTrip();
        read();
        if (unmapped && !went) {
            went = true;
            lastPress = lastPressBeforeUnmap;
        }
    }

    void roundTrip() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
};

XcbWindowGoneWatch::XcbWindowGoneWatch(std::unique_ptr<Private> d) : d(std::move(d)) {}

XcbWindowGoneWatch::~XcbWindowGoneWatch() = default;

std::unique_ptr<XcbWindowGoneWatch> XcbWindowGoneWatch::create(quint32 window, Handler handler)
{
    return create(window, std::move(handler), xcb_connect(nullptr, nullptr));
}

std::unique_ptr<XcbWindowGoneWatch> XcbWindowGoneWatch::create(quint32 window, Handler handler,
                                                               xcb_connection_t *connection)
{
    auto d = std::make_unique<Private>();
    d->connection = connection;
    if (!d->connection || xcb_connection_has_error(d->connection))
        return nullptr;
    d->window = window;
    d->handler = std::move(handler);
    d->root = xcb_setup_roots_iterator(xcb_get_setup(d->connection)).data->root;
    d->watchPresses();
    const quint32 structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(d->connection, window, XCB_CW_EVENT_MASK, &structure);
    d->askTime();
    // The server watches for us, and has told its time, before the caller goes on.
    d->roundTrip();
    d->readAndSettle();
    if (!d->start)
        return nullptr; // without the time, presses from before the watch would pass for later ones
    // Gone before it was watched: no event tells.
    d->went = d->went || !isViewable(d->connection, window);
    auto watch = std::unique_ptr<XcbWindowGoneWatch>(new XcbWindowGoneWatch(std::move(d)));
    XcbWindowGoneWatch *self = watch.get();
    watch->d->notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(watch->d->connection), QSocketNotifier::Read);
    QObject::connect(watch->d->notifier.get(), &QSocketNotifier::activated, [self] { self->readEvents(); });
    if (watch->d->went)
        QTimer::singleShot(0, watch->d->notifier.get(), [self] { self->tell(); });
    return watch;
}

bool XcbWindowGoneWatch::isWatching() const
{
    return !xcb_connection_has_error(d->connection);
}

void XcbWindowGoneWatch::catchUp()
{
    if (d->told || !isWatching())
        return;
    d->roundTrip();
    readEvents();
}

void XcbWindowGoneWatch::readEvents()
{
    d->readAndSettle();
    if (!isWatching()) {
        d->notifier->setEnabled(false);
        return;
    }
    tell();
}

void XcbWindowGoneWatch::tell()
{
    if (!d->went || d->told)
        return;
    d->told = true;
    // Nothing more to hear: presses would pile up unread for as long as the watch is kept.
    d->notifier->setEnabled(false);
    if (d->inputOpcode) {
        d->selectRawPresses(0);
        xcb_flush(d->connection);
    }
    const Handler handler = d->handler; // the handler may end the watch
    if (handler)
        handler(d->lastPress ? later(*d->start, *d->lastPress) : *d->start);
}

} // namespace platform
