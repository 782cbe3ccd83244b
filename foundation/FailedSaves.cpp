/*
 * Gathers the paths of files a save could not write, under a mutex so writer threads can call add,
 * and later shows them as a single error through the platform Alerts service. Only the first
 * failure's cause is kept. report shapes the text for one file or many and is shared with
 * presentOne, which shows a single failure at once.
 */
#include "foundation/FailedSaves.h"

#include "platform/Alerts.h"
#include "platform/Services.h"

#include <QFileInfo>

namespace inkora {

namespace {

constexpr qint64 kFileWriteUnknownError = 512;

} // namespace

void FailedSaves::add(const QString &path, const QString &cause)
{
    const std::lock_guard lock(m_mutex);
    // The cause is kept only for the first path, so later causes are dropped.
    if (m_paths.isEmpty())
        m_firstCause = cause;
    m_paths.append(path);
}

bool FailedSaves::isEmpty() const
{
    const std::lock_guard lock(m_mutex);
    return m_paths.isEmpty();
}

void FailedSaves::present() const
{
    std::unique_lock lock(m_mutex);
    if (m_paths.isEmpty())
        return;
    // The list is not cleared, so a second present shows the same failures again.
    const platform::ErrorReport error = report(m_paths.size(), m_paths.constFirst(), m_firstCause);
    // The report is built under the lock and the lock dropped before the alert, so threads calling
    // add are not held while it shows.
    lock.unlock();
    // Without an Alerts service nothing is shown.
    if (platform::Alerts *alerts = platform::services().alerts.get())
        (void)alerts->presentError(error);
}

void FailedSaves::presentOne(const QString &path, const QString &cause)
{
    if (platform::Alerts *alerts = platform::services().alerts.get())
        (void)alerts->presentError(report(1, path, cause));
}

platform::ErrorReport FailedSaves::report(qsizetype count, const QString &path, const QString &cause)
{
    // Only the file name is shown: three failures, the first /tmp/a.png, read "3 files could not
    // be saved, the first “a.png”."
    const QString description =
        count == 1 ? QStringLiteral("The file \u201c%1\u201d could not be saved.").arg(QFileInfo(path).fileName())
                   : QStringLiteral("%1 files could not be saved, the first \u201c%2\u201d.")
                         .arg(count)
                         .arg(QFileInfo(path).fileName());
    return {QStringLiteral("NSCocoaErrorDomain"), kFileWriteUnknownError, description,
            QStringLiteral("A file that was there before is unchanged."), cause};
}

} // namespace inkora
