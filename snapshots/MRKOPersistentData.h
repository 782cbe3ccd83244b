#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class MRKOSnapshot;
class Sequence;
class SnapInfo;
namespace inkora {
class KeptShotsTakeBack;
class ShotsAwaitingRoll;
class StoreContext;
} // namespace inkora

/// The roll: the persistent sequences of Snapshots and DazadUdizs in "Sequences.db", each record naming a snapshot
/// file in the sequence's folder. It makes a sequence when a kind has none, adds shots (the record is saved once its
/// file is written), hands records to the bin and saves, also at quit. One instance; main thread only.
class MRKOPersistentData final
{
public:
    [[nodiscard]] static MRKOPersistentData &sharedData();
    /// Closes the shared roll, the bin and their connection; the next use opens the stores of that moment's folders,
    /// as a new process does; for test fixtures.
    static void resetShared();
    ~MRKOPersistentData();
    MRKOPersistentData(const MRKOPersistentData &) = delete;
    MRKOPersistentData &operator=(const MRKOPersistentData &) = delete;

    /// The roll's records, set up on first use; null when the store could not be set up (the user was told).
    [[nodiscard]] inkora::StoreContext *managedObjectContext();

    void loadData();
    /// Appends the kind's sequences of the store, oldest first.
    void loadSequenceWithType(qint64 type);
    /// The sequences of kind 0 or 1; null for any other kind.
    [[nodiscard]] std::vector<std::shared_ptr<Sequence>> *arrayForSequenceType(qint64 type);
    /// Makes the folder and the record of a new sequence of the kind; null when the folder cannot be made.
    std::shared_ptr<Sequence> addNewSequenceWithType(qint64 type);
    /// DazadUdizs for 1, Snapshots for any other kind.
    [[nodiscard]] std::shared_ptr<Sequence> currentSequenceWithSequenceType(qint64 type);
    /// Made when the kind has none; the one at the kind's index, else the first.
    [[nodiscard]] std::shared_ptr<Sequence> currentSnapshotsSequence();
    [[nodiscard]] std::shared_ptr<Sequence> currentDazadUdizsSequence();
    [[nodiscard]] QString currentSnapshotsFolderURL();
    [[nodiscard]] QString currentDazadUdizsFolderURL();
    [[nodiscard]] QString uniqueURLForSequenceType(qint64 type);
    [[nodiscard]] QString uniqueSnapshotURL();
    [[nodiscard]] QString uniqueDazadUdizURL();
    /// The records of the current sequence of the kind, newest first.
    [[nodiscard]] std::vector<std::shared_ptr<SnapInfo>> items();
    [[nodiscard]] std::vector<std::shared_ptr<SnapInfo>> dazadUdizsItems();

