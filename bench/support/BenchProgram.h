#pragma once

#include "app/AppDelegate.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"

#include <QTemporaryDir>

namespace inkora::bench {

/// A home of its own for a bench, so that the settings store, presets and caches never touch the user's. Made
/// before the application, which reads the variables.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        qputenv("HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", m_home.filePath(QStringLiteral("cache")).toLocal8Bit());
    }

private:
    QTemporaryDir m_home;
};

/// Launches the delegate as a returning user's program starts (no first-run welcome) and shows the overlay.
inline void launch(AppDelegate &delegate)
{
    delegate.prepareUserDefaults();
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
    delegate.applicationDidFinishLaunching();
    platform::drainMainQueue();
    delegate.performAction(QStringLiteral("runInkora:"), nullptr);
    platform::drainMainQueue();
}

} // namespace inkora::bench
