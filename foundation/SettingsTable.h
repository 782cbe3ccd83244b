#pragma once

#include "foundation/LiveSettings.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>
#include <span>
#include <variant>

namespace platform {
class Defaults;
}

namespace inkora {

/// How a setting is stored: what the pane and presets write, and the kind its registered default is made of.
/// A float setting is written as a double and registered as a float, which its double readers see widened.
enum class SettingKind : quint8 { Integer, Float, Double, Bool, ColourString, FontName };

/// Whether a setting of that kind is written and read as a number with a fraction.
[[nodiscard]] constexpr bool isRealKind(SettingKind kind)
{
    return kind == SettingKind::Float || kind == SettingKind::Double;
}

/// How the live copy reads the stored value.
enum class LiveRead : quint8 {
    None,           // nothing to copy into the live settings
    Flag,           // on exactly when the stored integer is 1
    Integer,        // the stored integer as it is
    BoundedInteger, // the stored integer; below `lower` it is `lowValue`, above `upper` it is `upper`
    Real,           // the stored double, by the one rule of `boundedSetting`
    FloatReal,      // as Real, read through the float accessor
    Custom,         // the row's own conversion
};

/// What else runs when a key changes: the update of the shell or of another class that owns the key's copy, or
/// that has more to do than the plain live copy. The settings pane runs it through its own dispatcher.
enum class SettingFollowUp : quint8 {
    None,
    PenPressure,     // the pressure smoother runs only while pen pressure is on
    MouseRate,       // the pointer-rate flag and rate are copied together
    FlashlightRatio, // kept by the flashlight ratio holder
    // Copies held by the application delegate.
    Notifications,
    ClearScreenWhenHides,
    KeepTouchBar,
    KeepTouchBarWithToolbar,
    FlashlightByShift,
    UseToolTips,
    HighlightClicksGhostMode,
    SaveBeforeQuit,
    SimulateArrowKeys,
    ForwardUnusedKeys,
    WholeScreenToClipboard,
    ZoomByZKey,
    PlayKeyboardSounds,
    PlayMouseSounds,
    SnapshotExportFormat,
    SnapshotMultiExportFormat,
    ShowSnapshotNotification,
    CleanUpRecentlyDeletedOnQuit,
    ResetBadgeCountWhenClearCanvas,
    ResetBadgeCountWhenAppHides,
    QuickGhostModeWithWhiteBoard,
    // Copies held by other classes.
    RecentTools,
    GreenStatus,
    AppLevel,
    ToolColorFormat,
    BadgeNumeralFormat,
};

using LiveField = std::variant<std::monostate, bool LiveSettings::*, qint64 LiveSettings::*, double LiveSettings::*>;

/// How one setting reaches its field of the live settings.
struct LiveCopy
{
    LiveRead read = LiveRead::None;
    LiveField field;
    std::optional<double> lower = std::nullopt;
    std::optional<double> upper = std::nullopt;
    std::optional<double> nanValue = std::nullopt; // Real: what NaN becomes; none keeps the previous value
    double lowValue = 0;                           // BoundedInteger: what a value below `lower` becomes
    /// Custom: the new live value from the stored one under the row's key and the previous live value.
    double (*convert)(const platform::Defaults &defaults, const QString &key, double previous) = nullptr;
};

/// One setting: its key, how it is stored, its registered default, whether the pane lists it (presets carry it and
/// Restore Defaults removes it), the pane's control bound to it, how it reaches the live settings and what else
/// runs when it changes.
struct SettingRow
{
    const char *key;
    SettingKind kind;
    std::optional<double> registeredDefault; // in the row's kind; none: the key reads 0, NO or nil until written
    bool listed;
    const char *outlet; // the Preferences control bound to the key; null where a group or another writer has it
    LiveCopy live;
    SettingFollowUp followUp = SettingFollowUp::None;
};

/// Every setting: first the pane's listed keys in list order, then the others.
[[nodiscard]] std::span<const SettingRow> settingsTable();
/// The pane's listed settings, in list order.
[[nodiscard]] std::span<const SettingRow> listedSettings();
/// The row of a key; null for a key outside the table.
[[nodiscard]] const SettingRow *settingRow(const QString &key);
/// The row whose live copy is that field; null when none has it.
[[nodiscard]] const SettingRow *settingRowForLiveField(LiveField field);
/// The key whose live copy is that field; empty when none is.
[[nodiscard]] QString liveSettingKey(LiveField field);
/// The row bound to a Preferences control; null when none is.
[[nodiscard]] const SettingRow *settingRowForOutlet(const QString &outlet);
/// The first row with that follow-up; every follow-up but `None` has one.
[[nodiscard]] const SettingRow &settingRowForFollowUp(SettingFollowUp followUp);
/// A row's key as text.
[[nodiscard]] inline QString settingKey(const SettingRow &row)
{
    return QLatin1String(row.key);
}

/// The registered default of a row in its kind; invalid for a row without one.
[[nodiscard]] QVariant registeredValue(const SettingRow &row);
/// Every registered default, for the store's registration domain.
[[nodiscard]] QVariantMap registeredSettingsDefaults();

/// Copies the stored value of the row's key into its live field; nothing for a row without a live copy.
void copySettingToLive(const SettingRow &row, const platform::Defaults &defaults, LiveSettings &live);
/// Copies the stored value of the setting whose live copy is that field, from the process's store into the
/// process's live settings.
void copySettingToLive(LiveField field);

} // namespace inkora
