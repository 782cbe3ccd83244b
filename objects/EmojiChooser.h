#pragma once

namespace inkora {

/// The desktop's emoji chooser: the input method's, where an IBus daemon runs. It puts the chosen character on the
/// clipboard.
class EmojiChooser final
{
public:
    /// Whether a chooser can be opened: the input method's tool is there and knows a running daemon.
    [[nodiscard]] static bool isAvailable();
    /// Starts the chooser; false, with a log line, when there is none or it cannot be started.
    [[nodiscard]] static bool open();
};

} // namespace inkora
