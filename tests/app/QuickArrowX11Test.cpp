#include "tests/support/Processes.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QImage>
#include <QRegion>

// The real program draws a quick arrow as a user does, over a compositing manager: the head follows the stroke and
// leaves nothing behind on the way, and an undone arrow leaves the screen as it was.
class QuickArrowX11Test : public ProgramFixture
{
protected:
    /// Where our windows other than the overlay lie: the tool panel, whose undo button changes with the undo.
    QRegion panels()
    {
        XcbWindowProbe probe;
        const QImage screen = screenshot();
        QRegion region;
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.geometry.size() != screen.size())
                region += w.geometry;
        }
        return region;
    }
};

TEST_F(QuickArrowX11Test, AnUndoneQuickArrowLeavesTheScreenAsItWas)
{
    // Freeze mode: the arrow stays until it is undone.
    writeSettings(QStringLiteral("'ToolTypeKey': 4, 'DissolveModeKey': 1"));
    ASSERT_TRUE(startAndShowOverlay());
    // The ball under the pointer shows in both pictures: the pointer comes back to the press.
    const QPoint from(300, 300);
    const QPoint to(1000, 650);
    ASSERT_TRUE(xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()), QString::number(from.y())}));
    QImage before;
    ASSERT_TRUE(waitFor([&] {
        before = screenshot();
        return screenshotPixel(before, from.x(), from.y()) != screenshotPixel(before, from.x() + 40, from.y());
    })) << "the ball shows";

    // At a hand's pace, so that the head turns and moves through many frames.
    QStringList drag{QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 40; ++i) {
        const QPoint p = from + (to - from) * i / 40;
        drag << QStringLiteral("sleep") << QStringLiteral("0.03") << QStringLiteral("mousemove")
             << QString::number(p.x()) << QString::number(p.y());
    }
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    ASSERT_TRUE(xdotool(drag));
    const QPoint middle = (from + to) / 2;
    const QColor grey = screenshotPixel(before, middle.x(), middle.y());
    ASSERT_TRUE(waitFor([&] { return screenshotPixel(screenshot(), middle.x(), middle.y()) != grey; }))
        << "the arrow shows";

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
    ASSERT_TRUE(xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()), QString::number(from.y())}));
    const QRegion ours = panels();
    QRect changed;
    const auto asBefore = [&] {
        const QImage now = screenshot();
        if (now.size() != before.size())
            return false;
        changed = QRect();
        for (int y = 0; y < now.height(); ++y) {
            for (int x = 0; x < now.width(); ++x) {
                if (now.pixel(x, y) != before.pixel(x, y) && !ours.contains(QPoint(x, y)))
                    changed |= QRect(x, y, 1, 1);
            }
        }
        return changed.isEmpty();
    };
    EXPECT_TRUE(waitFor(asBefore)) << "ink left within " << changed.x() << "," << changed.y() << " " << changed.width()
                                   << "x" << changed.height();
}
