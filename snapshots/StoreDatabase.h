#pragma once

#include "platform/Alerts.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace inkora {

class LeftOutShotFiles;
class StoreContext;

/// The one SQLite connection of the snapshot stores: the roll's file is the main database and the bin's is attached
/// to it, so that a move between them commits as one transaction (rollback journal, synchronous writes). At opening
/// each file is checked; a damaged one is set aside under a new name, never overwritten or deleted, and a new empty
/// store takes its place; one written by a newer version is left untouched and not opened. A store that another
/// program holds locked (a backup, a file indexer, the sqlite3 shell) is busy, not damaged: a lock is waited for
/// `kBusyWait` at most, so that the main thread goes on, and what met it fails as busy (isBusy), to be tried again.
/// Main thread only.
class StoreDatabase final
{
public:
    enum class Store : int { Roll = 0, Bin = 1 };
    static constexpr int kSchemaVersion = 1;
    /// How long a step waits for another program's lock on a store, and how long at a quit, which has no later.
    static constexpr std::chrono::milliseconds kBusyWait{250};
    static constexpr std::chrono::milliseconds kBusyWaitAtQuit{5000};

    /// Opens both stores on first use.
    [[nodiscard]] static StoreDatabase &shared();
    /// Closes the shared connection; the next use opens the files of that moment's folders. Only once nothing holds
    /// its contexts (MRKOPersistentData::resetShared); for test fixtures.
    static void resetShared();
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase &) = delete;
    StoreDatabase &operator=(const StoreDatabase &) = delete;

    /// The store's records; null when the store could not be set up.
    [[nodiscard]] StoreContext *context(Store store) const;
    /// Opens the stores again when neither could be opened (a data folder that was full may have room now); true
    /// when the roll is open now. A store that was lost is not made anew, and no shot file is looked over: the next
    /// start does both. A failure is logged, not kept to be shown: it was shown already. While no opening has got past
    /// the locks of other programs, the opening is the start's own, as it would have been (isFirstOpeningDue).
    [[nodiscard]] bool openAgain();
    [[nodiscard]] bool isFirstOpeningDue() const;
    /// Whether the last opening or save failed only because another program held a store locked: nothing was opened
    /// or written, and nothing told.
    [[nodiscard]] bool isBusy() const;
    /// At a quit a lock is waited for `kBusyWaitAtQuit`: no later try follows.
    void setQuitting(bool quitting);
    [[nodiscard]] bool isQuitting() const;
    /// What the user is to be told about setting up the store (it failed, or a damaged file was replaced); given
    /// once.
    [[nodiscard]] std::optional<platform::ErrorReport> takeSetUpError(Store store);
    /// The shot files that no record of either store named when both were opened, for the roll to take back; given
    /// once. None when this start made the bin anew.
    [[nodiscard]] QStringList takeOrphanShotFiles();
    /// The shot files that no record named when both stores were opened, when the bin's store was made anew at this
    /// opening, or at an earlier one that could not sort them: they may have been its shots, and the bin takes them
    /// back; given once.
    [[nodiscard]] QStringList takeBinOrphanShotFiles();
    /// The bin has taken them in: its next save drops its note that they are to be sorted, with their records. True
    /// when that save is due, also with no record to write.
    bool binShotFilesSorted();
    /// The shot files this opening found and left out, and those the take-backs leave out, until the user is told;
    /// null when the shot files were not looked over.
    [[nodiscard]] LeftOutShotFiles *leftOutShotFiles();

    /// Writes the changes of the contexts in one transaction; false with the reason when it was rolled back, the
    /// records then staying as changed as they were.
    [[nodiscard]] bool save(const std::vector<StoreContext *> &contexts, QString *error);
    /// Reads every row of the context's store into it.
    [[nodiscard]] bool load(StoreContext &context, QString *error);

    /// "<name>.damaged-<yyyyMMdd-HHmmss>" in UTC beside the file, "-1", "-2" … added while that name is taken.
    [[nodiscard]] static QString damagedName(const QString &path);

private:
    enum class Opening : int { First = 0, Again = 1 };
    StoreDatabase();
    void open(Opening opening);

    struct Private;
    const std::unique_ptr<Private> d;
};

} // namespace inkora
