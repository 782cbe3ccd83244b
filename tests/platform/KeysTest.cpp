/*
 * Tests the translation between Qt and X11 keyboard input and a single key-code and modifier-flag
 * space: modifier masks both ways, X11 keycodes to key codes and back, and Qt keys with modifiers
 * to key codes. The parameterized suites run each table row as its own test, named through PrintTo
 * and the name lambdas. Key placement is global state changed by setKeyPlacement. The placement
 * test sets the default back through a scope guard, so later tests see the evdev positions again.
 */
#include "platform/Keys.h"

#include "platform/KeyPlacement.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Each row must agree three ways: Qt to flags, X11 to flags, and flags back to the X11 mask.
struct ModifierRow
{
    const char *name;
    Qt::KeyboardModifiers qt;
    quint32 x11;
    quint64 flags;
};

// GoogleTest calls this to print a failing parameter, so failures show the row's name.
void PrintTo(const ModifierRow &row, std::ostream *os)
{
    *os << row.name;
}

const std::vector<ModifierRow> kModifierRows = {
    {"Shift", Qt::ShiftModifier, 0x1, 0x20000},
    {"CtrlIsCommand", Qt::ControlModifier, 0x4, 0x100000},
    {"SuperIsControl", Qt::MetaModifier, 0x40, 0x40000},
    {"AltIsOption", Qt::AltModifier, 0x8, 0x80000},
    {"CtrlShift", Qt::ControlModifier | Qt::ShiftModifier, 0x5, 0x120000},
    {"All", Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier, 0x4D, 0x1E0000},
};

class ModifierFlagsTest : public testing::TestWithParam<ModifierRow>
{
};

TEST_P(ModifierFlagsTest, TranslatesQtAndX11ModifiersBothWays)
{
    const ModifierRow &row = GetParam();
    EXPECT_EQ(modifierFlagsFromQt(row.qt), row.flags);
    EXPECT_EQ(modifierFlagsFromX11(row.x11), row.flags);
    EXPECT_EQ(x11ModifiersFromFlags(row.flags), row.x11);
}

// Test names come from the row names, which must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(All, ModifierFlagsTest, testing::ValuesIn(kModifierRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(KeysTest, ModifiersOnlyOneSideKnows)
{
    // The keypad modifier exists only on the Qt side and maps to its own flag.
    EXPECT_EQ(modifierFlagsFromQt(Qt::KeypadModifier), quint64(kNumericPadFlag));
    EXPECT_EQ(modifierFlagsFromX11(0x2), quint64(kCapsLockFlag)); // Lock
    EXPECT_EQ(modifierFlagsFromX11(0x10 | 0x80), 0u);             // Num Lock (Mod2) and Mod5 mean nothing
    EXPECT_EQ(x11ModifiersFromFlags(kCapsLockFlag), 0x2u);
    EXPECT_EQ(x11ModifiersFromFlags(kFunctionFlag | kNumericPadFlag), 0u); // no X11 modifier to grab
}

struct KeyRow
{
    const char *name;
    quint32 x11;
    quint16 keyCode;
};

void PrintTo(const KeyRow &row, std::ostream *os)
{
    *os << row.name;
}

// X11 keycodes of the evdev keymap, by key position.
const std::vector<KeyRow> kKeyRows = {
    {"A", 38, 0},
    {"Z", 52, 6},
    {"One", 10, 18},
    {"Grave", 49, 50},
    {"Space", 65, 49},
    {"Return", 36, 36},
    {"Escape", 9, 53},
    {"BackSpaceIsDelete", 22, 51},
    {"DeleteIsForwardDelete", 119, 117},
    {"InsertIsHelp", 118, 114},
    {"LeftCtrlIsCommand", 37, 55},
    {"RightCtrlIsRightCommand", 105, 54},
    {"LeftAltIsOption", 64, 58},
    {"LeftSuperIsControl", 133, 59},
    {"MenuIsFunction", 135, 63},
    {"CapsLock", 66, 57},
    {"IsoExtraKeyIsSection", 94, 10},
    {"KeypadEnter", 104, 76},
    {"KeypadFive", 84, 87},
    {"NumLockIsClear", 77, 71},
    {"F1", 67, 122},
    {"F12", 96, 111},
    {"UpArrow", 111, 126},
    {"LeftArrow", 113, 123},
};

class KeyCodeTest : public testing::TestWithParam<KeyRow>
{
};

TEST_P(KeyCodeTest, MapsX11KeycodesToKeyCodesAndBack)
{
    const KeyRow &row = GetParam();
    EXPECT_EQ(keyCodeFromX11(row.x11), row.keyCode);
    EXPECT_EQ(x11KeyCodeFromKeyCode(row.keyCode), row.x11);
}

