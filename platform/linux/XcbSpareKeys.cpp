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
    /// Whether the key code types `keysym` as a lend makes it, and nothing else: the keysym on the plain and shifted
    /// levels, and on those of the second group where the server copies the first there. A key of the keyboard that
    /// types the keysym mostly types another beside it, or nothing on one level (a, A; Escape and nothing).
    [[nodiscard]] bool isLentTo(quint32 x11KeyCode, quint32 keysym) const
    {
        if (perKey() == 0 || keysym == 0 || x11KeyCode < min || x11KeyCode > max)
            return false;
        const xcb_keysym_t *syms = of(x11KeyCode);
        const xcb_keysym_t *levels = syms + std::min(perKey(), 2);
        return std::all_of(syms, levels, [keysym](xcb_keysym_t sym) { return sym == keysym; }) &&
               std::all_of(levels, syms + perKey(), [keysym](xcb_keysym_t sym) { return sym == keysym || sym == 0; });
    }
};

bool setKeysyms(xcb_connection_t *c, quint32 x11KeyCode, const std::vector<xcb_keysym_t> &keysyms)
{
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_change_keyboard_mapping_checked(c, 1, xcb_keycode_t(x11KeyCode),
                                                                 quint8(keysyms.size()), keysyms.data())));
    return !error;
}

constexpr char kNotesName[] = "_INKORA_LENT_KEYS";

// The most values a note holds: three for each key code, lent by more lenders than ever run at once. One longer was
// never written by lenders.
constexpr quint32 kMostNoted = 4096;

/// No other client changes the notes meanwhile: they are read, changed and written as one.
class ServerGrab
{
public:
    explicit ServerGrab(xcb_connection_t *c) : m_connection(c) { xcb_grab_server(c); }
    ~ServerGrab()
    {
        xcb_ungrab_server(m_connection);
        xcb_flush(m_connection);
    }
    ServerGrab(const ServerGrab &) = delete;
    ServerGrab &operator=(const ServerGrab &) = delete;

private:
    xcb_connection_t *m_connection;
};

} // namespace

XcbSpareKeys::XcbSpareKeys(xcb_connection_t *connection) : m_connection(connection)
{
    m_giveBack.setSingleShot(true);
    m_giveBack.setInterval(kHold);
    connect(&m_giveBack, &QTimer::timeout, this, [this] { giveBack(); });
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    m_atom = atomOf(connection, kNotesName);
    giveBackLeftBehind();
}

XcbSpareKeys::~XcbSpareKeys()
{
    giveBack();
    if (m_holder != 0) {
        xcb_destroy_window(m_connection, m_holder);
        xcb_flush(m_connection);
    }
}

XcbSpareKeys::Notes XcbSpareKeys::notes() const
{
    // One value more than the most: a longer note is told by its length, never cut short.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, m_atom, XCB_GET_PROPERTY_TYPE_ANY, 0, kMostNoted + 1),
        nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    if (reply->type != XCB_ATOM_CARDINAL)
        return {{}, "of another type"};
    if (reply->format != 32)
        return {{}, "of another format"};
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    const auto count = quint32(xcb_get_property_value_length(reply.get())) / 4;
    if (count > kMostNoted)
        return {{}, "too long"};
    return {std::vector<quint32>(data, data + count / 3 * 3), nullptr};
}

void XcbSpareKeys::writeNotes(const std::vector<quint32> &notes)
{
    if (notes.empty())
        xcb_delete_property(m_connection, m_root, m_atom);
    else
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_atom, XCB_ATOM_CARDINAL, 32,
                            quint32(notes.size()), notes.data());
}

bool XcbSpareKeys::isRunning(quint32 holder) const
{
    return namesItself(m_connection, holder, m_atom);
}

void XcbSpareKeys::giveBackLeftBehind()
{
    if (m_atom == XCB_ATOM_NONE)
        return;
    const ServerGrab grab(m_connection);
    const Notes found = notes();
    // None of ours: what it names may be keys of the keyboard. Left in place, it would refuse the notes we add.
    if (found.damage) {
        xcb_delete_property(m_connection, m_root, m_atom);
        qCWarning(lcPlatform) << "XcbSpareKeys: the note of lent key codes on the root window is" << found.damage
                              << "and was taken off; no key code was given back";
        return;
    }
    const std::vector<quint32> &noted = found.values;
    if (noted.empty())
        return;
    const Keymap keymap(m_connection);
    std::vector<quint32> kept;
    int given = 0;
    for (std::size_t i = 0; i < noted.size(); i += 3) {
        const quint32 holder = noted[i];
        const quint32 x11KeyCode = noted[i + 1];
        const quint32 keysym = noted[i + 2];
        if (isRunning(holder)) {
            kept.insert(kept.end(), {holder, x11KeyCode, keysym});
            continue;
        }
        // One that the user or another program has given another keysym since is theirs, and so is a key of the
        // keyboard that a note names, whoever wrote it.
        if (keymap.isLentTo(x11KeyCode, keysym) &&
            setKeysyms(m_connection, x11KeyCode, std::vector<xcb_keysym_t>(std::size_t(keymap.perKey()), 0)))
            ++given;
    }
    writeNotes(kept);
    if (given > 0)
        qCInfo(lcPlatform) << "XcbSpareKeys: gave back" << given
                           << "key codes lent by a run that ended without giving them back";
}

// Noted before the keymap changes: a run that ends in between leaves a note of a key code that has no keysym, which
// the next start leaves alone.
void XcbSpareKeys::note(quint32 x11KeyCode, quint32 keysym)
{
    if (m_atom == XCB_ATOM_NONE)
        return;
    if (m_holder == 0) {
        m_holder = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, 0, m_holder, m_root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_holder, m_atom, XCB_ATOM_WINDOW, 32, 1, &m_holder);
    }
    const quint32 entry[] = {m_holder, x11KeyCode, keysym};
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_root, m_atom, XCB_ATOM_CARDINAL, 32, 3, entry);
    m_noted = true;
}

void XcbSpareKeys::forgetNotes()
{
    if (!m_noted)
        return;
    const ServerGrab grab(m_connection);
    const std::vector<quint32> noted = notes().values; // one damaged since holds nothing of ours to forget
    std::vector<quint32> kept;
    for (std::size_t i = 0; i < noted.size(); i += 3) {
        if (noted[i] != m_holder)
            kept.insert(kept.end(), noted.begin() + std::ptrdiff_t(i), noted.begin() + std::ptrdiff_t(i + 3));
    }
    if (kept.size() != noted.size())
        writeNotes(kept);
    m_noted = false;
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
        if (keymap.isLentTo(lent->second, keysym)) {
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
        note(x11KeyCode, keysym);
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
    if (!m_lent.empty()) {
        const Keymap keymap(m_connection);
        for (const auto &[keysym, x11KeyCode] : m_lent) {
            // Where the keymap was replaced meanwhile the key code is not ours to clear.
            if (keymap.isLentTo(x11KeyCode, keysym) &&
                !setKeysyms(m_connection, x11KeyCode, std::vector<xcb_keysym_t>(std::size_t(keymap.perKey()), 0)))
                qCWarning(lcPlatform) << "XcbSpareKeys: key code" << x11KeyCode << "could not be given back";
            s_lent.erase(x11KeyCode);
        }
        m_lent.clear();
    }
    // Only once the key codes have their keysyms no more: a run that ends before leaves them noted.
    forgetNotes();
}

} // namespace platform
