#pragma once

#include <QString>

#include <initializer_list>

namespace inkora {

/// A command as the user's shortcut for it is found: its settings key and its action.
struct ShortcutCommand
{
    const char *key;
    const char *action;
};

/// The commands whose keys the tips, the tour and the tool tips name.
namespace ShortcutCommands {
inline constexpr ShortcutCommand kUndo{"ShortcutUndo", "undoWithEvent:"};
inline constexpr ShortcutCommand kRedo{"ShortcutRedo", "redoWithEvent:"};
inline constexpr ShortcutCommand kRepeat{"ShortcutRepeat", "repeatLastAction:"};
inline constexpr ShortcutCommand kClearCanvas{"ShortcutClearCanvas", "clearCanvasWithEvent:"};
inline constexpr ShortcutCommand kScissors{"ShortcutScissorsCut", "scissorsCutWithEvent:"};
inline constexpr ShortcutCommand kHand{"ShortcutHand", "handWithEvent:"};
inline constexpr ShortcutCommand kGroup{"ShortcutGroup", "groupWithEvent:"};
inline constexpr ShortcutCommand kFlashlight{"ShortcutFlashlight", "flashlightWithEvent:"};
inline constexpr ShortcutCommand kMagnify{"ShortcutMagnify", "magnifyGWithEvent:"};
inline constexpr ShortcutCommand kSnapshot{"ShortcutSnapshot", "takeASnapshotWithEvent:"};
inline constexpr ShortcutCommand kShowSnapshots{"ShortcutShowSnapshots", "showSnapshotsWithEvent:"};
inline constexpr ShortcutCommand kGhostMode{"ShortcutGhostMode", "pinOnTopWithEvent:"};
inline constexpr ShortcutCommand kColorMode{"ShortcutColorMode", "nextColorType:"};
inline constexpr ShortcutCommand kBlackAndWhite{"ShortcutBlackAndWhite", "blackAndWhiteWithEvent:"};
inline constexpr ShortcutCommand kStartTextTyping{"ShortcutStartTextTyping", "startTextTyping:"};
inline constexpr ShortcutCommand kPlusBadge{"ShortcutPlusBadge", "plusBadgeWithEvent:"};
inline constexpr ShortcutCommand kColor1{"ShortcutColor1", "color1WithEvent:"};
inline constexpr ShortcutCommand kColor9{"ShortcutColor9", "color9WithEvent:"};
inline constexpr ShortcutCommand kColor10{"ShortcutColor10", "color10WithEvent:"};
} // namespace ShortcutCommands

/// Key texts for what the user reads, taken from the shortcuts as the user has set them (the stored one, else the
/// default), so that a tip never names a key that does something else.
class ShortcutHints final
{
public:
    ShortcutHints() = delete;

    /// "Ctrl+S"; empty when the command's shortcut is switched off or not assigned.
    [[nodiscard]] static QString keyText(const ShortcutCommand &command);
    /// The text with %1, %2 ... replaced by the commands' key texts and {ctrl}, {alt}, {super}, {shift}, {menu} by
    /// the words of those held keys. A line that names a command without a shortcut is left out, so no sentence
    /// points at a key that does nothing.
    [[nodiscard]] static QString withKeys(const QString &text, std::initializer_list<ShortcutCommand> commands);
    /// The words of held modifier keys ("Ctrl", "Super+Alt"), from the flags.
    [[nodiscard]] static QString modifiers(quint64 flags);
};

} // namespace inkora
