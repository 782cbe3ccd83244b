#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace platform {

// What the program takes in from folders of its own must be the user's: an entry of another user, or a symbolic link
// that may lead anywhere, is none of ours. A file with a second name (a hard link, as backup tools make them) is the
// user's only where nobody else can have named it: in folders of the user's own that are closed to others' writing,
// from `closedTop` (the program's data folder) down; the kernel's protected hard links keep others from naming the
// user's files in folders of theirs. Anywhere else it may be a file of elsewhere, and is refused.
//
// One rule for links: a link the user made in place of a folder (the data folder, its "Snapshots", a folder above
// them) is their setup and is followed: the folder it leads to is checked as that folder. A link in place of a file
// is never followed: such a file is none of ours to take in, and a write sets the link aside.

/// The user's own folder, or a symbolic link in its place that leads to one; false, with why in `why` ("belongs to
/// another user", "leads to /x, which is no folder"), when it is not.
[[nodiscard]] bool isOwnFolder(const QString &path, QString *why = nullptr);
/// Whether the folders from `top` down to the one holding `path` are each the user's own folder (a link in the place
/// of one is followed to it) and closed to writing by the group and others; false, with why in `why`, when one is not
/// or `path` lies not below `top`.
[[nodiscard]] bool isInClosedFolders(const QString &path, const QString &top, QString *why = nullptr);
/// Whether `path`, or a folder above it, is a symbolic link the user made (one of theirs): a file reached so is in a
/// place of the user's choosing, a folder of dotfiles, and its mode is theirs to set. Links of the system's (a home
/// linked into /var by root) do not count.
[[nodiscard]] bool isReachedThroughUsersLink(const QString &path);
/// A regular file, no symbolic link, owned by the user, with one link or in closed folders below `closedTop`; false,
/// with why in `why` ("belongs to another user"), when it is not.
[[nodiscard]] bool isOwnFile(const QString &path, QString *why = nullptr, const QString &closedTop = {});
/// Whether what lies at `path` is the user's own folder (`folder`) or regular file (as isOwnFile has it); when
/// something else is there, one log line, begun with `who`, says that it stays where it is and why.
[[nodiscard]] bool isOwnElseTold(const QString &path, bool folder, const char *who, const QString &closedTop = {},
                                 QString *why = nullptr);

/// An own file's bytes and its last change (UTC), both taken through the descriptor its checks were made on.
struct OwnFile
{
    QByteArray data;
    QDateTime modified;
};
/// The user's own file as isOwnFile has it, of at most `limit` bytes, opened without following a link or blocking,
/// then checked and read through that one descriptor: a file swapped in after a check by name is not taken. Nothing,
/// with why in `why`, otherwise.
[[nodiscard]] std::optional<OwnFile> readOwnFile(const QString &path, qint64 limit, QString *why = nullptr,
                                                 const QString &closedTop = {});
/// As readOwnFile; when something is there that is not read, one log line begun with `who` says that it stays where
/// it is and why.
[[nodiscard]] std::optional<OwnFile> readOwnFileElseTold(const QString &path, qint64 limit, const char *who,
                                                         const QString &closedTop = {}, QString *why = nullptr);
/// Whether a refusal's `why` only says that another program holds the file for the moment (a lease it has yet to give
/// up): the file is the user's as far as anyone knows, and a later try may take it.
[[nodiscard]] bool isHeldForTheMoment(const QString &why);

/// Sets the folder, and the folders below it down to `levels` more, to 0700 where they are the user's own; what is
/// not, and what a link leads to, is left as it is. Each folder is checked and changed through one descriptor, and
/// those below are opened from it, so that a link swapped in on the way is not followed.
void makeOwnFoldersPrivate(const QString &path, int levels);

} // namespace platform
