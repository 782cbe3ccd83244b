/*
 * Opens the desktop emoji chooser through the IBus command-line tool: isAvailable runs "ibus
 * address" with a two-second limit and accepts only a normal exit with a real address, and open
 * checks that first, then starts "ibus emoji" detached so the chooser outlives the call.
 */
#include "objects/EmojiChooser.h"

#include "foundation/InkoraLog.h"

#include <QProcess>
#include <QStandardPaths>

namespace inkora {

namespace {

const QString kTool = QStringLiteral("ibus");
constexpr int kAnswerTimeout = 2000; // milliseconds; the tool only reads the daemon's address file

} // namespace

bool EmojiChooser::isAvailable()
{
    if (QStandardPaths::findExecutable(kTool).isEmpty())
        return false;
    QProcess tool;
    tool.start(kTool, {QStringLiteral("address")});
    // A tool that hangs is killed and then waited on before returning false, so no child process
    // is left running.
    if (!tool.waitForFinished(kAnswerTimeout)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    // Without a daemon the tool answers "(null)".
    const QByteArray address = tool.readAllStandardOutput().trimmed();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0 && !address.isEmpty() &&
           address != "(null)";
}

bool EmojiChooser::open()
{
    if (!isAvailable()) {
        qCInfo(lcObjects) << "emojiAndSymbols: no emoji chooser runs on this desktop; nothing opened";
        return false;
    }
    if (!QProcess::startDetached(kTool, {QStringLiteral("emoji")})) {
        qCWarning(lcObjects) << "emojiAndSymbols: the input method's emoji chooser could not be started";
        return false;
    }
    return true;
}

} // namespace inkora
