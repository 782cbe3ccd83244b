#include "platform/linux/XInputRawInput.h"

#include "platform/Clock.h"
#include "platform/Keys.h"
#include "platform/PlatformLog.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowSystem.h"
#include "platform/linux/XcbGrabWatch.h"
#include "platform/linux/XcbMenuRepeat.h"
#include "platform/linux/XcbModifierKeys.h"

#include <QByteArray>
#include <QCursor>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Those for which a key that set off a grab is told: the key itself, and the grab's end it makes another program's.
constexpr quint64 kPressTypes = eventMask(EventType::KeyDown) | eventMask(EventType::GrabMovedFocus);

// Presses kept of the grabs not judged yet: a person makes a few in a menu.
constexpr std::size_t kMaxGrabPresses = 64;

constexpr quint64 kMotionTypes =
    eventMask(EventType::MouseMoved) | eventMask(EventType::LeftMouseDragged) | eventMask(EventType::RightMouseDragged);

} // namespace

struct XInputRawInput::Private
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    quint8 opcode = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<XcbModifierKeys> keys;
    std::set<quint8> pressedModifiers;
    quint16 lockState = 0;
    bool leftDown = false;
    bool rightDown = false;
    xcb_keycode_t menuGrabbed = 0; // the key grabbed as Menu; 0 while none is
    std::unique_ptr<XcbMenuRepeat> menuRepeat;
    bool menuRefusalTold = false;
    bool noMenuTold = false;
    quint32 selected = ~0u;             // the XInput mask last selected; none yet
    xcb_timestamp_t eventTime = 0;      // the server's time of the raw event being delivered
    quint16 eventSource = 0;            // the device the raw event being delivered came from
    int reading = 0;                    // deliveries under way, nested ones counted
    std::set<quint16> syntheticDevices; // the XTest devices of our master pointer and keyboard; empty when not known
    std::unique_ptr<XcbGrabWatch> grabs;
    std::optional<xcb_window_t> judged;           // a grab's end, as its watch just told: where it moved the focus
    std::vector<Event> grabPresses;               // made in grabs since the last was judged, or setting them off
    std::size_t endedPresses = 0;                 // of those, the ones read before the latest grab's end
    std::deque<Reply<xcb_generic_event_t>> ahead; // read past the one being delivered

    ~Private()
    {
        notifier.reset();
        grabs.reset(); // its windows go before the connection
        if (connection) {
            grabMenu(false); // Menu repeats again for everybody
            xcb_disconnect(connection);
        }
    }

    bool connect()
    {
        connection = xcb_connect(nullptr, nullptr);
        if (!connection || xcb_connection_has_error(connection))
            return false;
        const xcb_query_extension_reply_t *xi = xcb_get_extension_data(connection, &xcb_input_id);
        if (!xi || !xi->present)
            return false;
        opcode = xi->major_opcode;
        const Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
        if (!version || version->major_version < 2)
            return false;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        menuRepeat = std::make_unique<XcbMenuRepeat>(connection, root);
        menuRepeat->restoreLeftOff();
        keys = std::make_unique<XcbModifierKeys>(connection);
        keys->read();
        readSyntheticDevices();
        grabs = std::make_unique<XcbGrabWatch>(
            connection, root, [this](xcb_window_t window) { judged = window; }, [this] { return forgetOwnGrab(); });
        const Reply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
        lockState = pointer ? (pointer->mask & XCB_MOD_MASK_LOCK) : 0;
        return true;
    }

    [[nodiscard]] bool isMenu(quint8 keycode) const { return keycode != 0 && keycode == keys->menuKeycode(); }

    // The keymap changed: Menu may be on another key now, which the reservation follows.
    void keymapChanged(bool reserved)
    {
        if (!keys->read())
            return;
        grabMenu(false);
        grabMenu(reserved);
    }

    // Synthetic input goes through the XTest device the server attaches to each master device: ours, sent through
    // the masters of our client pointer, comes from the ones of that pointer and its keyboard.
    void readSyntheticDevices()
    {
        const Reply<xcb_input_xi_get_client_pointer_reply_t> client(xcb_input_xi_get_client_pointer_reply(
            connection, xcb_input_xi_get_client_pointer(connection, XCB_NONE), nullptr));
        const Reply<xcb_input_xi_query_device_reply_t> devices(xcb_input_xi_query_device_reply(
            connection, xcb_input_xi_query_device(connection, XCB_INPUT_DEVICE_ALL), nullptr));
        if (!client || !devices)
            return;
        std::set<quint16> masters{client->deviceid};
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            if (it.data->deviceid == client->deviceid && it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER)
                masters.insert(it.data->attachment); // its keyboard
        }
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            const QByteArray name(xcb_input_xi_device_info_name(it.data),
                                  xcb_input_xi_device_info_name_length(it.data));
            const bool slave = it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER ||
                               it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD;
            if (slave && masters.count(it.data->attachment) &&
                (name.endsWith(" XTEST pointer") || name.endsWith(" XTEST keyboard")))
                syntheticDevices.insert(it.data->deviceid);
        }
    }

    // A grab that a press of ours set off (a shortcut of ours) and another program's that followed it before the first
    // was judged are judged apart: the first is ours and tells nothing.
    bool forgetOwnGrab()
    {
        // The key that sets off the new grab is read ahead of the grab's events: it is the new grab's.
        const auto ended = grabPresses.begin() + std::ptrdiff_t(std::min(endedPresses, grabPresses.size()));
        if (!anyReachedUs(std::vector<Event>(grabPresses.begin(), ended)))
            return false;
        grabPresses.erase(grabPresses.begin(), ended);
        return true;
    }

    // Whether one of the presses reached a window or a shortcut of ours.
    static bool anyReachedUs(const std::vector<Event> &presses)
    {
        WindowSystem &windows = *services().windowSystem;
        return std::any_of(presses.begin(), presses.end(),
                           [&](const Event &press) { return windows.pressReachedUs(press); });
    }

    // The next event to deliver: one read ahead first.
    Reply<xcb_generic_event_t> next()
    {
        if (ahead.empty())
            return Reply<xcb_generic_event_t>(xcb_poll_for_event(connection));
        Reply<xcb_generic_event_t> event = std::move(ahead.front());
        ahead.pop_front();
        return event;
    }

    // Whether the key press being delivered set off a passive grab (a key of the window manager's, Alt+Tab, Alt+Space):
    // the key then went to the grab, not to the window with the focus. The server tells of the grab as it handles the
    // press, before any later input: after a round trip, what it told is here.
    bool keyBeganGrab()
    {
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1)
                std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
            while (xcb_generic_event_t *raw = xcb_poll_for_queued_event(connection))
                ahead.emplace_back(raw);
            for (const Reply<xcb_generic_event_t> &event : ahead) {
                const int type = event->response_type & 0x7f;
                if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT)
                    return reinterpret_cast<const xcb_focus_in_event_t &>(*event).mode == XCB_NOTIFY_MODE_GRAB;
                if (type == XCB_GE_GENERIC &&
                    reinterpret_cast<const xcb_ge_generic_event_t &>(*event).extension == opcode)
                    return false; // later input
            }
        }
        return false;
    }

    void select(quint32 mask)
    {
        if (mask == selected)
            return;
        const bool keysBefore = selected != ~0u && (selected & XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS) != 0;
        selected = mask;
        struct
        {
            xcb_input_event_mask_t head;
            quint32 mask;
        } request{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
        xcb_input_xi_select_events(connection, root, 1, &request.head);
        xcb_flush(connection);
        // Modifiers pressed or let go while nobody listened went unseen (the shortcut that shows the overlay is let go
        // just as its monitors start): the keyboard says what is held now. Asked after the selection, so that a change
        // in between comes as an event too.
        if (!keysBefore && (mask & XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS) != 0)
            readHeldModifiers();
    }

    void readHeldModifiers()
    {
        pressedModifiers.clear();
        const Reply<xcb_query_keymap_reply_t> keymap(
            xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
        if (keymap) {
            for (int code = 0; code < 256; ++code) {
                const bool down = (keymap->keys[code / 8] & (1u << (code % 8))) != 0;
                const quint16 modifier = keys->modifierOf(quint8(code));
                if (down && ((modifier && modifier != XCB_MOD_MASK_LOCK) || isMenu(quint8(code))))
                    pressedModifiers.insert(quint8(code));
            }
        }
        const Reply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
        if (pointer)
            lockState = pointer->mask & XCB_MOD_MASK_LOCK;
    }

    // With any modifiers: Menu stands for a modifier, held along with the others. Its autorepeat is off meanwhile,
    // else each repeat would take the keyboard again. The keyboard freezes as the grab takes it, so that the keys
    // typed before the grab is let go wait for it, rather than coming to us.
    void grabMenu(bool on)
    {
        if (on == (menuGrabbed != 0))
            return;
        if (!on) {
            xcb_ungrab_key(connection, menuGrabbed, root, XCB_MOD_MASK_ANY);
            // A press the main thread has not read yet holds the frozen keyboard: nobody would read it now.
            xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
            menuRepeat->restore();
            xcb_flush(connection);
            menuGrabbed = 0;
            return;
        }
        const xcb_keycode_t menu = keys->menuKeycode();
        if (menu == 0) {
            if (!std::exchange(noMenuTold, true))
                qCInfo(lcPlatform) << "reserveFunctionKey: no key of the keymap types Menu; Function cannot be held";
            return;
        }
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection, 0, root, XCB_MOD_MASK_ANY, menu, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
        if (const Reply<xcb_generic_error_t> error(xcb_request_check(connection, cookie)); error) {
            if (!std::exchange(menuRefusalTold, true))
                qCInfo(lcPlatform) << "reserveFunctionKey: another program holds the Menu key" << menu << "(X error"
                                   << error->error_code << "); its presses go where the keyboard is";
            return;
        }
        menuGrabbed = menu;
        menuRepeat->turnOff(menu);
    }

    // A press of Menu made the grab take the whole keyboard: it goes back at once, and the keys typed since, which
    // the frozen keyboard kept, go on to the window that has the keyboard, as do those typed while Menu is held.
    void menuPressed(xcb_timestamp_t time)
    {
        xcb_ungrab_keyboard(connection, time);
        xcb_flush(connection);
    }

    quint64 flags() const
    {
        quint16 state = lockState;
        bool menu = false;
        for (const quint8 code : pressedModifiers) {
            state |= keys->modifierOf(code);
            menu = menu || isMenu(code);
        }
        return modifierFlagsFromX11(state) | (menu ? quint64(kFunctionFlag) : 0);
    }
};

XInputRawInput::XInputRawInput() : d(std::make_unique<Private>()) {}

XInputRawInput::~XInputRawInput() = default;

std::unique_ptr<XInputRawInput> XInputRawInput::create()
{
    auto input = std::unique_ptr<XInputRawInput>(new XInputRawInput);
    if (!input->d->connect())
        return nullptr;
    input->d->select(0);
    input->d->notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(input->d->connection), QSocketNotifier::Read);
    XInputRawInput *self = input.get();
    QObject::connect(input->d->notifier.get(), &QSocketNotifier::activated, [self] { self->readEvents(); });
    return input;
}

