/*
 * Places the key codes outside the main block onto the X11 keycodes of whatever keymap is loaded,
 * and answers which keysym each of them types. One constant table lists each such key code with
 * the keysyms it must produce and the XKB name of its key. keysymOfKeyCode reads that table
 * directly. placeOtherKeys walks it in order against the keymap's keysyms, which it reads once per
 * keycode through the caller's callbacks, and skips keycodes the main block already holds. Keys
 * are claimed first come, first served, so the table's row order decides who wins a contested
 * keycode.
 */
#include "platform/KeySyms.h"

#include "platform/Keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

// One row of kOtherKeys: a key code outside the main block, the keysyms that identify its key in a
// keymap, and the XKB key name tried before any search.
struct OtherKey
{
    quint16 keyCode = kNoKeyCode;
    std::array<quint32, 2> keysyms{}; // what it types, the first the one to type; none: known by position only
    const char *name = "";            // the XKB name of its key, the same in every set of keycodes
};

// Every key code outside the main block. Those with keysyms first: a key known only by position never takes the key
// of one that types its keysym.
constexpr OtherKey kOtherKeys[] = {
    {kKeyReturn, {XKB_KEY_Return}, "RTRN"},
    {kKeyTab, {XKB_KEY_Tab}, "TAB"},
    {kKeySpace, {XKB_KEY_space}, "SPCE"},
    {kKeyDelete, {XKB_KEY_BackSpace}, "BKSP"},
    {kKeyEscape, {XKB_KEY_Escape}, "ESC"},
    {kKeyRightCommand, {XKB_KEY_Control_R}, "RCTL"},
    {kKeyCommand, {XKB_KEY_Control_L}, "LCTL"},
    {kKeyShift, {XKB_KEY_Shift_L}, "LFSH"},
    {kKeyCapsLock, {XKB_KEY_Caps_Lock}, "CAPS"},
    {kKeyOption, {XKB_KEY_Alt_L}, "LALT"},
    {kKeyControl, {XKB_KEY_Super_L}, "LWIN"},
    {kKeyRightShift, {XKB_KEY_Shift_R}, "RTSH"},
    // Layouts with a third level put it on the right Alt key.
    {kKeyRightOption, {XKB_KEY_Alt_R, XKB_KEY_ISO_Level3_Shift}, "RALT"},
    {kKeyRightControl, {XKB_KEY_Super_R}, "RWIN"},
    {kKeyFunction, {XKB_KEY_Menu}, "MENU"},
    {kKeyKeypadDecimal, {XKB_KEY_KP_Decimal}, "KPDL"},
    {kKeyKeypadMultiply, {XKB_KEY_KP_Multiply}, "KPMU"},
    {kKeyKeypadPlus, {XKB_KEY_KP_Add}, "KPAD"},
    {kKeyKeypadClear, {XKB_KEY_Num_Lock}, "NMLK"},
    {kKeyVolumeUp, {XKB_KEY_XF86AudioRaiseVolume}, "VOL+"},
    {kKeyVolumeDown, {XKB_KEY_XF86AudioLowerVolume}, "VOL-"},
    {kKeyMute, {XKB_KEY_XF86AudioMute}, "MUTE"},
    {kKeyKeypadDivide, {XKB_KEY_KP_Divide}, "KPDV"},
    {kKeyKeypadEnter, {XKB_KEY_KP_Enter}, "KPEN"},
    {kKeyKeypadMinus, {XKB_KEY_KP_Subtract}, "KPSU"},
    {kKeyKeypadEquals, {XKB_KEY_KP_Equal}, "KPEQ"},
    {kKeyKeypad0, {XKB_KEY_KP_0}, "KP0"},
    {kKeyKeypad1, {XKB_KEY_KP_1}, "KP1"},
    {kKeyKeypad2, {XKB_KEY_KP_2}, "KP2"},
    {kKeyKeypad3, {XKB_KEY_KP_3}, "KP3"},
    {kKeyKeypad4, {XKB_KEY_KP_4}, "KP4"},
    {kKeyKeypad5, {XKB_KEY_KP_5}, "KP5"},
    {kKeyKeypad6, {XKB_KEY_KP_6}, "KP6"},
    {kKeyKeypad7, {XKB_KEY_KP_7}, "KP7"},
    {kKeyKeypad8, {XKB_KEY_KP_8}, "KP8"},
    {kKeyKeypad9, {XKB_KEY_KP_9}, "KP9"},
    {kKeyF1, {XKB_KEY_F1}, "FK01"},
    {kKeyF2, {XKB_KEY_F2}, "FK02"},
    {kKeyF3, {XKB_KEY_F3}, "FK03"},
    {kKeyF4, {XKB_KEY_F4}, "FK04"},
    {kKeyF5, {XKB_KEY_F5}, "FK05"},
    {kKeyF6, {XKB_KEY_F6}, "FK06"},
    {kKeyF7, {XKB_KEY_F7}, "FK07"},
    {kKeyF8, {XKB_KEY_F8}, "FK08"},
    {kKeyF9, {XKB_KEY_F9}, "FK09"},
    {kKeyF10, {XKB_KEY_F10}, "FK10"},
    {kKeyF11, {XKB_KEY_F11}, "FK11"},
    {kKeyF12, {XKB_KEY_F12}, "FK12"},
    {kKeyHelp, {XKB_KEY_Insert}, "INS"},
    {kKeyHome, {XKB_KEY_Home}, "HOME"},
    {kKeyPageUp, {XKB_KEY_Prior}, "PGUP"},
    {kKeyForwardDelete, {XKB_KEY_Delete}, "DELE"},
    {kKeyEnd, {XKB_KEY_End}, "END"},
    {kKeyPageDown, {XKB_KEY_Next}, "PGDN"},
    {kKeyLeftArrow, {XKB_KEY_Left}, "LEFT"},
    {kKeyRightArrow, {XKB_KEY_Right}, "RGHT"},
    {kKeyDownArrow, {XKB_KEY_Down}, "DOWN"},
    {kKeyUpArrow, {XKB_KEY_Up}, "UP"},
    // Common keymaps give these keys launcher or media keysyms, or none: they are the keys in those places.
    {kKeyF13, {}, "FK13"},
    {kKeyF14, {}, "FK14"},
    {kKeyF15, {}, "FK15"},
    {kKeyF16, {}, "FK16"},
    {kKeyF17, {}, "FK17"},
    {kKeyF18, {}, "FK18"},
    {kKeyF19, {}, "FK19"},
    {kKeyF20, {}, "FK20"},
    {kKeyJisYen, {}, "AE13"},
    {kKeyJisUnderscore, {}, "AB11"},
    {kKeyJisKeypadComma, {}, "JPCM"},
    {kKeyJisEisu, {}, "HJCV"},
    {kKeyJisKana, {}, "HNGL"},
};

} // namespace

