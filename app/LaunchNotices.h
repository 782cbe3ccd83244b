#pragma once

#include "platform/Alerts.h"

namespace inkora {

/// What the user must hear of at the next start: errors found while the program quit, when no dialog may hold the
/// quit up, are kept in the settings and shown once the next launch has finished.
class LaunchNotices final
{
public:
    LaunchNotices() = delete;

    /// Keeps the error for the next start, with one log line.
    static void keepForNextStart(const platform::ErrorReport &error);
    /// Shows, once, what the last run kept and what reading the settings found at this start.
    static void presentAtLaunch();
    /// Tells the user, once a run, when the settings cannot be written while the program runs.
    static void watchSettingsWrites();
    /// Writes the settings at quit; when they cannot be written the next start tells of it. False then.
    static bool saveSettingsAtQuit();
};

} // namespace inkora
