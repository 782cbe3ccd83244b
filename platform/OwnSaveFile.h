#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

namespace platform {

class CheckedFile;
class WorkUnderWay;

/// Writes a file whole or not at all: the bytes go to a new file beside it, every write checked to its last byte,
/// and commit renames it over the name only once the disk holds all of it. A file of the program's own folders is
/// replaced, never written through: a symbolic link there, or a FIFO, a folder or a device, is moved aside first with
/// one log line, and a second name of the old file (a hard link) keeps the old bytes. A file the user may link on
/// purpose (settings, presets, exports) is written where the link leads, and keeps its mode and group. The new file's
/// name tells the run (SaveTemporaries); one that a killed run left beside the file goes at the next save of it.
class OwnSaveFile final
{
public:
    /// Whose file it is: what a link at the name means, and the new file's mode.
    enum class Kind : int {
        Own = 0,      // the program's own: a link at the name is replaced; always 0600
        Linked = 1,   // the user may link it from their dotfiles: the file the link leads to is replaced and keeps its
                      // mode and group; a new one is 0600
        Document = 2, // a document the user saves: as Linked, but a new one takes the user's umask
    };

    /// `who` begins the log lines: the operation that writes.
    explicit OwnSaveFile(const QString &path, const char *who = "OwnSaveFile", Kind kind = Kind::Own);
    /// Removes the new file unless it was committed.
    ~OwnSaveFile();
    OwnSaveFile(const OwnSaveFile &) = delete;
    OwnSaveFile &operator=(const OwnSaveFile &) = delete;

    [[nodiscard]] QString fileName() const { return m_path; }
    /// Makes the new file beside the name (beside the file a link there leads to, for the user's kinds).
    [[nodiscard]] bool open();
    /// The new file, for writers that take a device. Unbuffered, each write is taken whole or fails, and a failure
    /// sticks: a writer that does not look at what its writes answer cannot have a short file committed.
    [[nodiscard]] QIODevice &device();
    /// Writes all of it; false, with the cause kept, when any of it cannot be.
    bool write(const QByteArray &data);
    /// Forces the new file to the disk (unless `forceToDisk` is false), checks that it holds every byte written and
    /// renames it over the name; false, the new file removed and the name keeping what it held, when anything failed
    /// since open.
    [[nodiscard]] bool commit(bool forceToDisk = true);
    /// Why the write failed: the first failure, a write a device writer made included.
    [[nodiscard]] QString errorString() const;

    /// Opens, writes and commits; false with the cause in `error`, which the caller logs.
    [[nodiscard]] static bool write(const QString &path, const QByteArray &data, const char *who,
                                    QString *error = nullptr, Kind kind = Kind::Own);
    /// Moves what lies at `path` aside when it is no regular file (a link is not followed), to
    /// "<name>.set-aside-<yyyyMMdd-HHmmss>" in UTC beside it, never over anything, with one log line begun with
    /// `who`. True when a regular file or nothing is there now; false, with why in `why`, when it cannot be moved.
    [[nodiscard]] static bool setAsideUnlessFile(const QString &path, const char *who, QString *why = nullptr);

private:
    bool fail(const QString &what);
    bool failWithDevice();
    /// Closes the new file and removes it.
    void discard();
    [[nodiscard]] bool finish(bool forceToDisk);

    QString m_path;
    QString m_target; // where the bytes go: the name, or the file a link there leads to
    const char *m_who = nullptr;
    Kind m_kind = Kind::Own;
    QByteArray m_temporary; // the new file's name, until it is renamed or removed
    int m_fd = -1;          // the new file, until commit closes it
    std::unique_ptr<CheckedFile> m_file;
    std::unique_ptr<WorkUnderWay> m_work; // from open until the file is committed or discarded
    QString m_error;
    bool m_failed = false;
};

} // namespace platform
