#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class MRKOSnapshot;

namespace inkora {

/// Shots whose files still cannot be written in their place when the program quits (a full disk) and nobody can be
/// asked: they are written into a folder of ours in the cache, which may lie on a file system with room, under the
/// same kind and sequence folders and dated as their records. The next start moves them back into their places, where
/// the roll takes them back as files that no record names.
class ShotsKeptAtQuit final
{
public:
    struct Shot
    {
        std::shared_ptr<MRKOSnapshot> snapshot;
        QString path;   // its place: application data folder / kind / sequence folder / file
        QDateTime date; // its record's
    };
    struct Kept
    {
        int kept = 0;
        int lost = 0;
        QString why; // why the last shot that could not be kept was not
    };
    struct BroughtBack
    {
        QStringList files;   // in their places now
        int left = 0;        // still in the folder: no room in their place yet
        QString why;         // why the last of those could not be moved
        QStringList damaged; // where those that do not read as shots were set aside, in the folder
    };

    ShotsKeptAtQuit() = delete;

    /// "Kept at quit" in the program's cache folder.
    [[nodiscard]] static QString folder();
    /// Writes each shot into the folder, with one log line for those kept and one for those lost.
    [[nodiscard]] static Kept keep(const std::vector<Shot> &shots);
    /// Moves the kept files back into their places below the application data folder, each whole or not at all and
    /// with its date. Where another file is in its place the shot comes back beside it under a new name, unless that
    /// file is the shot itself (a start cut short between the copy and the removal): then the kept copy goes. A file
    /// that does not read as a shot is set aside in the folder; one in no place of ours stays where it is.
    [[nodiscard]] static BroughtBack bringBack();
};

} // namespace inkora
