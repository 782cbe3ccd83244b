#include "tests/support/OverlayProbe.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

bool overlayVisible()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^Inkora$")});
    return search.waitForFinished(10000) && search.exitStatus() == QProcess::NormalExit && search.exitCode() == 0;
}

bool showOverlayByShortcut(int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (overlayVisible())
            return true;
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+alt+d")});
        QDeadlineTimer deadline(6000);
        while (!deadline.hasExpired()) {
            if (overlayVisible())
                return true;
            QTest::qWait(200);
        }
    }
    return overlayVisible();
}

bool showOverlayOnceLaunched(const std::function<QByteArray()> &output, const std::function<bool()> &shown,
                             const QString &keys)
{
    if (!QTest::qWaitFor([&] { return output().contains("finishAppLaunching"); }, 120000))
        return false;
    if (!shown())
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    return QTest::qWaitFor(shown, 60000);
}
