#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <optional>

class MRKOShortcutsViewController;

namespace inkora {

/// The Shortcuts pane's side of shortcut presets: the six-key preset of what the pane shows, and a checked preset
/// of any origin applied to the pane's fields, slot choosers, badge texts, swatches and Fn choice.
class ShortcutsPanePresets final
{
public:
    explicit ShortcutsPanePresets(MRKOShortcutsViewController &pane);
    ~ShortcutsPanePresets();
    ShortcutsPanePresets(const ShortcutsPanePresets &) = delete;
    ShortcutsPanePresets &operator=(const ShortcutsPanePresets &) = delete;

    /// Loads the pane first.
    [[nodiscard]] QVariantMap shortcutsPresetDict();
    /// That preset as a binary property list; none when it cannot be written.
    [[nodiscard]] std::optional<QByteArray> collectShortcutPresetData();
    /// Applies a preset after checking all of it; a refused one changes nothing and is logged once. Load types
    /// above 2 apply nothing but still refresh the slot menus.
    void applyShortcutsFromPreset(const QVariant &preset, int loadType);

private:
    void applyShortcuts(const QVariantMap &shortcuts);
    void applyOtherOptions(const QVariantMap &preset);

    MRKOShortcutsViewController &m_pane; // not owned; owns this
};

} // namespace inkora
