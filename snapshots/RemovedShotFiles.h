#pragma once

#include "platform/TrashMover.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

namespace inkora {

/// Shot files the user removed from the bin, for good or to the system's trash, listed in the data folder before their
/// records go: a process killed before the files are gone never brings them back into the roll as files that no record
/// names; the next start finishes what is left. Each removal leaves the list as soon as it is done; a move whose record
/// the bin keeps, once that record has left the saved bin. The list counts only when it is the user's own regular file;
/// a link, a FIFO or a folder in its place is set aside, and a file of another user's is left alone. Any thread.
class RemovedShotFiles final
{
public:
    struct Removal
    {
        QString path;            // the shot's file
        QString trashName;       // the name it goes to the system's trash under; empty: deleted for good
        bool recordKept = false; // its record stays in the bin until the move is done
    };
    /// What became of a removal.
    struct Outcome
    {
        enum class Kind : int {
            Done = 0,    // deleted, in the trash, or not there any more
            Failed = 1,  // the file could not be deleted; it stays listed
            Refused = 2, // the trash refused it
            NotDone = 3, // the trash did not answer in time, or its mover ended first; it stays listed
        };
        Kind kind = Kind::Done;
        QString file; // where the file lies when it stays
        QString why;  // why it stays, as a clause
    };

    RemovedShotFiles() = delete;

    /// "Removed shot files.json" in the application data folder.
    [[nodiscard]] static QString listPath();
    /// Adds the removals to the list, on disk before it returns, and drops the listed files that are gone, save the
    /// moves whose records the bin keeps (they leave with their records); false, with a log line, when the list
    /// cannot be written.
    static bool note(const std::vector<Removal> &removals);
    /// How long a move waits for the system's trash to answer.
    static constexpr std::chrono::seconds kTrashAnswersWithin = platform::TrashMover::kAnswersWithin;

    /// Deletes the file, or moves it to the system's trash under its trash name, through `mover` when given. A file
    /// that cannot go stays, with a log line: one the trash refuses stays under its own name.
    [[nodiscard]] static Outcome carryOut(const Removal &removal, platform::TrashMover *mover = nullptr);
    /// Drops the removal of that file from the list: it is done, or its shot is in a store again.
    static void drop(const QString &path);
    /// Drops the removals of those files, the list read and written once.
    static void drop(const QStringList &paths);
    /// At a start, given the shot files that no record names: the removals of those listed go to the bin's file work,
    /// off this thread, and the others are returned. The list keeps only the removals handed over, and the moves whose
    /// records the bin kept (for the bin to finish: `keptMoves`).
    [[nodiscard]] static QStringList settle(const QStringList &unnamed);
    /// The listed moves to the system's trash whose records the bin kept until they are done.
    [[nodiscard]] static std::vector<Removal> keptMoves();
    /// Where a listed move stands, from what can be seen now: its file in its place, or renamed beside it (Left), a
    /// trash mover of ours that gave up on it may still take it (Moving), or it is in neither place: the trash has it.
    enum class MoveState : int { Left = 0, Moving = 1, Gone = 2 };
    [[nodiscard]] static MoveState stateOf(const Removal &removal);
};

} // namespace inkora
