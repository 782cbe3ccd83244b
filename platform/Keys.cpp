/*
 * Translates between the program's key codes, X11 keycodes, Qt keys and the modifier masks of Qt,
 * X11 and the key flags. A constant table pairs each key code with its evdev code, and two lookup
 * arrays are built from it at compile time. A mutable copy of those arrays is what keyCodeFromX11
 * and x11KeyCodeFromKeyCode read. placeKeysBySymbol works out, from a layout's symbols, where the
 * main block's key codes should sit. setKeyPlacement checks such a placement and swaps in rebuilt
 * arrays, so the lookups follow the layout from then on. The Qt and modifier conversions are
 * switches and bit tests that touch no shared state.
 */
#include "platform/Keys.h"

#include "platform/KeyPlacement.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <linux/input-event-codes.h>
#include <utility>

namespace platform {

namespace {

// Both makeTables and the leftover pass of setKeyPlacement derive a key's default X11 keycode from
// its evdev code with this offset. For example, KEY_A gives evdev 30 + 8 = 38.
constexpr quint32 kEvdevOffset = 8; // X11 keycode = evdev code + 8

// Key code and evdev code of every key we know; one row per key, so the table reads both ways.
constexpr std::pair<quint16, quint16> kEvdevKeys[] = {
    {kKeyA, KEY_A},
    {kKeyS, KEY_S},
    {kKeyD, KEY_D},
    {kKeyF, KEY_F},
    {kKeyH, KEY_H},
    {kKeyG, KEY_G},
    {kKeyZ, KEY_Z},
    {kKeyX, KEY_X},
    {kKeyC, KEY_C},
    {kKeyV, KEY_V},
    {kKeySection, KEY_102ND},
    {kKeyB, KEY_B},
    {kKeyQ, KEY_Q},
    {kKeyW, KEY_W},
    {kKeyE, KEY_E},
    {kKeyR, KEY_R},
    {kKeyY, KEY_Y},
    {kKeyT, KEY_T},
    {kKey1, KEY_1},
    {kKey2, KEY_2},
    {kKey3, KEY_3},
    {kKey4, KEY_4},
    {kKey6, KEY_6},
    {kKey5, KEY_5},
    {kKeyEqual, KEY_EQUAL},
    {kKey9, KEY_9},
    {kKey7, KEY_7},
    {kKeyMinus, KEY_MINUS},
    {kKey8, KEY_8},
    {kKey0, KEY_0},
    {kKeyRightBracket, KEY_RIGHTBRACE},
    {kKeyO, KEY_O},
    {kKeyU, KEY_U},
    {kKeyLeftBracket, KEY_LEFTBRACE},
    {kKeyI, KEY_I},
    {kKeyP, KEY_P},
    {kKeyReturn, KEY_ENTER},
    {kKeyL, KEY_L},
    {kKeyJ, KEY_J},
    {kKeyQuote, KEY_APOSTROPHE},
    {kKeyK, KEY_K},
    {kKeySemicolon, KEY_SEMICOLON},
    {kKeyBackslash, KEY_BACKSLASH},
    {kKeyComma, KEY_COMMA},
    {kKeySlash, KEY_SLASH},
    {kKeyN, KEY_N},
    {kKeyM, KEY_M},
    {kKeyPeriod, KEY_DOT},
    {kKeyTab, KEY_TAB},
    {kKeySpace, KEY_SPACE},
    {kKeyGrave, KEY_GRAVE},
    {kKeyDelete, KEY_BACKSPACE},
    {kKeyEscape, KEY_ESC},
    {kKeyRightCommand, KEY_RIGHTCTRL},
    {kKeyCommand, KEY_LEFTCTRL},
    {kKeyShift, KEY_LEFTSHIFT},
    {kKeyCapsLock, KEY_CAPSLOCK},
    {kKeyOption, KEY_LEFTALT},
    {kKeyControl, KEY_LEFTMETA},
    {kKeyRightShift, KEY_RIGHTSHIFT},
    {kKeyRightOption, KEY_RIGHTALT},
    {kKeyRightControl, KEY_RIGHTMETA},
    {kKeyFunction, KEY_COMPOSE}, // the Menu key
    {kKeyF17, KEY_F17},
    {kKeyKeypadDecimal, KEY_KPDOT},
    {kKeyKeypadMultiply, KEY_KPASTERISK},
    {kKeyKeypadPlus, KEY_KPPLUS},
    {kKeyKeypadClear, KEY_NUMLOCK}, // the same position
    {kKeyVolumeUp, KEY_VOLUMEUP},
    {kKeyVolumeDown, KEY_VOLUMEDOWN},
    {kKeyMute, KEY_MUTE},
    {kKeyKeypadDivide, KEY_KPSLASH},
    {kKeyKeypadEnter, KEY_KPENTER},
    {kKeyKeypadMinus, KEY_KPMINUS},
    {kKeyF18, KEY_F18},
    {kKeyF19, KEY_F19},
    {kKeyKeypadEquals, KEY_KPEQUAL},
    {kKeyKeypad0, KEY_KP0},
    {kKeyKeypad1, KEY_KP1},
    {kKeyKeypad2, KEY_KP2},
    {kKeyKeypad3, KEY_KP3},
    {kKeyKeypad4, KEY_KP4},
    {kKeyKeypad5, KEY_KP5},
    {kKeyKeypad6, KEY_KP6},
    {kKeyKeypad7, KEY_KP7},
    {kKeyF20, KEY_F20},
    {kKeyKeypad8, KEY_KP8},
    {kKeyKeypad9, KEY_KP9},
    {kKeyJisYen, KEY_YEN},
    {kKeyJisUnderscore, KEY_RO},
    {kKeyJisKeypadComma, KEY_KPJPCOMMA},
    {kKeyF5, KEY_F5},
    {kKeyF6, KEY_F6},
    {kKeyF7, KEY_F7},
    {kKeyF3, KEY_F3},
    {kKeyF8, KEY_F8},
    {kKeyF9, KEY_F9},
    {kKeyJisEisu, KEY_HANJA},
    {kKeyF11, KEY_F11},
    {kKeyJisKana, KEY_HANGEUL},
    {kKeyF13, KEY_F13},
    {kKeyF16, KEY_F16},
    {kKeyF14, KEY_F14},
    {kKeyF10, KEY_F10},
    {kKeyF12, KEY_F12},
    {kKeyF15, KEY_F15},
    {kKeyHelp, KEY_INSERT},
    {kKeyHome, KEY_HOME},
    {kKeyPageUp, KEY_PAGEUP},
    {kKeyForwardDelete, KEY_DELETE},
    {kKeyF4, KEY_F4},
    {kKeyEnd, KEY_END},
    {kKeyF2, KEY_F2},
    {kKeyPageDown, KEY_PAGEDOWN},
    {kKeyF1, KEY_F1},
    {kKeyLeftArrow, KEY_LEFT},
    {kKeyRightArrow, KEY_RIGHT},
    {kKeyDownArrow, KEY_DOWN},
    {kKeyUpArrow, KEY_UP},
};

// The sizes bound the arrays below. Every evdev code in kEvdevKeys plus 8 must stay below 256, and
// every key code below 128, because makeTables writes to those indices unchecked.
constexpr std::size_t kX11Codes = 256;
constexpr std::size_t kKeyCodes = 128;

// The two directions of one placement. fromX11 is indexed by X11 keycode and holds kNoKeyCode
// where no key code sits. toX11 is indexed by key code and holds 0 for key codes without a key.
struct Tables
{
    std::array<quint16, kX11Codes> fromX11{};
    std::array<quint32, kKeyCodes> toX11{};
};

// Each table row writes one slot in each array. Since no evdev code or key code repeats in
// kEvdevKeys, the two arrays are exact inverses over the listed keys.
constexpr Tables makeTables()
{
    Tables t;
    t.fromX11.fill(kNoKeyCode);
    for (const auto &[keyCode, evdev] : kEvdevKeys) {
        t.fromX11[evdev + kEvdevOffset] = keyCode;
        t.toX11[keyCode] = evdev + kEvdevOffset;
    }
    return t;
}

// The evdev positions, never changed. placeKeysBySymbol and setKeyPlacement read positions from
// here and not from s_tables, so each new placement starts from the evdev layout and not from the
// previous one.
constexpr Tables kTables = makeTables();

// The tables as the key placement in use has them.
Tables s_tables = kTables;

// The main block with the US layout's plain symbol of each key; 0 for the ISO key, which the US layout lacks.
constexpr std::pair<quint16, char> kBlock[] = {
    {kKeyA, 'a'},
    {kKeyS, 's'},
    {kKeyD, 'd'},
    {kKeyF, 'f'},
    {kKeyH, 'h'},
    {kKeyG, 'g'},
    {kKeyZ, 'z'},
    {kKeyX, 'x'},
    {kKeyC, 'c'},
    {kKeyV, 'v'},
    {kKeySection, 0},
    {kKeyB, 'b'},
    {kKeyQ, 'q'},
    {kKeyW, 'w'},
    {kKeyE, 'e'},
    {kKeyR, 'r'},
    {kKeyY, 'y'},
    {kKeyT, 't'},
    {kKey1, '1'},
    {kKey2, '2'},
    {kKey3, '3'},
    {kKey4, '4'},
    {kKey6, '6'},
    {kKey5, '5'},
    {kKeyEqual, '='},
    {kKey9, '9'},
    {kKey7, '7'},
    {kKeyMinus, '-'},
    {kKey8, '8'},
    {kKey0, '0'},
    {kKeyRightBracket, ']'},
    {kKeyO, 'o'},
    {kKeyU, 'u'},
    {kKeyLeftBracket, '['},
    {kKeyI, 'i'},
    {kKeyP, 'p'},
    {kKeyL, 'l'},
    {kKeyJ, 'j'},
    {kKeyQuote, '\''},
    {kKeyK, 'k'},
    {kKeySemicolon, ';'},
    {kKeyBackslash, '\\'},
    {kKeyComma, ','},
    {kKeySlash, '/'},
    {kKeyN, 'n'},
    {kKeyM, 'm'},
    {kKeyPeriod, '.'},
    {kKeyGrave, '`'},
};
// The number of rows of kBlock. It is also the number of distinct block positions, which the
// leftover pass of placeKeysBySymbol relies on to find a free position for every unplaced row.
constexpr std::size_t kBlockSize = std::size(kBlock);

// Used only when Qt reports the keypad modifier. Both Period and Comma name the decimal key, since
// a keypad may type either. kNoKeyCode sends the caller on to mainKeyCode.
quint16 keypadKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_0:
        return kKeyKeypad0;
    case Qt::Key_1:
        return kKeyKeypad1;
    case Qt::Key_2:
        return kKeyKeypad2;
    case Qt::Key_3:
        return kKeyKeypad3;
    case Qt::Key_4:
        return kKeyKeypad4;
    case Qt::Key_5:
        return kKeyKeypad5;
    case Qt::Key_6:
        return kKeyKeypad6;
    case Qt::Key_7:
        return kKeyKeypad7;
    case Qt::Key_8:
        return kKeyKeypad8;
    case Qt::Key_9:
        return kKeyKeypad9;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return kKeyKeypadDecimal;
    case Qt::Key_Asterisk:
        return kKeyKeypadMultiply;
    case Qt::Key_Plus:
        return kKeyKeypadPlus;
    case Qt::Key_Minus:
        return kKeyKeypadMinus;
    case Qt::Key_Slash:
        return kKeyKeypadDivide;
    case Qt::Key_Equal:
        return kKeyKeypadEquals;
    case Qt::Key_Enter:
        return kKeyKeypadEnter;
    case Qt::Key_Clear:
        return kKeyKeypadClear;
    default:
        return kNoKeyCode;
    }
}

