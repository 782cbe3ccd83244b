/*
 * Checks XkbKeyboardLayout built from an XKB layout name, and optionally a rules name: the text
 * each platform key code types under a modifier state, where the key placement puts the letter,
 * digit and punctuation block by the symbols each layout types there, and where the other keys go.
 * Placements are sequences of (platform key code, X11 keycode) pairs, searched linearly here.
 * x11KeyCodeFromKeyCode, the fixed table, serves as the reference for the US evdev keymap.
 */
#include "platform/linux/XkbKeyboardLayout.h"

#include "platform/KeyPlacement.h"
#include "platform/Keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using platform::KeyboardLayout;

TEST(XkbKeyboardLayoutTest, UsKeymapTypesKeysByPositionWithModifierState)
{
    const auto layout = platform::XkbKeyboardLayout::fromLayoutName("us");
    // A null layout would make every following call dereference nothing, so the test stops here.
    ASSERT_TRUE(layout);
    const struct
    {
        quint16 keyCode;
        quint32 state;
        const char *text;
    } rows[] = {
        {platform::kKeyA, 0, "a"},
        {platform::kKeyZ, 0, "z"},
        {platform::kKeyA, KeyboardLayout::kShiftState, "A"},
        {platform::kKeyA, KeyboardLayout::kCapsLockState, "A"},
        {platform::kKey1, KeyboardLayout::kShiftState, "!"},
        {platform::kKeyGrave, 0, "`"},
        {platform::kKeyLeftBracket, 0, "["},
        {platform::kKeySpace, 0, " "},
        // The hot-key mask unshifted: no bit of it is a translation modifier.
        {platform::kKeyA, 0x100 | 0x200, "a"},
        {platform::kKeyF1, 0, ""},
        {platform::kNoKeyCode, 0, ""},
    };
    // SCOPED_TRACE prints the failing row's key code and state, as all rows share one EXPECT line.
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.keyCode << " state " << row.state);
        // Keys that type no character, F1 and kNoKeyCode, must give an empty string rather than
        // fail.
        EXPECT_EQ(layout->textForKeyCode(row.keyCode, row.state), QString::fromUtf8(row.text));
    }
}

TEST(XkbKeyboardLayoutTest, FirstAsciiLayoutOfSeveralIsUsed)
{
    // With two groups, Q types the US "q" although ru is listed first; the same key under ru alone
    // types U+0439, which shows the ASCII group was chosen.
    const auto layout = platform::XkbKeyboardLayout::fromLayoutName("ru,us");
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->textForKeyCode(platform::kKeyQ, 0), QStringLiteral("q"));

    const auto russian = platform::XkbKeyboardLayout::fromLayoutName("ru");
    ASSERT_TRUE(russian);
    EXPECT_EQ(russian->textForKeyCode(platform::kKeyQ, 0), QStringLiteral("\u0439"));
}

} // namespace

