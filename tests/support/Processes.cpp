/*
 * Runs the external tools the X tests rely on, each bounded by kMilliseconds, and reads /proc. The
 * window and pointer helpers send a request with xdotool, then recheck the X server through
 * waitFor until it reports the change.
 */
#include "tests/support/Processes.h"

#include "tests/support/WaitFor.h"

#include <QCursor>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <signal.h>

namespace {

constexpr int kMilliseconds = 30000; // a sanitised program on a busy machine is slow to start

} // namespace

QString runForOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also fails for a program that never started, so both give an empty string;
    // one that ends with an error still yields what it printed.
    if (!process.waitForFinished(kMilliseconds))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool run(const QString &program, const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.start(program, arguments);
    const bool ended = process.waitForFinished(kMilliseconds);
    if (ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        if (output)
            *output = process.readAllStandardOutput();
        return true;
    }
    // After a timeout or a failed start there is no stderr to show, so QProcess's error string is
    // printed instead.
    const QString command = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    std::fprintf(stderr, "%s: %s\n", qPrintable(command),
                 ended ? process.readAllStandardError().trimmed().constData() : qPrintable(process.errorString()));
    return false;
}

bool xdotool(const QStringList &arguments, QByteArray *output)
{
    return run(QStringLiteral("xdotool"), arguments, output);
}

quint64 focusedWindow()
{
    return runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
}

quint64 activeWindow()
{
    return runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong();
}

bool giveKeyboardTo(quint64 window)
{
    // The request is resent on each try and its own result ignored: only what getwindowfocus
    // reports counts.
    return waitFor([&] {
        (void)xdotool({QStringLiteral("windowfocus"), QString::number(window)});
        return focusedWindow() == window;
    });
}

bool movePointer(QPoint to)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())}) &&
           waitFor([&] { return QCursor::pos() == to; });
}

int autorepeatTwiceMs()
{
    // "auto repeat delay:  660    repeat rate:  25"; the server's defaults where it cannot be read.
    static const QRegularExpression settings(QStringLiteral("repeat delay:\\s*(\\d+)\\s+repeat rate:\\s*(\\d+)"));
    const QRegularExpressionMatch match = settings.match(runForOutput(QStringLiteral("xset"), {QStringLiteral("q")}));
    const int delay = match.hasMatch() ? match.captured(1).toInt() : 660;
    const int rate = match.hasMatch() ? std::max(1, match.captured(2).toInt()) : 25; // repeats a second
    // Two repeats come one period apart after the delay: delay 660 and rate 25 give 660 + 2000 /
    // 25 = 740 ms; max(1, …) keeps a rate of 0 from dividing by zero.
    return delay + 2 * 1000 / rate;
}

bool signalProgram(const QProcess &program, int signal)
{
    const qint64 pid = program.processId();
    if (program.state() == QProcess::NotRunning || pid <= 0)
        return false;
    return ::kill(pid_t(pid), signal) == 0;
}

quint64 processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The command's name, in parentheses, may hold anything: the fields are counted after its last one.
    const QByteArray line = stat.readAll();
    // Split from field 3 on, field 22 sits at index 19; a shorter line gives an empty value and so
    // 0.
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(22 - 3).toULongLong();
}
