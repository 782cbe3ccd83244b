#pragma once

#include "platform/SingleInstance.h"

#include <QString>

#include <memory>

namespace platform {

struct Services;

/// Probes the system once and chooses each backend or its null version. `singleInstance`: one already claimed, else
/// a new one on the session bus.
[[nodiscard]] std::unique_ptr<Services> makeLinuxServices(std::unique_ptr<SingleInstance> singleInstance = nullptr);

/// Before Qt starts: the program runs on X11 (XWayland too) unless a test chose another Qt platform. Empty when the
/// display opens, else the one line that says why not.
[[nodiscard]] QString x11DisplayProblem();

} // namespace platform
