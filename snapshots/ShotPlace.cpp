/*
 * Turns a path below the application data folder into its kind, sequence folder and shot file, and
 * turns those back into a relative path.
 */
#include "snapshots/ShotPlace.h"

#include "foundation/AppFolders.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreRecord.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace inkora {

std::optional<ShotPlace> ShotPlace::of(const QString &path)
{
    const QString support = AppFolders::applicationSupportDir();
    if (support.isEmpty())
        return std::nullopt;
    // The path is cleaned and taken relative to the data folder, so
    // support/kind/seq/name.iksnapshot splits into exactly three parts.
    const QStringList parts = QDir(support).relativeFilePath(QDir::cleanPath(path)).split(QLatin1Char('/'));
    if (parts.size() != 3 || !parts.at(2).endsWith(QLatin1Char('.') + SnapInfo::kExtension) ||
        !std::all_of(parts.begin(), parts.end(), isSafePathComponent))
        return std::nullopt;
    // Only sequence types 0 and 1 have kind folders here; a first part that matches neither gives
    // none.
    for (const qint64 type : {0, 1}) {
        if (parts.at(0) == AppFolders::sequenceNameWithType(type))
            return ShotPlace{type, parts.at(1), parts.at(2)};
    }
    return std::nullopt;
}

QString ShotPlace::relativePath() const
{
    return QStringLiteral("%1/%2/%3").arg(AppFolders::sequenceNameWithType(type), sequence, file);
}

} // namespace inkora
