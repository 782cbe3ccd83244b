#include "foundation/KQShortCut.h"
#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Keys.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"
#include "tools/MRKOColorType.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <functional>
#include <optional>

// The real program under the pointer: the server's cursor image is ours, a click leaves the mark "SplashMethod"
// chooses, the ball rests under the pointer and the right button runs its action.

namespace {

/// The activation shortcut as xdotool types it (Super+Alt+D here).
QString activationKeys()
{
    const auto shortcut = MRKOUtils::defaultShortCutForAction(QStringLiteral("runInkora:"));
    QStringList keys;
    if (!shortcut)
        return {};
    const quint64 flags = shortcut->modifierFlags();
    if (flags & platform::kCommandFlag)
        keys << QStringLiteral("ctrl");
    if (flags & platform::kOptionFlag)
        keys << QStringLiteral("alt");
    if (flags & platform::kShiftFlag)
        keys << QStringLiteral("shift");
    if (flags & platform::kControlFlag)
        keys << QStringLiteral("super");
    keys << QStringLiteral("d");
    return keys.join(QLatin1Char('+'));
}

/// The cursor the server shows now: its size in pixels and its hot spot.
struct CursorImage
{
    int width = 0;
    int height = 0;
    int xhot = 0;
    int yhot = 0;
};

std::optional<CursorImage> serverCursor()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 4, 0), nullptr));
    xcb_xfixes_get_cursor_image_reply_t *reply =
        xcb_xfixes_get_cursor_image_reply(connection, xcb_xfixes_get_cursor_image(connection), nullptr);
    std::optional<CursorImage> image;
    if (reply)
        image = CursorImage{reply->width, reply->height, reply->xhot, reply->yhot};
    std::free(reply);
    xcb_disconnect(connection);
    return image;
}

bool serverCursorIs(int size, int xhot, int yhot)
{
    const std::optional<CursorImage> now = serverCursor();
    return now && now->width == size && now->height == size && now->xhot == xhot && now->yhot == yhot;
}

bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

class PointerX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        defaults.setInteger(MRKOToolTypeBrush, QStringLiteral("ToolTypeKey"));
        defaults.setInteger(MRKOColorTypeCustom, QStringLiteral("ColorTypeKey")); // red until chosen otherwise
        defaults.setInteger(2, QStringLiteral("AllToolsThicknessKey"));           // 10 points
    }
    void TearDown() override
    {
        xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("alt")});
        if (m_inkora.state() != QProcess::NotRunning) {
            m_inkora.terminate();
            m_inkora.waitForFinished(10000);
        }
        if (HasFailure())
            ADD_FAILURE() << "the program said: " << output().constData();
        InkoraFixture::TearDown();
    }

    /// The overlay window while it is mapped.
    std::optional<std::uint32_t> overlay()
    {
        XcbWindowProbe probe;
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize size = screen->size() * screen->devicePixelRatio();
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_inkora.processId()))
            if (w.geometry.size() == size)
                return w.id;
        return std::nullopt;
    }
    bool overlayShown() { return overlay().has_value(); }
    /// Gives the overlay the keyboard: the program is then the one in front, as when its tool panel takes the
    /// keys. Without a window manager nothing else makes it so.
    void bringToFront()
    {
        const std::optional<std::uint32_t> window = overlay();
        ASSERT_TRUE(window);
        ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QString::number(*window)}));
    }

    /// Starts the program (with `scale` as Qt's scale factor) and shows its overlay by the activation shortcut.
    void startAndShow(const char *scale = nullptr)
    {
        (void)MRKOUtils::userDefaults().flush(); // the program reads the file
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (scale)
            environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(scale));
        m_inkora.setProcessEnvironment(environment);
        m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_inkora.waitForStarted(10000));
        const QString keys = activationKeys();
        ASSERT_FALSE(keys.isEmpty());
        ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); }, [this] { return overlayShown(); }, keys));
    }
    /// All the program has written so far.
    QByteArray output()
    {
        m_output += m_inkora.readAllStandardError();
        return m_output;
    }

    /// Moves the pointer onto the point from beside it, so that the canvas sees a motion there.
    static bool moveTo(QPoint point)
    {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x() + 3),
                        QString::number(point.y()), QStringLiteral("mousemove"), QStringLiteral("--sync"),
                        QString::number(point.x()), QString::number(point.y())});
    }

    QProcess m_inkora;
    QByteArray m_output;
};

} // namespace

