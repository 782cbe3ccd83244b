/*
 * Runs the overlay on a real X server next to other programs and checks the result from outside,
 * through screenshots, an XCB window probe, xdotool clicks and the xev log. Each test launches the
 * delegate with a red custom-colour brush set in the user defaults. It then shows the overlay and
 * waits until each of its windows is exposed before reading pixels or window state. The tests
 * cover a stroke drawn over a blue xmessage window, and hiding in fade mode against freeze mode. A
 * last test checks that ghost mode lets a click pass through to the window below.
 */
#include "app/AppDelegate.h"
#include "canvas/MRKODraw.h"
#include "canvas/MRKOWindow.h"
#include "canvas/MRKOWindowController.h"
#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XcbWindowProbe.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

// A program of its own: a blue xmessage window at (100, 100), 400 x 300, y down.
struct OtherProgram
{
    // The process is killed and awaited when the holder goes, even if a test assertion returned
    // early.
    QProcess process;
    ~OtherProgram()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

// Counts the mouse presses that reach any window of this process.
class PressCounter final : public QObject
{
public:
    // The filter is installed on the application, so it sees events for every object in this
    // process.
    PressCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only presses sent to window objects are counted, so each physical press counts once and
        // not again for each widget.
        if (event->type() == QEvent::MouseButtonPress && watched->isWindowType())
            ++presses;
        // Returning false lets each press go on to its window, so counting does not change what
        // the overlay does.
        return false;
    }
};

} // namespace

class OverlayX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->prepareUserDefaults();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        // The defaults suppress the first-run and status-bar tips and select a brush of thickness
        // 3 in pure red, so a stroke can be told from the blue program by its pixels.
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        defaults.setInteger(MRKOToolTypeBrush, QStringLiteral("ToolTypeKey"));
        defaults.setInteger(MRKOColorTypeCustom, QStringLiteral("ColorTypeKey"));
        defaults.setInteger(3, QStringLiteral("AllToolsThicknessKey"));
        MRKOToolColor::toolColor().setColor(QColor::fromRgbF(1, 0, 0));
    }
    void TearDown() override
    {
        m_delegate.reset();
        InkoraFixture::TearDown();
    }

    // The delegate reports launchCompleted only after the work queued on the main queue during
    // launch has run.
    void launch()
    {
        m_delegate->applicationDidFinishLaunching();
        drainMainQueue();
        ASSERT_TRUE(m_delegate->launchCompleted());
    }

    // Starts a blue window of another program under (100, 100, 400, 300) and waits until it shows.
    void startOtherProgram(OtherProgram &other)
    {
        // Blue text on a blue background makes the whole 400 x 300 window one colour, so any pixel
        // inside it can be tested.
        other.process.start(QStringLiteral("xmessage"),
                            {QStringLiteral("-geometry"), QStringLiteral("400x300+100+100"), QStringLiteral("-bg"),
                             QStringLiteral("blue"), QStringLiteral("-fg"), QStringLiteral("blue"),
                             QStringLiteral("below")});
        ASSERT_TRUE(other.process.waitForStarted(10000));
        // (300, 250) is the window's centre in screen pixels: 100 + 200 across and 100 + 150 down.
        ASSERT_TRUE(QTest::qWaitFor([] { return screenshotPixel(screenshot(), 300, 250) == QColor(Qt::blue); }, 30000));
    }

    void showOverlay()
    {
        m_delegate->performAction(QStringLiteral("runInkora:"), nullptr);
        ASSERT_TRUE(m_delegate->isActiveAndShown());
        // Pixels are read only once every overlay window is exposed; an unexposed window would not
        // yet be part of the screenshot.
        for (MRKOWindowController *controller : m_delegate->windowControllersArray())
            ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    }

    AppDelegate &delegate() { return *m_delegate; }

