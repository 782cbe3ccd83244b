#pragma once

#include "foundation/BezierPath.h"
#include "foundation/EdgeInsets.h"
#include "foundation/SrgbColor.h"
#include "objects/AttributedString.h"

#include <QString>

#include <optional>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

namespace inkora {

// The inner encodings of colours ("NSColor"), Bezier paths ("NSBezierPath"), edge insets ("NSValue") and attributed
// strings ("NSAttributedString") in keyed archives. docs/formats.md describes their keys.

inline constexpr char kColorClassName[] = "NSColor";
inline constexpr char kBezierPathClassName[] = "NSBezierPath";
inline constexpr char kValueClassName[] = "NSValue";
inline constexpr char kAttributedStringClassName[] = "NSAttributedString";

/// Registers the four classes with the archive class registry; safe to call any number of times.
void registerObjectArchiveClasses();

/// No colour is written as null.
void encodeColor(platform::KeyedArchiver &coder, const SrgbColor &color, const QString &key);
/// No colour when the key is missing or null; a malformed colour fails the decode.
[[nodiscard]] SrgbColor decodeColor(platform::KeyedUnarchiver &coder, const QString &key);

void encodeBezierPath(platform::KeyedArchiver &coder, const BezierPath &path, const QString &key);
/// Nothing when the key is missing or null; malformed elements fail the decode.
[[nodiscard]] std::optional<BezierPath> decodeBezierPath(platform::KeyedUnarchiver &coder, const QString &key);

void encodeEdgeInsets(platform::KeyedArchiver &coder, const EdgeInsets &insets, const QString &key);
/// Nothing when the key is missing or null; a value of another kind fails the decode.
[[nodiscard]] std::optional<EdgeInsets> decodeEdgeInsets(platform::KeyedUnarchiver &coder, const QString &key);

void encodeAttributedString(platform::KeyedArchiver &coder, const AttributedString &string, const QString &key);
/// Nothing when the key is missing or null; runs that do not tile the string, a text longer than 100,000 units or
/// a size that is not finite or outside 0...4096 fail the decode. A font that is not installed reads as the system
/// font of its size.
[[nodiscard]] std::optional<AttributedString> decodeAttributedString(platform::KeyedUnarchiver &coder,
                                                                     const QString &key);

} // namespace inkora
