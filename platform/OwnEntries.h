#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {

// What the program takes in from folders of its own must be the user's: an entry of another user, a symbolic link
// that may lead anywhere, or a file with a second name (a hard link, which may be a file elsewhere) is none of ours.
// Checked without following links.

/// A folder, no link, owned by the user; false, with why in `why` ("is a symbolic link"), when it is not.
[[nodiscard]] bool isOwnFolder(const QString &path, QString *why = nullptr);
/// A regular file with one link, no symbolic link, owned by the user; false, with why in `why` ("belongs to another
/// user"), when it is not.
[[nodiscard]] bool isOwnFile(const QString &path, QString *why = nullptr);
/// Whether what lies at `path` is the user's own folder (`folder`) or regular file; when something else is there, one
/// log line, begun with `who`, says that it stays where it is and why.
[[nodiscard]] bool isOwnElseTold(const QString &path, bool folder, const char *who);

/// An own file's bytes and its last change (UTC), both taken through the descriptor its checks were made on.
struct OwnFile
{
    QByteArray data;
    QDateTime modified;
};
/// The user's own file as isOwnFile has it, of at most `limit` bytes, opened without following a link or blocking,
/// then checked and read through that one descriptor: a file swapped in after a check by name is not taken. Nothing,
/// with why in `why`, otherwise.
[[nodiscard]] std::optional<OwnFile> readOwnFile(const QString &path, qint64 limit, QString *why = nullptr);
/// As readOwnFile; when something is there that is not read, one log line begun with `who` says that it stays where
/// it is and why.
[[nodiscard]] std::optional<OwnFile> readOwnFileElseTold(const QString &path, qint64 limit, const char *who);

/// Sets the folder, and the folders below it down to `levels` more, to 0700 where they are the user's own; what is
/// not, and what a link leads to, is left as it is. Each folder is checked and changed through one descriptor, and
/// those below are opened from it, so that a link swapped in on the way is not followed.
void makeOwnFoldersPrivate(const QString &path, int levels);

} // namespace platform