quint64 XInputRawInput::heldModifierFlags() const
{
    return wantedMask() ? d->flags() : 0;
}

void XInputRawInput::catchUp()
{
    // Asked from a handler, the events read already come first.
    if (d->reading > 0 || !wantedMask() || xcb_connection_has_error(d->connection))
        return;
    // A round trip: every event the server made before it is here then.
    std::free(xcb_get_input_focus_reply(d->connection, xcb_get_input_focus(d->connection), nullptr));
    readEvents();
}

void XInputRawInput::wantedMaskChanged()
{
    const quint64 wanted = wantedMask();
    quint32 mask = 0;
    // Keys and buttons are always followed while anyone listens: every event carries the modifiers and the
    // buttons held.
    if (wanted) {
        mask |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    }
    if (wanted & kMotionTypes)
        mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    d->select(mask);
    readEventsSoon();
}

void XInputRawInput::functionKeyReservedChanged()
{
    d->grabMenu(isFunctionKeyReserved());
    readEventsSoon();
}

// The replies waited for may have brought events off the socket, which then tells of nothing more: a press of Menu
// left there would keep the keyboard frozen.
void XInputRawInput::readEventsSoon()
{
    if (d->notifier)
        QMetaObject::invokeMethod(
            d->notifier.get(), [this] { readEvents(); }, Qt::QueuedConnection);
}

