/*
 * Runs xev as another program's keyboard window and reads what it prints. start launches it,
 * parses the outer window's id from the accumulated output and waits until the X server reports
 * that window mapped. pressed and released parse the same accumulated text, and clear empties it.
 * The process is read only inside output(), so every query first appends what was printed since.
 */
#include "tests/support/KeyPrinter.h"

#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QRegularExpression>

KeyPrinter::~KeyPrinter()
{
    quit();
}

void KeyPrinter::quit()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

quint64 KeyPrinter::start(const QString &geometry)
{
    // Line-buffered: xev names its window before any event would flush its output.
    m_process.start(QStringLiteral("stdbuf"),
                    {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-geometry"), geometry,
                     QStringLiteral("-event"), QStringLiteral("keyboard")});
    if (!m_process.waitForStarted(10000))
        return 0;
    static const QRegularExpression outer(QStringLiteral("Outer window is 0x([0-9a-f]+)"));
    XcbWindowProbe probe;
    quint64 window = 0;
    // Retried by waitFor: the id is parsed again each round, since xev may not have printed it
    // yet; 0 means unnamed or unmapped.
    const bool mapped = waitFor([&] {
        const QRegularExpressionMatch named = outer.match(QString::fromLatin1(output()));
        window = named.hasMatch() ? named.captured(1).toULongLong(nullptr, 16) : 0;
        return window && probe.window(std::uint32_t(window)).value_or(XcbWindowProbe::Window()).mapped;
    });
    return mapped ? window : 0;
}

QStringList KeyPrinter::pressed()
{
    // "KeyPress event, ...", "    root ...", "    state 0x0, keycode 114 (keysym 0xff53, Right), ..."
    static const QRegularExpression press(
        QStringLiteral("KeyPress event[^\\n]*\\n[^\\n]*\\n[^\\n]*keycode \\d+ \\(keysym 0x[0-9a-f]+, (\\w+)\\)"));
    QStringList keys;
    for (QRegularExpressionMatchIterator it = press.globalMatch(QString::fromLatin1(output())); it.hasNext();)
        keys << it.next().captured(1);
    return keys;
}

int KeyPrinter::released()
{
    return int(output().count("KeyRelease event"));
}

void KeyPrinter::clear()
{
    // Whatever is still pending in the process is read and dropped as well, so nothing printed
    // before clear shows up in the next query.
    m_output.clear();
    (void)output();
    m_output.clear();
}

QByteArray KeyPrinter::output()
{
    m_output += m_process.readAllStandardOutput();
    return m_output;
}
