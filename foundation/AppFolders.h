#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace inkora {

/// The program's folders and store files, free file names and the sequence-type names; the folder methods of
/// MRKOUtils, which it takes as its own. Paths are absolute; a null string stands for a folder that could not be made.
class AppFolders
{
public:
    AppFolders() = delete;

    /// The main program's identifier, which names its folders.
    static QString applicationIdentifier();

    static QString applicationSupportDir();
    static QString cachesDir();
    static QString appDocumentsDir();

    /// The per-run folder for previews and dragged files: 0700, under the session's runtime folder.
    static QString tempDir();
    /// Removes the per-run folders ("<pid>-<UUID>") that runs no longer going left behind, a crashed one's previews
    /// among them; nothing else in their folder.
    static void removeLeftTempDirs();
    /// Closes the cache folder and all it holds to other users (folders 0700, files 0600), as older versions left
    /// it open; links are left as they are.
    static void makeCachesPrivate();
    static bool isTempDirExists();
    static void removeTempDir();
    /// Forgets the folders made so far, so that the next use makes them again under today's environment, as a new
    /// process does; for test fixtures.
    static void forgetMadeFolders();

    static QString createDirectoryAtURLIfNeeded(const QString &path);
    static void removeContentAtURLIfNeeded(const QString &path);

    /// The path itself when nothing is there, else the first free "name (n).ext" in the folder.
    static QString uniqueFilePathWithPathFolder(const QString &path, const QString &folder);
    /// The file among `path` and the numbered names a free name would take after it ("name (1).ext" ...) that holds
    /// exactly `data`; empty when none does. A document stored once is found again rather than stored twice.
    static QString storedCopyWithPathFolderData(const QString &path, const QString &folder, const QByteArray &data);
    /// The first free name in the folder, starting with the path's own name; paths about to be written count as
    /// taken.
    static QString uniqueFilePathWithPathFolderFuturePaths(const QString &path, const QString &folder,
                                                           const QStringList &futurePaths);

    /// A file name made from a name the user gave: "/" and NUL become "-", leading dots go, an empty result takes
    /// `fallback`; cut at a character boundary so that the name, a " (10000)" counter and ".extension" fit in 255
    /// bytes of UTF-8. No dot is added for an empty extension.
    [[nodiscard]] static QString safeFileName(const QString &name, const QString &extension, const QString &fallback);

    static QString sequenceNameWithType(qint64 type);
    static QString shotsViewNameWithType(qint64 type);
    static qint64 sequenceTypeWithName(const QString &name);
    static QString extentionWithExportMethod(qint64 method);
    static QString extentionWithGraphicFormat(qint64 format);

private:
    static QString tempRoot();
    /// The folder of the per-run folders, made afresh unless it is a real folder of the user's own with mode 0700
    /// (what was there is set aside, never removed); null when it cannot be.
    static QString ownTempRoot();
};

} // namespace inkora
