#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

/// The new files a save writes beside the file it replaces are named ".<name>.inkora-<pid>-<start>-<random>.tmp":
/// hidden, and telling the program and the run (its process number and that process's start), so that what a run
/// killed in the middle of a save left behind is told from every other file and removed once that run has ended.
class SaveTemporaries final
{
public:
    SaveTemporaries() = delete;

    /// A new name beside `target` (a path), short enough for the file system whatever the length of the target's.
    [[nodiscard]] static QByteArray nameBeside(const QString &target);
    /// Whether `fileName` names such a file of a run that has ended: its process is gone, or another process has its
    /// number now. The running program's own files, and names of any other form, are not.
    [[nodiscard]] static bool isLeftByEndedRun(const QByteArray &fileName);
    /// Removes the new files of `target` (a path) that ended runs left beside it, one log line each.
    static void removeLeftBeside(const QString &target);
    /// Removes the new files ended runs left in the folder and in its folders down to `levels` more; a link in the
    /// place of a folder is followed as isOwnFolder has it, a folder reached twice is looked into once.
    static void removeLeftIn(const QString &folder, int levels);
};

} // namespace platform
