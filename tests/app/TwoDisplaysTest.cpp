#include "tests/support/Backdrop.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/PythonReader.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

struct Monitor
{
    QString name;
    QString spec; // as xrandr --setmonitor takes it
    QString output;
    QRect frame;
};

/// The server's RandR monitors, in pixels, y down.
std::vector<Monitor> monitors()
{
    std::vector<Monitor> result;
    static const QRegularExpression line(
        QStringLiteral("^\\s*\\d+: [+*]*(\\S+) ((\\d+)/\\d+x(\\d+)/\\d+\\+(\\d+)\\+(\\d+))\\s*(\\S*)"),
        QRegularExpression::MultilineOption);
    const QString text = runForOutput(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
    for (const QRegularExpressionMatch &m : line.globalMatch(text)) {
        result.push_back(
            {m.captured(1), m.captured(2), m.captured(7).isEmpty() ? QStringLiteral("none") : m.captured(7),
             QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(), m.captured(4).toInt())});
    }
    return result;
}

/// The frames of the mapped overlay windows, sorted left to right.
std::vector<QRect> overlayFrames()
{
    std::vector<QRect> frames;
    const QList<quint64> ids = searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Inkora$")});
    static const QRegularExpression field(
        QStringLiteral("(Absolute upper-left X|Absolute upper-left Y|Width|Height):\\s+(-?\\d+)"));
    for (const quint64 id : ids) {
        int values[4] = {0, 0, 0, 0};
        int found = 0;
        for (const QRegularExpressionMatch &m : field.globalMatch(
                 runForOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)}))) {
            values[found < 4 ? found : 3] = m.captured(2).toInt();
            ++found;
        }
        if (found == 4 && values[2] > 1)
            frames.emplace_back(values[0], values[1], values[2], values[3]);
    }
    std::sort(frames.begin(), frames.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    return frames;
}

std::vector<QRect> framesOf(const std::vector<Monitor> &list)
{
    std::vector<QRect> frames;
    for (const Monitor &m : list)
        frames.push_back(m.frame);
    std::sort(frames.begin(), frames.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
    return frames;
}

/// Gives back every one of `all` that the server no longer shows: the server outlives the test.
void giveBackMonitors(const std::vector<Monitor> &all)
{
    const std::vector<Monitor> now = monitors();
    for (const Monitor &m : all) {
        if (std::none_of(now.begin(), now.end(), [&](const Monitor &shown) { return shown.name == m.name; }))
            run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), m.name, m.spec, m.output});
    }
}

bool waitForOverlayFrames(const std::vector<QRect> &expected)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (overlayFrames() == expected)
            return true;
        QTest::qWait(200);
    }
    return false;
}

/// How many pixels of the column at x, around y, are red: the width of a horizontal red stroke there.
int redRun(const QImage &shot, int x, int y)
{
    int count = 0;
    for (int row = y - 40; row <= y + 40; ++row) {
        const QColor c = screenshotPixel(shot, x, row);
        if (c.isValid() && c.red() > 200 && c.green() < 60 && c.blue() < 60)
            ++count;
    }
    return count;
}

/// Drags from `from` 400 pixels to the right, the button kept down until the stroke shows at its middle; the width of
/// the stroke there, in pixels.
int strokeWidth(QPoint from)
{
    QStringList drag = {QStringLiteral("mousemove"), QStringLiteral("--sync"),    QString::number(from.x()),
                        QString::number(from.y()),   QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int dx = 40; dx <= 400; dx += 40)
        drag << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(from.x() + dx)
             << QString::number(from.y());
    xdotool(drag);
    int width = 0;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && width == 0) {
        width = redRun(screenshot(), from.x() + 200, from.y());
        if (width == 0)
            QTest::qWait(200);
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    return width;
}

} // namespace

// The real program on an Xorg screen of two RandR monitors, the second at backing scale 2.
class TwoDisplaysTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        m_monitors = monitors();
        qputenv("QT_SCREEN_SCALE_FACTORS", "1;2");
    }
    void TearDown() override
    {
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
        giveBackMonitors(m_monitors);
        ProgramFixture::TearDown();
    }

    std::vector<Monitor> m_monitors;
};

