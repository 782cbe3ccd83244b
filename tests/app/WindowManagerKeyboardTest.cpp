#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <optional>

// The program's keyboard under the window manager of the test's display (openbox, xfwm4 or IceWM), each of which
// hands the keyboard on in its own way when a window goes, and none of which knows the tool bar's window.
namespace {

/// Another program's window that keeps the text of the keys that reach it.
class KeyWindow final : public QWidget
{
public:
    QString typed;
    int focusIns = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override { typed += event->text(); }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::ActivationChange && isActiveWindow())
            ++focusIns;
        QWidget::changeEvent(event);
    }
};

/// The window that has the input focus, as the X server tells.
quint64 focusedWindow()
{
    return runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
}

/// Whether the Scissors button in its box of the screen is drawn lit, in its blue.
bool litBlue(const QImage &shot, const QRect &box)
{
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = screenshotPixel(shot, x, y);
            if (c.isValid() && c.blue() > 150 && c.blue() - c.red() > 60)
                return true;
        }
    }
    return false;
}

} // namespace

class WindowManagerKeyboardTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        defaults.setInteger(1, QStringLiteral("DissolveModeKey"));              // a stroke stays for the shot
        (void)defaults.flush();                                                 // the program reads the file
        m_screen = QGuiApplication::primaryScreen()->geometry();
        // The program in front, with the keyboard, as the overlay shows.
        m_other.setGeometry(300, 150, 300, 200);
        m_other.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_other, 20000));
        m_other.activateWindow();
        ASSERT_TRUE(waitFor([&] { return focusedWindow() == m_other.winId(); }));
    }
    void TearDown() override
    {
        if (m_inkora.state() != QProcess::NotRunning) {
            m_inkora.terminate();
            m_inkora.waitForFinished(10000);
        }
        if (HasFailure())
            ADD_FAILURE() << "the program said: " << output().constData();
        InkoraFixture::TearDown();
    }

    /// Starts the program (at a scale factor, if given), shows the overlay by its shortcut and waits until the tool
    /// bar has the keyboard.
    void startAndShow(const char *scale = nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(start(scale));
        ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); }, [this] { return overlayShown(); }));
        ASSERT_TRUE(waitFor([&] { return toolPanelHasKeyboard(); })) << "the tool bar takes the keyboard";
    }
    void start(const char *scale = nullptr)
    {
        ASSERT_TRUE(m_bus.isRunning());
        if (scale)
            m_scale = QByteArray(scale).toInt();
        m_inkora.setProcessEnvironment(environment(scale));
        m_inkora.setProcessChannelMode(QProcess::MergedChannels);
        m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_inkora.waitForStarted(10000));
        ASSERT_TRUE(m_probe.isConnected());
    }
    QProcessEnvironment environment(const char *scale = nullptr) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        if (scale)
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(scale));
        return env;
    }
    /// The program's mapped window of this size.
    std::optional<XcbWindowProbe::Window> windowOfSize(const QSize &size)
    {
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.geometry.size() == size)
                return w;
        }
        return std::nullopt;
    }
    /// A mapped window of the program with this frame.
    bool shows(const QRect &frame)
    {
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.geometry == frame)
                return true;
        }
        return false;
    }
    bool overlayShown() { return shows(m_screen); }
    /// The tool panel, 60 points wide, has the input focus.
    bool toolPanelHasKeyboard()
    {
        const quint64 focused = focusedWindow();
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.id == focused)
                return w.geometry.width() == 60 * m_scale;
        }
        return false;
    }
    /// The keyboard is the tool bar's, and Escape reaches it: the overlay hides, and the other program got no key.
    void expectEscapeHidesTheOverlay()
    {
        EXPECT_TRUE(waitFor([&] { return toolPanelHasKeyboard(); }))
            << "the focus is on " << focusedWindow() << "; the other program's window is " << m_other.winId();
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        EXPECT_TRUE(waitFor([&] { return !overlayShown(); })) << "Escape reaches the tool bar";
        EXPECT_EQ(m_other.typed, QString());
    }
    /// The other program's window has the keyboard, or had it until the program took it back (it logs so).
    bool handedToTheOtherWindow()
    {
        return m_other.focusIns > 0 || focusedWindow() == m_other.winId() ||
               output().contains("the window that had it takes it back");
    }
    QByteArray output()
    {
        m_output += m_inkora.readAll();
        return m_output;
    }

    KeyWindow m_other;
    PrivateBus m_bus; // the display's own
    QProcess m_inkora;
    QByteArray m_output;
    XcbWindowProbe m_probe;
    QRect m_screen;
    int m_scale = 1; // the program's
};

