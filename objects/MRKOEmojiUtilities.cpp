/*
 * Decides which code points count as emoji by asking fontconfig, once per process, for the
 * character set of the Noto Color Emoji font, then leaving out a few ordinary characters that the
 * font also covers. isEmojiCharacter checks those exclusions before the cached set, and
 * containsEmoji walks a string by code point, joining surrogate pairs, and reports the UTF-16
 * length of the first emoji it finds.
 */
#include "objects/MRKOEmojiUtilities.h"

#include "foundation/InkoraLog.h"

#include <fontconfig/fontconfig.h>
#include <mutex>

namespace {

// The characters the colour emoji font covers; null when the font is not installed. Kept for the whole run.
FcCharSet *emojiCharacterSet()
{
    // call_once runs the lookup a single time even when several threads ask at once; the copied
    // set is never released, so the returned pointer stays valid for the whole run.
    static std::once_flag once;
    static FcCharSet *set = nullptr;
    std::call_once(once,
                   [] {
                       FcPattern *pattern = FcPatternCreate();
                       FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>("Noto Color Emoji"));
                       FcObjectSet *objects = FcObjectSetBuild(FC_CHARSET, nullptr);
                       FcFontSet *fonts = FcFontList(nullptr, pattern, objects);
                       FcCharSet *covered = nullptr;
                       if (fonts && fonts->nfont > 0 &&
                           FcPatternGetCharSet(fonts->fonts[0], FC_CHARSET, 0, &covered) == FcResultMatch)
                           set = FcCharSetCopy(covered);
                       if (fonts)
                           FcFontSetDestroy(fonts);
                       FcObjectSetDestroy(objects);
                       FcPatternDestroy(pattern);
                       if (!set)
                           qCWarning(lcObjects)
                               << "emojiCharacterSet: Noto Color Emoji is not installed; no character counts as emoji";
                   });
    return set;
}

bool isExcluded(char32_t c)
{
    static const QString excluded = QStringLiteral(" 0123456789#*\u2028\n\r\t");
    // Every excluded character lies below 0x10000, so the range check keeps a higher code point
    // from being cut to 16 bits and matching by accident.
    return c < 0x10000 && excluded.contains(QChar(char16_t(c)));
}

} // namespace

bool MRKOEmojiUtilities::isEmojiCharacter(char32_t codePoint)
{
    if (isExcluded(codePoint))
        return false;
    FcCharSet *set = emojiCharacterSet();
    return set && FcCharSetHasChar(set, codePoint);
}

qint64 MRKOEmojiUtilities::containsEmoji(const QString &string)
{
    for (qsizetype i = 0; i < string.size(); ++i) {
        char32_t c = string.at(i).unicode();
        qint64 length = 1;
        if (string.at(i).isHighSurrogate() && i + 1 < string.size() && string.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(string.at(i), string.at(i + 1));
            length = 2;
        }
        if (isEmojiCharacter(c))
            return length;
        // Skips the low half of a pair just read: a pair at 4 and 5 sets i to 5, and the loop goes
        // on at 6.
        i += length - 1;
    }
    return 0;
}
