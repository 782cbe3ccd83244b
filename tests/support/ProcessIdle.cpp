/*
 * Polls a process's CPU ticks from /proc every 100 ms until they stay unchanged for five polls in
 * a row or 30 s pass.
 */
#include "tests/support/ProcessIdle.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QTest>

namespace {

/// CPU time the process has used, in clock ticks; -1 when it cannot be read.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Split after the name's last ')', indexes 11 and 12 are utime and stime; an unreadable
    // process gives -1 on every poll, which counts as quiet.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

} // namespace

void waitUntilIdle(qint64 pid)
{
    QDeadlineTimer deadline(30000);
    qint64 last = cpuTicks(pid);
    int quiet = 0;
    while (quiet < 5 && !deadline.hasExpired()) {
        QTest::qWait(100);
        const qint64 now = cpuTicks(pid);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}