    /// Records the shot at the front of the kind's current sequence and writes its file in the background; the
    /// record is saved once the file is written. A file that cannot be written (a full disk) is told once, and the
    /// shot is kept at once in the cache (ShotsKeptAtQuit), from where a later start takes it back should this run
    /// end before its file lands; only when the cache refuses too does it wait in memory alone. Either way its file
    /// is written again at each save until it lands. While the roll cannot be opened (it is tried again at each shot),
    /// or its sequence folder cannot be made, the shot is kept at once for the next start (ShotsAwaitingRoll) and
    /// counted at the quit; null then, and null with a log line without a shot.
    std::shared_ptr<SnapInfo> addSnapshotForSequenceType(const std::shared_ptr<MRKOSnapshot> &snapshot, qint64 type);
    /// Copies the record into the bin and deletes it here; nothing is saved. False, with the record left, when the
    /// bin cannot take it or the shot's file cannot be written yet.
    bool moveSnapshotToTrash(const std::shared_ptr<SnapInfo> &info);
    /// Saves the roll and the bin in one transaction, after a batch of moves to the bin or back.
    void finalizeMoveToTrashOrPutBack();
    /// Writes again the files of shots that could not be written, then saves when anything changed; a failure is
    /// shown to the user. False when the changes could not be saved.
    bool saveAction();
    /// Saves the roll's changes without telling a failure; false with why. Kept copies whose records are saved go.
    /// Changes that another program's lock holds back are saved once it is free (BusyStores), and are no failure.
    [[nodiscard]] bool saveRecords(QString *failure);
    /// While another program holds a store: opens the roll when it could not be opened, takes in the shots that
    /// waited for it, and saves the roll's and the bin's changes together. False while a store is still busy; true
    /// once the stores answered, what waited being saved or its failure told.
    bool tryStoresAgain();
    /// The kept file goes once the roll is saved: its shot's file lies in its place, and a record is on its way.
    void releaseKeptCopyOnceSaved(const QString &kept);
    /// At a quit the user asked for: true to quit now, false to cancel the quit. The files that could not be written
    /// are written again in the background; unless all of them are written within `kAskWithin`, the user chooses,
    /// told how many are not, between quitting anyway and staying. Nothing waits for the writes, nor for the shots
    /// being kept while the roll cannot be opened, longer than that, and no file is written again until the quit is
    /// over or cancelled.
    [[nodiscard]] bool applicationShouldTerminate();
    /// The quit asked for is not going ahead after all: files are written again at each save, and a shot that
    /// failed while the quit was being asked is told now.
    void quitCancelled();
    /// As the program ends, whoever asked for it: ends the take-back of kept shots, waits only for the files that are
    /// a shot's only copy (those kept in the cache wait there for the next start), for `kWritesEndWithin` at most,
    /// and saves. A shot that is in the cache neither is tried once more unless the user's quit just did, and is told
    /// as lost, with why, when it still cannot be written anywhere (the next start tells it when the program is
    /// quitting), as is one taken while the roll could not be opened that is not kept within `kKeepsEndWithin`. One
    /// whose writing has not ended by then is told as lost by nobody: it is not known to be.
    void saveAtQuit();
    /// How long the user's quit waits for files written again before it asks.
    static constexpr std::chrono::milliseconds kAskWithin{1000};
    /// How long the quit waits for the take-back's file at hand.
    static constexpr std::chrono::milliseconds kTakeBackEndsWithin{2000};
    /// How long the quit waits for the shots taken while the roll could not be opened to be kept; one not kept by
    /// then counts as lost.
    static constexpr std::chrono::milliseconds kKeepsEndWithin{2000};
    /// How long the quit waits for the files being written, or kept, that hold a shot's only copy; one still being
    /// written then is not told as lost: its writing may yet end before the program does.
    static constexpr std::chrono::milliseconds kWritesEndWithin{2000};

    /// Waits for the files being written and records them, or keeps the shots whose file failed for the next save.
    void settlePendingWrites();
    /// The shots whose file could not be written yet, newest last.
    [[nodiscard]] std::vector<std::shared_ptr<SnapInfo>> unwrittenShots() const;
    /// Whether the shots kept at the last run are being taken back into the roll.
    [[nodiscard]] bool isTakingBackKeptShots() const;
    /// Whether the kept file is a shot of this run's, kept as its write failed: its record is in memory, and its file
    /// is written again at each save. So too while that write's end has not reached the main thread yet.
    [[nodiscard]] bool isKeptByThisRun(const QString &kept) const;
    /// Runs on the main thread after each batch of kept shots taken back, with how many went to the front sequence of
    /// each kind (Snapshots, DazadUdizs).
    void setShotsTakenBackHandler(std::function<void(const std::array<int, 2> &toCurrent)> handler);
    /// Runs once the roll is open after another program held its store at the first use, with how many shots its
    /// front sequence of each kind held then, before the shots that waited for it were taken in.
    void setRollOpenedHandler(std::function<void(const std::array<int, 2> &loaded)> handler);