TEST_F(PointerX11Test, TheServerShowsOurBrushAndEraserCursorsWithTheirHotSpots)
{
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("UseBrushCursor"));
    startAndShow();
    bringToFront();
    // Motion keeps coming until the loaded program has set the cursor.
    EXPECT_TRUE(waitFor([] { return moveTo({600, 300}) && serverCursorIs(24, 3, 2); })) << "the brush";
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("super"), QStringLiteral("alt")}));
    EXPECT_TRUE(waitFor([] { return moveTo({620, 320}) && serverCursorIs(24, 5, 5); })) << "the eraser";
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("alt")}));
}

TEST_F(PointerX11Test, AtTwicePixelsTheCursorsComeFromTheLargerImages)
{
    startAndShow("2");
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("super"), QStringLiteral("alt")}));
    EXPECT_TRUE(waitFor([] { return moveTo({600, 300}) && serverCursorIs(48, 10, 10); })) << "the eraser at 2x";
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("alt")}));
}

TEST_F(PointerX11Test, AClickLeavesARedDotThatStaysAndTheBallRestsUnderThePointer)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(1, QStringLiteral("DissolveModeKey"));
    defaults.setInteger(2, QStringLiteral("SplashMethod"));
    startAndShow();
    ASSERT_TRUE(moveTo({400, 300}));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    const auto dotAndBall = [] {
        if (!moveTo({600, 300}))
            return false;
        const QImage shot = screenshot();
        // The dot is a 10-point disc: red at its centre and 4 points out, not 8 points out.
        return isRed(screenshotPixel(shot, 400, 300)) && isRed(screenshotPixel(shot, 404, 300)) &&
               !isRed(screenshotPixel(shot, 408, 300)) && isRed(screenshotPixel(shot, 600, 300));
    };
    EXPECT_TRUE(waitFor(dotAndBall)) << "the dot stays at (400, 300) and the ball shows at (600, 300)";
}

TEST_F(PointerX11Test, InFadeModeAPlainRightClickHidesTheOverlay)
{
    MRKOUtils::userDefaults().setInteger(0, QStringLiteral("DissolveModeKey"));
    startAndShow();
    ASSERT_TRUE(moveTo({500, 400}));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    EXPECT_TRUE(waitFor([this] { return !overlayShown(); }));
}

TEST_F(PointerX11Test, AFastLongDragEndsAtTheReleasePoint)
{
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("DissolveModeKey"));
    startAndShow();
    // 1,700 pixels in ten moves of about 5 ms each: 1,320 to the right, then 380 down. The rate limiter thins what
    // comes faster than its rate (on a busy machine the moves arrive together and the corner is rounded off), but
    // the stroke must still run from the press to the release.
    const QPoint from(80, 430);
    const QPoint corner(1400, 430);
    const QPoint release(1400, 810);
    ASSERT_TRUE(moveTo(from));
    QStringList drag{QStringLiteral("mousedown"), QStringLiteral("1")};
    const auto step = [&](QPoint p) {
        drag << QStringLiteral("sleep") << QStringLiteral("0.005") << QStringLiteral("mousemove")
             << QString::number(p.x()) << QString::number(p.y());
    };
    for (int i = 1; i <= 8; ++i)
        step(from + (corner - from) * i / 8);
    for (int i = 1; i <= 2; ++i)
        step(corner + (release - corner) * i / 2);
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    ASSERT_TRUE(xdotool(drag));
    // The red ball under the pointer would cover the end, so the pointer goes away, and the ball is seen there
    // before the end is looked at.
    const QPoint away(700, 150);
    const auto strokeReachesTheRelease = [&] {
        if (!moveTo(away))
            return false;
        const QImage shot = screenshot();
        return isRed(screenshotPixel(shot, away.x(), away.y())) &&
               isRed(screenshotPixel(shot, release.x(), release.y() - 3)) &&
               isRed(screenshotPixel(shot, from.x() + 3, from.y()));
    };
    EXPECT_TRUE(waitFor(strokeReachesTheRelease))
        << "the stroke runs from the press to within 3 pixels of where the button went up";
}