namespace {

TEST(XkbKeyboardLayoutTest, KeyCodesGoToTheKeysThatTypeTheirSymbols)
{
    // Each row names the X11 keycode that must carry a platform key in that layout; for example
    // German Z sits at 21 + 8 = 29, the keycode US Y uses.
    const struct
    {
        const char *layout;
        quint16 keyCode;
        quint32 x11KeyCode; // evdev + 8
        const char *text;
    } rows[] = {
        {"us", platform::kKeyZ, 44 + 8, "z"},
        {"de", platform::kKeyZ, 21 + 8, "z"},
        {"de", platform::kKeyY, 44 + 8, "y"},
        {"de", platform::kKeyMinus, 53 + 8, "-"},
        // No plain "/" in German: the key left over, where the US layout has "-".
        {"de", platform::kKeySlash, 12 + 8, "\u00df"},
        {"fr", platform::kKeyA, 16 + 8, "a"},
        {"fr", platform::kKeyM, 39 + 8, "m"},
        // Digits are shifted on the French digit row and keep it; "-" then keeps its own position.
        {"fr", platform::kKey6, 7 + 8, "-"},
        {"fr", platform::kKeyMinus, 12 + 8, ")"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.layout << " key " << row.keyCode);
        const auto layout = platform::XkbKeyboardLayout::fromLayoutName(row.layout);
        ASSERT_TRUE(layout);
        const platform::KeyPlacement &placement = layout->keyPlacement();
        // The pair is found by its platform key code, since the placement is not indexed by it.
        const auto found = std::find_if(placement.begin(), placement.end(),
                                        [&](const auto &pair) { return pair.first == row.keyCode; });
        // Asserting first keeps the dereference of found below from reaching end().
        ASSERT_NE(found, placement.end());
        EXPECT_EQ(found->second, row.x11KeyCode);
        // The placement is only right if the key placed there really types the symbol the platform
        // key stands for.
        EXPECT_EQ(layout->textForKeyCode(row.keyCode, 0), QString::fromUtf8(row.text));
    }
}

TEST(XkbKeyboardLayoutTest, EveryKeyOfTheBlockKeepsExactlyOneKeyCode)
{
    const auto us = platform::XkbKeyboardLayout::fromLayoutName("us");
    ASSERT_TRUE(us);
    std::set<quint32> block;
    // The US placement must match the fixed table exactly; its keycodes form the block every other
    // layout must fill.
    for (const auto &[keyCode, x11KeyCode] : us->keyPlacement()) {
        EXPECT_EQ(x11KeyCode, platform::x11KeyCodeFromKeyCode(keyCode)) << keyCode;
        block.insert(x11KeyCode);
    }
    for (const char *name : {"de", "fr", "ru,us", "de,us"}) {
        SCOPED_TRACE(name);
        const auto layout = platform::XkbKeyboardLayout::fromLayoutName(name);
        ASSERT_TRUE(layout);
        std::set<quint32> keys;
        std::set<quint16> keyCodes;
        for (const auto &[keyCode, x11KeyCode] : layout->keyPlacement()) {
            keys.insert(x11KeyCode);
            keyCodes.insert(keyCode);
        }
        // Equal keycode sets and as many distinct platform keys as block keycodes mean no layout
        // drops or adds a keycode, nor leaves a key of the block without one.
        EXPECT_EQ(keys, block);
        EXPECT_EQ(keyCodes.size(), block.size());
    }
}

// Returns 0 when the key is not placed; no X11 keycode is 0, so a missing key fails the comparison
// instead of crashing.
quint32 placedAt(const platform::KeyPlacement &placement, quint16 keyCode)
{
    const auto found =
        std::find_if(placement.begin(), placement.end(), [&](const auto &pair) { return pair.first == keyCode; });
    return found == placement.end() ? 0 : found->second;
}

// Keycodes that are not evdev's, as Xorg without input devices and some remote-desktop servers have them: the keys
// outside the block go where that keymap types their keysyms.
TEST(XkbKeyboardLayoutTest, OtherKeysGoWhereTheKeymapTypesTheirKeysyms)
{
    const struct
    {
        const char *rules;
        const char *layout;
        quint16 keyCode;
        quint32 x11KeyCode;
    } rows[] = {
        {"base", "us", platform::kKeyRightArrow, 102},
        {"base", "us", platform::kKeyLeftArrow, 100},
        {"base", "us", platform::kKeyUpArrow, 98},
        {"base", "us", platform::kKeyDownArrow, 104},
        {"base", "us", platform::kKeyPageUp, 99},
        {"base", "us", platform::kKeyForwardDelete, 107},
        {"base", "us", platform::kKeyHelp, 106},
        {"base", "us", platform::kKeyKeypadEnter, 108},
        {"base", "us", platform::kKeyRightCommand, 109},
        {"base", "us", platform::kKeyRightOption, 113},
        {"base", "us", platform::kKeyControl, 115},
        {"base", "us", platform::kKeyFunction, 117},
        {"base", "us", platform::kKeyEscape, 9},
        {"base", "us", platform::kKeyF1, 67},
        {"base", "us", platform::kKeyF12, 96},
        {"base", "us", platform::kKeySpace, 65},
        // Typed by two keys: the one of its name.
        {"base", "us", platform::kKeyKeypadDecimal, 91},
        {"evdev", "de", platform::kKeyRightOption, 108},
        {"evdev", "us", platform::kKeyControl, 133},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.rules << " " << row.layout << " key " << row.keyCode);
        // The rules argument picks the keycode scheme; "base" gives the non-evdev numbering the
        // rows list, such as 102 for the right arrow.
        const auto layout = platform::XkbKeyboardLayout::fromLayoutName(row.layout, row.rules);
        ASSERT_TRUE(layout);
        EXPECT_EQ(placedAt(layout->otherKeyPlacement(), row.keyCode), row.x11KeyCode);
    }
}

// Under the evdev keymap every key stays where the fixed table has it: no key code is missing from the keysyms, and
// none moves.
TEST(XkbKeyboardLayoutTest, EvdevKeymapPlacesEveryOtherKeyWhereItWas)
{
    const auto us = platform::XkbKeyboardLayout::fromLayoutName("us");
    ASSERT_TRUE(us);
    std::set<quint16> placed;
    for (const auto &[keyCode, x11KeyCode] : us->keyPlacement())
        placed.insert(keyCode);
    // Keys outside the block must keep their table keycode, and insert returning false means the
    // block already placed that key.
    for (const auto &[keyCode, x11KeyCode] : us->otherKeyPlacement()) {
        EXPECT_EQ(x11KeyCode, platform::x11KeyCodeFromKeyCode(keyCode)) << keyCode;
        EXPECT_TRUE(placed.insert(keyCode).second) << keyCode << " placed twice";
    }
    // Every key code below 128 that the table maps to a keycode must appear in one of the two
    // placements.
    for (quint16 keyCode = 0; keyCode < 128; ++keyCode) {
        if (platform::x11KeyCodeFromKeyCode(keyCode) != 0)
            EXPECT_TRUE(placed.count(keyCode)) << keyCode << " is placed by neither";
    }
}

} // namespace
