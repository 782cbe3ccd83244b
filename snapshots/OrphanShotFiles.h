#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

namespace inkora {

/// Shot files that no record names, as a process killed between writing a shot's file and saving its record leaves
/// them. They go to the desktop's trash, or are removed where it cannot take them; what a record names stays.
class OrphanShotFiles final
{
public:
    /// Sweeps the "*.iksnapshot" files in the sequence folders below `kindFolders` that are not among `named` (clean
    /// absolute paths) and were last changed before `startedAt`, with one log line when any went. How many went.
    static int sweep(const QStringList &kindFolders, const QSet<QString> &named, const QDateTime &startedAt);
};

} // namespace inkora
