#include "tests/support/OverlayProbe.h"

#include "tests/support/XcbWindowProbe.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

QList<quint64> searchVisibleWindows(const QStringList &criteria)
{
    // A window that goes while xdotool walks the tree (a popover or a menu closing) ends the search with an X error;
    // searching again sees the tree without it. No match at all ends it without one.
    for (int attempt = 0; attempt <= 20; ++attempt) {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + criteria);
        if (!search.waitForFinished(30000) || search.exitStatus() != QProcess::NormalExit)
            return {};
        if (search.exitCode() == 0) {
            QList<quint64> windows;
            for (const QByteArray &line : search.readAllStandardOutput().split('\n')) {
                if (const quint64 window = line.trimmed().toULongLong())
                    windows.append(window);
            }
            return windows;
        }
        if (!search.readAllStandardError().contains("X Error"))
            return {};
    }
    return {};
}

bool overlayVisible()
{
    return !searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Inkora$")}).isEmpty();
}

std::optional<int> overlayInputRects(qint64 processId)
{
    XcbWindowProbe probe;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(processId))
        if (w.geometry == screen)
            return w.inputRects;
    return std::nullopt;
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