TEST_F(WindowManagerKeyboardTest, HidingTheOverlayGivesTheKeyboardBackToTheWindowThatHadIt)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());

    // Away from the window: while the root window has the focus, keys go to the window under the pointer.
    ASSERT_TRUE(movePointer(QPoint(1000, 650)));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return !overlayShown(); })) << "the shortcut hides the overlay";

    EXPECT_TRUE(waitFor([&] { return focusedWindow() == m_other.winId(); }))
        << "the focus is on " << focusedWindow() << ", not " << m_other.winId();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("j")}));
    EXPECT_TRUE(waitFor([&] { return m_other.typed == QLatin1String("j"); }))
        << "typed into the window: '" << qPrintable(m_other.typed) << "'";
}

// Without a compositing manager the overlay takes its shape from a drawing of itself made as it first shows, before
// its window has painted into a backing store; at a scale factor that drawing must not ask the store for pixels.
TEST_F(WindowManagerKeyboardTest, AtTwiceTheScaleWithoutACompositingManagerTheOverlayShowsAndStays)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow("2"));
    QTest::qWait(1000);
    EXPECT_EQ(m_inkora.state(), QProcess::Running);
    EXPECT_TRUE(overlayShown());
    EXPECT_FALSE(output().contains("AddressSanitizer"));
}

// A snapshot's Save dialog from the roll's menu, left with Escape: the window manager hands the keyboard to the other
// program's window, the last one it gave it to; the tool bar takes it back, and Escape then closes the roll.
TEST_F(WindowManagerKeyboardTest, AfterASaveDialogTheToolBarHasTheKeyboardAgain)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    // A stroke, and a shot of it for the roll.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("700"),
                         QStringLiteral("300"), QStringLiteral("mousedown"), QStringLiteral("1"),
                         QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("800"),
                         QStringLiteral("400"), QStringLiteral("mouseup"), QStringLiteral("1")}));
    waitUntilIdle(m_inkora.processId());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    waitUntilIdle(m_inkora.processId());
    const QRect roll(0, m_screen.height() - 200, m_screen.width(), 200);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
    ASSERT_TRUE(waitFor([&] { return shows(roll); })) << "the roll opens";
    waitUntilIdle(m_inkora.processId()); // the slide ends, the thumbnail is in place

    // The menu opens above the thumbnail, the pointer just under it; its fourth entry is "Save Snapshot".
    const auto menuShown = [&] {
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.overrideRedirect && w.geometry != m_screen && w.geometry != roll && w.geometry.width() > 100 &&
                w.geometry.height() > 100)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("125"),
                         QString::number(roll.top() + 103), QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(waitFor(menuShown)) << "the thumbnail's menu opens";
    const auto saveDialogs = [] {
        return searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Save As$")});
    };
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                         QStringLiteral("Down"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitFor([&] { return !saveDialogs().isEmpty(); })) << "the Save dialog opens";
    ASSERT_TRUE(waitFor([&] {
        const QList<quint64> dialogs = saveDialogs();
        return !dialogs.isEmpty() && focusedWindow() == dialogs.constFirst();
    })) << "and takes the keyboard";

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return saveDialogs().isEmpty(); })) << "Escape closes the dialog";
    EXPECT_TRUE(waitFor([&] { return toolPanelHasKeyboard(); }))
        << "the focus is on " << focusedWindow() << "; the other program's window is " << m_other.winId();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([&] { return !shows(roll); })) << "Escape reaches the tool bar and closes the roll";
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(m_other.typed, QString());
}

// The colour wheel takes the keyboard as it opens; its close button hides it, and no window manager hands the
// keyboard back to the tool bar, which it does not manage.
TEST_F(WindowManagerKeyboardTest, ClosingTheColourWheelByItsButtonLeavesTheKeyboardWithTheToolBar)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    const auto wheel = [&] { return windowOfSize(QSize(246, 294) * m_scale); };
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+c")}));
    ASSERT_TRUE(waitFor([&] { return wheel() && focusedWindow() == wheel()->id; }))
        << "the wheel opens with the keyboard";
    waitUntilIdle(m_inkora.processId());

    const QPoint closeButton = wheel()->geometry.topLeft() + QPoint(13, 14) * m_scale;
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(closeButton.x()),
                         QString::number(closeButton.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return !wheel(); })) << "the close button closes the wheel";
    waitUntilIdle(m_inkora.processId());
    EXPECT_TRUE(overlayShown());
    expectEscapeHidesTheOverlay();
}

// Another program's window takes the keyboard by itself, unasked by the user: the tool bar takes it back while the
// overlay shows.
TEST_F(WindowManagerKeyboardTest, AWindowTakingTheKeyboardUnaskedGivesItBackToTheToolBar)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    m_other.focusIns = 0;
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QString::number(m_other.winId())}));
    ASSERT_TRUE(waitFor([&] { return handedToTheOtherWindow(); })) << "the other program's window gets the keyboard";
    expectEscapeHidesTheOverlay();
}

