/*
 * Answers automation requests on a desktop without a script runner: each is logged and reported as
 * failed.
 */
#include "platform/linux/NullScriptRunner.h"

#include "platform/PlatformLog.h"

namespace platform {

// The atomic exchange lets only the first call log, even across threads; every call still returns
// false.
bool NullScriptRunner::runScript(const QString &)
{
    if (!m_logged.exchange(true))
        qCInfo(lcPlatform) << "runScript: this desktop has no script runner; scripts are not run";
    return false;
}

// Unlike runScript, this logs on every call, naming the application's bundle identifier.
bool NullScriptRunner::activateApplication(const RunningApplication &application)
{
    qCInfo(lcPlatform).noquote() << QStringLiteral(
                                        "activateApplication: this desktop runs no %1; nothing is brought forward")
                                        .arg(application.bundleIdentifier);
    return false;
}

void NullScriptRunner::openPrivacySettings()
{
    qCInfo(lcPlatform) << "openPrivacySettings: this desktop has no automation permissions to open";
}

} // namespace platform
