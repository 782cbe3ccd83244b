/*
 * Checks ShortcutHints, which turns shortcuts into PC keyboard words. It covers each command's
 * default key and the filling of %n placeholders from a command list and {modifier} tokens from
 * fixed names. The text must follow shortcuts the user stored and drop each line whose named key
 * is off. Held modifiers must read in a fixed order. The fixture's store writes a KQShortCut into
 * user defaults under the command's key, as the settings would.
 */
#include "foundation/ShortcutHints.h"

#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "platform/Defaults.h"
#include "platform/Keys.h"
#include "tests/support/InkoraFixture.h"

using inkora::ShortcutHints;
namespace Command = inkora::ShortcutCommands;
using namespace platform;

class ShortcutHintsTest : public InkoraFixture
{
protected:
    // disabled lets a test store a shortcut that exists but is switched off.
    void store(const inkora::ShortcutCommand &command, quint16 keyCode, quint64 flags, bool disabled = false)
    {
        auto shortCut = KQShortCut::shortCutWithKeyCode(keyCode, flags, nullptr, QLatin1String(command.action));
        shortCut->setDisabled(disabled);
        ShortcutEncode::setShortcutForKey(MRKOUtils::userDefaults(), shortCut, QLatin1String(command.key));
    }
};

TEST_F(ShortcutHintsTest, KeysAreTheDefaultsInTheWordsOfAPcKeyboard)
{
    // Default key texts per command; kColor10 takes the 0 key.
    const std::pair<inkora::ShortcutCommand, const char *> rows[] = {
        {Command::kUndo, "Ctrl+Z"},           {Command::kRedo, "Ctrl+Shift+Z"},
        {Command::kSnapshot, "Ctrl+S"},       {Command::kShowSnapshots, "Super+S"},
        {Command::kColor1, "Alt+1"},          {Command::kColor10, "Alt+0"},
        {Command::kMagnify, "Alt+Z"},         {Command::kClearCanvas, "Ctrl+Backspace"},
        {Command::kGhostMode, "F1"},          {Command::kPlusBadge, "Super+="},
        {Command::kStartTextTyping, "Alt+T"}, {Command::kBlackAndWhite, "Alt+W"},
    };
    for (const auto &[command, text] : rows)
        EXPECT_EQ(ShortcutHints::keyText(command), QLatin1String(text)) << command.key;
}

TEST_F(ShortcutHintsTest, TextFollowsTheUsersShortcutAndDropsALineWhoseKeyIsOff)
{
    // %1 and %2 name the commands by their position in the list; {super} and {alt} are plain
    // modifier words.
    const QString text = QStringLiteral("Undo by %1.\nHold {super}+{alt} to erase.\nRedo by %2 or %1.");
    EXPECT_EQ(ShortcutHints::withKeys(text, {Command::kUndo, Command::kRedo}),
              QStringLiteral("Undo by Ctrl+Z.\nHold Super+Alt to erase.\nRedo by Ctrl+Shift+Z or Ctrl+Z."));

    // kControlFlag reads as Super, so Control+Shift+U shows as "Super+Shift+U", and every %1
    // follows it.
    store(Command::kUndo, kKeyU, kControlFlag | kShiftFlag);
    EXPECT_EQ(
        ShortcutHints::withKeys(text, {Command::kUndo, Command::kRedo}),
        QStringLiteral("Undo by Super+Shift+U.\nHold Super+Alt to erase.\nRedo by Ctrl+Shift+Z or Super+Shift+U."));

    // Switched off or unassigned: the lines that name it go, the rest stays.
    store(Command::kRedo, kKeyZ, kCommandFlag, true);
    // The third line also names the still-active undo key, yet it goes because it names the
    // disabled redo.
    EXPECT_EQ(ShortcutHints::withKeys(text, {Command::kUndo, Command::kRedo}),
              QStringLiteral("Undo by Super+Shift+U.\nHold Super+Alt to erase."));
    // kNotAssignedKeyCode counts as off too, so both lines naming undo drop.
    store(Command::kUndo, KQShortCut::kNotAssignedKeyCode, 0);
    EXPECT_EQ(ShortcutHints::withKeys(text, {Command::kUndo, Command::kRedo}),
              QStringLiteral("Hold Super+Alt to erase."));

    // Removing the stored shortcut brings the default back; a placeholder beyond the list names nothing.
    MRKOUtils::userDefaults().removeObjectForKey(QLatin1String(Command::kUndo.key));
    // The line holding only %3 disappears, leaving just the restored default.
    EXPECT_EQ(ShortcutHints::withKeys(QStringLiteral("%1\n%3"), {Command::kUndo}), QStringLiteral("Ctrl+Z"));
}

TEST_F(ShortcutHintsTest, HeldModifiersReadInTheDesktopsOrder)
{
    // The order is fixed regardless of the order the flags are combined in.
    EXPECT_EQ(ShortcutHints::modifiers(kShiftFlag | kOptionFlag | kCommandFlag | kControlFlag | kFunctionFlag),
              QStringLiteral("Super+Ctrl+Alt+Shift+Menu"));
    // Tokens are replaced where they stand, keeping the text's own order, and need no command
    // list.
    EXPECT_EQ(ShortcutHints::withKeys(QStringLiteral("{ctrl} {alt} {super} {shift} {menu}"), {}),
              QStringLiteral("Ctrl Alt Super Shift Menu"));
}
