#include "tests/support/Backdrop.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

void Backdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (stripes) {
        for (int x = 0; x < width(); x += 8)
            painter.fillRect(x, 0, 4, height(), Qt::black);
    }
}

int longestRun(const QImage &image, int y, int x0, int x1, int threshold)
{
    int longest = 0, run = 0;
    bool lastDark = false;
    for (int x = x0; x < x1; ++x) {
        const bool dark = qGray(image.pixel(x, y)) < threshold;
        run = x > x0 && dark == lastDark ? run + 1 : 1;
        lastDark = dark;
        longest = std::max(longest, run);
    }
    return longest;
}
