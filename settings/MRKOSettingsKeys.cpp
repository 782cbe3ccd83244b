/*
 * Gives preset and defaults code its views of the shared settings table. Only rows marked listed
 * count. A preset may also carry per-canvas whiteboard keys. A control's write is followed by its
 * live copy and then its follow-up.
 */
#include "settings/MRKOSettingsKeys.h"

#include "foundation/MRKOUtils.h"
#include "objects/MRKOTextBadgeController.h"
#include "platform/Defaults.h"
#include "settings/SettingsShell.h"
#include "tools/MRKOToolColor.h"

#include <QRegularExpression>

namespace inkora {
namespace {

void runFollowUp(const SettingRow &row)
{
    using enum SettingFollowUp;
    // Two follow-ups run here against their own singletons; every other value goes to the settings
    // shell.
    switch (row.followUp) {
    case None:
        break;
    case ToolColorFormat:
        MRKOToolColor::toolColor().updateToolColorFormat();
        break;
    case BadgeNumeralFormat:
        MRKOTextBadgeController::textBadgeController().updateNumeralFormat();
        break;
    default:
        settingsShell().runSettingFollowUp(row.followUp);
    }
}

} // namespace

std::span<const SettingsKeyRow> settingsKeyTable()
{
    return listedSettings();
}

const SettingsKeyRow *settingsKeyRow(const QString &key)
{
    const SettingRow *row = settingRow(key);
    // A row that exists but is not listed is treated like an unknown key.
    return row && row->listed ? row : nullptr;
}

const SettingsKeyRow *presetKeyRow(const QString &key)
{
    if (const SettingsKeyRow *row = settingsKeyRow(key))
        return row;
    static const SettingsKeyRow kLayout{"wb_%ld", SettingKind::Integer, std::nullopt, true, nullptr, {}};
    static const SettingsKeyRow kHidden{"wbHidden_%ld", SettingKind::Bool, std::nullopt, true, nullptr, {}};
    // The index is 0 or up to nine digits without a leading zero: "wbHidden_12" captures "Hidden"
    // and gets the Bool row, "wb_12" gets the Integer row, and "wb_07" matches nothing.
    static const QRegularExpression kWhiteboard(QStringLiteral("^wb(Hidden)?_(0|[1-9][0-9]{0,8})$"));
    const QRegularExpressionMatch match = kWhiteboard.match(key);
    if (!match.hasMatch())
        return nullptr;
    return match.capturedLength(1) > 0 ? &kHidden : &kLayout;
}

void runSettingUpdate(const SettingRow &row)
{
    // A plain live copy is the delegate's update method, which runs only while there is a delegate.
    if (row.followUp == SettingFollowUp::None && row.live.read != LiveRead::None && settingsShell().appliesSettings())
        copySettingToLive(row, MRKOUtils::userDefaults(), liveSettings());
    runFollowUp(row);
}

QStringList settingsKeysForCanvasIndexes(std::span<const qint64> indexes)
{
    QStringList keys;
    // With indexes {0, 3}, the fixed keys are followed by wb_0, wbHidden_0, wb_3 and wbHidden_3.
    keys.reserve(qsizetype(listedSettings().size() + 2 * indexes.size()));
    for (const SettingsKeyRow &row : listedSettings())
        keys.append(settingKey(row));
    for (const qint64 index : indexes) {
        keys.append(QStringLiteral("wb_%1").arg(index));
        keys.append(QStringLiteral("wbHidden_%1").arg(index));
    }
    return keys;
}

} // namespace inkora
