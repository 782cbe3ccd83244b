#pragma once

#include "foundation/SettingsTable.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <span>

namespace inkora {

/// One setting that presets carry and Restore Defaults removes: a listed row of the settings table.
using SettingsKeyRow = SettingRow;

/// The 104 fixed settings keys, in list order.
[[nodiscard]] std::span<const SettingsKeyRow> settingsKeyTable();
/// The row of a listed key; null for a key outside the list.
[[nodiscard]] const SettingsKeyRow *settingsKeyRow(const QString &key);
/// The row a settings preset may write the key by: a fixed key's own, or the per-display whiteboard rows for
/// "wb_<index>" (integer) and "wbHidden_<index>" (bool); null for any other key, which a preset never sets.
[[nodiscard]] const SettingsKeyRow *presetKeyRow(const QString &key);
/// The fixed keys, then "wb_%ld" and "wbHidden_%ld" for each canvas index in the order given.
[[nodiscard]] QStringList settingsKeysForCanvasIndexes(std::span<const qint64> indexes);
/// What a single control runs after writing the key of that row: its live copy, then its follow-up.
void runSettingUpdate(const SettingRow &row);

} // namespace inkora
