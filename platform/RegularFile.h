#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

/// A file the program reads but does not control (settings, presets, kept drawings, documents): only a regular file
/// (a link to one is followed) of at most a given size is read. Anything else is refused before it is opened, and
/// the open can neither block on a FIFO that took the file's place meanwhile nor start reading a device.
struct RegularFile
{
    enum class Outcome : int { Read = 0, Missing = 1, Unreadable = 2, NotAFile = 3, TooLarge = 4 };

    /// The file's bytes when it is a regular file of at most `limit` bytes.
    [[nodiscard]] static RegularFile read(const QString &path, qint64 limit);
    /// What lies at `path` without opening it: Read for a regular file, for readers that open it by name themselves
    /// (a database library). The size is not checked.
    [[nodiscard]] static RegularFile probe(const QString &path);

    [[nodiscard]] bool isRead() const { return outcome == Outcome::Read; }
    /// Why it was not read, for a log line: "is no regular file (a FIFO)", "is larger than 1048576 bytes",
    /// "cannot be read (Permission denied)", "does not exist".
    [[nodiscard]] QString refusal() const;

    Outcome outcome = Outcome::Missing;
    QByteArray data;
    QString reason; // the system's word for Unreadable, the kind of thing for NotAFile
    qint64 limit = 0;
};

} // namespace platform
