/*
 * Sends notices to syslog under the application's name. When INKORA_SYSTEM_LOG_COPY names a file,
 * each notice is also appended there as one line.
 */
#include "platform/linux/PosixSystemLog.h"

#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QFile>

#include <syslog.h>

namespace platform {

PosixSystemLog::PosixSystemLog()
    : m_ident(QCoreApplication::applicationName().toUtf8()), m_copyPath(qEnvironmentVariable("INKORA_SYSTEM_LOG_COPY"))
{
    // An empty name passes nullptr, so syslog uses its default ident. m_ident must outlive the
    // log, because openlog keeps the pointer.
    openlog(m_ident.isEmpty() ? nullptr : m_ident.constData(), LOG_PID, LOG_USER);
}

PosixSystemLog::~PosixSystemLog()
{
    closelog();
}

void PosixSystemLog::notice(const QString &message)
{
    const QByteArray line = message.toUtf8();
    syslog(LOG_NOTICE, "%s", line.constData());
    if (m_copyPath.isEmpty())
        return;
    QFile copy(m_copyPath);
    if (copy.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // In append mode the position starts at the end, so 0 means a new or empty file, and
        // permissions are set only then.
        if (copy.pos() == 0)
            makePrivate(copy); // the log tells what the user did: theirs alone
        copy.write(line + '\n');
    }
}

} // namespace platform
