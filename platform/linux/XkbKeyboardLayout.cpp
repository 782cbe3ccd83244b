#include "platform/linux/XkbKeyboardLayout.h"

#include "platform/Dispatch.h"
#include "platform/KeySyms.h"
#include "platform/Keys.h"
#include "platform/NotificationCenter.h"
#include "platform/PlatformLog.h"
#include "platform/linux/XcbSpareKeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <xcb/xcb.h>
// The XKB protocol header names a field "explicit", which C++ reads as the keyword: it is renamed for this header
// alone, on purpose.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit dont_use_cxx_explicit
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace platform {

namespace {

struct ContextDeleter
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct KeymapDeleter
{
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter
{
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
};
using ContextPtr = std::unique_ptr<xkb_context, ContextDeleter>;
using KeymapPtr = std::unique_ptr<xkb_keymap, KeymapDeleter>;
using StatePtr = std::unique_ptr<xkb_state, StateDeleter>;

// The key where US keyboards have A, by its name, which every set of keycodes gives it.
constexpr char kKeyNameOfA[] = "AC01";

bool typesAscii(xkb_keymap *keymap, xkb_layout_index_t layout)
{
    const xkb_keycode_t a = xkb_keymap_key_by_name(keymap, kKeyNameOfA);
    const xkb_keysym_t *syms = nullptr;
    return a != XKB_KEYCODE_INVALID && xkb_keymap_key_get_syms_by_level(keymap, a, layout, 0, &syms) == 1 &&
           syms[0] >= 0x20 && syms[0] < 0x7f;
}

/// The layout in use when its A key types an ASCII letter, else the first that does; 0 when none does.
xkb_layout_index_t asciiCapableLayout(xkb_keymap *keymap, xkb_layout_index_t inUse)
{
    const xkb_layout_index_t count = xkb_keymap_num_layouts(keymap);
    if (inUse < count && typesAscii(keymap, inUse))
        return inUse;
    for (xkb_layout_index_t layout = 0; layout < count; ++layout) {
        if (typesAscii(keymap, layout))
            return layout;
    }
    return 0;
}

// The parts of the XKB state whose change switches the layout in use.
constexpr std::uint16_t kGroupParts = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_BASE |
                                      XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

} // namespace

struct XkbKeyboardLayout::Private final : public QAbstractNativeEventFilter
{
    ContextPtr context;
    KeymapPtr keymap;
    xkb_layout_index_t layout = 0;
    KeyPlacement block;
    KeyPlacement others;
    std::vector<quint32> toX11; // by key code; 0 for none

    // Following the server.
    const XkbKeyboardLayout *owner = nullptr;
    xcb_connection_t *connection = nullptr; // not owned: Qt's connection
    std::int32_t device = -1;
    std::uint8_t xkbEvent = 0; // the extension's first event number
    bool filterInstalled = false;
    bool reloadPending = false;
    std::shared_ptr<int> alive = std::make_shared<int>(0); // for blocks queued while the layout may end

    ~Private() override
    {
        if (filterInstalled && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    /// The keysym of a key at a level of the layout in use; 0 for none, and for a key code lent for a moment, which
    /// is no key of the keyboard.
    [[nodiscard]] xkb_keysym_t keysym(quint32 x11KeyCode, int level) const
    {
        const xkb_keysym_t *syms = nullptr;
        if (XcbSpareKeys::isLent(x11KeyCode) ||
            xkb_keymap_key_get_syms_by_level(keymap.get(), x11KeyCode, layout, level, &syms) != 1)
            return 0;
        return syms[0];
    }

    void choose(xkb_layout_index_t inUse)
    {
        layout = asciiCapableLayout(keymap.get(), inUse);
        block = placeKeysBySymbol([this](quint32 x11KeyCode, int level) -> char32_t {
            return xkb_keysym_to_utf32(keysym(x11KeyCode, level));
        });
        others = placeOtherKeys(
            [this](quint32 x11KeyCode) {
                return std::vector<quint32>{keysym(x11KeyCode, 0), keysym(x11KeyCode, 1)};
            },
            [this](const char *name) -> quint32 {
                const xkb_keycode_t key = xkb_keymap_key_by_name(keymap.get(), name);
                return key == XKB_KEYCODE_INVALID ? 0 : key;
            },
            block, xkb_keymap_min_keycode(keymap.get()), xkb_keymap_max_keycode(keymap.get()));
        toX11.assign(128, 0);
        for (const KeyPlacement *part : {&block, &others}) {
            for (const auto &[keyCode, x11KeyCode] : *part) {
                if (keyCode < toX11.size())
                    toX11[keyCode] = x11KeyCode;
            }
        }
    }

    [[nodiscard]] KeyPlacement placement() const
    {
        KeyPlacement all = block;
        all.insert(all.end(), others.begin(), others.end());
        return all;
    }

    [[nodiscard]] quint32 x11KeyCode(quint16 keyCode) const { return keyCode < toX11.size() ? toX11[keyCode] : 0; }

    /// Reads the server's keymap and the layout in use; false, keeping what it had, when they cannot be read.
    bool readServer()
    {
        KeymapPtr fresh(xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!fresh)
            return false;
        xkb_layout_index_t inUse = 0;
        if (const StatePtr state(xkb_x11_state_new_from_device(fresh.get(), connection, device)); state)
            inUse = xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE);
        keymap = std::move(fresh);
        choose(inUse);
        return true;
    }

    void reload()
    {
        reloadPending = false;
        if (!readServer()) {
            qCWarning(lcPlatform) << "XkbKeyboardLayout: the changed keymap cannot be read; keys keep their places";
            return;
        }
        setKeyPlacement(placement());
        NotificationCenter::defaultCenter().post(QString::fromLatin1(kKeyboardLayoutDidChangeNotification), owner);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const std::uint8_t type = event->response_type & 0x7f;
        bool changed = false;
        if (type == XCB_MAPPING_NOTIFY) {
            changed = reinterpret_cast<const xcb_mapping_notify_event_t *>(event)->request == XCB_MAPPING_KEYBOARD;
        } else if (xkbEvent != 0 && type == xkbEvent) {
            // The second byte of every XKB event is its kind.
            switch (event->pad0) {
            case XCB_XKB_NEW_KEYBOARD_NOTIFY:
            case XCB_XKB_MAP_NOTIFY:
                changed = true;
                break;
            case XCB_XKB_STATE_NOTIFY:
                changed = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event)->changed & kGroupParts;
                break;
            default:
                break;
            }
        }
        // One layout change brings several events: the tables are read once, after them.
        if (changed && !reloadPending) {
            reloadPending = true;
            DispatchQueue::main().async([this, weak = std::weak_ptr<int>(alive)] {
                if (weak.lock())
                    reload();
            });
        }
        return false; // Qt follows the keymap too
    }
};

XkbKeyboardLayout::XkbKeyboardLayout(std::unique_ptr<Private> d) : d(std::move(d)) {}

XkbKeyboardLayout::~XkbKeyboardLayout() = default;

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::fromX11(xcb_connection_t *connection)
{
    if (!connection)
        return nullptr;
    std::uint8_t xkbEvent = 0;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEvent, nullptr))
        return nullptr;
    auto d = std::make_unique<Private>();
    d->context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!d->context)
        return nullptr;
    d->device = xkb_x11_get_core_keyboard_device_id(connection);
    if (d->device < 0)
        return nullptr;
    d->connection = connection;
    if (!d->readServer())
        return nullptr;
    auto layout = std::unique_ptr<XkbKeyboardLayout>(new XkbKeyboardLayout(std::move(d)));
    layout->d->owner = layout.get();
    layout->d->xkbEvent = xkbEvent;
    setKeyPlacement(layout->d->placement());
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(layout->d.get());
        layout->d->filterInstalled = true;
    }
    return layout;
}

