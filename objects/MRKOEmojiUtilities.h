#pragma once

#include <QString>

/// Which characters count as emoji: those the colour emoji font covers, except digits, "#", "*", spaces and line
/// breaks, which it covers too but which are ordinary text.
class MRKOEmojiUtilities
{
public:
    /// Whether the code point belongs to the emoji set (made once per process).
    [[nodiscard]] static bool isEmojiCharacter(char32_t codePoint);
    /// The length in UTF-16 units (1 or 2) of the first emoji character of the string; 0 when it has none.
    [[nodiscard]] static qint64 containsEmoji(const QString &string);
};