// Letters, digits and F1 to F20 are found by offset, because Qt numbers each of these runs
// consecutively. For example, Qt::Key_C - Qt::Key_A = 2 selects kLetters[2], which is kKeyC. Qt
// reports a letter key as the same Qt key whether or not Shift is held.
quint16 mainKeyCode(int qtKey)
{
    static constexpr std::array<quint16, 26> kLetters = {kKeyA, kKeyB, kKeyC, kKeyD, kKeyE, kKeyF, kKeyG, kKeyH, kKeyI,
                                                         kKeyJ, kKeyK, kKeyL, kKeyM, kKeyN, kKeyO, kKeyP, kKeyQ, kKeyR,
                                                         kKeyS, kKeyT, kKeyU, kKeyV, kKeyW, kKeyX, kKeyY, kKeyZ};
    static constexpr std::array<quint16, 10> kDigits = {kKey0, kKey1, kKey2, kKey3, kKey4,
                                                        kKey5, kKey6, kKey7, kKey8, kKey9};
    static constexpr std::array<quint16, 20> kFunctionKeys = {
        kKeyF1,  kKeyF2,  kKeyF3,  kKeyF4,  kKeyF5,  kKeyF6,  kKeyF7,  kKeyF8,  kKeyF9,  kKeyF10,
        kKeyF11, kKeyF12, kKeyF13, kKeyF14, kKeyF15, kKeyF16, kKeyF17, kKeyF18, kKeyF19, kKeyF20};
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return kLetters[qtKey - Qt::Key_A];
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return kDigits[qtKey - Qt::Key_0];
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20)
        return kFunctionKeys[qtKey - Qt::Key_F1];

    // Qt's Control maps to kKeyCommand and Meta to kKeyControl, matching the flags
    // modifierFlagsFromQt gives those modifiers. Qt::Key_Enter maps to the keypad Enter even
    // without the keypad modifier.
    switch (qtKey) {
    // Shifted symbols of the US layout sit on the key of their unshifted partner.
    case Qt::Key_Exclam:
        return kKey1;
    case Qt::Key_At:
        return kKey2;
    case Qt::Key_NumberSign:
        return kKey3;
    case Qt::Key_Dollar:
        return kKey4;
    case Qt::Key_Percent:
        return kKey5;
    case Qt::Key_AsciiCircum:
        return kKey6;
    case Qt::Key_Ampersand:
        return kKey7;
    case Qt::Key_Asterisk:
        return kKey8;
    case Qt::Key_ParenLeft:
        return kKey9;
    case Qt::Key_ParenRight:
        return kKey0;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return kKeyMinus;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return kKeyEqual;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return kKeyLeftBracket;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return kKeyRightBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return kKeyBackslash;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return kKeySemicolon;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return kKeyQuote;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return kKeyComma;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return kKeyPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return kKeySlash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return kKeyGrave;
    case Qt::Key_Space:
        return kKeySpace;
    case Qt::Key_Return:
        return kKeyReturn;
    case Qt::Key_Enter:
        return kKeyKeypadEnter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return kKeyTab;
    case Qt::Key_Backspace:
        return kKeyDelete;
    case Qt::Key_Delete:
        return kKeyForwardDelete;
    case Qt::Key_Escape:
        return kKeyEscape;
    case Qt::Key_Insert:
    case Qt::Key_Help:
        return kKeyHelp;
    case Qt::Key_Home:
        return kKeyHome;
    case Qt::Key_End:
        return kKeyEnd;
    case Qt::Key_PageUp:
        return kKeyPageUp;
    case Qt::Key_PageDown:
        return kKeyPageDown;
    case Qt::Key_Left:
        return kKeyLeftArrow;
    case Qt::Key_Right:
        return kKeyRightArrow;
    case Qt::Key_Up:
        return kKeyUpArrow;
    case Qt::Key_Down:
        return kKeyDownArrow;
    case Qt::Key_Shift:
        return kKeyShift;
    case Qt::Key_Control:
        return kKeyCommand;
    case Qt::Key_Alt:
        return kKeyOption;
    case Qt::Key_AltGr:
        return kKeyRightOption;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return kKeyControl;
    case Qt::Key_Super_R:
        return kKeyRightControl;
    case Qt::Key_CapsLock:
        return kKeyCapsLock;
    case Qt::Key_Menu:
        return kKeyFunction;
    case Qt::Key_NumLock:
    case Qt::Key_Clear:
        return kKeyKeypadClear;
    case Qt::Key_VolumeUp:
        return kKeyVolumeUp;
    case Qt::Key_VolumeDown:
        return kKeyVolumeDown;
    case Qt::Key_VolumeMute:
        return kKeyMute;
    case Qt::Key_yen:
        return kKeyJisYen;
    default:
        return kNoKeyCode;
    }
}