INSTANTIATE_TEST_SUITE_P(All, KeyCodeTest, testing::ValuesIn(kKeyRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(KeysTest, EveryKnownKeyCodeRoundTripsAndUnknownCodesStayUnknown)
{
    int known = 0;
    // Key codes 0 to 127 are scanned. An X11 result of 0 marks a code that has no key, and every
    // other code must map back to itself.
    for (quint16 code = 0; code < 128; ++code) {
        const quint32 x11 = x11KeyCodeFromKeyCode(code);
        if (x11 == 0)
            continue;
        ++known;
        EXPECT_EQ(keyCodeFromX11(x11), code) << "key code " << code;
    }
    // At least 110 of the 128 codes must have a key.
    EXPECT_GE(known, 110);

    EXPECT_EQ(keyCodeFromX11(0), kNoKeyCode);
    EXPECT_EQ(keyCodeFromX11(107), kNoKeyCode); // Print has no key code
    EXPECT_EQ(keyCodeFromX11(100000), kNoKeyCode);
    EXPECT_EQ(x11KeyCodeFromKeyCode(52), 0u); // no key has code 52
    EXPECT_EQ(x11KeyCodeFromKeyCode(kNoKeyCode), 0u);
}

// A keymap whose keycodes are not evdev's: the keys outside the block go where it puts them, both ways, and a key it
// lacks has no X key at all.
TEST(KeysTest, KeysOutsideTheBlockFollowThePlacementBothWays)
{
    // The guard restores the default placement even when a failed assertion ends the test early.
    const auto restore = qScopeGuard([] { setKeyPlacement({}); });
    setKeyPlacement({
        {kKeyRightArrow, 102},
        {kKeyUpArrow, 98},
        {kKeyLeftArrow, 110}, // where evdev has Home
        {kKeyF13, 0},         // no key of the keymap
        {kKeyA, 114},         // the block's keys stay among themselves: refused
        {kKeyEscape, 38},     // nor does another key take one of the block's: refused
        {kKeyEnd, 102},       // a key given already: refused
    });

    EXPECT_EQ(x11KeyCodeFromKeyCode(kKeyRightArrow), 102u);
    EXPECT_EQ(keyCodeFromX11(102), kKeyRightArrow);
    EXPECT_EQ(x11KeyCodeFromKeyCode(kKeyUpArrow), 98u);
    EXPECT_EQ(keyCodeFromX11(98), kKeyUpArrow);
    EXPECT_EQ(keyCodeFromX11(110), kKeyLeftArrow);
    EXPECT_EQ(x11KeyCodeFromKeyCode(kKeyF13), 0u);
    EXPECT_EQ(keyCodeFromX11(191), kNoKeyCode);
    // Where evdev had Right, Up and Left, no key code comes back.
    EXPECT_EQ(keyCodeFromX11(114), kNoKeyCode);
    EXPECT_EQ(keyCodeFromX11(111), kNoKeyCode);
    EXPECT_EQ(keyCodeFromX11(113), kNoKeyCode);
    // Keys left out keep their evdev positions, unless a placed key took one.
    EXPECT_EQ(x11KeyCodeFromKeyCode(kKeyA), 38u);
    EXPECT_EQ(x11KeyCodeFromKeyCode(kKeyEscape), 9u);
    // End's request for 102 is refused because RightArrow already holds 102, so End keeps its
    // evdev position 115.
    EXPECT_EQ(x11KeyCodeFromKeyCode(kKeyEnd), 115u);
    // Home's evdev position 110 now belongs to LeftArrow, so Home has no X key.
    EXPECT_EQ(x11KeyCodeFromKeyCode(kKeyHome), 0u);

    // An empty placement restores evdev positions: RightArrow back to 114, F13 to 191 and Home to
    // 110, with 102 free again.
    setKeyPlacement({});
    EXPECT_EQ(x11KeyCodeFromKeyCode(kKeyRightArrow), 114u);
    EXPECT_EQ(keyCodeFromX11(102), kNoKeyCode);
    EXPECT_EQ(x11KeyCodeFromKeyCode(kKeyF13), 191u);
    EXPECT_EQ(x11KeyCodeFromKeyCode(kKeyHome), 110u);
}

TEST(KeysTest, QtKeysMapToTheKeyTheyAreOn)
{
    struct Row
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint16 keyCode;
    };
    // Shifted symbols map to the key they are on (Exclam to 1, shifted Plus to Equal, AsciiTilde
    // to Grave). The keypad modifier selects the keypad keys, except for Left, which stays
    // LeftArrow. A Qt key with no key code, such as Print, gives kNoKeyCode.
    const std::vector<Row> rows = {
        {Qt::Key_A, Qt::NoModifier, kKeyA},
        {Qt::Key_Z, Qt::ControlModifier, kKeyZ},
        {Qt::Key_1, Qt::NoModifier, kKey1},
        {Qt::Key_Exclam, Qt::ShiftModifier, kKey1},
        {Qt::Key_1, Qt::KeypadModifier, kKeyKeypad1},
        {Qt::Key_Plus, Qt::ShiftModifier, kKeyEqual},
        {Qt::Key_Plus, Qt::KeypadModifier, kKeyKeypadPlus},
        {Qt::Key_AsciiTilde, Qt::ShiftModifier, kKeyGrave},
        {Qt::Key_Return, Qt::NoModifier, kKeyReturn},
        {Qt::Key_Enter, Qt::KeypadModifier, kKeyKeypadEnter},
        {Qt::Key_Backspace, Qt::NoModifier, kKeyDelete},
        {Qt::Key_Delete, Qt::NoModifier, kKeyForwardDelete},
        {Qt::Key_Backtab, Qt::ShiftModifier, kKeyTab},
        {Qt::Key_Control, Qt::ControlModifier, kKeyCommand},
        {Qt::Key_Meta, Qt::MetaModifier, kKeyControl},
        {Qt::Key_Menu, Qt::NoModifier, kKeyFunction},
        {Qt::Key_F5, Qt::NoModifier, kKeyF5},
        {Qt::Key_F20, Qt::NoModifier, kKeyF20},
        {Qt::Key_Left, Qt::KeypadModifier, kKeyLeftArrow},
        {Qt::Key_Print, Qt::NoModifier, kNoKeyCode},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(keyCodeFromQtKey(row.key, row.modifiers), row.keyCode);
    }
}

} // namespace
