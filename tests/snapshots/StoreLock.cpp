/*
 * Holds a store locked by starting the sqlite3 shell on it and opening an exclusive transaction.
 * The constructor waits up to 60 seconds for the shell to echo 'held', which it prints only once
 * the lock is taken. letGo rolls back and quits the shell, and the destructor calls it.
 */
#include "tests/snapshots/StoreLock.h"

#include <QDeadlineTimer>

StoreLock::StoreLock(const QString &database)
{
    m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database});
    if (!m_shell.waitForStarted(30000))
        return;
    // The shell answers once it holds the lock; a machine under load may take its time.
    m_shell.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
    QByteArray out;
    const QDeadlineTimer deadline(60000);
    while (!m_held && m_shell.state() == QProcess::Running && !deadline.hasExpired()) {
        if (m_shell.waitForReadyRead(int(deadline.remainingTime())))
            out += m_shell.readAllStandardOutput();
        m_held = out.contains("held\n");
    }
}

StoreLock::~StoreLock()
{
    letGo();
}

void StoreLock::letGo()
{
    if (m_shell.state() == QProcess::NotRunning)
        return;
    m_shell.write("ROLLBACK;\n.quit\n");
    m_shell.closeWriteChannel();
    // The shell is killed if it does not quit in 30 seconds, and the second wait reaps it.
    if (!m_shell.waitForFinished(30000))
        m_shell.kill();
    m_shell.waitForFinished(30000);
    m_held = false;
}
