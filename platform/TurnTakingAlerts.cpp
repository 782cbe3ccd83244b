/*
 * Wraps another Alerts so each alert takes its AlertTurns turn: when the turn is not free, errors
 * and notices are queued and later go through whatever alerts services() holds then, questions get
 * their first button while an object is being made, and otherwise a Showing guard holds the turn
 * while the wrapped alerts show it.
 */
#include "platform/TurnTakingAlerts.h"

#include "platform/AlertTurns.h"
#include "platform/PlatformLog.h"
#include "platform/Services.h"

namespace platform {

TurnTakingAlerts::TurnTakingAlerts(std::unique_ptr<Alerts> shown) : m_shown(std::move(shown)) {}

TurnTakingAlerts::~TurnTakingAlerts() = default;

bool TurnTakingAlerts::presentError(const ErrorReport &error)
{
    if (!AlertTurns::isFreeToShow()) {
        // Through the installed alerts again in its turn: a quit begun meanwhile decides what becomes of it.
        AlertTurns::showOnceMade([error] {
            if (Alerts *alerts = services().alerts.get())
                (void)alerts->presentError(error);
        });
        // Queued, not shown yet.
        return false;
    }
    const AlertTurns::Showing showing;
    return m_shown->presentError(error);
}

int TurnTakingAlerts::runModal(const AlertContent &alert)
{
    // Buttons {"OK"} or none make a notice; {"Save", "Cancel"} is a question.
    const bool notice = alert.buttons.size() <= 1; // nothing to choose: it may wait for its turn
    if (notice && !AlertTurns::isFreeToShow()) {
        AlertTurns::showOnceMade([alert] {
            if (Alerts *alerts = services().alerts.get())
                (void)alerts->runModal(alert);
        });
        // The caller gets the default before the notice is seen.
        return kFirstButton;
    }
    if (AlertTurns::isMaking()) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("runModal: \"%1\" is not asked while a shared object is being made; answered \"%2\"")
                   .arg(alert.message, alert.buttons.value(0, QStringLiteral("OK")));
        return kFirstButton;
    }
    // Queued alerts go first, so a question shows after those that wait.
    AlertTurns::showWaiting();
    const AlertTurns::Showing showing;
    return m_shown->runModal(alert);
}

void TurnTakingAlerts::beep()
{
    m_shown->beep();
}

} // namespace platform