TEST_F(TwoDisplaysTest, EachDisplayHasItsOverlayAtItsScaleAndFollowsADisplayLeavingAndComingBack)
{
    ASSERT_EQ(m_monitors.size(), 2u) << "the server should show two monitors";
    writeSettings(QString()); // the brush in red
    ASSERT_TRUE(startAndShowOverlay());
    EXPECT_TRUE(waitForOverlayFrames(framesOf(m_monitors))) << m_output.constData();

    // The same stroke is twice as wide in pixels on the display of scale 2.
    const QRect left = framesOf(m_monitors)[0];
    const QRect right = framesOf(m_monitors)[1];
    const int narrow = strokeWidth(left.topLeft() + QPoint(100, 400));
    const int wide = strokeWidth(right.topLeft() + QPoint(100, 400));
    EXPECT_GT(narrow, 0);
    EXPECT_NEAR(wide, 2 * narrow, 3) << "widths " << narrow << " and " << wide;

    // Taken away and given back while the overlay shows: the overlays follow after the debounce.
    const Monitor &second = m_monitors[1];
    run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), second.name});
    EXPECT_TRUE(waitForOverlayFrames({m_monitors[0].frame})) << m_output.constData();
    run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), second.name, second.spec, second.output});
    EXPECT_TRUE(waitForOverlayFrames(framesOf(m_monitors))) << m_output.constData();
}

// The magnifier on the display of scale 2 enlarges what that display shows there, in its own pixels: stripes 4
// pixels wide under it show 8 pixels wide in the glass.
TEST_F(TwoDisplaysTest, TheMagnifierOnTheDisplayOfScaleTwoShowsTheScreenBelowIt)
{
    ASSERT_EQ(m_monitors.size(), 2u) << "the server should show two monitors";
    const QRect right = framesOf(m_monitors)[1];
    Backdrop stripes;
    stripes.stripes = true;
    stripes.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    stripes.setGeometry(right);
    stripes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stripes));
    writeSettings(QStringLiteral("'MagnifyScale': 2.0, 'MagnifyMethod': 0"));
    ASSERT_TRUE(startAndShowOverlay());
    ASSERT_TRUE(waitForOverlayFrames(framesOf(m_monitors))) << m_output.constData();

    const QPoint centre = right.topLeft() + QPoint(402, 300);
    const QPoint shade = right.topLeft() + QPoint(1100, 300);
    (void)runForOutput(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                   QString::number(centre.x()), QString::number(centre.y())});
    (void)runForOutput(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("grave")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QColor pixel = screenshotPixel(screenshot(), shade.x(), shade.y());
            return pixel.isValid() && pixel.lightness() < 200;
        },
        20000))
        << "the flashlight shades the display\n"
        << m_output.constData();
    int run = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shot = screenshot();
            run = shot.isNull() ? 0 : longestRun(shot, centre.y(), centre.x() - 60, centre.x() + 60, 128);
            return run >= 7 && run <= 9;
        },
        20000))
        << "runs of " << run << " pixels in the glass\n"
        << m_output.constData();
}

namespace {

/// The tool panel's frame on the screen, in pixels; empty while none is mapped.
QRect panelFrame()
{
    static const QRegularExpression line(QStringLiteral("\\s60x446\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)"));
    const QRegularExpressionMatch m =
        line.match(runForOutput(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
    return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(), 60, 446) : QRect();
}

/// The X window of the visible overlay whose frame is `frame`, as xdotool names it; empty when there is none.
QString overlayWindowAt(const QRect &frame)
{
    const QList<quint64> ids = searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Inkora$")});
    static const QRegularExpression corner(
        QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)\\s+Absolute upper-left "
                       "Y:\\s+(-?\\d+)[\\s\\S]*Width:\\s+(\\d+)\\s+Height:\\s+(\\d+)"));
    for (const quint64 id : ids) {
        const QRegularExpressionMatch m =
            corner.match(runForOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)}));
        if (m.hasMatch() &&
            QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()) == frame)
            return QString::number(id);
    }
    return {};
}