std::unique_ptr<XkbKeyboardLayout> XkbKeyboardLayout::fromLayoutName(const char *layout, const char *rules)
{
    auto d = std::make_unique<Private>();
    d->context.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!d->context)
        return nullptr;
    const xkb_rule_names names{rules, "pc105", layout, "", ""};
    d->keymap.reset(xkb_keymap_new_from_names(d->context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!d->keymap)
        return nullptr;
    d->choose(0);
    return std::unique_ptr<XkbKeyboardLayout>(new XkbKeyboardLayout(std::move(d)));
}

const KeyPlacement &XkbKeyboardLayout::keyPlacement() const
{
    return d->block;
}

const KeyPlacement &XkbKeyboardLayout::otherKeyPlacement() const
{
    return d->others;
}

QString XkbKeyboardLayout::textForKeyCode(quint16 keyCode, quint32 modifierState) const
{
    const quint32 x11KeyCode = d->x11KeyCode(keyCode);
    if (x11KeyCode == 0 || !xkb_keycode_is_legal_x11(x11KeyCode))
        return QString();
    // A fresh state per call: no dead key pending, no lock left from an earlier translation.
    const StatePtr state(xkb_state_new(d->keymap.get()));
    if (!state)
        return QString();
    xkb_mod_mask_t depressed = 0;
    xkb_mod_mask_t locked = 0;
    const auto bit = [&](const char *name) -> xkb_mod_mask_t {
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(d->keymap.get(), name);
        return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t(1) << index;
    };
    if (modifierState & kShiftState)
        depressed |= bit(XKB_MOD_NAME_SHIFT);
    if (modifierState & kCommandState)
        depressed |= bit(XKB_MOD_NAME_CTRL);
    if (modifierState & kOptionState)
        depressed |= bit(XKB_MOD_NAME_ALT);
    if (modifierState & kControlState)
        depressed |= bit(XKB_MOD_NAME_LOGO);
    if (modifierState & kCapsLockState)
        locked |= bit(XKB_MOD_NAME_CAPS);
    xkb_state_update_mask(state.get(), depressed, 0, locked, 0, 0, d->layout);

    char buffer[256] = {}; // room for 255 characters and the terminator
    const int length = xkb_state_key_get_utf8(state.get(), x11KeyCode, buffer, sizeof buffer);
    if (length <= 0 || length >= int(sizeof buffer))
        return QString();
    return QString::fromUtf8(buffer, length);
}

} // namespace platform
