#pragma once

#include <QString>

class QFileDevice;

namespace platform {

// What the program stores is the user's alone: folders 0700, files 0600, whatever the process's umask.

/// Makes the folder and any missing parents, each new one 0700, and sets the folder itself to 0700 unless it is a
/// shared one that was there (`ownFolder` false). A link in the place of an own folder is followed as isOwnFolder has
/// it, and what it leads to keeps its mode. False, with the folder left as it is, when it cannot be made; then
/// `why` (when given) tells what failed and the system's reason, "cannot make /a/b: Not a directory".
[[nodiscard]] bool makePrivateFolder(const QString &path, bool ownFolder = true, QString *why = nullptr);
/// Sets an existing file to 0600 (a folder to 0700); false, with the reason in `why`, when it cannot be changed.
bool makePrivate(const QString &path, QString *why = nullptr);
/// Sets an open file (a QSaveFile before its commit, too) to 0600.
bool makePrivate(QFileDevice &file);

/// Stands in for chmod(2) until given nullptr: a read-only disk cannot be had in a test without privileges.
void setChangeModeForTesting(int (*changeMode)(const char *path, unsigned mode));

} // namespace platform
