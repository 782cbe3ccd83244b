#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace inkora {

/// What a settings preset holds, read from the bytes of a file named `source` (for the log lines): a dictionary, or
/// none with one log line when the bytes are not a property list within a preset's limits or hold no dictionary.
/// A property list in another format than binary is logged and read all the same.
[[nodiscard]] std::optional<QVariantMap> settingsPresetFromData(const QByteArray &data, const QString &source);

/// Why a preset cannot be loaded with the load type: a listed setting of the wrong kind ("\"EraserSize\" holds the
/// text \"big\" where a finite number belongs"), or shortcuts the shortcut pane would refuse; empty when it can.
[[nodiscard]] QString settingsPresetRefusal(const QVariantMap &preset, int loadType);

/// What a preset value is, for the one log line that refuses it.
[[nodiscard]] QString describePresetValue(const QVariant &value);

} // namespace inkora
