#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QByteArray;

namespace inkora {

/// Shots whose files cannot be written in their place (a full disk, a refusing folder): each is written into a folder
/// of ours in the cache as soon as its write fails, which may lie on a file system with room, under the same kind and
/// sequence folders and dated as its record; a crash then loses none. A later start gets each ready for its place off
/// the main thread; the roll takes it in there (KeptShotsTakeBack). The file operations here run on any thread.
class ShotsKeptAtQuit final
{
public:
    /// What became of one kept file that was got ready.
    struct Ready
    {
        enum class Kind : int { ToMove = 0, InPlace = 1, Left = 2, Damaged = 3 };
        Kind kind = Kind::Left;
        QString kept;   // the kept file
        QString place;  // ToMove: the free place it goes to; InPlace: where its bytes lie already
        QString name;   // the shot's, for its record
        QDateTime date; // the kept file's, for its record
        QString why;    // Left: why it cannot go to its place; Damaged: where it was set aside (empty: it stays)
    };

    ShotsKeptAtQuit() = delete;

    /// "Kept at quit" in the program's cache folder.
    [[nodiscard]] static QString folder();
    /// Where the shot of that place is kept; empty when the path is no place of ours.
    [[nodiscard]] static QString keptPathOf(const QString &place);
    /// Writes the shot's archive into the folder, whole or not at all, dated `date`; false with why.
    [[nodiscard]] static bool keep(const QString &place, const QByteArray &archive, const QDateTime &date,
                                   QString *why);
    /// Removes a kept file whose shot is written and recorded in its place, and its folders once empty.
    static void release(const QString &kept);

    /// The kept files: only the user's own in folders of the user's (anything else stays, with one log line). Lists
    /// the folders and reads no file.
    [[nodiscard]] static QStringList list();
    /// Reads the kept file and finds its place below the application data folder. Where another file is in its place
    /// the shot goes beside it under a new name, unless that file is the shot itself (a take-back cut short after a
    /// copy into its place), or the shot lies beside it already (an earlier start could not remove the kept file):
    /// then it is InPlace. Across file systems, or from a folder that does not let it go, it is copied into its place
    /// and is InPlace too, the kept file staying until its record is saved. A file that does not read as a shot is set
    /// aside in the folder.
    [[nodiscard]] static Ready prepare(const QString &kept);
    /// Renames a ToMove file into its place, never over another file: when one came meanwhile it goes beside it.
    /// False with why.
    [[nodiscard]] static bool moveIn(Ready &ready, QString *why);
};

} // namespace inkora