/// The overlay window the mapped tool panel belongs to (its transient parent), as a decimal id; empty without one.
QString panelOwner()
{
    static const QRegularExpression line(
        QStringLiteral("(0x[0-9a-f]+) .*\\s60x446\\+-?\\d+\\+-?\\d+\\s+\\+-?\\d+\\+-?\\d+"));
    const QRegularExpressionMatch panel =
        line.match(runForOutput(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
    if (!panel.hasMatch())
        return {};
    static const QRegularExpression owner(QStringLiteral("window id # (0x[0-9a-f]+)"));
    const QRegularExpressionMatch m = owner.match(runForOutput(
        QStringLiteral("xprop"), {QStringLiteral("-id"), panel.captured(1), QStringLiteral("WM_TRANSIENT_FOR")}));
    return m.hasMatch() ? QString::number(m.captured(1).toULongLong(nullptr, 16)) : QString();
}

QRect waitForPanel(const std::function<bool(const QRect &)> &where)
{
    QRect frame;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        frame = panelFrame();
        if (!frame.isEmpty() && where(frame))
            return frame;
        QTest::qWait(200);
    }
    return frame;
}

} // namespace

// The same screen at scale 1 on both monitors, where the whole tool panel fits on either.
class ToolPanelTwoDisplaysTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        m_screens = monitors();
    }
    void TearDown() override
    {
        giveBackMonitors(m_screens);
        ProgramFixture::TearDown();
    }

    /// The monitor whose frame is `frame`.
    [[nodiscard]] const Monitor &monitorAt(const QRect &frame) const
    {
        return *std::find_if(m_screens.begin(), m_screens.end(), [&](const Monitor &m) { return m.frame == frame; });
    }
    /// Waits until a stroke shows, or does not, at each of `rows` (from the display's top left) on `display` as
    /// `drawn` says; which of them show one by then.
    [[nodiscard]] static std::vector<bool> waitForRows(const QRect &display, const std::vector<QPoint> &rows,
                                                       const std::vector<bool> &drawn)
    {
        std::vector<bool> seen;
        (void)QTest::qWaitFor(
            [&] {
                const QImage shot = screenshot();
                seen.clear();
                for (const QPoint &row : rows) {
                    const QPoint from = display.topLeft() + row;
                    seen.push_back(redRun(shot, from.x() + 200, from.y()) > 0);
                }
                return seen == drawn;
            },
            30000);
        return seen;
    }
    /// Waits until the overlay on `display` is another window than `old`: the overlays are rebuilt once a change of
    /// the displays settles.
    [[nodiscard]] static bool waitForNewOverlay(const QRect &display, const QString &old)
    {
        return QTest::qWaitFor(
            [&] {
                const QString now = overlayWindowAt(display);
                return !now.isEmpty() && now != old;
            },
            30000);
    }

    std::vector<Monitor> m_screens; // as the server showed them before the test
};

