#include "app/LaunchNotices.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Services.h"

#include <QVariantList>
#include <QVariantMap>

namespace inkora {

namespace {

const QString kKeptKey = QStringLiteral("ErrorsKeptAtQuit");
constexpr qsizetype kMostKept = 20; // a quit that keeps failing does not grow the settings without end

QVariantMap toMap(const platform::ErrorReport &error)
{
    return {{QStringLiteral("domain"), error.domain},
            {QStringLiteral("code"), error.code},
            {QStringLiteral("description"), error.description},
            {QStringLiteral("failureReason"), error.failureReason},
            {QStringLiteral("underlyingDescription"), error.underlyingDescription}};
}

platform::ErrorReport fromMap(const QVariantMap &map)
{
    return {map.value(QStringLiteral("domain")).toString(), map.value(QStringLiteral("code")).toLongLong(),
            map.value(QStringLiteral("description")).toString(), map.value(QStringLiteral("failureReason")).toString(),
            map.value(QStringLiteral("underlyingDescription")).toString()};
}

void present(const platform::ErrorReport &error)
{
    qCInfo(lcApp).noquote() << QStringLiteral("presentAtLaunch: %1 %2").arg(error.description, error.failureReason);
    if (platform::Alerts *alerts = platform::services().alerts.get())
        (void)alerts->presentError(error);
}

} // namespace

void LaunchNotices::keepForNextStart(const platform::ErrorReport &error)
{
    qCWarning(lcApp).noquote() << QStringLiteral("keepForNextStart: \"%1\" (%2) is shown at the next start")
                                      .arg(error.description, error.failureReason);
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    QVariantList kept = defaults.arrayForKey(kKeptKey);
    if (kept.size() < kMostKept)
        kept.append(toMap(error));
    defaults.setObject(kept, kKeptKey);
    // The quit goes on: the write must not wait for an event loop that is ending.
    (void)defaults.flush();
}

void LaunchNotices::presentAtLaunch()
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    if (const std::optional<platform::Defaults::LoadDamage> damage = defaults.takeLoadDamage()) {
        const QString kept =
            damage->movedTo.isEmpty()
                ? QStringLiteral("The settings file \u201c%1\u201d could not be moved aside and was "
                                 "left where it is.")
                      .arg(defaults.filePath())
                : QStringLiteral("The old settings file is kept at \u201c%1\u201d.").arg(damage->movedTo);
        present({QStringLiteral("Settings"), 0,
                 QStringLiteral("Your settings could not be read. Inkora uses its default settings."), kept,
                 damage->problem});
    }
    const QVariantList kept = defaults.arrayForKey(kKeptKey);
    if (kept.isEmpty())
        return;
    defaults.removeObjectForKey(kKeptKey);
    (void)defaults.flush();
    for (const QVariant &entry : kept) {
        platform::ErrorReport error = fromMap(entry.toMap());
        const QString when = QStringLiteral("Found while Inkora last quit.");
        error.underlyingDescription =
            error.underlyingDescription.isEmpty() ? when : error.underlyingDescription + QLatin1Char(' ') + when;
        present(error);
    }
}

} // namespace inkora
