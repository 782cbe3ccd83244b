#include "foundation/KQShortCut.h"
#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Keys.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"
#include "tools/MRKOColorType.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include <functional>

// The real program in freeze mode, driven by xdotool the way a user drives it: drawings are moved with Ctrl,
// gathered with Ctrl+A and erased with Super+Alt, and the screen is read back.

namespace {

/// xdotool's words for a stored shortcut: the modifiers as a PC keyboard names them, then the key.
QString keysOf(const KQShortCut &shortcut)
{
    QStringList keys;
    const quint64 flags = shortcut.modifierFlags();
    if (flags & platform::kCommandFlag)
        keys << QStringLiteral("ctrl");
    if (flags & platform::kOptionFlag)
        keys << QStringLiteral("alt");
    if (flags & platform::kShiftFlag)
        keys << QStringLiteral("shift");
    if (flags & platform::kControlFlag)
        keys << QStringLiteral("super");
    switch (shortcut.keyCode()) {
    case 48:
        keys << QStringLiteral("Tab");
        break;
    case 2:
        keys << QStringLiteral("d");
        break;
    default:
        keys << QStringLiteral("unknown");
        break;
    }
    return keys.join(QLatin1Char('+'));
}

/// Moves the pointer from `from` (where it is) to `to` in steps, each waiting until the server has moved it. A
/// position the pointer already has is left out: waiting for a move there would never end.
QStringList motion(QPoint from, QPoint to, int steps = 12)
{
    QStringList words;
    QPoint last = from;
    for (int step = 1; step <= steps; ++step) {
        const QPoint p = from + (to - from) * step / steps;
        if (p == last)
            continue;
        words << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(p.x())
              << QString::number(p.y());
        last = p;
    }
    return words;
}

/// Motion next to the point and onto it, so that the hover sees the pointer (and the keys held) there.
bool hoverAt(QPoint point)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x() + 1),
                    QString::number(point.y()), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QString::number(point.x()), QString::number(point.y())});
}

/// The bounds of the pixels of `area` that differ between two screenshots; empty when none does.
QRect differenceIn(const QImage &a, const QImage &b, const QRect &area)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

/// With the pointer at `from`: presses, drags to `to` and lets go.
QStringList dragWords(QPoint from, QPoint to)
{
    return QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + motion(from, to) +
           QStringList{QStringLiteral("mouseup"), QStringLiteral("1")};
}

} // namespace

class SelectionX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        defaults.setInteger(1, QStringLiteral("DissolveModeKey"));
        defaults.setInteger(MRKOToolTypeBrush, QStringLiteral("ToolTypeKey"));
        defaults.setInteger(MRKOColorTypeCustom, QStringLiteral("ColorTypeKey"));
        defaults.setInteger(3, QStringLiteral("AllToolsThicknessKey"));
        // Every drag counts, however late the loaded program gets to it.
        defaults.setInteger(0, QStringLiteral("MouseFPSLimit"));
        (void)defaults.flush(); // the program reads the file
    }
    void TearDown() override
    {
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl"), QStringLiteral("alt"), QStringLiteral("super")});
        if (m_inkora.state() != QProcess::NotRunning) {
            m_inkora.terminate();
            m_inkora.waitForFinished(10000);
        }
        if (HasFailure())
            ADD_FAILURE() << "the program said: " << output().constData();
        InkoraFixture::TearDown();
    }

    /// Starts the program and shows its overlay by the activation shortcut.
    void startAndShow()
    {
        m_inkora.setProcessChannelMode(QProcess::MergedChannels);
        m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_inkora.waitForStarted(10000));
        XcbWindowProbe probe;
        ASSERT_TRUE(probe.isConnected());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const auto shown = [&] {
            for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_inkora.processId()))
                if (w.geometry == screen)
                    return true;
            return false;
        };
        const auto activation = MRKOUtils::defaultShortCutForAction(QStringLiteral("runInkora:"));
        ASSERT_TRUE(activation);
        ASSERT_TRUE(showOverlayOnceLaunched([&] { return output(); }, shown, keysOf(*activation)))
            << output().constData();
        settle();
        m_before = screenshot();
        ASSERT_FALSE(m_before.isNull());
    }

    /// Whether every point shows ink (`inked`) or the desktop as it was before any drawing.
    bool shows(const QList<QPoint> &points, bool inked) const
    {
        const QImage now = screenshot();
        if (now.isNull())
            return false;
        for (const QPoint &p : points)
            if ((now.pixel(p) != m_before.pixel(p)) != inked)
                return false;
        return true;
    }
    bool becomes(const QList<QPoint> &inked, const QList<QPoint> &clear) const
    {
        return waitFor([&] { return shows(inked, true) && shows(clear, false); });
    }
    void settle() const { waitUntilIdle(m_inkora.processId()); }
    void draw(QPoint from, QPoint to)
    {
        ASSERT_TRUE(hoverAt(from));
        ASSERT_TRUE(xdotool(dragWords(from, to)));
        ASSERT_TRUE(becomes({(from + to) / 2}, {})) << "the stroke is drawn";
        settle();
    }
    void keys(const char *combination) const
    {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(combination)}));
        settle();
    }
    /// Holds the keys, hovers at `from`, drags to `to` and lets everything go.
    void dragWithKeysHeld(const QStringList &held, QPoint from, QPoint to) const
    {
        ASSERT_TRUE(xdotool(QStringList{QStringLiteral("keydown")} + held));
        ASSERT_TRUE(hoverAt(from));
        settle();
        ASSERT_TRUE(xdotool(dragWords(from, to)));
        ASSERT_TRUE(xdotool(QStringList{QStringLiteral("keyup")} + held));
        // The colour ball rests under the pointer: it goes where no drawing is looked at.
        ASSERT_TRUE(hoverAt({60, 840}));
        settle();
    }

    /// All the program has written so far.
    QByteArray output()
    {
        m_output += m_inkora.readAll();
        return m_output;
    }

    QProcess m_inkora;
    QByteArray m_output;
    QImage m_before;
};

