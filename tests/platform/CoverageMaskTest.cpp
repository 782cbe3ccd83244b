#include "platform/CoverageMask.h"

#include "tests/support/InkoraFixture.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <utility>

using platform::CoverageMask;

namespace {

class CoverageMaskTest : public InkoraFixture
{
};

// The coverage QPainter gives the path over the pixels of `box`.
QImage painted(const QPainterPath &path, const QRect &box)
{
    QImage image(box.size(), QImage::Format_Alpha8);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(-box.topLeft());
    painter.fillPath(path, QColor(0, 0, 0));
    return image;
}

// Whether the mask holds QPainter's coverage over its bounds and one pixel around, where nothing is covered, and
// its covered columns are where the coverage is.
void expectCoverageOf(const QPainterPath &path, const CoverageMask &mask, const char *name)
{
    ASSERT_FALSE(mask.isNull()) << name;
    const QRect around = mask.bounds().adjusted(-1, -1, 1, 1);
    const QImage expected = painted(path, around);
    for (int y = around.top(); y <= around.bottom(); ++y) {
        const uchar *want = expected.constScanLine(y - around.top());
        const bool inside = y >= mask.bounds().top() && y <= mask.bounds().bottom();
        int first = std::numeric_limits<int>::max(), end = std::numeric_limits<int>::min();
        int longest = 0, run = 0;
        for (int x = around.left(); x <= around.right(); ++x) {
            const bool within = inside && mask.bounds().contains(x, y);
            const int got = within ? mask.row(y)[x - mask.bounds().left()] : 0;
            ASSERT_EQ(got, want[x - around.left()]) << name << " at " << x << ", " << y;
            if (got != 0) {
                first = std::min(first, x);
                end = x + 1;
            }
            run = got == 255 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (!inside)
            continue;
        const auto [from, to] = mask.coveredColumns(y);
        if (end < first)
            EXPECT_GE(from, to) << name << " row " << y;
        else
            EXPECT_EQ(std::make_pair(from, to), std::make_pair(first, end)) << name << " row " << y;
        // The run of whole coverage is the longest, and whole.
        const auto [whole, wholeEnd] = mask.fullColumns(y);
        EXPECT_EQ(std::max(0, wholeEnd - whole), longest) << name << " row " << y;
        for (int x = whole; x < wholeEnd; ++x)
            ASSERT_EQ(mask.row(y)[x - mask.bounds().left()], 255) << name << " at " << x << ", " << y;
    }
}

// A hole that moves by whole pixels keeps its mask, moved; one that moves by part of a pixel, or changes shape,
// gets its own. Either way the mask is QPainter's coverage of the path where it is now.
TEST_F(CoverageMaskTest, AMaskMovedByWholePixelsIsTheCoverageOfThePathWhereItIsNow)
{
    QPainterPath circle;
    circle.addEllipse(QRectF(10.5, 7.25, 41, 33.5));
    const CoverageMask first = CoverageMask::of(circle);
    expectCoverageOf(circle, first, "first");

    const struct
    {
        const char *name;
        QPointF move;
        bool samePixels;
    } moves[] = {
        {"whole pixels", {6, -3}, true},
        {"far, whole pixels", {1200, 900}, true},
        {"part of a pixel", {6.5, 0}, false},
        {"a hair", {1e-3, 0}, false},
    };
    for (const auto &m : moves) {
        (void)CoverageMask::of(circle); // the last mask made is the first one's
        const QPainterPath moved = circle.translated(m.move);
        const CoverageMask mask = CoverageMask::of(moved);
        expectCoverageOf(moved, mask, m.name);
        EXPECT_EQ(mask.row(mask.bounds().top() + 10) == first.row(first.bounds().top() + 10), m.samePixels)
            << m.name << ": the same memory exactly when the same pixels";
    }

    QPainterPath bigger;
    bigger.addEllipse(QRectF(10.5, 7.25, 43, 33.5));
    expectCoverageOf(bigger, CoverageMask::of(bigger), "another shape");
    QPainterPath ring = circle;
    ring.addEllipse(QRectF(20, 15, 10, 10));
    ring.setFillRule(Qt::OddEvenFill);
    expectCoverageOf(ring, CoverageMask::of(ring), "a ring");

    // Once let go of, the masks are made afresh: one that is still in use stays as it is.
    QPainterPath other;
    other.addEllipse(QRectF(3, 4, 20, 20));
    const CoverageMask before = CoverageMask::of(other);
    CoverageMask::releaseKept();
    const CoverageMask again = CoverageMask::of(other);
    EXPECT_NE(again.row(10), before.row(10));
    expectCoverageOf(other, again, "made afresh");
    expectCoverageOf(circle, first, "the first, still in use");
}

TEST_F(CoverageMaskTest, AnEmptyHugeOrUnboundedPathMakesNoMask)
{
    EXPECT_TRUE(CoverageMask::of(QPainterPath()).isNull());
    QPainterPath huge;
    huge.addRect(QRectF(0, 0, 1e5, 1e5));
    EXPECT_TRUE(CoverageMask::of(huge).isNull());
    QPainterPath far;
    far.addRect(QRectF(1e12, 0, 10, 10));
    EXPECT_TRUE(CoverageMask::of(far).isNull());
    QPainterPath flat;
    flat.moveTo(0, 0);
    flat.lineTo(10, 0);
    const CoverageMask line = CoverageMask::of(flat);
    EXPECT_TRUE(line.isNull() || line.bounds().height() <= 1);
}

} // namespace
