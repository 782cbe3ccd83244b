#pragma once

#include "platform/Alerts.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class MRKOPersistentData;
class Sequence;

namespace inkora {

class LeftOutShotFiles;
class StoreContext;

/// Shot files that no record names, as a process killed between writing a shot's file and saving its record leaves
/// them, a quit whose store could not be saved, or a store made anew. Such a file holds the whole shot: the roll takes
/// it back at its place by date, or the bin when it may have been one of the bin's. A file that does not read as a
/// shot is set aside under a new name, never deleted; what a record names stays. Each file is read, and dated, through
/// the one descriptor its checks were made on. What is not the user's own is left where it is and noted in
/// `leftOut`, when given.
class OrphanShotFiles final
{
public:
    /// The "*.iksnapshot" files in the sequence folders below `kindFolders` that are not among `named` (clean
    /// absolute paths), whatever their dates: regular files of the user's, in folders of the user's, no symbolic
    /// links, and with a second name only in the data folder's folders closed to others; anything else stays where it
    /// is, with a log line. Before the run writes any shot file only: each it finds is an earlier run's.
    [[nodiscard]] static QStringList find(const QStringList &kindFolders, const QSet<QString> &named,
                                          LeftOutShotFiles *leftOut = nullptr);
    /// Takes each file that reads as a shot back into the roll's sequence of its folder (made when the roll has none),
    /// its record named as the shot and dated as the file, among the others by date; sets aside each that does not
    /// read. One log line a file; nothing is saved. How many were taken back.
    static int takeBack(const QStringList &files, MRKOPersistentData &roll, LeftOutShotFiles *leftOut = nullptr);
    /// Takes each file that reads as a shot into the bin's records, in a bin sequence of its own that copies the
    /// roll's sequence of its folder (or is named as a new one), its record named as the shot and the sequence dated
    /// as the file; sets aside each that does not read. One log line a file; nothing is saved. How many were taken;
    /// none when the bin's records cannot be read, the files then staying for a later start.
    /// The bin (MRKOPersistentTrash) shows them once it reads its records; made before, it shows them from the next
    /// start. An emptying of the bin at this run's quit leaves them: the user has this run to see them.
    [[nodiscard]] static std::optional<int> takeIntoBin(const QStringList &files, MRKOPersistentData &roll,
                                                        StoreContext &bin, LeftOutShotFiles *leftOut = nullptr);
    /// What the user is told of `count` shots taken into the bin.
    [[nodiscard]] static platform::ErrorReport toldIntoBin(int count);
    /// The roll's sequence of the kind that lives in the folder, made (as put-back makes one) when there is none.
    static std::shared_ptr<Sequence> sequenceOf(MRKOPersistentData &roll, qint64 type, const QString &foldername);
};

} // namespace inkora
