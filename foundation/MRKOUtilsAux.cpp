/*
 * Moves standard error into a log file in the Documents folder and back again as the logging
 * setting changes. It also decides which shortcuts give way to a focused text input, names the
 * draw-to-screen method and shows or hides the system cursor. The whole log state is the saved
 * standard-error descriptor: logToDocumentsAndRefresh saves it once, suspendLog hands it back, and
 * isLogging tests it, all on the main thread.
 */
#include "foundation/MRKOUtilsAux.h"

#include "foundation/FoundationShell.h"
#include "foundation/InkoraLog.h"
#include "foundation/KQShortCut.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Event.h"
#include "platform/Keys.h"
#include "platform/Services.h"
#include "platform/SystemCursor.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint16 kDeleteKeyCode = 51;
// Key codes above this cannot be typing keys, so isTextTypingShortcut rejects them before the
// switch.
constexpr quint16 kLastTypingKeyCode = 51;

// Standard error as it was before the log took it over; -1 while the log is off. Main thread only.
int s_savedStandardError = -1;

} // namespace

void MRKOUtilsAux::logIfNeeded()
{
    // The cached value must be read first, because shouldLogToDocuments re-reads the setting and
    // overwrites the cache; reversing the two lines would make wasOn always equal isOn.
    const bool wasOn = MRKOUtils::cachedLogToDocuments();
    const bool isOn = MRKOUtils::shouldLogToDocuments();
    // Off before and off now: nothing to start or restore. On now, even when it was already on,
    // opens a fresh log and keeps one backup.
    if (!wasOn && !isOn)
        return;
    if (isOn)
        logToDocumentsAndRefresh();
    else
        suspendLog();
}

void MRKOUtilsAux::logToDocumentsAndRefresh()
{
    const QString log = MRKOUtils::logPath();
    const QString backup = MRKOUtils::logBakPath();
    // Keeps exactly one earlier log: any old backup is dropped and the current log becomes the
    // backup before a new file is opened.
    if (QFile::exists(log)) {
        QFile::remove(backup);
        QFile::rename(log, backup);
        QFile::remove(log);
    }
    // Never through a link, and without blocking: a FIFO put in the log's place would wait for a reader for ever.
    const int file = ::open(QFile::encodeName(log).constData(),
                            O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    struct stat status = {};
    // Anything but a regular file (a FIFO, a device, a directory) is refused even when the open
    // worked.
    const bool regular = file >= 0 && ::fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    if (!regular) {
        const QString why =
            file < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("it is no regular file");
        if (file >= 0)
            ::close(file);
        // Standard error stays as it was.
        qCWarning(lcFoundation).noquote()
            << QStringLiteral("logToDocumentsAndRefresh: cannot log to %1 (%2); the log stays on standard error")
                   .arg(log, why);
        return;
    }
    (void)::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
    // Buffered output goes to the old destination before the descriptor beneath stderr changes.
    std::fflush(stderr);
    // Keep the first standard error, so that switching the log off gives it back.
    if (s_savedStandardError < 0)
        s_savedStandardError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
}

void MRKOUtilsAux::suspendLog()
{
    if (s_savedStandardError < 0)
        return;
    // Written before the restore, so this line still lands in the log file.
    qCInfo(lcFoundation) << "Suspend Log";
    std::fflush(stderr);
    ::dup2(s_savedStandardError, STDERR_FILENO);
    ::close(s_savedStandardError);
    // Back to -1, so isLogging reports off and the next start saves standard error again.
    s_savedStandardError = -1;
}

bool MRKOUtilsAux::isLogging()
{
    return s_savedStandardError >= 0;
}

QString MRKOUtilsAux::drawToScreenMethodToScrings(quint64 method)
{
    // Indexes 0, 1 and 2 have names; any larger value, for example 3, gives the unknown text.
    static const std::array<const char *, 3> kNames = {"DataProvider", "CreateImage", "CopyDirtyPixels"};
    if (method >= kNames.size())
        return QStringLiteral("Unknown DrawToScreenMethod");
    return QString::fromLatin1(kNames[method]);
}

QString MRKOUtilsAux::drawToScreenMethodString()
{
    return drawToScreenMethodToScrings(quint64(inkora::liveSettings().drawToScreenMethod));
}

bool MRKOUtilsAux::isTextTypingShortcut(quint16 keyCode, quint64 modifierFlags)
{
    if (keyCode > kLastTypingKeyCode)
        return false;
    switch (keyCode) {
    case 24: // =
    case 27: // -
    case 30: // ]
    case 33: // [
    case 39: // '
    case 41: // ;
    case 42: // backslash
    case 43: // ,
    case 44: // /
    case 47: // .
    case 50: // grave accent
        // Punctuation keys count only when typed bare, so Command with any of them stays a
        // shortcut.
        return modifierFlags == 0;
    case 0: // A
    case 7: // X
    case 8: // C
        // Exactly Command, no more and no less: Command-Shift-C is not a typing key.
        return modifierFlags == platform::kCommandFlag;
    case kDeleteKeyCode:
        // Delete counts bare or with Command, but with any other modifier it does not, for example
        // Command-Shift-Delete.
        return (modifierFlags & ~platform::kCommandFlag) == 0;
    default:
        return false;
    }
}

bool MRKOUtilsAux::isTextTypingShortcut(const KQShortCut &shortCut)
{
    return isTextTypingShortcut(shortCut.keyCode(), shortCut.modifierFlags());
}

bool MRKOUtilsAux::isTextTypingShortcut(const platform::Event &event)
{
    return isTextTypingShortcut(event.keyCode, event.modifierFlags);
}

bool MRKOUtilsAux::shouldInvokeShortcutRespectingTextInput(quint16 keyCode, quint64 modifierFlags)
{
    // Returns false only when both hold: the key is a typing key and a text input has focus. Every
    // overload below forwards here.
    return !(isTextTypingShortcut(keyCode, modifierFlags) && inkora::foundationShell().isFirstResponderTextInput());
}

bool MRKOUtilsAux::shouldInvokeShortcutRespectingTextInput(const KQShortCut &shortCut)
{
    return shouldInvokeShortcutRespectingTextInput(shortCut.keyCode(), shortCut.modifierFlags());
}

bool MRKOUtilsAux::shouldInvokeShortcutRespectingTextInput(const platform::Event &event)
{
    return shouldInvokeShortcutRespectingTextInput(event.keyCode, event.modifierFlags);
}

bool MRKOUtilsAux::systemCursorIsVisible()
{
    return platform::services().systemCursor->isVisible();
}

void MRKOUtilsAux::showSystemCursor()
{
    // A nonzero result is the failure code. It is logged only, with no retry.
    if (const int error = platform::services().systemCursor->show())
        qCWarning(lcFoundation, "Unable to show cursor %d", error);
}

void MRKOUtilsAux::hideSystemCursor()
{
    if (const int error = platform::services().systemCursor->hide())
        qCWarning(lcFoundation, "Unable to hide cursor %d", error);
}
