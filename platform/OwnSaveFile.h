#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace platform {

/// Writes a file of the program's own folders whole or not at all: the bytes go to a new file (0600) beside it, which
/// commit renames over the name. The name is replaced, never written through: a symbolic link there, or a FIFO, a
/// folder or a device, is moved aside first with one log line, and a second name of the old file (a hard link) keeps
/// the old bytes. For files the user may link on purpose (settings, presets, exports) use a link-following write.
class OwnSaveFile final
{
public:
    /// `who` begins the log lines: the operation that writes.
    explicit OwnSaveFile(const QString &path, const char *who = "OwnSaveFile");
    /// Removes the new file unless it was committed.
    ~OwnSaveFile();
    OwnSaveFile(const OwnSaveFile &) = delete;
    OwnSaveFile &operator=(const OwnSaveFile &) = delete;

    [[nodiscard]] QString fileName() const { return m_path; }
    /// Makes the new file in the name's folder.
    [[nodiscard]] bool open();
    /// The new file, unbuffered, so that a failed write keeps its cause; for writers that take a device.
    [[nodiscard]] QIODevice &device() { return m_file; }
    /// Writes all of it; false, with the cause kept, when any of it cannot be.
    bool write(const QByteArray &data);
    /// Forces the new file to the disk and renames it over the name; false, and the name keeps what it held, when
    /// anything failed since open.
    [[nodiscard]] bool commit();
    [[nodiscard]] QString errorString() const { return m_error; }

    /// Opens, writes and commits; false with the cause in `error`, which the caller logs.
    [[nodiscard]] static bool write(const QString &path, const QByteArray &data, const char *who,
                                    QString *error = nullptr);
    /// Moves what lies at `path` aside when it is no regular file (a link is not followed), to
    /// "<name>.set-aside-<yyyyMMdd-HHmmss>" in UTC beside it, never over anything, with one log line begun with
    /// `who`. True when a regular file or nothing is there now; false, with why in `why`, when it cannot be moved.
    [[nodiscard]] static bool setAsideUnlessFile(const QString &path, const char *who, QString *why = nullptr);

private:
    bool fail(const QString &what);

    QString m_path;
    const char *m_who = nullptr;
    QByteArray m_temporary; // the new file's name, until it is renamed or removed
    QFile m_file;
    QString m_error;
    bool m_failed = false;
};

} // namespace platform
