#pragma once

#include <QString>

class QFileDevice;

namespace platform {

// What the program stores is the user's alone: folders 0700, files 0600, whatever the process's umask.

/// Makes the folder and any missing parents, each new one 0700, and sets the folder itself to 0700 unless it is a
/// shared one that was there (`ownFolder` false). False, with the folder left as it is, when it cannot be made.
[[nodiscard]] bool makePrivateFolder(const QString &path, bool ownFolder = true);
/// Sets an existing file to 0600 (a folder to 0700); false when it cannot be changed.
bool makePrivate(const QString &path);
/// Sets an open file (a QSaveFile before its commit, too) to 0600.
bool makePrivate(QFileDevice &file);

} // namespace platform