private:
    std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(OverlayX11Test, TheOverlayLiesAboveAnotherProgramShowsItAndTakesAStroke)
{
    launch();
    OtherProgram other;
    startOtherProgram(other);
    showOverlay();

    const auto controllers = delegate().windowControllersArray();
    // There is one overlay window for each display Qt reports, and the first one covers the
    // primary screen exactly.
    ASSERT_EQ(controllers.size(), QGuiApplication::screens().size()) << "one window on every display";
    MRKOWindow *window = controllers.first()->window();
    EXPECT_EQ(window->geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(screenshotPixel(screenshot(), 300, 250), QColor(Qt::blue))
        << "the other program shows through the overlay";

    // A drag across the other program's window; the screen is read while the button is still down.
    const QImage shot = screenshotWhileDraggingDiagonally(150, 350, 250, QColor(Qt::red));
    ASSERT_FALSE(shot.isNull());
    // The stroke must finish before the test ends, so the canvas is not torn down mid-drawing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controllers.first()->drawView()->drawingInProgress(); }, 20000));

    // (250, 250) is on the drawn diagonal, while (400, 200) is off it but still inside the blue
    // window.
    EXPECT_EQ(screenshotPixel(shot, 250, 250), QColor(Qt::red)) << "the stroke, above the other program's window";
    EXPECT_EQ(screenshotPixel(shot, 400, 200), QColor(Qt::blue)) << "the other program, through the overlay";
}

TEST_F(OverlayX11Test, HidingInFadeModeClosesEveryWindowAndInFreezeModeKeepsThem)
{
    launch();
    XcbWindowProbe probe;
    ASSERT_TRUE(probe.isConnected());

    showOverlay();
    // The X window id is kept as a number, because the window object itself is gone after hiding.
    const std::uint32_t fadeId = std::uint32_t(delegate().activeWindowController()->window()->winId());
    ASSERT_TRUE(probe.window(fadeId).has_value() && probe.window(fadeId)->mapped);
    // In the default fade mode, runInkora hides the overlay by dropping every controller, and the
    // X window is then destroyed.
    delegate().runInkora(nullptr);
    EXPECT_TRUE(delegate().windowControllersArray().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !probe.window(fadeId).has_value(); }, 10000)) << "destroyed";

    // DissolveModeKey 1 is freeze mode, in which hiding only unmaps the window.
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("DissolveModeKey"));
    showOverlay();
    MRKOWindow *window = delegate().activeWindowController()->window();
    QPointer<MRKODraw> canvas = window->drawView();
    const std::uint32_t freezeId = std::uint32_t(window->winId());
    delegate().runInkora(nullptr);
    // The window still exists but is unmapped, and the QPointer shows the canvas object was not
    // deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.window(freezeId) && !probe.window(freezeId)->mapped; }, 10000));
    EXPECT_FALSE(canvas.isNull()) << "the canvas and its drawings are kept";

    showOverlay();
    // Showing again maps the same X window instead of building a new one.
    EXPECT_EQ(std::uint32_t(delegate().activeWindowController()->window()->winId()), freezeId);
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.window(freezeId) && probe.window(freezeId)->mapped; }, 10000));
}

TEST_F(OverlayX11Test, InGhostModeAClickOnTheOverlayReachesTheWindowBelow)
{
    launch();
    QByteArray seen; // before xev, whose end delivers its last output into it
    QProcess xev;
    // stdbuf -oL makes xev flush each line, so its events arrive as they happen instead of when
    // the process ends.
    xev.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-geometry"),
                                         QStringLiteral("400x300+100+100")});
    ASSERT_TRUE(xev.waitForStarted(10000));
    QObject::connect(&xev, &QProcess::readyReadStandardOutput, [&] { seen += xev.readAllStandardOutput(); });
    // Waits until the xev window is mapped or exposed, so it lies under the overlay before the
    // overlay is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.contains("MapNotify") || seen.contains("Expose"); }, 20000));
    showOverlay();
    MRKOWindow *window = delegate().activeWindowController()->window();
    XcbWindowProbe probe;

    // Without ghost mode the overlay takes the click: the X server gives a press to one window only.
    PressCounter overlayPresses;
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("250"),
                         QStringLiteral("250"), QStringLiteral("click"), QStringLiteral("1")}));
    // The overlay's own process saw a press, and xev's log shows none, so the press did not also
    // reach the window below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlayPresses.presses > 0; }, 10000));
    EXPECT_FALSE(seen.contains("ButtonPress"));

    delegate().performAction(QStringLiteral("togglePinOnTop:"), nullptr);
    // Ghost mode takes effect once the overlay window's input region has no rectangles, leaving
    // clicks to fall through to the window below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.window(std::uint32_t(window->winId()))->inputRects == 0; }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("260"),
                         QStringLiteral("260"), QStringLiteral("click"), QStringLiteral("1")}));

    // The second click at (260, 260) reaches xev, while the overlay window stays visible and
    // mapped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.contains("ButtonPress"); }, 10000)) << "the window below logged it";
    EXPECT_TRUE(window->isVisible()) << "the drawings stay on screen";
    EXPECT_TRUE(probe.window(std::uint32_t(window->winId()))->mapped);
    xev.kill();
    xev.waitForFinished(5000);
}
