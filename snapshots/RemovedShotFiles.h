#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace inkora {

/// Shot files the user removed from the bin, for good or to the system's trash, listed in the data folder before their
/// records go: a process killed before the files are gone, or a trash that refuses one, never brings them back into the
/// roll as files that no record names; the next start finishes what is left. Main thread only, but `carryOut`.
class RemovedShotFiles final
{
public:
    struct Removal
    {
        QString path;      // the shot's file
        QString trashName; // the name it goes to the system's trash under, beside itself; empty: deleted for good
    };

    RemovedShotFiles() = delete;

    /// "Removed shot files.json" in the application data folder.
    [[nodiscard]] static QString listPath();
    /// Adds the removals to the list, on disk before it returns, and drops the listed files that are gone; false,
    /// with a log line, when the list cannot be written.
    static bool note(const std::vector<Removal> &removals);
    /// Deletes the file, or renames it to its trash name and hands it to the system's trash; a file that cannot go
    /// stays, with a log line. Any thread.
    static void carryOut(const Removal &removal);
    /// At a start, given the shot files that no record names: carries out again the removals of those listed, and
    /// returns the others. The list keeps only the files that are still there and that no record names.
    [[nodiscard]] static QStringList settle(const QStringList &unnamed);
};

} // namespace inkora