TEST_F(SelectionX11Test, DrawingsAreMovedGatheredAndErasedAndUndoPutsThemBack)
{
    startAndShow();
    draw({300, 300}, {600, 300});

    // Ctrl: the stroke is taken where the pointer holds it; Ctrl+Z puts it back.
    dragWithKeysHeld({QStringLiteral("ctrl")}, {450, 300}, {450, 450});
    EXPECT_TRUE(becomes({{450, 450}}, {{450, 300}})) << "moved by the Ctrl-drag";
    keys("ctrl+z");
    EXPECT_TRUE(becomes({{450, 300}}, {{450, 450}})) << "back after Ctrl+Z";

    // Ctrl+A gathers both strokes; they follow the pointer and a click drops them.
    draw({300, 500}, {600, 500});
    ASSERT_TRUE(hoverAt({700, 200}));
    settle();
    keys("ctrl+a");
    ASSERT_TRUE(xdotool(motion({700, 200}, {850, 300}) << QStringLiteral("click") << QStringLiteral("1")));
    EXPECT_TRUE(becomes({{550, 400}, {550, 600}}, {{350, 300}, {350, 500}})) << "both moved by (150, 100)";
    settle();

    // Ctrl+Z during a multiple move only ends it.
    ASSERT_TRUE(hoverAt({800, 300}));
    settle();
    keys("ctrl+a");
    ASSERT_TRUE(xdotool(motion({800, 300}, {950, 400})));
    EXPECT_TRUE(becomes({{700, 500}}, {})) << "they follow the pointer";
    settle();
    keys("ctrl+z");
    EXPECT_TRUE(becomes({{550, 400}, {550, 600}}, {{350, 300}, {700, 500}})) << "back where they were dropped";

    // Super+Alt: the eraser takes the ink where it passes and leaves the ends.
    dragWithKeysHeld({QStringLiteral("super"), QStringLiteral("alt")}, {565, 340}, {565, 460});
    EXPECT_TRUE(becomes({{470, 400}, {660, 400}}, {{565, 400}})) << "the desktop shows where the eraser passed";
    keys("ctrl+z");
    EXPECT_TRUE(becomes({{470, 400}, {565, 400}, {660, 400}}, {})) << "whole again";
}