// X11 core state mask bits.
constexpr quint32 kX11Shift = 1 << 0;
// These bits mirror X11 core state bits, which modifierFlagsFromX11 and x11ModifiersFromFlags
// translate in both directions.
constexpr quint32 kX11Lock = 1 << 1;
constexpr quint32 kX11Control = 1 << 2;
constexpr quint32 kX11Mod1 = 1 << 3; // Alt
constexpr quint32 kX11Mod4 = 1 << 6; // Super

} // namespace

// Reads the placement currently in s_tables. Keycodes of 256 and above, and keycodes no key code
// sits on, give kNoKeyCode.
quint16 keyCodeFromX11(quint32 x11KeyCode)
{
    return x11KeyCode < kX11Codes ? s_tables.fromX11[x11KeyCode] : quint16(kNoKeyCode);
}

// Reads the current placement. Key codes of 128 and above, unknown key codes, and key codes the
// placement left without a key all give 0.
quint32 x11KeyCodeFromKeyCode(quint16 keyCode)
{
    return keyCode < kKeyCodes ? s_tables.toX11[keyCode] : 0;
}

// Assigns the block's key codes to block positions in several passes. Letters are placed first at
// the plain level. Digits come next at the plain level, then at the shifted level. The remaining
// rows, punctuation, go at the plain level. Any row still unplaced keeps its own position if that
// is free, and the rest take the lowest free positions. The only candidates are kTables positions
// of block rows, so key codes only trade places within the block. For example, on AZERTY the US Q
// position types 'a', so kKeyA lands there; the digit keys type '&' and similar unshifted, so they
// are found at level 1.
KeyPlacement placeKeysBySymbol(const LayoutSymbol &symbol)
{
    std::array<quint32, kBlockSize> placed{}; // X11 keycode per row of the block; 0 while unplaced
    std::array<bool, kX11Codes> taken{};
    const auto position = [](std::size_t row) { return kTables.toX11[kBlock[row].first]; };
    const auto place = [&](std::size_t row, quint32 x11KeyCode) {
        placed[row] = x11KeyCode;
        taken[x11KeyCode] = true;
    };
    const auto types = [&](quint32 x11KeyCode, int level, char wanted) {
        // The symbol is lowercased before comparing, so a layout that reports an uppercase letter
        // still matches. A symbol of 0 never matches, because `wanted` is never 0 here.
        return !taken[x11KeyCode] && QChar::toLower(symbol(x11KeyCode, level)) == char32_t(wanted);
    };
    // Its own position first, so that a symbol the layout types twice keeps the US key.
    const auto findBySymbol = [&](std::size_t row, int level) {
        const char wanted = kBlock[row].second;
        // Rows placed in an earlier pass are skipped, and so is the ISO key, whose wanted symbol
        // is 0. That key is only placed by the two fallback passes.
        if (placed[row] || !wanted)
            return;
        if (types(position(row), level, wanted)) {
            place(row, position(row));
            return;
        }
        // The search runs in kBlock row order, not keycode order, and takes the first free block
        // position that types the symbol.
        for (std::size_t other = 0; other < kBlockSize; ++other) {
            if (types(position(other), level, wanted)) {
                place(row, position(other));
                return;
            }
        }
    };
    const auto isLetter = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Letters go first so that their keys are claimed before any punctuation or digit that a
    // layout also types there.
    for (std::size_t row = 0; row < kBlockSize; ++row) {
        if (isLetter(kBlock[row].second))
            findBySymbol(row, 0);
    }
    // Layouts that type punctuation on the digit row unshifted have the digits shifted.
    for (const int level : {0, 1}) {
        for (std::size_t row = 0; row < kBlockSize; ++row) {
            if (isDigit(kBlock[row].second))
                findBySymbol(row, level);
        }
    }
    // A second visit to a letter or digit row does nothing, because it is already placed.
    // Punctuation is only looked for at the plain level, so a symbol the layout types only shifted
    // falls to the fallback passes.
    for (std::size_t row = 0; row < kBlockSize; ++row)
        findBySymbol(row, 0);
    // A row whose symbol the layout lacks keeps its US position if no other row claimed it.
    for (std::size_t row = 0; row < kBlockSize; ++row) {
        if (!placed[row] && !taken[position(row)])
            place(row, position(row));
    }
    // `free` only moves forward, which is valid because `taken` only grows. The number of unplaced
    // rows equals the number of free block positions, so the while loop always stops on a free
    // one.
    std::size_t free = 0;
    for (std::size_t row = 0; row < kBlockSize; ++row) {
        if (placed[row])
            continue;
        while (taken[position(free)])
            ++free;
        place(row, position(free));
    }
    KeyPlacement placement;
    placement.reserve(kBlockSize);
    for (std::size_t row = 0; row < kBlockSize; ++row)
        placement.emplace_back(kBlock[row].first, placed[row]);
    return placement;
}

