#pragma once

#include <QString>

#include <functional>

class QByteArray;

namespace platform {

/// A move of a file or folder into the desktop's trash, as the freedesktop trash lays it out: the home trash
/// ($XDG_DATA_HOME/Trash, "files" beside "info/<name>.trashinfo") for what lies on its file system, else the trash at
/// the top of the file's own file system. It ends in bounded time: a bounded number of names is tried, and a trash
/// that cannot be written ends the move at once with why. Any thread.
struct TrashMove
{
    /// Interrupted: the mover ended before it told, and the file is still where it was; a later move may take it.
    enum class Outcome : int { Moved = 0, Missing = 1, Refused = 2, Interrupted = 3 };
    /// Names tried before the move gives up: the name, then the name with 2, 3 ... before its extension.
    static constexpr int kMostNames = 1000;

    /// Moves `path` into the trash under `name`, a file name (its own name when empty), a number added while that
    /// is taken there. The trash records `path` as the place to restore it to; `recorded`, when given, is handed that
    /// record's file once it is written, before the file goes in.
    [[nodiscard]] static TrashMove move(const QString &path, const QString &name = {},
                                        const std::function<void(const QString &infoFile)> &recorded = {});
    /// Removes the record `infoFile` that a move of `path` left when it was ended between its record and its rename:
    /// only while `path` is still there, the record is in the trash of `path` and names it, and no file lies in the
    /// trash under its name. True when it was removed.
    static bool forgetRecord(const QString &infoFile, const QString &path);

    [[nodiscard]] bool isMoved() const { return outcome == Outcome::Moved; }

    Outcome outcome = Outcome::Refused;
    QString trashedPath; // where it lies in the trash once moved
    /// Why it was not moved, as a clause: "the trash folder “/h/Trash/info” cannot be written (Read-only file system)".
    QString failure;
};

/// Writes all of `bytes` to `fd`, again after a signal; `flags` for a socket's send(), 0 writes. False on an error.
bool writeAll(int fd, const QByteArray &bytes, int flags = 0);

} // namespace platform