TEST_F(SelectionX11Test, TheSelectedStrokeShowsItsPanelAndChangesPlaceWithCtrlUpAndAFlashShotReachesTheClipboard)
{
    startAndShow();
    const QPoint lower(360, 300), upper(450, 240), crossing(450, 300);
    draw({300, 300}, {600, 300});
    keys("alt+4"); // another colour for the stroke on top
    draw({450, 180}, {450, 420});
    const auto pixelAt = [](QPoint p) { return screenshot().pixel(p); };
    ASSERT_NE(pixelAt(lower), pixelAt(upper)) << "two colours";
    ASSERT_EQ(pixelAt(crossing), pixelAt(upper)) << "the later stroke on top";
    const QRgb lowerColour = pixelAt(lower);
    const QRgb upperColour = pixelAt(upper);

    // Ctrl+` over the lower stroke: its box and, above it, its panel.
    ASSERT_TRUE(hoverAt(lower));
    settle();
    keys("ctrl+grave");
    const auto panelShows = [&] {
        const QImage now = screenshot();
        for (int y = 220; y < 290; ++y)
            if (now.pixel(320, y) != m_before.pixel(320, y))
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(panelShows)) << "the panel above the stroke";

    keys("ctrl+Up");
    EXPECT_TRUE(waitFor([&] { return pixelAt(crossing) == lowerColour; })) << "on top after Ctrl+Up";
    keys("ctrl+z");
    EXPECT_TRUE(waitFor([&] { return pixelAt(crossing) == upperColour; })) << "below again after Ctrl+Z";

    // Alt+S: the display with the strokes over the desktop, as a PNG on the clipboard.
    ASSERT_TRUE(hoverAt({60, 840}));
    keys("alt+s");
    QImage shot;
    (void)waitFor([&] {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
        if (!xclip.waitForFinished(5000) || xclip.exitCode() != 0)
            return false;
        shot = QImage::fromData(xclip.readAllStandardOutput(), "PNG");
        return !shot.isNull();
    });
    ASSERT_FALSE(shot.isNull()) << "a PNG on the clipboard";
    EXPECT_EQ(shot.size(), QGuiApplication::primaryScreen()->geometry().size());
    const auto rgb = [](QRgb pixel) { return pixel & 0xffffff; };
    EXPECT_EQ(rgb(shot.pixel(lower)), rgb(lowerColour)) << "the stroke";
    EXPECT_EQ(rgb(shot.pixel(QPoint(700, 700))), rgb(m_before.pixel(QPoint(700, 700)))) << "over the desktop";
}

TEST_F(SelectionX11Test, APressOnTheToolBarClosesTheSelectedStrokesColourPopover)
{
    startAndShow();
    const QPoint stroke(450, 300);
    draw({300, 300}, {600, 300});
    ASSERT_TRUE(hoverAt(stroke));
    settle();
    keys("ctrl+grave");

    // Super+C: the colour popover of the selected stroke, anchored on its panel in the overlay.
    XcbWindowProbe probe;
    ASSERT_TRUE(probe.isConnected());
    constexpr int kPopoverWidth = 246; // points
    const auto popoverShown = [&] {
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_inkora.processId()))
            if (w.geometry.width() == kPopoverWidth)
                return true;
        return false;
    };
    keys("super+c");
    ASSERT_TRUE(waitFor(popoverShown)) << "the popover opens";

    // A press on the tool bar's background, between its buttons (the panel's left edge, 113 points from the top).
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("30"),
                         QStringLiteral("341"), QStringLiteral("click"), QStringLiteral("1")}));
    settle();
    EXPECT_TRUE(waitFor([&] { return !popoverShown(); })) << "the press closes a popover the tool bar did not open";
}

// The right button draws a dot here. A drawing finished while a stroke stays selected comes on top of it: the
// stroke's panel offers to move it up, and only that button changes.
TEST_F(SelectionX11Test, ADotDrawnOverASelectedStrokeEnablesItsUpButton)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(22, QStringLiteral("CloseOnRightClick"));
    (void)defaults.flush();          // the program reads the file
    ASSERT_TRUE(hoverAt({60, 840})); // the colour ball away from the panel in the picture before
    startAndShow();
    draw({300, 300}, {600, 300});
    ASSERT_TRUE(hoverAt({450, 300}));
    settle();
    keys("ctrl+grave");
    const QRect abovePanel(250, 150, 450, 140); // the box and its panel above the stroke, nothing of the dot
    QRect panel;
    ASSERT_TRUE(waitFor([&] {
        panel = differenceIn(m_before, screenshot(), abovePanel);
        return panel.height() > 20;
    })) << "the panel above the stroke";
    // The pointer goes where the dot will be; the only stroke can go neither up nor down.
    ASSERT_TRUE(hoverAt({900, 650}));
    settle();
    const QImage selected = screenshot();
    ASSERT_TRUE(differenceIn(selected, screenshot(), abovePanel).isEmpty()) << "the panel holds still";

    // The dot goes on top of the stroke.
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(becomes({{900, 650}}, {})) << "the dot is drawn";
    QRect changed;
    EXPECT_TRUE(waitFor([&] {
        changed = differenceIn(selected, screenshot(), abovePanel);
        return !changed.isEmpty();
    })) << "a button of the panel changes";
    settle();
    changed = differenceIn(selected, screenshot(), abovePanel);
    // Close, Up, Down and the colour, 26 points apart from 7 points in: the second one alone.
    EXPECT_GE(changed.left(), panel.left() + 33) << "not the close button";
    EXPECT_LE(changed.right(), panel.left() + 33 + 22) << "not the down button";
}
