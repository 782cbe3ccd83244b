/*
 * Renames the file at `path` to the name StoreDatabase::damagedName gives for it and logs one
 * warning either way; the result is the new path, or empty when the rename fails.
 */
#include "snapshots/SetAside.h"

#include "foundation/InkoraLog.h"
#include "snapshots/StoreDatabase.h"

#include <QFile>

namespace inkora {

QString setAside(const QString &who, const QString &path, const QString &why)
{
    const QString aside = StoreDatabase::damagedName(path);
    if (!QFile::rename(path, aside)) {
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("%1: %2 %3 and cannot be moved aside; it stays where it is").arg(who, path, why);
        return {};
    }
    qCWarning(lcSnapshots).noquote() << QStringLiteral("%1: %2 %3; moved aside to %4").arg(who, path, why, aside);
    return aside;
}

} // namespace inkora
