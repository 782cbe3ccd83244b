/*
 * Reads a settings preset from property-list bytes and checks it before anything is applied.
 * settingsPresetFromData parses the bytes within the preset limits and yields the root dictionary
 * or nothing, logging why it yields nothing. settingsPresetRefusal then walks that dictionary
 * against the settings key table and returns the first mismatch as text. describePresetValue
 * supplies the value's part of that text. A caller parses first, asks for a refusal next, and
 * applies only when the refusal is empty.
 */
#include "settings/SettingsPresetCheck.h"

#include "foundation/InkoraLog.h"
#include "platform/PropertyList.h"
#include "settings/MRKOPresetController.h"
#include "settings/MRKOSettingsKeys.h"
#include "shortcuts/ShortcutPreset.h"

namespace inkora {

namespace {

const QString kExtension = QStringLiteral("iksettings");
const QString kShortcutsPresetKey = QStringLiteral("ShortcutsPresetDict");

// A preset is a flat dictionary with a shortcuts dictionary inside; anything nested deeper is not ours.
const platform::PropertyListLimits kPresetLimits{MRKOPresetController::kMaxPresetBytes, 16, 100'000};

} // namespace

std::optional<QVariantMap> settingsPresetFromData(const QByteArray &data, const QString &source)
{
    platform::PropertyList::Parsed parsed = platform::PropertyList::parse(data, kPresetLimits);
    // A failed parse may carry no error text, so "no value" is logged in its place.
    if (parsed.value.isNull()) {
        qCWarning(lcSettings).noquote() << QStringLiteral("presetWithPath: %1: %2")
                                               .arg(source,
                                                    parsed.error.isEmpty() ? QStringLiteral("no value") : parsed.error);
        return std::nullopt;
    }
    // A text or XML property list is only noted at info level; it is read like a binary one.
    if (parsed.format != platform::PropertyListFormat::Binary)
        qCInfo(lcSettings).noquote() << QStringLiteral("%1 Plist format does not match").arg(kExtension);
    // A property list whose root is an array or a scalar parses, but it is refused here.
    if (parsed.value.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("presetWithPath: %1 holds no dictionary; not a preset").arg(source);
        return std::nullopt;
    }
    return parsed.value.toMap();
}

QString settingsPresetRefusal(const QVariantMap &preset, int loadType)
{
    // The key is cut to 80 characters so an oversized key cannot flood the log. For example, a
    // colour key holding 3.5 gives "\"key\" holds the real 3.5 where a text belongs".
    const auto refusal = [](const QString &key, const QVariant &value, const char *what) {
        return QStringLiteral("\"%1\" holds %2 where %3 belongs")
            .arg(key.left(80), describePresetValue(value), QLatin1String(what));
    };
    // The first bad entry ends the walk. QVariantMap iterates in key order, so with several bad
    // keys the alphabetically first one is reported.
    for (auto it = preset.constBegin(); it != preset.constEnd(); ++it) {
        const SettingsKeyRow *row = presetKeyRow(it.key());
        if (!row)
            continue; // left out at the load
        switch (row->kind) {
        case SettingKind::Integer:
        case SettingKind::Float:
        case SettingKind::Double:
        // A Bool must also pass as a number, because the load stores it as the number being
        // nonzero.
        case SettingKind::Bool:
            if (!presetNumber(it.value()))
                return refusal(it.key(), it.value(), "a finite number");
            break;
        case SettingKind::ColourString:
        case SettingKind::FontName:
            // Colours and font names must be texts exactly; a number is refused rather than
            // converted.
            if (it.value().typeId() != QMetaType::QString)
                return refusal(it.key(), it.value(), "a text");
            break;
        }
    }
    const auto shortcuts = preset.constFind(kShortcutsPresetKey);
    // A settings-only load takes nothing of the shortcuts, whatever they hold.
    if (shortcuts != preset.constEnd() && loadType != 0) {
        // The shortcuts value must be a dictionary. An empty one passes without further checks,
        // while a non-empty one must satisfy checkedShortcutPreset.
        if (shortcuts->typeId() != QMetaType::QVariantMap ||
            (!shortcuts->toMap().isEmpty() && !checkedShortcutPreset(*shortcuts)))
            return refusal(kShortcutsPresetKey, *shortcuts, "a shortcuts preset");
    }
    // An empty text means the preset may be loaded.
    return {};
}

// An invalid value gives "nothing", a text is cut to 40 characters, and a double is printed. Any
// other kind is named by its type, so an int gives "a value of kind int".
QString describePresetValue(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("nothing");
    const QString kind = QString::fromLatin1(value.typeName());
    if (value.typeId() == QMetaType::QString)
        return QStringLiteral("the text \"%1\"").arg(value.toString().left(40));
    if (value.typeId() == QMetaType::Double)
        return QStringLiteral("the real %1").arg(value.toDouble());
    return QStringLiteral("a value of kind %1").arg(kind);
}

} // namespace inkora
