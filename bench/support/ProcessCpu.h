#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace inkora::bench {

/// CPU seconds (user + system) a process has used so far, from /proc; 0 when it cannot be read. Tick resolution
/// (10 ms), so take differences over many frames.
inline double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces: the fields count from after its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

/// The CPU of this process, the X server and the compositor since the meter was made or last read. The X server's
/// and the compositor's process ids come from INKORA_BENCH_XSERVER_PID and INKORA_BENCH_COMPOSITOR_PID (0 when unset:
/// their figures stay 0).
class CpuMeter
{
public:
    struct Seconds
    {
        double own = 0;
        double xserver = 0;
        double compositor = 0;
    };

    CpuMeter()
        : m_xserver(qEnvironmentVariableIntValue("INKORA_BENCH_XSERVER_PID")),
          m_compositor(qEnvironmentVariableIntValue("INKORA_BENCH_COMPOSITOR_PID"))
    {
        m_last = now();
    }

    /// The seconds used since the last call.
    Seconds take()
    {
        const Seconds current = now();
        const Seconds used{current.own - m_last.own, current.xserver - m_last.xserver,
                           current.compositor - m_last.compositor};
        m_last = current;
        return used;
    }

private:
    [[nodiscard]] Seconds now() const
    {
        return {processCpuSeconds(getpid()), m_xserver ? processCpuSeconds(m_xserver) : 0.0,
                m_compositor ? processCpuSeconds(m_compositor) : 0.0};
    }

    qint64 m_xserver = 0;
    qint64 m_compositor = 0;
    Seconds m_last;
};

} // namespace inkora::bench
