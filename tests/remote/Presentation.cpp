/*
 * Runs the presentation program as a child process and follows it only through its standard input
 * and output. start launches it, and openDialog and closeDialog write commands to it. Every line
 * it prints is kept in m_output, so named and pressed search everything printed so far. Each wait
 * polls that output until the expected line appears; for a window it also waits until the X server
 * reports the window mapped.
 */
#include "tests/remote/Presentation.h"

#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QRegularExpression>

Presentation::~Presentation()
{
    // Waiting up to five seconds after the kill lets the process be reaped before the QProcess
    // member goes away.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

quint64 Presentation::start()
{
    m_process.start(QStringLiteral(PRESENTATION_PROGRAM), {});
    if (!m_process.waitForStarted(10000))
        return 0;
    XcbWindowProbe probe;
    quint64 window = 0;
    // The window is read again on each poll because its line may not be printed yet. A window the
    // probe cannot find counts as unmapped, through the default Window.
    const bool mapped = waitFor([&] {
        window = named(QStringLiteral("main"));
        return window && probe.window(std::uint32_t(window)).value_or(XcbWindowProbe::Window()).mapped;
    });
    return mapped ? window : 0;
}

quint64 Presentation::openDialog()
{
    m_process.write("dialog\n");
    XcbWindowProbe probe;
    quint64 window = 0;
    const bool mapped = waitFor([&] {
        window = named(QStringLiteral("dialog"));
        return window && probe.window(std::uint32_t(window)).value_or(XcbWindowProbe::Window()).mapped;
    });
    return mapped ? window : 0;
}

bool Presentation::closeDialog()
{
    // Counting before the command keeps an earlier dialog's line from ending the wait: after one
    // close the count is 1, so the wait needs 2.
    const qsizetype gone = output().count("dialog gone");
    m_process.write("close\n");
    return waitFor([&] { return output().count("dialog gone") > gone; });
}

QStringList Presentation::pressed(const QString &window)
{
    const QRegularExpression key(QStringLiteral("^key %1 (\\S+)$").arg(window), QRegularExpression::MultilineOption);
    QStringList keys;
    for (QRegularExpressionMatchIterator it = key.globalMatch(QString::fromUtf8(output())); it.hasNext();)
        keys << it.next().captured(1);
    return keys;
}

QByteArray Presentation::output()
{
    // readAllStandardOutput returns only bytes not yet read, so they are appended to the history
    // that callers see.
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

quint64 Presentation::named(const QString &name)
{
    const QRegularExpression line(QStringLiteral("^%1 0x([0-9a-f]+)$").arg(name), QRegularExpression::MultilineOption);
    quint64 window = 0;
    // The last match wins, so a reopened dialog's newer window replaces the older one.
    for (QRegularExpressionMatchIterator it = line.globalMatch(QString::fromUtf8(output())); it.hasNext();)
        window = it.next().captured(1).toULongLong(nullptr, 16);
    return window;
}