// Linear search of kOtherKeys returning the first keysym. Key codes not in the table, including
// all of the main block, give 0, and so do the position-only rows, whose keysyms are empty. For
// the right Alt row this is Alt_R even when the keymap put the key there by ISO_Level3_Shift.
quint32 keysymOfKeyCode(quint16 keyCode)
{
    const auto *row = std::find_if(std::begin(kOtherKeys), std::end(kOtherKeys),
                                   [&](const OtherKey &key) { return key.keyCode == keyCode; });
    return row == std::end(kOtherKeys) ? 0 : row->keysyms[0];
}

KeyPlacement placeOtherKeys(const KeySymbolsOf &symbols, const KeyNamed &named, const KeyPlacement &block,
                            quint32 minX11KeyCode, quint32 maxX11KeyCode)
{
    constexpr quint32 kLastX11KeyCode = 255;
    // The range is clamped to 8..255, the span an X11 keycode can take. The name lookup and the
    // search below then never index `typed` or `taken` outside the arrays, and a keycode of 0 from
    // `named` is never usable.
    minX11KeyCode = std::max<quint32>(minX11KeyCode, 8);
    maxX11KeyCode = std::min(maxX11KeyCode, kLastX11KeyCode);
    std::array<bool, kLastX11KeyCode + 1> taken{};
    // The block's keys are off limits, so no key here can take a key the main block holds. A block
    // entry of 0 (no key) only marks slot 0, which lies below the range.
    for (const auto &[keyCode, x11KeyCode] : block) {
        if (x11KeyCode <= kLastX11KeyCode)
            taken[x11KeyCode] = true;
    }
    // What each keycode types, read once.
    std::array<std::vector<quint32>, kLastX11KeyCode + 1> typed;
    // Keysyms are fetched once per keycode here rather than inside the search. Otherwise the
    // search would call `symbols` for every keycode again for each row of the table.
    for (quint32 x11KeyCode = minX11KeyCode; x11KeyCode <= maxX11KeyCode; ++x11KeyCode)
        typed[x11KeyCode] = symbols(x11KeyCode);
    const auto types = [&](quint32 x11KeyCode, const OtherKey &key) {
        return std::any_of(typed[x11KeyCode].begin(), typed[x11KeyCode].end(), [&](quint32 keysym) {
            // A keysym matches if it equals either entry of the row. The zero check keeps an
            // unused second slot of the row, and any 0 the callback returns, from counting as a
            // match.
            return keysym != 0 && std::find(key.keysyms.begin(), key.keysyms.end(), keysym) != key.keysyms.end();
        });
    };
    const auto usable = [&](quint32 x11KeyCode) {
        return x11KeyCode >= minX11KeyCode && x11KeyCode <= maxX11KeyCode && !taken[x11KeyCode];
    };

    KeyPlacement placement;
    placement.reserve(std::size(kOtherKeys));
    // Rows are handled in table order, and each chosen keycode is marked taken before the next row
    // runs. The rows with keysyms therefore claim their keys before the position-only rows at the
    // end.
    for (const OtherKey &key : kOtherKeys) {
        const quint32 ofName = named(key.name);
        quint32 chosen = 0;
        // A position-only key takes the key of its XKB name if that key exists, lies in range and
        // is free. Otherwise it gets 0 and is not searched for.
        if (key.keysyms[0] == 0) {
            chosen = usable(ofName) ? ofName : 0;
        } else if (usable(ofName) && types(ofName, key)) {
            chosen = ofName;
        } else {
            // If the named key does not type the keysym, the scan takes the lowest free keycode in
            // range that types it. If none does, `chosen` stays 0.
            for (quint32 x11KeyCode = minX11KeyCode; x11KeyCode <= maxX11KeyCode && !chosen; ++x11KeyCode) {
                if (!taken[x11KeyCode] && types(x11KeyCode, key))
                    chosen = x11KeyCode;
            }
        }
        if (chosen)
            taken[chosen] = true;
        // Every row of the table yields one entry, with 0 when no key was found, so the result has
        // as many entries as kOtherKeys.
        placement.emplace_back(key.keyCode, chosen);
    }
    return placement;
}

} // namespace platform
