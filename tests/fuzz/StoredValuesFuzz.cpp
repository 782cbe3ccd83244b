// Reads any bytes as the stored forms of settings: a shortcut string, an archived shortcut, a colour string and the
// hexadecimal colour texts, and text typed into the colour popover's fields.
#include "foundation/KQShortCut.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSString+Bezier.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "tools/KVPopoverExtrasController.h"

#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Runs once. The program's warning categories are muted because malformed input is expected to
    // set them off.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("inkora.*.warning=false"));
        return true;
    }();
    (void)quiet;
    // Wraps the fuzzer's buffer without copying it. That is valid only for this call, which is as
    // long as bytes is used.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // Invalid UTF-8 becomes replacement characters, so the text parsers still receive a
    // well-formed QString.
    const QString text = QString::fromUtf8(bytes);

    // A shortcut that parses is written out and parsed again, which exercises the writer on every
    // accepted value.
    if (const auto shortCut = KQShortCut::shortcutObjectWithString(text))
        (void)KQShortCut::shortcutObjectWithString(shortCut->shortcutObjectStringValue());
    (void)ShortcutEncode::unarchivedShortCut(bytes);

    // Each colour parser's result is passed back to the matching writer, so malformed input
    // reaches both directions.
    const inkora::SrgbColor color = OnOffColor::srgbColorWithString(text);
    (void)OnOffColor::srgbColorStringValue(color);
    (void)OnOffColor::hexadecimalString(OnOffColor::colorFromHexadecimalString(text));
    (void)OnOffColor::RGBHexString(OnOffColor::colorWithRGBHexString(Bezier::preProcessedHexString(text)));
    (void)Bezier::decodedFromBase64String(text);

    // The same text serves as both the hex entry and the component entry, and the two results are
    // combined into one colour.
    const inkora::SrgbColor typed = KVPopoverExtrasController::colorKeepingHue(
        KVPopoverExtrasController::colorWithHexEntry(text), KVPopoverExtrasController::colorComponentWithEntry(text));
    (void)OnOffColor::RGBHexString(typed);
    (void)OnOffColor::RGBRedIntegerString(typed);
    return 0;
}