void XInputRawInput::readEvents()
{
    ++d->reading;
    const auto done = qScopeGuard([this] { --d->reading; });
    // The time of the last motion not yet delivered, if any. Not an optional: gcc takes its payload for uninitialised.
    xcb_timestamp_t motion = 0;
    bool motionPending = false;
    const auto deliverMotion = [&] {
        if (!motionPending)
            return;
        d->eventTime = motion;
        motionPending = false;
        moved();
    };
    for (;;) {
        const Reply<xcb_generic_event_t> event = d->next();
        if (!event) {
            // Where the focus moved is asked once all is read: what came along with the answer is read then.
            if (d->grabs->caughtUp())
                continue;
            break;
        }
        const bool grabbed = d->grabs->grabbed();
        if (d->grabs->read(*event)) {
            if (grabbed && !d->grabs->grabbed())
                d->endedPresses = d->grabPresses.size();
            if (const std::optional<xcb_window_t> window = std::exchange(d->judged, std::nullopt)) {
                deliverMotion();
                grabEnded(*window);
            }
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            // Only Menu's grab brings key presses here, also one of the key that was Menu before the keymap changed:
            // each froze the keyboard.
            d->menuPressed(reinterpret_cast<const xcb_key_press_event_t *>(event.get())->time);
            continue; // its raw event tells of it
        }
        if (XcbModifierKeys::isKeymapChange(event.get())) {
            d->keymapChanged(isFunctionKeyReserved());
            continue;
        }
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            continue;
        const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event.get());
        if (ge->extension != d->opcode)
            continue;
        switch (ge->event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE: {
            deliverMotion();
            const auto *key = reinterpret_cast<const xcb_input_raw_key_press_event_t *>(event.get());
            d->eventTime = key->time;
            d->eventSource = key->sourceid;
            keyChanged(quint8(key->detail), ge->event_type == XCB_INPUT_RAW_KEY_PRESS);
            break;
        }
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE: {
            deliverMotion();
            const auto *button = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event.get());
            d->eventTime = button->time;
            d->eventSource = button->sourceid;
            buttonChanged(button->detail, ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS);
            break;
        }
        case XCB_INPUT_RAW_MOTION:
            motion = reinterpret_cast<const xcb_input_raw_motion_event_t *>(event.get())->time;
            motionPending = true;
            break;
        default:
            break;
        }
    }
    deliverMotion();
}

