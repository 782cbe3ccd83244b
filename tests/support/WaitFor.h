#pragma once

#include <functional>

/// Waits for what another program or the X server does in its own time (there is no clock of ours to advance for it):
/// checks `condition`, then lets events in for a moment without spinning, until it holds or `milliseconds` passed.
[[nodiscard]] bool waitFor(const std::function<bool()> &condition, int milliseconds = 30000);