// Builds a complete new pair of tables and then replaces s_tables with them in one assignment.
// Readers therefore see either the old placement or the new one.
void setKeyPlacement(const KeyPlacement &placement)
{
    const auto inBlock = [](quint16 keyCode) {
        return std::any_of(std::begin(kBlock), std::end(kBlock), [&](const auto &row) { return row.first == keyCode; });
    };
    const auto onBlock = [](quint32 x11KeyCode) {
        return std::any_of(std::begin(kBlock), std::end(kBlock),
                           [&](const auto &row) { return kTables.toX11[row.first] == x11KeyCode; });
    };
    Tables tables;
    tables.fromX11.fill(kNoKeyCode);
    std::array<bool, kKeyCodes> placed{};
    for (const auto &[keyCode, x11KeyCode] : placement) {
        // Entries are dropped for key codes of 128 and above, for key codes missing from
        // kEvdevKeys, for X11 keycodes of 256 and above, and for any key code given a second time,
        // where the first entry wins.
        if (keyCode >= kKeyCodes || kTables.toX11[keyCode] == 0 || placed[keyCode] || x11KeyCode >= kX11Codes)
            continue;
        // The block's keys only change places among themselves; the others go where the keymap has their keysyms,
        // or nowhere (0).
        const bool ofBlock = inBlock(keyCode);
        // A block key code is accepted only on a block position. Any other key code is accepted
        // only on 0 or on a position outside the block.
        if (ofBlock ? !onBlock(x11KeyCode) : x11KeyCode != 0 && onBlock(x11KeyCode))
            continue;
        if (x11KeyCode != 0 && tables.fromX11[x11KeyCode] != kNoKeyCode)
            continue; // a key is given once
        // A key code accepted with X11 keycode 0 still counts as placed. It stays without a key
        // and does not get its evdev position back in the pass below.
        placed[keyCode] = true;
        tables.toX11[keyCode] = x11KeyCode;
        if (x11KeyCode != 0)
            tables.fromX11[x11KeyCode] = keyCode;
    }
    // Keys the placement leaves out keep their positions where no placed key took them.
    for (const auto &[keyCode, evdev] : kEvdevKeys) {
        const quint32 x11KeyCode = evdev + kEvdevOffset;
        if (placed[keyCode] || tables.fromX11[x11KeyCode] != kNoKeyCode)
            continue;
        tables.toX11[keyCode] = x11KeyCode;
        tables.fromX11[x11KeyCode] = keyCode;
    }
    s_tables = tables;
}