    [[nodiscard]] const std::vector<std::shared_ptr<Sequence>> &sequences() const { return m_sequences; }
    void setSequences(const std::vector<std::shared_ptr<Sequence>> &sequences) { m_sequences = sequences; }
    [[nodiscard]] const std::vector<std::shared_ptr<Sequence>> &dazadUdizsSequences() const
    {
        return m_dazadUdizsSequences;
    }
    void setDazadUdizsSequences(const std::vector<std::shared_ptr<Sequence>> &sequences)
    {
        m_dazadUdizsSequences = sequences;
    }
    [[nodiscard]] qint64 snapshotSequenceIndex() const { return m_snapshotSequenceIndex; }
    void setSnapshotSequenceIndex(qint64 index) { m_snapshotSequenceIndex = index; }
    [[nodiscard]] qint64 dazadUdizsSequenceIndex() const { return m_dazadUdizsSequenceIndex; }
    void setDazadUdizsSequenceIndex(qint64 index) { m_dazadUdizsSequenceIndex = index; }

private:
    MRKOPersistentData();
    /// What a write in the background found; set before its future is.
    struct WriteOutcome
    {
        QString failure;   // why the file was not written
        bool kept = false; // the shot's archive is in the cache's kept folder
        QString keptWhy;   // why it could not be kept there
    };
    struct PendingWrite
    {
        std::shared_ptr<SnapInfo> info;
        std::shared_ptr<MRKOSnapshot> snapshot;
        QString path;
        std::shared_future<bool> written;
        std::shared_ptr<WriteOutcome> outcome;
        bool fromKept = false; // written again from its kept copy: not the shot's only copy
        QString keptWhileBusy; // the copy kept while another program held the roll, which goes once it is recorded
    };
    struct UnwrittenShot
    {
        std::shared_ptr<SnapInfo> info;
        std::shared_ptr<MRKOSnapshot> snapshot;
        QString path;
        QString failure;   // why its last write failed
        bool kept = false; // in the cache's kept folder
        bool told = true;  // false while a quit, which counts it, holds its alert back
    };
    /// Writes the shot's file in the background, from its kept copy when `kept`; a first failure keeps it.
    void startWrite(const std::shared_ptr<SnapInfo> &info, const std::shared_ptr<MRKOSnapshot> &snapshot,
                    const QString &path, bool kept);
    void finishWrite(const std::shared_ptr<SnapInfo> &info);
    void settleWriteOf(const SnapInfo *info);
    /// Records the writes that end before `deadline`, until one fails; those still running go on in the background.
    void settlePendingWritesBefore(std::chrono::steady_clock::time_point deadline);
    /// Starts the writes of the files that could not be written before; nothing while the user's quit is under way,
    /// its try being the last.
    void writeUnwrittenFiles();
    /// Starts the writes of the files that could not be written before; `keptToo` false leaves those kept in the
    /// cache.
    void startTries(bool keptToo);
    void releaseSavedKeptCopies();
    /// At quit: waits for the writes that hold a shot's only copy until `deadline`; a kept shot's write is recorded
    /// only if it ended. Those still running then go on.
    void settleWritesForQuit(std::chrono::steady_clock::time_point deadline);
    /// Whether the shot's file is being written still, and no kept copy of it waits in the cache.
    [[nodiscard]] bool isStillWritten(const std::shared_ptr<SnapInfo> &info) const;
    /// Notes which unwritten shots still have their kept copies; how many do.
    qsizetype checkKeptCopies();
    /// At the first use: shot files that no record names come back into the roll, and the shots kept at the last
    /// run start coming back in the background.
    void takeBackShotFiles();
    /// Tells the user that the shot's file could not be written, and where the shot waits.
    static void tellUnwritten(const UnwrittenShot &shot);
    /// The roll, opened again when it could not be at its first use; null while it still cannot be.
    inkora::StoreContext *openAgainIfNeeded();
    /// Records the shots kept while another program held the roll, once the roll is open and each is kept.
    void takeInShotsKeptWhileBusy();
    /// Whether the kept file goes once a save records its shot.
    [[nodiscard]] bool isReleasedOnceSaved(const QString &kept) const;

    bool m_stackMade = false;
    bool m_justFailed = false;                 // the store failed to open in this turn of the event loop
    inkora::StoreContext *m_context = nullptr; // not owned; the database owns it
    std::vector<std::shared_ptr<Sequence>> m_sequences;
    std::vector<std::shared_ptr<Sequence>> m_dazadUdizsSequences;
    qint64 m_snapshotSequenceIndex = 0;
    qint64 m_dazadUdizsSequenceIndex = 0;
    std::vector<PendingWrite> m_pendingWrites;
    std::vector<UnwrittenShot> m_unwritten; // told once; written again at each save
    bool m_writtenAgainForQuit = false;     // by the user's quit, which has not been cancelled
    bool m_quitAsked = false;               // a quit is being asked for, or goes ahead: no shot's alert shows
    bool m_savedAtQuit = false;             // what is not written now waits in the cache for the next start
    QStringList m_keptToRelease;            // kept copies that go once the roll is saved
    std::unique_ptr<inkora::KeptShotsTakeBack> m_takeBack;
    std::unique_ptr<inkora::ShotsAwaitingRoll> m_awaitingRoll; // shots the roll could not take
    std::function<void(const std::array<int, 2> &)> m_takenBackHandler;
    std::function<void(const std::array<int, 2> &)> m_rollOpenedHandler;
};
