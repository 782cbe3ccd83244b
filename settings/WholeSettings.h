#pragma once

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace inkora {

class PreferenceControls;

/// The pane's settings as a whole: their keys, a preset of them written or applied, their defaults restored, and
/// what depends on them outside the pane (the canvases, the tool bar) refreshed.
class WholeSettings final
{
public:
    /// `controls` show the values again after a preset or the defaults.
    explicit WholeSettings(PreferenceControls &controls);
    ~WholeSettings();
    WholeSettings(const WholeSettings &) = delete;
    WholeSettings &operator=(const WholeSettings &) = delete;

    /// The 104 fixed keys, then "wb_%ld" and "wbHidden_%ld" for every canvas; built anew at every call.
    [[nodiscard]] static QStringList settingsKeys();
    /// Every listed key falls back to its registered default; no synchronise.
    static void removeSettingsObjectsFromUserDefaults();
    /// The listed settings and the shortcuts' preset as a binary property list; null when it cannot be written.
    [[nodiscard]] static std::optional<QByteArray> collectAllPreferences();
    /// Applies a preset after checking all of it; a preset it refuses changes nothing and is logged once.
    /// Returns whether anything was applied.
    bool applySettingsWithPresetLoadType(const QVariant &preset, int loadType);
    void restoreDefaults();
    /// Refreshes what depends on settings outside the pane.
    void updateExtras();

    // Refreshers of what lies outside the pane
    static void updateBigBallIfNeeded();
    static void updateOverallShadowIfNeeded();
    static void updateWhiteBackIfNeeded();
    static void updateEventTapMonitor();

private:
    PreferenceControls &m_controls; // not owned; a sibling
};

} // namespace inkora