// The keypad lookup runs first only when Qt reports the keypad modifier. For example,
// Qt::Key_Asterisk gives kKeyKeypadMultiply with that modifier and kKey8 without it.
quint16 keyCodeFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier) {
        const quint16 keypad = keypadKeyCode(qtKey);
        if (keypad != kNoKeyCode)
            return keypad;
    }
    return mainKeyCode(qtKey);
}

// Qt's modifiers carry no Caps Lock, so kCapsLockFlag is never set here.
quint64 modifierFlagsFromQt(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= kShiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= kCommandFlag;
    if (modifiers & Qt::AltModifier)
        flags |= kOptionFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= kControlFlag;
    if (modifiers & Qt::KeypadModifier)
        flags |= kNumericPadFlag;
    return flags;
}

// Only five state bits are read. Any other bits, such as other modifiers or pointer buttons, are
// dropped.
quint64 modifierFlagsFromX11(quint32 state)
{
    quint64 flags = 0;
    if (state & kX11Shift)
        flags |= kShiftFlag;
    if (state & kX11Lock)
        flags |= kCapsLockFlag;
    if (state & kX11Control)
        flags |= kCommandFlag;
    if (state & kX11Mod1)
        flags |= kOptionFlag;
    if (state & kX11Mod4)
        flags |= kControlFlag;
    return flags;
}

// This is the inverse of modifierFlagsFromX11 for the five flags it knows. kNumericPadFlag and any
// other flag have no X11 bit here and are dropped.
quint32 x11ModifiersFromFlags(quint64 flags)
{
    quint32 state = 0;
    if (flags & kShiftFlag)
        state |= kX11Shift;
    if (flags & kCapsLockFlag)
        state |= kX11Lock;
    if (flags & kCommandFlag)
        state |= kX11Control;
    if (flags & kOptionFlag)
        state |= kX11Mod1;
    if (flags & kControlFlag)
        state |= kX11Mod4;
    return state;
}

} // namespace platform
