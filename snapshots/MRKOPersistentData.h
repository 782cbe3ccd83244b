#pragma once

#include <QString>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

class MRKOSnapshot;
class Sequence;
class SnapInfo;
namespace inkora {
class StoreContext;
}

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
    /// record is saved once the file is written. A file that cannot be written (a full disk) is told once; the shot
    /// stays in memory and its file is written again at each save until it lands. Null, with a log line, without a
    /// shot or a sequence.
    std::shared_ptr<SnapInfo> addSnapshotForSequenceType(const std::shared_ptr<MRKOSnapshot> &snapshot, qint64 type);
    /// Copies the record into the bin and deletes it here; nothing is saved. False, with the record left, when the
    /// bin cannot take it or the shot's file cannot be written yet.
    bool moveSnapshotToTrash(const std::shared_ptr<SnapInfo> &info);
    /// Saves the roll and the bin in one transaction, after a batch of moves to the bin or back.
    void finalizeMoveToTrashOrPutBack();
    /// Writes again the files of shots that could not be written, then saves when anything changed; a failure is
    /// shown to the user. False when the changes could not be saved.
    bool saveAction();
    /// At a quit the user asked for: true to quit now, false to cancel the quit. The files that could not be written
    /// are written again in the background; unless all of them are written within `kAskWithin`, the user chooses,
    /// told how many are not, between quitting anyway and staying. Nothing waits for the writes longer than that.
    [[nodiscard]] bool applicationShouldTerminate();
    /// As the program ends, whoever asked for it: waits for the files being written, writes again those that could
    /// not be (unless the user's quit just did) and saves. Shots whose files still cannot be written are kept
    /// elsewhere where there is room; those that cannot be are told as lost, with why (the next start tells it when
    /// the program is quitting).
    void saveAtQuit();
    /// How long the user's quit waits for files written again before it asks.
    static constexpr std::chrono::milliseconds kAskWithin{1000};

    /// Waits for the files being written and records them, or keeps the shots whose file failed for the next save.
    void settlePendingWrites();
    /// The shots whose file could not be written yet, newest last.
    [[nodiscard]] std::vector<std::shared_ptr<SnapInfo>> unwrittenShots() const;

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
    struct PendingWrite
    {
        std::shared_ptr<SnapInfo> info;
        std::shared_ptr<MRKOSnapshot> snapshot;
        QString path;
        std::shared_future<bool> written;
        std::shared_ptr<QString> failure; // why it was not written; set before `written`
    };
    struct UnwrittenShot
    {
        std::shared_ptr<SnapInfo> info;
        std::shared_ptr<MRKOSnapshot> snapshot;
        QString path;
        QString failure; // why its last write failed
    };
    void startWrite(const std::shared_ptr<SnapInfo> &info, const std::shared_ptr<MRKOSnapshot> &snapshot,
                    const QString &path);
    void finishWrite(const std::shared_ptr<SnapInfo> &info);
    void settleWriteOf(const SnapInfo *info);
    /// Records the writes that end before `deadline`, until one fails; those still running go on in the background.
    void settlePendingWritesBefore(std::chrono::steady_clock::time_point deadline);
    /// Starts the writes of the files that could not be written before.
    void writeUnwrittenFiles();
    /// At the first use: shots kept at the last quit go back to their places, and shot files that no record names
    /// come back into the roll.
    void takeBackShotFiles();

    bool m_stackMade = false;
    inkora::StoreContext *m_context = nullptr; // not owned; the database owns it
    std::vector<std::shared_ptr<Sequence>> m_sequences;
    std::vector<std::shared_ptr<Sequence>> m_dazadUdizsSequences;
    qint64 m_snapshotSequenceIndex = 0;
    qint64 m_dazadUdizsSequenceIndex = 0;
    std::vector<PendingWrite> m_pendingWrites;
    std::vector<UnwrittenShot> m_unwritten; // told once; written again at each save
    bool m_writtenAgainForQuit = false;     // by the user's quit, and not since
};
