#include "platform/linux/XcbSpareKeys.h"

#include "platform/PlatformLog.h"
#include "platform/linux/XcbCalls.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

namespace platform {

using namespace xcbcalls;

namespace {

// How long a lent key code keeps its keysym after its last key: the program that gets the key reads the changed
// keymap when it comes to the key, which a busy program does late. Giving it back sooner would lose the key.
constexpr std::chrono::seconds kHold{5};

// Key codes lent by any of them; main thread only.
std::set<quint32> s_lent;

/// The server's whole core keymap.
struct Keymap
{
    Reply<xcb_get_keyboard_mapping_reply_t> reply;
    quint32 min = 0;
    quint32 max = 0;

    explicit Keymap(xcb_connection_t *c)
    {
        const xcb_setup_t *setup = xcb_get_setup(c);
        min = setup->min_keycode;
        max = setup->max_keycode;
        reply.reset(xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, xcb_keycode_t(min), quint8(max - min + 1)), nullptr));
    }
    [[nodiscard]] int perKey() const { return reply ? reply->keysyms_per_keycode : 0; }
    /// The keysyms of a key code, perKey() of them.
    [[nodiscard]] const xcb_keysym_t *of(quint32 x11KeyCode) const
    {
        return xcb_get_keyboard_mapping_keysyms(reply.get()) + (x11KeyCode - min) * perKey();
    }
    [[nodiscard]] bool isFree(quint32 x11KeyCode) const
    {
        const xcb_keysym_t *syms = of(x11KeyCode);
        return std::all_of(syms, syms + perKey(), [](xcb_keysym_t keysym) { return keysym == 0; });
    }
};

bool setKeysyms(xcb_connection_t *c, quint32 x11KeyCode, const std::vector<xcb_keysym_t> &keysyms)
{
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_change_keyboard_mapping_checked(c, 1, xcb_keycode_t(x11KeyCode),
                                                                 quint8(keysyms.size()), keysyms.data())));
    return !error;
}

} // namespace

XcbSpareKeys::XcbSpareKeys(xcb_connection_t *connection) : m_connection(connection)
{
    m_giveBack.setSingleShot(true);
    m_giveBack.setInterval(kHold);
    connect(&m_giveBack, &QTimer::timeout, this, [this] { giveBack(); });
}

XcbSpareKeys::~XcbSpareKeys()
{
    giveBack();
}

bool XcbSpareKeys::isLent(quint32 x11KeyCode)
{
    return s_lent.count(x11KeyCode) != 0;
}

quint32 XcbSpareKeys::lend(quint32 keysym)
{
    const Keymap keymap(m_connection);
    const int perKey = keymap.perKey();
    if (perKey == 0)
        return 0;
    if (const auto lent = m_lent.find(keysym); lent != m_lent.end()) {
        if (keymap.of(lent->second)[0] == keysym) {
            m_giveBack.start();
            return lent->second;
        }
        // The keymap was replaced meanwhile: the key code is another's now, or free again.
        s_lent.erase(lent->second);
        m_lent.erase(lent);
    }
    // From the top: the keycodes of real keys lie low.
    for (quint32 x11KeyCode = keymap.max; x11KeyCode >= keymap.min; --x11KeyCode) {
        if (!keymap.isFree(x11KeyCode) || isLent(x11KeyCode))
            continue;
        // Its plain and shifted levels, so that a Shift held meanwhile types it too.
        std::vector<xcb_keysym_t> keysyms(std::size_t(perKey), 0);
        keysyms[0] = keysym;
        if (perKey > 1)
            keysyms[1] = keysym;
        s_lent.insert(x11KeyCode); // before the keymap changes: the key tables must never take it for a key
        if (!setKeysyms(m_connection, x11KeyCode, keysyms)) {
            s_lent.erase(x11KeyCode);
            return 0;
        }
        m_lent.emplace(keysym, x11KeyCode);
        m_giveBack.start();
        return x11KeyCode;
    }
    return 0;
}

void XcbSpareKeys::giveBack()
{
    m_giveBack.stop();
    if (m_lent.empty())
        return;
    const Keymap keymap(m_connection);
    for (const auto &[keysym, x11KeyCode] : m_lent) {
        // Where the keymap was replaced meanwhile the key code is not ours to clear.
        if (keymap.perKey() > 0 && keymap.of(x11KeyCode)[0] == keysym &&
            !setKeysyms(m_connection, x11KeyCode, std::vector<xcb_keysym_t>(std::size_t(keymap.perKey()), 0)))
            qCWarning(lcPlatform) << "XcbSpareKeys: key code" << x11KeyCode << "could not be given back";
        s_lent.erase(x11KeyCode);
    }
    m_lent.clear();
}

} // namespace platform
