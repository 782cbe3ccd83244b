/*
 * Paints the backdrop white or with 4-pixel black stripes on an 8-pixel period. showOnScreen polls
 * screenshots until three probe points show that pattern. longestRun measures the widest run of
 * same-side pixels along a row.
 */
#include "tests/support/Backdrop.h"

#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>

void Backdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (stripes) {
        // Black columns cover x 0..3, 8..11 and so on; each is followed by 4 white ones.
        for (int x = 0; x < width(); x += 8)
            painter.fillRect(x, 0, 4, height(), Qt::black);
    }
}

bool Backdrop::showOnScreen()
{
    show();
    if (!QTest::qWaitForWindowExposed(this))
        return false;
    const QRect frame = geometry();
    // Points inside a black stripe, away from its edges; their neighbours 4 to the right lie inside a white one.
    const auto inStripe = [&](QPoint p) { return QPoint(p.x() - (p.x() - frame.x()) % 8 + 1, p.y()); };
    const QPoint probes[] = {inStripe(frame.center()), inStripe(frame.topLeft() + QPoint(20, 20)),
                             inStripe(frame.bottomRight() - QPoint(20, 20))};
    return waitFor([&] {
        const QImage shot = screenshot();
        for (const QPoint &p : probes) {
            const QColor first = screenshotPixel(shot, p.x(), p.y());
            const QColor next = screenshotPixel(shot, p.x() + 4, p.y());
            // In stripe mode, the probe must be dark (grey 25 or less) and its neighbour 4 to the
            // right must be light (230 or more). Without stripes both must be light; an invalid
            // colour means not yet on screen.
            if (!first.isValid() || !next.isValid() || qGray(next.rgb()) < 230 ||
                (stripes ? qGray(first.rgb()) > 25 : qGray(first.rgb()) < 230))
                return false;
        }
        return true;
    });
}

int longestRun(const QImage &image, int y, int x0, int x1, int threshold)
{
    int longest = 0, run = 0;
    bool lastDark = false;
    for (int x = x0; x < x1; ++x) {
        const bool dark = qGray(image.pixel(x, y)) < threshold;
        // The run restarts at 1 at x0 and wherever darkness changes. Otherwise it grows, so dark,
        // dark, light gives runs 1, 2, 1.
        run = x > x0 && dark == lastDark ? run + 1 : 1;
        lastDark = dark;
        longest = std::max(longest, run);
    }
    return longest;
}