Event XInputRawInput::makeEvent(EventType type) const
{
    Event event;
    event.type = type;
    event.locationInWindow = pointFromQt(QPointF(QCursor::pos()));
    event.modifierFlags = d->flags();
    event.timestamp = services().clock->now();
    event.windowServerTime = d->eventTime;
    event.keyboardGrabbed = d->grabs->grabbed();
    event.fromSyntheticDevice = d->syntheticDevices.empty() || d->syntheticDevices.count(d->eventSource) > 0;
    return event;
}

void XInputRawInput::keyChanged(quint8 keycode, bool press)
{
    const quint16 modifier = d->keys->modifierOf(keycode);
    const bool menu = d->isMenu(keycode);
    if (modifier || menu) {
        if (modifier == XCB_MOD_MASK_LOCK) {
            if (press)
                d->lockState ^= XCB_MOD_MASK_LOCK;
        } else if (press) {
            d->pressedModifiers.insert(keycode);
        } else {
            d->pressedModifiers.erase(keycode);
        }
        Event flags = makeEvent(EventType::FlagsChanged);
        flags.keyCode = menu ? quint16(kKeyFunction) : keyCodeFromX11(keycode);
        deliver(flags);
        return;
    }
    Event key = makeEvent(press ? EventType::KeyDown : EventType::KeyUp);
    key.keyCode = keyCodeFromX11(keycode);
    if (!press) {
        deliver(key);
        return;
    }
    if (!key.keyboardGrabbed && (wantedMask() & kPressTypes))
        key.keyboardGrabbed = d->keyBeganGrab();
    deliverPress(key);
}

// A grab that a press of ours set off or was made in is ours: a shortcut of ours, which the server lets go as its key
// is let go, or a menu of ours. Whatever focus it leaves (the overlay hidden gives the keyboard back), it tells
// nothing. Qt read each of those presses before it acted on it, and the focus moved after.
void XInputRawInput::grabEnded(quint32 window)
{
    const std::vector<Event> presses = std::exchange(d->grabPresses, {});
    if (!window)
        return;
    if (Private::anyReachedUs(presses))
        return;
    Event event = makeEvent(EventType::GrabMovedFocus);
    event.windowNumber = qint64(window);
    deliver(event);
}

void XInputRawInput::deliverPress(const Event &press)
{
    if (press.keyboardGrabbed && d->grabPresses.size() < kMaxGrabPresses)
        d->grabPresses.push_back(press);
    deliver(press);
}

void XInputRawInput::buttonChanged(quint32 button, bool press)
{
    switch (button) {
    case 1:
        d->leftDown = press;
        if (press)
            deliverPress(makeEvent(EventType::LeftMouseDown));
        else
            deliver(makeEvent(EventType::LeftMouseUp));
        break;
    case 3:
        d->rightDown = press;
        if (press)
            deliverPress(makeEvent(EventType::RightMouseDown));
        else
            deliver(makeEvent(EventType::RightMouseUp));
        break;
    case 4:
    case 5:
    case 6:
    case 7: {
        if (!press)
            break; // a notch is one press and its release
        Event scroll = makeEvent(EventType::ScrollWheel);
        // Lines, as Qt reports a wheel: up and left are positive.
        if (button <= 5)
            scroll.deltaY = button == 4 ? 1 : -1;
        else
            scroll.deltaX = button == 6 ? 1 : -1;
        scroll.scrollingDeltaX = scroll.deltaX;
        scroll.scrollingDeltaY = scroll.deltaY;
        deliver(scroll);
        break;
    }
    default:
        break; // the middle button and extra buttons have no event type here
    }
}

void XInputRawInput::moved()
{
    const EventType type = d->leftDown    ? EventType::LeftMouseDragged
                           : d->rightDown ? EventType::RightMouseDragged
                                          : EventType::MouseMoved;
    deliver(makeEvent(type));
}

} // namespace platform