// Dragged by its background onto the other display, the panel makes that display the preferred one and comes back
// there with the rebuilt overlays; Escape pressed while it has the keyboard hides the overlay on both displays.
TEST_F(ToolPanelTwoDisplaysTest, APanelDroppedOnTheOtherDisplayMovesThereAndEscapeHidesBothOverlays)
{
    ASSERT_EQ(m_screens.size(), 2u) << "the server should show two monitors";
    const QRect left = framesOf(m_screens)[0];
    const QRect right = framesOf(m_screens)[1];
    writeSettings(QStringLiteral("'DissolveModeKey': 1"));
    ASSERT_TRUE(startAndShowOverlay());
    ASSERT_TRUE(waitForOverlayFrames(framesOf(m_screens))) << m_output.constData();
    const QRect before = waitForPanel([&](const QRect &frame) { return left.contains(frame); });
    ASSERT_TRUE(left.contains(before)) << "the panel on the first display " << before.x() << "," << before.y();
    const QString leftOverlay = overlayWindowAt(left);
    const QString rightOverlay = overlayWindowAt(right);
    ASSERT_FALSE(leftOverlay.isEmpty());
    ASSERT_FALSE(rightOverlay.isEmpty());
    EXPECT_EQ(panelOwner(), leftOverlay);

    // Grabbed beside a separator, left of the buttons, and carried 1400 pixels to the right.
    const QPoint grab = before.topLeft() + QPoint(3, 223);
    QStringList drag = {QStringLiteral("mousemove"), QStringLiteral("--sync"),    QString::number(grab.x()),
                        QString::number(grab.y()),   QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int dx = 100; dx <= 1400; dx += 100)
        drag << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(grab.x() + dx)
             << QString::number(grab.y());
    drag << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("mouseup") << QStringLiteral("1");
    xdotool(drag);

    EXPECT_TRUE(QTest::qWaitFor([&] { return storedInteger("PreferedScreenIndex") == 1; }, 30000))
        << "PreferedScreenIndex " << storedInteger("PreferedScreenIndex") << "\n"
        << m_output.constData();
    const QRect after = waitForPanel([&](const QRect &frame) { return right.contains(frame); });
    ASSERT_TRUE(right.contains(after)) << "the panel on the second display " << after.x() << "," << after.y() << "\n"
                                       << m_output.constData();
    EXPECT_TRUE(waitForOverlayFrames(framesOf(m_screens))) << "both overlays rebuilt";
    // Rebuilt: new overlay windows, and the panel now belongs to the second display's.
    QString newRight;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            newRight = overlayWindowAt(right);
            return !newRight.isEmpty() && newRight != rightOverlay && panelOwner() == newRight;
        },
        30000))
        << "second display's overlay " << qPrintable(newRight) << " (was " << qPrintable(rightOverlay)
        << "), the panel's " << qPrintable(panelOwner()) << "\n"
        << m_output.constData();
    EXPECT_NE(overlayWindowAt(left), leftOverlay);

    // A click on its background gives the panel the keyboard.
    const QPoint background = after.topLeft() + QPoint(3, 223);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(background.x()),
             QString::number(background.y()), QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(500);
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitForOverlayFrames({})) << "no overlay left on either display\n" << m_output.constData();
}

// The panel on the second display, which is taken away while the overlay shows: the panel comes back wholly on the
// remaining display, at the place it had on its own, not where the removed display was.
TEST_F(ToolPanelTwoDisplaysTest, ThePanelOfARemovedDisplayComesBackWhollyOnTheOther)
{
    ASSERT_EQ(m_screens.size(), 2u) << "the server should show two monitors";
    const QRect left = framesOf(m_screens)[0];
    const QRect right = framesOf(m_screens)[1];
    writeSettings(QStringLiteral("'PreferedScreenIndex': 1, 'ToolPanelFrameKey': '{{600, 100}, {60, 446}}'"));
    ASSERT_TRUE(startAndShowOverlay());
    ASSERT_TRUE(waitForOverlayFrames(framesOf(m_screens))) << m_output.constData();
    const QRect before = waitForPanel([&](const QRect &frame) { return right.contains(frame); });
    ASSERT_TRUE(right.contains(before)) << "the panel on the second display " << before.x() << "," << before.y();

    const Monitor &second = monitorAt(right);
    run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), second.name});
    ASSERT_TRUE(waitForOverlayFrames({left})) << m_output.constData();
    const QRect after = waitForPanel([&](const QRect &frame) { return left.contains(frame); });
    EXPECT_TRUE(left.contains(after)) << "the panel at " << after.x() << "," << after.y() << "\n"
                                      << m_output.constData();
    EXPECT_EQ(after.topLeft() - left.topLeft(), before.topLeft() - right.topLeft()) << "the same place on its display";
}

