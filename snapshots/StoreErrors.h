#pragma once

#include "platform/Alerts.h"

#include <QString>
#include <QStringList>

namespace inkora {

class StoreContext;

// The errors of the snapshot stores as the user is shown them, and the stores' answer at quit.

/// The text as a sentence of an alert: its first letter a capital, a full stop at its end.
[[nodiscard]] QString sentence(const QString &text);

/// Logs "Error fetching: …" and shows error 106 with the reason as its underlying error.
void presentFetchError(const QString &reason);
/// A failed save of the named store ("Snapshots", "Trash").
[[nodiscard]] platform::ErrorReport saveError(const QString &storeName, const QString &reason);
/// The store's records once set up, the user told once of what setting it up found; null when it cannot be used, or
/// not yet: another program holds it, and it is opened once it is free (BusyStores).
[[nodiscard]] StoreContext *openStore(int store);
/// Saves the store's changes, if any; a failure is shown to the user, but for another program's lock, which is waited
/// for (BusyStores). False when they could not be saved.
bool saveAndReport(StoreContext *context);
/// Asks whether to quit although changes could not be saved: true to quit now.
[[nodiscard]] bool askToQuitAnyway();
/// Asks whether to quit although `count` shots could not be written yet, `why` telling the cause, `kept` of them in
/// `folder` until a later start: true to quit now.
[[nodiscard]] bool askToQuitWithUnwrittenShots(qsizetype count, qsizetype kept, const QString &why,
                                               const QString &folder);
/// What the next start tells of `count` shots that were lost at a quit.
[[nodiscard]] platform::ErrorReport shotsLostAtQuit(qsizetype count, const QString &why);
/// What the start tells of `count` shots kept at the last quit in `folder` that cannot go back to their places yet.
[[nodiscard]] platform::ErrorReport shotsStillKept(qsizetype count, const QString &why, const QString &folder);
/// What the start tells of shots kept at the last quit that do not read as shots, set aside at `places`.
[[nodiscard]] platform::ErrorReport keptShotsDamaged(const QStringList &places, const QString &folder);
/// Saves the store's changes at quit: true to quit now. When the save fails the error is shown, and unless it was
/// dealt with the user chooses between quitting anyway and cancelling the quit.
[[nodiscard]] bool storeShouldTerminate(StoreContext *context);

} // namespace inkora
