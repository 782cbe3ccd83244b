/*
 * Captures the X screen with ImageMagick's import and inspects its pixels. The drag helper runs
 * xdotool asynchronously and polls screenshots from the event loop while the button is down; the
 * stillness helpers compare successive captures of one area.
 */
#include "tests/support/Screenshot.h"

#include "tests/support/WaitFor.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

QImage screenshot()
{
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!import.waitForFinished(20000) || import.exitCode() != 0)
        return QImage();
    // RGB32 gives every pixel opaque alpha, so equal colours compare equal whatever format the PNG
    // decoded to.
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

QColor screenshotPixel(const QImage &image, int x, int y)
{
    if (image.isNull() || !image.valid(x, y))
        return QColor();
    return QColor(image.pixel(x, y));
}

std::optional<QRect> markOnPlainBackground(const QImage &shot, const QRect &area)
{
    const QImage part = shot.copy(area);
    if (part.isNull())
        return std::nullopt;
    const QRgb background = part.pixel(1, 1);
    QRect bounds;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            if (part.pixel(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    // Empty bounds, when every pixel matches, have width 0 and fail too. A mark at (3, 4) of an
    // area at (100, 50) is reported at (103, 54).
    if (bounds.width() < 4 || bounds.height() < 4)
        return std::nullopt;
    return bounds.translated(area.topLeft());
}

QImage screenshotWhileDraggingDiagonally(int from, int to, int probe, const QColor &colour)
{
    QStringList drag = {QStringLiteral("mousemove"), QStringLiteral("--sync"),    QString::number(from),
                        QString::number(from),       QStringLiteral("mousedown"), QStringLiteral("1")};
    // From 100 to 170 the path runs 100, 120, 140, 160: a `to` off the 20-pixel grid is not
    // reached exactly. No mouseup follows, so the button stays down when xdotool exits.
    for (int p = from + 20; p <= to; p += 20)
        drag << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(p) << QString::number(p);
    QProcess dragging;
    QProcess release;
    QImage shot;
    bool done = false;
    // Bounded by time rather than tries: on a busy machine one screenshot alone may take a second.
    QDeadlineTimer giveUp;
    QTimer poll;
    // Single-shot and restarted by hand, so a slow screenshot never lets two polls overlap.
    poll.setSingleShot(true);
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        shot = screenshot();
        if (screenshotPixel(shot, probe, probe) != colour && !giveUp.hasExpired()) {
            poll.start();
            return;
        }
        release.start(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        release.waitForFinished(20000);
        done = true;
    });
    QObject::connect(&dragging, &QProcess::finished, [&] {
        // The twenty seconds count from the end of the drag, not its start.
        giveUp.setRemainingTime(20000);
        poll.start();
    });
    dragging.start(QStringLiteral("xdotool"), drag);
    // An xdotool that never finishes, or never starts, leaves `done` false, and the two-minute
    // wait ends with a null image.
    if (!QTest::qWaitFor([&] { return done; }, 120000))
        return QImage();
    return shot;
}

namespace {

bool waitUntilStill(const QRect &area, QImage &last)
{
    return waitFor(
        [&] {
            const QImage now = screenshot().copy(area);
            const bool same = !now.isNull() && now == last;
            last = now;
            return same;
        },
        20000);
}

} // namespace

bool waitUntilStill(const QRect &area)
{
    QImage last;
    return waitUntilStill(area, last);
}

bool actUntilAreaChanges(const QRect &area, const std::function<bool()> &act)
{
    QImage before;
    // `before` keeps the last still capture, so the change is measured against the settled area.
    return waitUntilStill(area, before) && act() && waitFor([&] { return screenshot().copy(area) != before; }, 20000);
}
