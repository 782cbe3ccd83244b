#include "platform/linux/XInputDragMotion.h"

#include "platform/PlatformLog.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace platform {

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Qt truncates the window system's fixed-point positions towards zero.
double truncated(xcb_input_fp1616_t value)
{
    return double(int(double(value) / 0x10000));
}

Qt::MouseButton buttonOf(quint32 detail)
{
    switch (detail) {
    case 1:
        return Qt::LeftButton;
    case 2:
        return Qt::MiddleButton;
    case 3:
        return Qt::RightButton;
    default:
        return Qt::NoButton;
    }
}

// Names of devices Qt may take for tablets, or that are touch devices, whose input stays Qt's.
constexpr const char *kPenWords[] = {"eraser", "cursor", "stylus", "pen",      "tablet", "wacom",
                                     "aiptek", "waltop", "ugee",   "uc-logic", "touch"};

} // namespace

struct XInputDragMotion::Private final : public QAbstractNativeEventFilter
{
    ~Private() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (!handoff.hasViews() || type != "xcb_generic_event_t")
            return false;
        const auto *generic = static_cast<const xcb_generic_event_t *>(message);
        if ((generic->response_type & 0x7f) != XCB_GE_GENERIC)
            return false;
        const auto *ge = static_cast<const xcb_ge_generic_event_t *>(message);
        if (ge->extension != opcode)
            return false;
        switch (ge->event_type) {
        case XCB_INPUT_HIERARCHY:
        case XCB_INPUT_DEVICE_CHANGED:
            plainPointers.clear();
            return false;
        case XCB_INPUT_BUTTON_PRESS:
        case XCB_INPUT_BUTTON_RELEASE:
        case XCB_INPUT_MOTION:
            break;
        default:
            return false;
        }
        std::optional<DragHandoff::Read> read = readOf(message);
        if (!read)
            return false;
        const auto *device = static_cast<const xcb_input_button_press_event_t *>(message);
        if (ge->event_type == XCB_INPUT_MOTION)
            return handoff.motionRead(*read);
        if (ge->event_type == XCB_INPUT_BUTTON_PRESS) {
            const bool master = device->deviceid != device->sourceid;
            const bool emulated = device->flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED;
            read->plainPointer = master && !emulated && isPlainPointer(device->sourceid);
            handoff.pressRead(*read, buttonOf(device->detail));
        } else {
            handoff.releaseRead(*read, buttonOf(device->detail));
        }
        return false;
    }

    // Whether a device is a mouse, a touchpad or such: neither a tablet tool, whose motion Qt reads for pressure,
    // nor a touch screen. Asked once per device and kept until the devices change.
    bool isPlainPointer(int deviceId)
    {
        const auto known = plainPointers.find(deviceId);
        if (known != plainPointers.end())
            return known->second;
        bool plain = false;
        const Reply<xcb_input_xi_query_device_reply_t> reply(xcb_input_xi_query_device_reply(
            connection, xcb_input_xi_query_device(connection, xcb_input_device_id_t(deviceId)), nullptr));
        if (reply && xcb_input_xi_query_device_infos_length(reply.get()) > 0) {
            const xcb_input_xi_device_info_t *info = xcb_input_xi_query_device_infos_iterator(reply.get()).data;
            const QByteArray name =
                QByteArray(xcb_input_xi_device_info_name(info), xcb_input_xi_device_info_name_length(info)).toLower();
            plain = info->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER;
            for (const char *word : kPenWords)
                plain = plain && !name.contains(word);
            for (auto it = xcb_input_xi_device_info_classes_iterator(info); plain && it.rem;
                 xcb_input_device_class_next(&it)) {
                if (it.data->type == XCB_INPUT_DEVICE_CLASS_TYPE_TOUCH)
                    plain = false;
                if (it.data->type == XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR &&
                    reinterpret_cast<const xcb_input_valuator_class_t *>(it.data)->label == absPressure &&
                    absPressure != XCB_ATOM_NONE)
                    plain = false;
            }
        }
        plainPointers[deviceId] = plain;
        return plain;
    }

    xcb_connection_t *connection = nullptr; // Qt's; not owned
    quint8 opcode = 0;
    xcb_atom_t absPressure = XCB_ATOM_NONE;
    std::map<int, bool> plainPointers;
    DragHandoff handoff;
};

XInputDragMotion::XInputDragMotion(std::unique_ptr<Private> d) : d(std::move(d)) {}

XInputDragMotion::~XInputDragMotion() = default;

std::unique_ptr<XInputDragMotion> XInputDragMotion::create()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t *connection = x11->connection();
    const xcb_query_extension_reply_t *xi = xcb_get_extension_data(connection, &xcb_input_id);
    if (!xi || !xi->present) {
        qCInfo(lcPlatform) << "XInputDragMotion: no XInput extension; drags come through Qt's mouse events";
        return nullptr;
    }
    auto d = std::make_unique<Private>();
    d->connection = connection;
    d->opcode = xi->major_opcode;
    const char name[] = "Abs Pressure";
    const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name), nullptr));
    d->absPressure = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    QCoreApplication::instance()->installNativeEventFilter(d.get());
    return std::unique_ptr<XInputDragMotion>(new XInputDragMotion(std::move(d)));
}

std::unique_ptr<DragMotion::View> XInputDragMotion::addView(QWidget &view, Take take)
{
    return d->handoff.addView(view, std::move(take));
}

std::optional<DragHandoff::Read> XInputDragMotion::readOf(const void *event)
{
    const auto *ge = static_cast<const xcb_ge_generic_event_t *>(event);
    if ((ge->response_type & 0x7f) != XCB_GE_GENERIC)
        return std::nullopt;
    if (ge->event_type != XCB_INPUT_BUTTON_PRESS && ge->event_type != XCB_INPUT_BUTTON_RELEASE &&
        ge->event_type != XCB_INPUT_MOTION)
        return std::nullopt;
    const auto *device = static_cast<const xcb_input_button_press_event_t *>(event);
    DragHandoff::Read read;
    read.window = device->event;
    read.device = device->deviceid;
    read.source = device->sourceid;
    read.time = device->time;
    read.modifierState = device->mods.effective;
    read.position = QPointF(truncated(device->event_x), truncated(device->event_y));
    const int buttonWords = device->buttons_len;
    const quint32 *buttons = xcb_input_button_press_button_mask(device);
    const auto held = [&](int button) {
        return button / 32 < buttonWords && (buttons[button / 32] >> (button % 32)) & 1;
    };
    for (int button = 1; button <= 3; ++button) {
        if (held(button))
            read.buttons |= buttonOf(quint32(button));
    }
    // Valuators 0 and 1 are the position; any other (scrolling, pressure) is Qt's to read.
    const quint32 *valuators = xcb_input_button_press_valuator_mask(device);
    for (int word = 0; word < device->valuators_len; ++word)
        read.onlyPosition = read.onlyPosition && (valuators[word] & (word == 0 ? ~0x3u : ~0u)) == 0;
    return read;
}

} // namespace platform
