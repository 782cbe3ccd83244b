/*
 * Keeps an in-memory record of installed and running applications, and logs every script,
 * permission request and activation. The sets, the scripted codes and these logs are read and
 * written under one mutex, so tests may read the logs from any thread. launch and terminate change
 * the running set and then report to the running-changed handler. Permission answers depend on
 * that running set, so an application must be launched before its scripted code is answered.
 */
#include "platform/fake/FakeScriptRunner.h"

namespace platform {

QImage FakeScriptRunner::iconForApplication(const QString &bundleIdentifier) const
{
    std::lock_guard lock(m_mutex);
    // Only applications installed by install or launch get an icon, a 32 by 32 grey image; any
    // other identifier gets a null image.
    if (!m_installed.contains(bundleIdentifier))
        return {};
    QImage icon(32, 32, QImage::Format_RGBA8888_Premultiplied);
    icon.fill(Qt::gray);
    return icon;
}

bool FakeScriptRunner::isRunning(const QString &bundleIdentifier) const
{
    std::lock_guard lock(m_mutex);
    return m_running.contains(bundleIdentifier);
}

std::optional<ScriptRunner::RunningApplication>
FakeScriptRunner::runningApplication(const QString &bundleIdentifier) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_running.constFind(bundleIdentifier);
    if (it == m_running.constEnd())
        return std::nullopt;
    // The process identifier is the one launch handed out, e.g. 100 for the first application
    // launched.
    return RunningApplication{bundleIdentifier, it.value()};
}

bool FakeScriptRunner::activateApplication(const RunningApplication &application)
{
    std::lock_guard lock(m_mutex);
    m_activations << QStringLiteral("%1 %2").arg(application.bundleIdentifier).arg(application.processId);
    return true;
}

void FakeScriptRunner::setRunningChangedHandler(std::function<void(const QString &, bool)> handler)
{
    m_handler = std::move(handler);
}

int FakeScriptRunner::permissionResultCode(const QString &bundleIdentifier, bool askUser)
{
    std::lock_guard lock(m_mutex);
    // The request is logged before the running check, so it shows even when the answer is
    // ProcessNotFound; asking with askUser true logs "<identifier> ask".
    m_requests << QStringLiteral("%1 %2").arg(bundleIdentifier,
                                              askUser ? QStringLiteral("ask") : QStringLiteral("test"));
    // A code set with setPermissionResultCode applies only while the application runs.
    if (!m_running.contains(bundleIdentifier))
        return ProcessNotFound;
    return m_codes.value(bundleIdentifier, NoError);
}

bool FakeScriptRunner::runScript(const QString &source)
{
    std::lock_guard lock(m_mutex);
    m_scripts << source;
    return true;
}

void FakeScriptRunner::openPrivacySettings()
{
    ++m_privacyOpened;
}

void FakeScriptRunner::install(const QString &bundleIdentifier)
{
    std::lock_guard lock(m_mutex);
    m_installed.insert(bundleIdentifier);
}

void FakeScriptRunner::launch(const QString &bundleIdentifier)
{
    {
        std::lock_guard lock(m_mutex);
        m_installed.insert(bundleIdentifier);
        // Launching an application that is already running keeps its identifier; one relaunched
        // after terminate gets the next, e.g. 100, then 101.
        if (!m_running.contains(bundleIdentifier))
            m_running.insert(bundleIdentifier, m_nextProcessId++);
    }
    // The handler runs after the lock is released because it may call back into isRunning or
    // runningApplication, which take the same non-recursive mutex. It is told even when nothing
    // changed.
    if (m_handler)
        m_handler(bundleIdentifier, true);
}

void FakeScriptRunner::terminate(const QString &bundleIdentifier)
{
    {
        std::lock_guard lock(m_mutex);
        m_running.remove(bundleIdentifier);
    }
    if (m_handler)
        m_handler(bundleIdentifier, false);
}

void FakeScriptRunner::setPermissionResultCode(const QString &bundleIdentifier, int code)
{
    std::lock_guard lock(m_mutex);
    m_codes.insert(bundleIdentifier, code);
}

QStringList FakeScriptRunner::scripts() const
{
    std::lock_guard lock(m_mutex);
    return m_scripts;
}

QStringList FakeScriptRunner::permissionRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QStringList FakeScriptRunner::activations() const
{
    std::lock_guard lock(m_mutex);
    return m_activations;
}

} // namespace platform