// The shortcut that hides the overlay holds Super, which lights the Scissors button; a later start brings the overlay
// back with nothing held, and the tool bar kept from the last showing shows it so.
TEST_F(WindowManagerKeyboardTest, ALaterStartShowsTheOverlayWithTheScissorsUnlit)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return !overlayShown(); })) << "the shortcut hides the overlay";
    waitUntilIdle(m_inkora.processId());

    QProcess later;
    later.setProcessEnvironment(environment());
    later.start(QStringLiteral(INKORA_PROGRAM), {});
    ASSERT_TRUE(later.waitForFinished(60000));
    EXPECT_EQ(later.exitCode(), 0) << later.readAll().constData();
    ASSERT_TRUE(waitFor([&] { return overlayShown(); })) << "the later start brings the overlay forward";
    std::optional<XcbWindowProbe::Window> panel;
    ASSERT_TRUE(waitFor([&] { return (panel = windowOfSize(QSize(60, 446))).has_value(); }));
    waitUntilIdle(m_inkora.processId());
    // The button's box, (20, 23, 20, 20) from the bar's lower left corner.
    const QRect scissors(panel->geometry.left() + 20, panel->geometry.bottom() + 1 - 23 - 20, 20, 20);
    ASSERT_TRUE(waitUntilStill(panel->geometry));
    EXPECT_FALSE(litBlue(screenshot(), scissors));
}

// The welcome window unmapped by another program is still shown as Qt sees it; the snapshot panel, opened above the
// overlay, keeps the pointer all the same, and again after the colour wheel was closed by its button.
TEST_F(WindowManagerKeyboardTest, TheSnapshotPanelTakesThePointerAfterTheWelcomeWindowWasUnmappedFromOutside)
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setBool(false, QStringLiteral("FirstTimeRun")); // the welcome window shows
    (void)defaults.flush();
    ASSERT_NO_FATAL_FAILURE(start());
    const auto welcome = [] {
        return searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Welcome to Inkora$")});
    };
    ASSERT_TRUE(waitFor([&] { return !welcome().isEmpty(); })) << "the welcome window shows";
    ASSERT_TRUE(xdotool({QStringLiteral("windowunmap"), QString::number(welcome().constFirst())}));
    ASSERT_TRUE(waitFor([&] { return welcome().isEmpty(); }));
    ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); }, [this] { return overlayShown(); }));
    waitUntilIdle(m_inkora.processId());

    const QRect roll(0, m_screen.height() - 200, m_screen.width(), 200);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
    ASSERT_TRUE(waitFor([&] { return shows(roll); })) << "the snapshot panel opens";
    waitUntilIdle(m_inkora.processId());
    const quint64 panel = windowOfSize(roll.size())->id;
    ASSERT_TRUE(movePointer(roll.center()));
    EXPECT_TRUE(waitFor([&] { return m_probe.windowUnderPointer() == panel; }))
        << "under the pointer: " << m_probe.windowUnderPointer() << ", not the panel " << panel;

    const auto wheel = [&] { return windowOfSize(QSize(246, 294)); };
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+c")}));
    ASSERT_TRUE(waitFor([&] { return wheel().has_value(); })) << "the wheel opens";
    waitUntilIdle(m_inkora.processId());
    const QPoint closeButton = wheel()->geometry.topLeft() + QPoint(13, 14);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(closeButton.x()),
                         QString::number(closeButton.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return !wheel(); })) << "the close button closes the wheel";
    waitUntilIdle(m_inkora.processId());
    ASSERT_TRUE(shows(roll));
    ASSERT_TRUE(movePointer(roll.center()));
    EXPECT_TRUE(waitFor([&] { return m_probe.windowUnderPointer() == panel; }))
        << "under the pointer: " << m_probe.windowUnderPointer() << ", not the panel " << panel;
}

// openbox holds Super+D (our previous thickness): the first press shows the desktop, the second hides it again and
// hands the keyboard to the window it had. The overlay still shows, so the tool bar takes the keyboard back.
TEST_F(WindowManagerKeyboardTest, AShortcutTheWindowManagerHoldsLeavesTheKeyboardWithTheToolBar)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    if (!output().contains("Can't register the shortcut Super+D"))
        GTEST_SKIP() << "this window manager leaves Super+D to the program";
    const auto showingDesktop = [] {
        return runForOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SHOWING_DESKTOP")})
            .contains(QLatin1String("= 1"));
    };
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+d")}));
    ASSERT_TRUE(waitFor(showingDesktop)) << "the window manager shows the desktop";
    m_other.focusIns = 0;
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+d")}));
    ASSERT_TRUE(waitFor([&] { return !showingDesktop() && handedToTheOtherWindow(); }))
        << "the window manager gives the other program's window the keyboard";
    EXPECT_TRUE(overlayShown());
    expectEscapeHidesTheOverlay();
}
