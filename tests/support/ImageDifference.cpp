/*
 * Walks both images row by row, reading each pixel as a QRgb, and keeps the largest absolute
 * difference of any channel; only `a`'s size is read, so `b` must be at least as large.
 */
#include "tests/support/ImageDifference.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

int worstChannelDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            worst = std::max({worst, std::abs(qAlpha(pa[x]) - qAlpha(pb[x])), std::abs(qRed(pa[x]) - qRed(pb[x])),
                              std::abs(qGreen(pa[x]) - qGreen(pb[x])), std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
    }
    return worst;
}
