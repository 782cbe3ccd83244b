#pragma once

#include "foundation/SettingsTable.h"

#include <QString>

#include <span>

namespace inkora {

/// What a check box of the Preferences pane does after its key's live update.
enum class CheckThen {
    Nothing,
    OverallShadow,
    EventTap,
    ArrowPreview,
    OpacityButton,
    FlashlightShape,
    FlashlightMagnify
};

/// A plain check box: it writes its state to its bound key as an integer, synchronises, runs the key's update and
/// then its extra step; the pane shows it on when the key holds 1.
struct CheckBinding
{
    const char *outlet;
    CheckThen then;
};

/// The pane's plain check boxes.
[[nodiscard]] std::span<const CheckBinding> checkBindings();
/// The pop-ups whose selected tag goes to their bound key and then to the key's live copy.
[[nodiscard]] std::span<const char *const> popUpBindings();
/// The key of the settings row bound to a control of the pane; empty when none is.
[[nodiscard]] QString boundKey(const char *outlet);

} // namespace inkora
