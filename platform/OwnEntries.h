#pragma once

#include <QString>

namespace platform {

// What the program takes in from folders of its own must be the user's: an entry of another user, or a symbolic link
// that may lead anywhere, is none of ours. Checked without following links.

/// A folder, no link, owned by the user; false, with why in `why` ("is a symbolic link"), when it is not.
[[nodiscard]] bool isOwnFolder(const QString &path, QString *why = nullptr);
/// A regular file, no link, owned by the user; false, with why in `why` ("belongs to another user"), when it is not.
[[nodiscard]] bool isOwnFile(const QString &path, QString *why = nullptr);
/// Whether what lies at `path` is the user's own folder (`folder`) or regular file; when something else is there, one
/// log line, begun with `who`, says that it stays where it is and why.
[[nodiscard]] bool isOwnElseTold(const QString &path, bool folder, const char *who);
/// Sets the folder, and the folders below it down to `levels` more, to 0700 where they are the user's own; what is
/// not, and what a link leads to, is left as it is.
void makeOwnFoldersPrivate(const QString &path, int levels);

} // namespace platform
