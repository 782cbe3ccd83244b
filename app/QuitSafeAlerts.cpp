/*
 * Wraps the installed platform alerts so that nothing is shown once quitting has begun. Until then
 * every call passes to the wrapped alerts. After it, errors are kept through LaunchNotices and
 * questions are logged and answered with kFirstButton. The quitting flag is one process-wide
 * atomic, set by beginQuitting and never cleared.
 */
#include "app/QuitSafeAlerts.h"

#include "app/LaunchNotices.h"
#include "foundation/InkoraLog.h"
#include "platform/Services.h"

#include <atomic>

namespace inkora {

namespace {
std::atomic_bool s_quitting = false;
}

QuitSafeAlerts::QuitSafeAlerts(std::unique_ptr<platform::Alerts> shown) : m_shown(std::move(shown)) {}

QuitSafeAlerts::~QuitSafeAlerts() = default;

void QuitSafeAlerts::install()
{
    std::unique_ptr<platform::Alerts> &alerts = platform::services().alerts;
    // The dynamic_cast keeps a second install from wrapping the wrapper; with no alerts installed,
    // nothing is wrapped.
    if (alerts && !dynamic_cast<QuitSafeAlerts *>(alerts.get()))
        alerts = std::make_unique<QuitSafeAlerts>(std::move(alerts));
}

void QuitSafeAlerts::beginQuitting()
{
    s_quitting = true;
}

bool QuitSafeAlerts::isQuitting()
{
    return s_quitting;
}

bool QuitSafeAlerts::presentError(const platform::ErrorReport &error)
{
    if (!s_quitting)
        return m_shown->presentError(error);
    LaunchNotices::keepForNextStart(error);
    return false;
}

int QuitSafeAlerts::runModal(const platform::AlertContent &alert)
{
    if (!s_quitting)
        return m_shown->runModal(alert);
    qCWarning(lcApp).noquote() << QStringLiteral("runModal: \"%1\" is not asked while quitting; answered \"%2\"")
                                      .arg(alert.message, alert.buttons.value(0, QStringLiteral("OK")));
    return kFirstButton;
}

void QuitSafeAlerts::beep()
{
    m_shown->beep();
}

} // namespace inkora
