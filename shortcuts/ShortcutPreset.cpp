/*
 * Reads a shortcut preset from bytes or a file as a property list bounded in size and depth, then
 * checks the parsed value key by key before the pane applies any of it. shortcutPresetWithPath
 * reads the file and passes its bytes to shortcutPresetFromData. checkedShortcutPreset works on a
 * copy of the root dictionary and stops at the first key of the wrong kind. It also rewrites the
 * slot actions and the Fn choice as qint64. describe words the refusal, and presetNumber gives the
 * numeric reading used by the checks.
 */
#include "shortcuts/ShortcutPreset.h"

#include "foundation/InkoraLog.h"
#include "foundation/KQShortCut.h"
#include "platform/PropertyList.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace inkora {

namespace {

// Words a value for a refusal message; a string is cut to its first 40 characters so a long text
// cannot swamp the log line, and an Int 7 reads "the number 7".
QString describe(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return QStringLiteral("the text \"%1\"").arg(value.toString().left(40));
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QStringLiteral("the number %1").arg(value.toLongLong());
    case QMetaType::Double:
        return QStringLiteral("the number %1").arg(value.toDouble());
    case QMetaType::Bool:
        return QStringLiteral("a boolean");
    case QMetaType::QVariantList:
        return QStringLiteral("an array");
    case QMetaType::QVariantMap:
        return QStringLiteral("a dictionary");
    case QMetaType::QByteArray:
        return QStringLiteral("data");
    case QMetaType::QDateTime:
        return QStringLiteral("a date");
    default:
        return QStringLiteral("a value of another kind");
    }
}

// 3.0 gives 3, while 2.5 or 1e16 give kNoSuchAction. The 9.0e15 bound stays below 2^53, where
// doubles still hold every integer exactly, so the cast neither overflows nor rounds.
qint64 wholeNumber(double number)
{
    return number == std::trunc(number) && std::abs(number) < 9.0e15 ? qint64(number) : kNoSuchAction;
}

} // namespace

// A true bool counts as 1, so a checkbox-style value passes a numeric check. A string is trimmed
// first, so " 12 " gives 12, and the isfinite test refuses any text that parses to a value that is
// not finite.
std::optional<double> presetNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    case QMetaType::QString: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? std::optional(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QVariant shortcutPresetFromData(const QByteArray &data)
{
    // The preset bounds go to the parser itself, so an oversized or too deeply nested input is
    // refused before any value is built.
    platform::PropertyListLimits limits;
    limits.maxBytes = kShortcutPresetMaxBytes;
    limits.maxDepth = kShortcutPresetMaxDepth;
    const platform::PropertyList::Parsed parsed = platform::PropertyList::parse(data, limits);
    if (!parsed.value.isValid()) {
        qCWarning(lcShortcuts).noquote() << QStringLiteral("%1").arg(parsed.error);
        return {};
    }
    // Only logged: a non-binary preset is still returned and used.
    if (parsed.format != platform::PropertyListFormat::Binary)
        qCInfo(lcShortcuts).noquote() << QStringLiteral("%1 Plist format does not match").arg(kShortcutPresetExtension);
    return parsed.value;
}

QVariant shortcutPresetWithPath(const QString &path)
{
    const platform::RegularFile file = platform::RegularFile::read(path, kShortcutPresetMaxBytes);
    // A file that is not there is the ordinary no-preset case and returns null without a log line;
    // any other failure to read, such as a file over the byte limit, is logged with its reason.
    if (file.outcome == platform::RegularFile::Outcome::Missing)
        return {};
    if (!file.isRead()) {
        qCWarning(lcShortcuts).noquote() << QStringLiteral("presetWithPath: %1 %2; not read").arg(path, file.refusal());
        return {};
    }
    return shortcutPresetFromData(file.data);
}

std::optional<QVariantMap> checkedShortcutPreset(const QVariant &preset, QString *refusal)
{
    // Returns before refusal is touched, which is how the caller tells a preset with no content
    // from one with a wrong key.
    if (preset.typeId() != QMetaType::QVariantMap || preset.toMap().isEmpty())
        return std::nullopt;
    // The checks rewrite this copy, so the caller's preset stays as it was and only the returned
    // map is normalised.
    QVariantMap checked = preset.toMap();
    // Each check returns this directly; {"PresetShortcuts": {"undo": 5}} gives
    // "\"PresetShortcuts.undo\" holds the number 5 where a shortcut text belongs".
    const auto refuse = [refusal](const QString &key, const QVariant &value, const QString &what) {
        if (refusal)
            *refusal = QStringLiteral("\"%1\" holds %2 where %3 belongs").arg(key, describe(value), what);
        return std::nullopt;
    };

    if (const auto it = checked.constFind(kPresetShortcuts); it != checked.constEnd()) {
        if (it->typeId() != QMetaType::QVariantMap)
            return refuse(kPresetShortcuts, *it, QStringLiteral("a dictionary of shortcut texts"));
        const QVariantMap shortcuts = it->toMap();
        for (auto entry = shortcuts.constBegin(); entry != shortcuts.constEnd(); ++entry) {
            if (entry->typeId() != QMetaType::QString || !KQShortCut::shortcutObjectWithString(entry->toString()))
                return refuse(kPresetShortcuts + QLatin1Char('.') + entry.key(), *entry,
                              QStringLiteral("a shortcut text"));
        }
    }
    // A non-const find, because the converted list is written back through the iterator.
    if (const auto it = checked.find(kPresetSingleKeyActions); it != checked.end()) {
        if (it->typeId() != QMetaType::QVariantList)
            return refuse(kPresetSingleKeyActions, *it, QStringLiteral("an array of numbers"));
        QVariantList actions = it->toList();
        for (QVariant &action : actions) {
            const std::optional<double> number = presetNumber(action);
            if (!number)
                return refuse(kPresetSingleKeyActions, action, QStringLiteral("a number"));
            // A fraction does not refuse the preset but becomes kNoSuchAction: [3, "4", 2.5, true]
            // becomes [3, 4, -1, 1].
            action = wholeNumber(*number);
        }
        *it = actions;
    }
    // Only each element's kind is checked here; the texts themselves are passed on as they are.
    for (const QString &key : {kPresetCustomTextBadges, kPresetCustomColorSwatches}) {
        const auto it = checked.constFind(key);
        if (it == checked.constEnd())
            continue;
        if (it->typeId() != QMetaType::QVariantList)
            return refuse(key, *it, QStringLiteral("an array of texts"));
        for (const QVariant &text : it->toList()) {
            if (text.typeId() != QMetaType::QString)
                return refuse(key, text, QStringLiteral("a text"));
        }
    }
    if (const auto it = checked.find(kPresetUseFnShortcutsInGhostMode); it != checked.end()) {
        const std::optional<double> number = presetNumber(*it);
        if (!number)
            return refuse(kPresetUseFnShortcutsInGhostMode, *it, QStringLiteral("a number"));
        *it = qint64(std::clamp(std::trunc(*number), -1.0e15, 1.0e15));
    }
    return checked;
}

} // namespace inkora
