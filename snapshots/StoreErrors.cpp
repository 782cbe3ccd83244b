/*
 * Turns the snapshot stores' failures into the alerts, log lines and quit questions the user
 * meets. openStore and saveAndReport wrap StoreDatabase and StoreContext for everyday use: a store
 * held by another program is handed to BusyStores and not shown, and any other failure is shown
 * through the platform alerts. storeShouldTerminate and the ask functions decide whether a quit
 * goes ahead. The report builders return an ErrorReport for a later start to show. Every text
 * meant as a sentence passes through sentence first.
 */
#include "snapshots/StoreErrors.h"

#include "foundation/InkoraLog.h"
#include "platform/Services.h"
#include "snapshots/BusyStores.h"
#include "snapshots/StoreContext.h"
#include "snapshots/StoreDatabase.h"

namespace inkora {

// Trims the text, capitalises its first character and adds a full stop unless it already ends in
// '.', '!' or '?': "  disk full " gives "Disk full.", "ok!" gives "Ok!", and an empty or blank
// text stays empty.
QString sentence(const QString &text)
{
    QString out = text.trimmed();
    if (out.isEmpty())
        return out;
    out[0] = out[0].toUpper();
    if (!out.endsWith(QLatin1Char('.')) && !out.endsWith(QLatin1Char('!')) && !out.endsWith(QLatin1Char('?')))
        out += QLatin1Char('.');
    return out;
}

void presentFetchError(const QString &reason)
{
    qCWarning(lcSnapshots).noquote() << QStringLiteral("Error fetching: %1").arg(reason);
    // The reason goes in as the report's last field, after an empty one, and is not passed through
    // sentence.
    platform::services().alerts->presentError({QStringLiteral("YOUR_ERROR_DOMAIN"), 106,
                                               QStringLiteral("Error attepmpting to update data"), QString(), reason});
}

platform::ErrorReport saveError(const QString &storeName, const QString &reason)
{
    qCWarning(lcSnapshots).noquote()
        << QStringLiteral("saveAction: the %1 store could not be saved: %2").arg(storeName, reason);
    // Only the exact name "Trash" reads as Recently Deleted; every other name, "Snapshots"
    // included, reads as the snapshot roll.
    const QString what =
        storeName == QLatin1String("Trash") ? QStringLiteral("Recently Deleted") : QStringLiteral("the snapshot roll");
    return {QStringLiteral("SQLite"),
            0,
            QStringLiteral("The changes to %1 could not be saved.").arg(what),
            sentence(reason),
            {}};
}

StoreContext *openStore(int store)
{
    // Both stores fail alike when the data folder does (a full disk): the user hears of it once a run.
    static QStringList s_told; // main thread only
    StoreDatabase &database = StoreDatabase::shared();
    const auto which = static_cast<StoreDatabase::Store>(store);
    // Held by another program: opened once it is free, and told only if that lasts.
    if (!database.context(which))
        (void)BusyStores::waitsForLastFailure();
    if (const auto error = database.takeSetUpError(which)) {
        // The three texts are joined with newlines, so two reports count as the same only when all
        // three fields match.
        const QString told = error->description + QLatin1Char('\n') + error->failureReason + QLatin1Char('\n') +
                             error->underlyingDescription;
        // s_told lasts for the whole run. When both stores fail with the same texts (a full data
        // folder), the first call shows the alert and the second finds it in the list and stays
        // silent.
        if (!s_told.contains(told)) {
            s_told.append(told);
            platform::services().alerts->presentError(*error);
        }
    }
    return database.context(which);
}

bool saveAndReport(StoreContext *context)
{
    // A missing context, or one with nothing changed, counts as saved, so callers can pass any
    // store.
    if (!context || !context->hasChanges())
        return true;
    QString reason;
    if (context->save(&reason))
        return true;
    // A save that failed on another program's lock returns false without an alert, and BusyStores
    // takes over the retry.
    if (!BusyStores::waitsForLastFailure())
        platform::services().alerts->presentError(saveError(context->name(), reason));
    return false;
}

bool storeShouldTerminate(StoreContext *context)
{
    if (!context || !context->hasChanges())
        return true;
    QString reason;
    if (context->save(&reason))
        return true;
    // A true answer from presentError means the alert dealt with the error, and the quit is
    // cancelled. Otherwise the user picks between quitting and cancelling.
    if (platform::services().alerts->presentError(saveError(context->name(), reason)))
        return false;
    return askToQuitAnyway();
}

bool askToQuitAnyway()
{
    const int answer = platform::services().alerts->runModal(
        {QStringLiteral("Could not save changes while quitting. Quit anyway?"),
         QStringLiteral("Quitting now will lose any changes you have made since the last successful save"),
         {QStringLiteral("Quit anyway"), QStringLiteral("Cancel")}});
    // True for every answer except the button after the first, which is Cancel in the order given,
    // so a dismissed alert also quits.
    return answer != platform::Alerts::kFirstButton + 1;
}

bool askToQuitWithUnwrittenShots(qsizetype count, qsizetype kept, const QString &why, const QString &folder)
{
    const bool one = count == 1;
    qCInfo(lcSnapshots).noquote()
        << (one ? QStringLiteral("applicationShouldTerminate: 1 shot not saved yet (%1), %2 kept; asking whether to "
                                 "quit anyway")
                      .arg(why, QString::number(kept))
                : QStringLiteral("applicationShouldTerminate: %1 shots not saved yet (%2), %3 kept; asking whether "
                                 "to quit anyway")
                      .arg(QString::number(count), why, QString::number(kept)));
    // An empty why adds nothing. Any other why becomes a sentence followed by a space, ahead of
    // the explanation.
    const QString cause = why.isEmpty() ? QString() : sentence(why) + QLatin1Char(' ');
    QString what;
    // The folder is named only when every unwritten shot is kept there. With count 3 and kept 1,
    // the text says they survive only where another folder has room.
    if (kept == count)
        what = one ? QStringLiteral("Inkora saves it as soon as it can be written. It is kept in \u201c%1\u201d, and "
                                    "if Inkora quits now, the next start brings it back.")
                         .arg(folder)
                   : QStringLiteral("Inkora saves them as soon as they can be written. They are kept in "
                                    "\u201c%1\u201d, and if Inkora quits now, the next start brings them back.")
                         .arg(folder);
    else
        what = one ? QStringLiteral("Inkora saves it as soon as it can be written. If Inkora quits now, it is kept "
                                    "only where another folder of Inkora's has room for it; otherwise it is lost.")
                   : QStringLiteral("Inkora saves them as soon as they can be written. If Inkora quits now, they are "
                                    "kept only where another folder of Inkora's has room for them; otherwise they are "
                                    "lost.");
    const int answer = platform::services().alerts->runModal(
        {one ? QStringLiteral("1 snapshot is not saved yet. Quit anyway?")
             : QStringLiteral("%1 snapshots are not saved yet. Quit anyway?").arg(count),
         cause + what,
         {QStringLiteral("Quit anyway"), QStringLiteral("Cancel")}});
    return answer != platform::Alerts::kFirstButton + 1;
}

platform::ErrorReport shotsLostAtQuit(qsizetype count, const QString &why)
{
    return {QStringLiteral("Snapshots"), 0,
            count == 1 ? QStringLiteral("1 snapshot could not be saved before Inkora quit and is lost.")
                       : QStringLiteral("%1 snapshots could not be saved before Inkora quit and are lost.").arg(count),
            sentence(why), QString()};
}

platform::ErrorReport shotsStillKept(qsizetype count, const QString &why, const QString &folder)
{
    // The count picks both the verb ("It is" or "They are") and the object ("it" or "them"), so
    // the last sentence agrees with one shot or several.
    return {
        QStringLiteral("Snapshots"), 0,
        count == 1
            ? QStringLiteral("1 snapshot saved elsewhere when Inkora last quit is not back among your snapshots yet.")
            : QStringLiteral("%1 snapshots saved elsewhere when Inkora last quit are not back among your snapshots "
                             "yet.")
                  .arg(count),
        sentence(why),
        QStringLiteral("%1 kept in \u201c%2\u201d and Inkora brings %3 back at a start when there is room.")
            .arg(count == 1 ? QStringLiteral("It is") : QStringLiteral("They are"), folder,
                 count == 1 ? QStringLiteral("it") : QStringLiteral("them"))};
}

platform::ErrorReport keptShotsDamaged(const QStringList &places, const QString &folder)
{
    const bool one = places.size() == 1;
    // A single place is named in full. With several places only the common folder is named, and
    // the count comes from the list's size.
    return {QStringLiteral("Snapshots"), 0,
            one ? QStringLiteral("1 snapshot saved elsewhere when Inkora last quit could not be read.")
                : QStringLiteral("%1 snapshots saved elsewhere when Inkora last quit could not be read.")
                      .arg(places.size()),
            one ? QStringLiteral("It is kept at \u201c%1\u201d.").arg(places.first())
                : QStringLiteral("They are kept in \u201c%1\u201d.").arg(folder),
            QString()};
}

} // namespace inkora