// Freeze mode with the tool bar's display first in the list, taken away and given back while the overlay shows: each
// display shows its own stroke again, and a stroke drawn on the other display meanwhile stays on that one.
TEST_F(ToolPanelTwoDisplaysTest, ADisplayTakenAwayAndGivenBackShowsItsOwnStrokeAgain)
{
    ASSERT_EQ(m_screens.size(), 2u) << "the server should show two monitors";
    const QRect left = framesOf(m_screens)[0];
    const QRect right = framesOf(m_screens)[1];
    writeSettings(QStringLiteral("'DissolveModeKey': 1, 'PreferedScreenIndex': 1"));
    ASSERT_TRUE(startAndShowOverlay());
    ASSERT_TRUE(waitForOverlayFrames(framesOf(m_screens))) << m_output.constData();
    const Monitor &second = monitorAt(right);

    // Three rows, one stroke each: on the right display in the first, on the left in the second, and later in the
    // third on the left while the right display is away.
    const std::vector<QPoint> rows = {QPoint(100, 200), QPoint(100, 400), QPoint(100, 600)};
    ASSERT_GT(strokeWidth(right.topLeft() + rows[0]), 0);
    ASSERT_GT(strokeWidth(left.topLeft() + rows[1]), 0);

    const QString leftOverlay = overlayWindowAt(left);
    run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), second.name});
    ASSERT_TRUE(waitForNewOverlay(left, leftOverlay)) << m_output.constData();
    EXPECT_EQ(waitForRows(left, rows, {false, true, false}), (std::vector<bool>{false, true, false}))
        << "the remaining display shows its own stroke only\n"
        << m_output.constData();
    ASSERT_GT(strokeWidth(left.topLeft() + rows[2]), 0);

    const QString remaining = overlayWindowAt(left);
    run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), second.name, second.spec, second.output});
    ASSERT_TRUE(waitForOverlayFrames(framesOf(m_screens))) << m_output.constData();
    ASSERT_TRUE(waitForNewOverlay(left, remaining)) << m_output.constData();
    EXPECT_EQ(waitForRows(right, rows, {true, false, false}), (std::vector<bool>{true, false, false}))
        << "the display given back shows its own stroke\n"
        << m_output.constData();
    EXPECT_EQ(waitForRows(left, rows, {false, true, true}), (std::vector<bool>{false, true, true}))
        << "the other display keeps its stroke and the one drawn meanwhile\n"
        << m_output.constData();
}

// Drawings kept across quits, with the right display taken away before the quit: a later start without it shows the
// left display's stroke, and the right display's comes back on it once it is given back.
TEST_F(ToolPanelTwoDisplaysTest, ADisplayAwayAtTheQuitGetsItsDrawingBackWhenItReturnsAfterAStart)
{
    ASSERT_EQ(m_screens.size(), 2u) << "the server should show two monitors";
    const QRect left = framesOf(m_screens)[0];
    const QRect right = framesOf(m_screens)[1];
    writeSettings(QStringLiteral("'DissolveModeKey': 1, 'SaveBeforeQuit': 1"));
    ASSERT_TRUE(startAndShowOverlay());
    ASSERT_TRUE(waitForOverlayFrames(framesOf(m_screens))) << m_output.constData();
    const Monitor &second = monitorAt(right);
    // A stroke on the right display in the first row and one on the left in the second.
    const std::vector<QPoint> rows = {QPoint(100, 200), QPoint(100, 400)};
    ASSERT_GT(strokeWidth(right.topLeft() + rows[0]), 0);
    ASSERT_GT(strokeWidth(left.topLeft() + rows[1]), 0);

    const QString leftOverlay = overlayWindowAt(left);
    run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), second.name});
    ASSERT_TRUE(waitForNewOverlay(left, leftOverlay)) << m_output.constData();
    ASSERT_EQ(waitForRows(left, rows, {false, true}), (std::vector<bool>{false, true})) << m_output.constData();
    // The quit command, while the right display is away.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")});
            return m_inkora.waitForFinished(1000);
        },
        30000))
        << m_output.constData();
    EXPECT_EQ(m_inkora.exitCode(), 0) << m_output.constData();

    // Started again, the right display still away: the left display's stroke is back.
    m_output.clear();
    ASSERT_TRUE(startAndShowOverlay());
    EXPECT_EQ(waitForRows(left, rows, {false, true}), (std::vector<bool>{false, true})) << m_output.constData();
    // The right display given back: its own stroke is on it, and on it only.
    run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), second.name, second.spec, second.output});
    ASSERT_TRUE(waitForOverlayFrames(framesOf(m_screens))) << m_output.constData();
    EXPECT_EQ(waitForRows(right, rows, {true, false}), (std::vector<bool>{true, false})) << m_output.constData();
    EXPECT_EQ(waitForRows(left, rows, {false, true}), (std::vector<bool>{false, true})) << m_output.constData();
}
