/*
 * Drives the late-naming helper program through its standard input and parses its standard output.
 * That output accumulates in m_output, so every query sees all the lines printed so far. ask
 * counts reply lines before and after writing a command.
 */
#include "tests/remote/LateNamed.h"

#include "tests/support/WaitFor.h"

#include <QRegularExpression>

LateNamed::~LateNamed()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

quint64 LateNamed::start()
{
    m_process.start(QStringLiteral(LATE_NAMED_PROGRAM), {});
    // Waits for the first "window" line, so 0 means either no start or no window shown.
    if (!m_process.waitForStarted(10000) || !waitFor([&] { return lastWindow("window") != 0; }))
        return 0;
    return lastWindow("window");
}

quint64 LateNamed::show(const char *command)
{
    return ask(command, "window") ? lastWindow("window") : 0;
}

bool LateNamed::name()
{
    return ask("name", "named");
}

bool LateNamed::close()
{
    return ask("close", "gone");
}

QStringList LateNamed::pressed(quint64 window)
{
    // The window goes into the pattern as lowercase hex without leading zeros, to match the
    // program's %x output.
    const QRegularExpression key(QStringLiteral("^key (\\S+) 0x%1$").arg(window, 0, 16),
                                 QRegularExpression::MultilineOption);
    QStringList keys;
    for (QRegularExpressionMatchIterator it = key.globalMatch(QString::fromUtf8(output())); it.hasNext();)
        keys << it.next().captured(1);
    return keys;
}

qsizetype LateNamed::rights()
{
    return output().count("key Right ");
}

QByteArray LateNamed::output()
{
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

bool LateNamed::ask(const char *command, const char *told)
{
    // A newline is put in front of the output, so a reply on the very first line also matches.
    const QByteArray line = QByteArray("\n") + told + ' ';
    const qsizetype before = ('\n' + output()).count(line);
    m_process.write(QByteArray(command) + '\n');
    return waitFor([&] { return ('\n' + output()).count(line) > before; });
}

quint64 LateNamed::lastWindow(const char *told)
{
    const QRegularExpression line(QStringLiteral("^%1 0x([0-9a-f]+)$").arg(QLatin1String(told)),
                                  QRegularExpression::MultilineOption);
    quint64 window = 0;
    // Keeps the last match, so the newest window reported wins.
    for (QRegularExpressionMatchIterator it = line.globalMatch(QString::fromUtf8(output())); it.hasNext();)
        window = it.next().captured(1).toULongLong(nullptr, 16);
    return window;
}
