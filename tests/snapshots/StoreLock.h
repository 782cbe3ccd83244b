#pragma once

#include <QProcess>
#include <QString>

/// Another program that holds a store file locked, as a backup, a file indexer or the sqlite3 shell may: the sqlite3
/// shell in an exclusive transaction, from the moment it is made until it is let go.
class StoreLock final
{
public:
    explicit StoreLock(const QString &database);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    /// The shell has the lock, and holds it until `letGo`.
    [[nodiscard]] bool isHeld() const { return m_held && m_shell.state() == QProcess::Running; }
    /// Ends the transaction and the shell.
    void letGo();

private:
    QProcess m_shell;
    bool m_held = false;
};
