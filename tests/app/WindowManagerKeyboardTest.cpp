#include "foundation/MRKOToolType.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/PythonReader.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowSwitcher.h"
#include "tests/support/XcbDisplay.h"
#include "tests/support/XcbWindowProbe.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <signal.h>
#include <string>

// The program's keyboard under the window manager of the test's display (openbox, xfwm4 or IceWM), each of which
// hands the keyboard on in its own way when a window goes, and none of which knows the tool bar's window.
namespace {

/// Another program's window that keeps the text of the keys that reach it.
class KeyWindow final : public QWidget
{
public:
    QString typed;
    int menuPresses = 0; // autorepeat included
    int focusIns = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Menu)
            ++menuPresses;
        typed += event->text();
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::ActivationChange && isActiveWindow())
            ++focusIns;
        QWidget::changeEvent(event);
    }
};

/// Another program's window that hands the keyboard back to itself whenever it loses it, while it fights.
class FightingWindow final : public QWidget, public QAbstractNativeEventFilter
{
public:
    bool fighting = false;

    FightingWindow() { qApp->installNativeEventFilter(this); }
    ~FightingWindow() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (!fighting || type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_FOCUS_OUT)
            return false;
        const auto *out = reinterpret_cast<const xcb_focus_out_event_t *>(event);
        if (out->event != winId() || out->mode != XCB_NOTIFY_MODE_NORMAL || out->detail == XCB_NOTIFY_DETAIL_INFERIOR)
            return false;
        xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(winId()), XCB_CURRENT_TIME);
        xcb_flush(c);
        return false;
    }
};

/// A launcher that takes no keyboard, as a panel's button: a click on it starts a program that maps its window
/// seconds later.
class LauncherWindow final : public QWidget
{
public:
    KeyWindow started; // the program's window

    LauncherWindow() { setWindowFlag(Qt::WindowDoesNotAcceptFocus); }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        QTimer::singleShot(3000, &started, [this] {
            started.setGeometry(700, 150, 300, 200);
            started.show();
        });
    }
};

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
    static constexpr const char *kTakeBack = "the window that had it takes it back";
    static constexpr const char *kGiveUp = "the keyboard was taken away again and again";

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
        ASSERT_NO_FATAL_FAILURE(showAt(m_other, QRect(300, 150, 300, 200)));
        ASSERT_NO_FATAL_FAILURE(giveKeyboardTo(m_other));
    }
    static void showAt(QWidget &window, const QRect &frame)
    {
        window.setGeometry(frame);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000));
    }
    static void giveKeyboardTo(QWidget &window)
    {
        window.activateWindow();
        if (waitFor([&] { return focusedWindow() == window.winId(); }, 5000))
            return;
        // A window manager that prevents focus stealing may refuse a program's own request after a key the user
        // typed (the switcher's Alt+Tab); a pager's, as the user's pick, it grants.
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QString::number(window.winId())}));
        ASSERT_TRUE(waitFor([&] { return focusedWindow() == window.winId(); }));
    }
    void TearDown() override
    {
        (void)xdotool({QStringLiteral("keyup"), QStringLiteral("alt"), QStringLiteral("Menu")});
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
    /// The program's mapped windows and the focus, for a failure's message.
    std::string describeWindows()
    {
        QString text = QStringLiteral("the focus is on %1; the program's windows:").arg(focusedWindow());
        for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
            text += QStringLiteral(" %1 %2x%3+%4+%5%6")
                        .arg(w.id)
                        .arg(w.geometry.width())
                        .arg(w.geometry.height())
                        .arg(w.geometry.x())
                        .arg(w.geometry.y())
                        .arg(w.overrideRedirect ? QString() : QStringLiteral(" (managed)"));
        }
        text += QStringLiteral("; typed into the other program: %1")
                    .arg(QString::fromLatin1(m_other.typed.toUtf8().toPercentEncoding()));
        return text.toStdString();
    }
    /// The colour wheel's window, while it is mapped.
    std::optional<XcbWindowProbe::Window> wheel() { return windowOfSize(QSize(246, 294) * m_scale); }
    /// Opens the colour wheel by its shortcut and waits until it has the keyboard.
    void openColourWheel()
    {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+c")}));
        ASSERT_TRUE(waitFor([&] { return wheel() && focusedWindow() == wheel()->id; }))
            << "the wheel opens with the keyboard";
        waitUntilIdle(m_inkora.processId());
    }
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
        return m_other.focusIns > 0 || focusedWindow() == m_other.winId() || output().contains(kTakeBack);
    }
    /// `window` has the keyboard and keeps it: the program settles without taking it back, and a key reaches it.
    void expectKeepsTheKeyboard(KeyWindow &window)
    {
        ASSERT_TRUE(waitFor([&] { return focusedWindow() == window.winId(); }))
            << "the focus is on " << focusedWindow() << ", not " << window.winId();
        const qsizetype takeBacks = output().count(kTakeBack);
        waitUntilIdle(m_inkora.processId());
        EXPECT_EQ(focusedWindow(), window.winId()) << "the tool bar took the keyboard back";
        EXPECT_EQ(output().count(kTakeBack), takeBacks);
        window.typed.clear();
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("j")}));
        EXPECT_TRUE(waitFor([&] { return window.typed == QLatin1String("j"); }))
            << "typed into the window: '" << qPrintable(window.typed) << "'";
    }
    /// Menu held lets the click through the overlay to the window below.
    void clickThroughTheOverlay(QPoint at)
    {
        ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("Menu")}));
        ASSERT_TRUE(waitFor([&] { return overlayInputRects(m_inkora.processId()) == 0; }))
            << "Menu lets clicks through";
        ASSERT_TRUE(movePointer(at));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")}));
    }
    QByteArray output()
    {
        m_output += m_inkora.readAll();
        return m_output;
    }
    /// Clicks once inside the other program's window, through the overlay.
    bool clickIntoTheOtherWindow()
    {
        return movePointer(m_other.geometry().center()) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
    /// The snapshot roll's frame.
    QRect roll() const { return QRect(0, m_screen.height() - 200, m_screen.width(), 200); }
    static QList<quint64> saveDialogs()
    {
        return searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Save As$")});
    }
    /// Draws a stroke, takes a shot of it, and opens the shot's Save dialog from the roll's menu; the dialog has the
    /// keyboard.
    void openTheSaveDialogOfAShot()
    {
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("700"),
                             QStringLiteral("300"), QStringLiteral("mousedown"), QStringLiteral("1"),
                             QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("800"),
                             QStringLiteral("400"), QStringLiteral("mouseup"), QStringLiteral("1")}));
        waitUntilIdle(m_inkora.processId());
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
        waitUntilIdle(m_inkora.processId());
        // The shot hides the tool bar while it grabs the screen: a busy window manager may hand the keyboard to the
        // other program a moment later, and the tool bar takes it back. A key typed in between reaches that program
        // and is typed again; one that reaches nobody is a fault.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            ASSERT_TRUE(waitFor([&] { return toolPanelHasKeyboard(); })) << describeWindows();
            m_other.typed.clear();
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
            opened = waitFor([&] { return shows(roll()); }, 10000);
            ASSERT_TRUE(opened || !m_other.typed.isEmpty()) << "the roll opens; " << describeWindows();
        }
        ASSERT_TRUE(opened) << "the roll opens; " << describeWindows();
        waitUntilIdle(m_inkora.processId()); // the slide ends, the thumbnail is in place

        // The menu opens above the thumbnail, the pointer just under it; its fourth entry is "Save Snapshot".
        const auto menuShown = [&] {
            for (const XcbWindowProbe::Window &w : m_probe.mappedWindowsOfProcess(m_inkora.processId())) {
                if (w.overrideRedirect && w.geometry != m_screen && w.geometry != roll() && w.geometry.width() > 100 &&
                    w.geometry.height() > 100)
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("125"),
                             QString::number(roll().top() + 103), QStringLiteral("click"), QStringLiteral("3")}));
        ASSERT_TRUE(waitFor(menuShown)) << "the thumbnail's menu opens";
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"),
                             QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
        ASSERT_TRUE(waitFor([&] { return !saveDialogs().isEmpty(); })) << "the Save dialog opens";
        ASSERT_TRUE(waitFor([&] {
            const QList<quint64> dialogs = saveDialogs();
            return !dialogs.isEmpty() && focusedWindow() == dialogs.constFirst();
        })) << "and takes the keyboard";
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
    ASSERT_NO_FATAL_FAILURE(openTheSaveDialogOfAShot());

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return saveDialogs().isEmpty(); })) << "Escape closes the dialog";
    EXPECT_TRUE(waitFor([&] { return toolPanelHasKeyboard(); }))
        << "the focus is on " << focusedWindow() << "; the other program's window is " << m_other.winId();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([&] { return !shows(roll()); })) << "Escape reaches the tool bar and closes the roll";
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(m_other.typed, QString());
}

// A shot's Save dialog, left open as the presenter hides the overlay, which gives the keyboard back to the other
// program's window. A click into the dialog, then Escape, cancels it and does nothing more: the overlay stays hidden
// and draws no dot where the click was, and the other program's window has the keyboard again.
TEST_F(WindowManagerKeyboardTest, ASaveDialogCancelledAfterTheOverlayHidLeavesItHiddenAndTheKeyboardElsewhere)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ASSERT_NO_FATAL_FAILURE(openTheSaveDialogOfAShot());
    const quint64 dialog = saveDialogs().constFirst();
    m_other.setGeometry(QRect(940, 80, 300, 200)); // clear of the dialog
    ASSERT_TRUE(waitFor([&] { return m_other.geometry().left() > 900; }));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return !overlayShown(); })) << "the shortcut hides the overlay";
    ASSERT_EQ(saveDialogs(), QList<quint64>{dialog}) << "the dialog stays";
    // The user clicks into the other program, which takes the keyboard where the hiding did not give it back; xfwm4
    // keeps it with the dialog, which is modal.
    ASSERT_TRUE(clickIntoTheOtherWindow());
    (void)waitFor([&] { return focusedWindow() == m_other.winId(); }, 5000);

    // A spot of the dialog's margin, clear of its buttons and its list.
    const std::optional<XcbWindowProbe::Window> frame = m_probe.window(std::uint32_t(dialog));
    ASSERT_TRUE(frame);
    const QPoint spot = frame->geometry.topLeft() + QPoint(3, 3) * m_scale;
    ASSERT_TRUE(movePointer(spot));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == dialog; })) << "the click gives the dialog the keyboard";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return saveDialogs().isEmpty(); })) << "Escape cancels the dialog";
    waitUntilIdle(m_inkora.processId());
    EXPECT_FALSE(overlayShown()) << "the click into the dialog showed the overlay";
    ASSERT_NO_FATAL_FAILURE(expectKeepsTheKeyboard(m_other));

    // Shown again, the overlay has nothing where the click was: what is below shows there as before. The pointer
    // stands away, where the overlay marks it.
    ASSERT_TRUE(movePointer(QPoint(1000, 650)));
    const QRect around(spot - QPoint(6, 6), QSize(13, 13));
    ASSERT_TRUE(waitUntilStill(around));
    const QImage before = screenshot().copy(around);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayShown(); })) << "the shortcut shows the overlay";
    waitUntilIdle(m_inkora.processId());
    ASSERT_TRUE(waitUntilStill(around));
    EXPECT_EQ(screenshot().copy(around), before) << "a dot was drawn where the dialog was clicked";
}

// The colour wheel takes the keyboard as it opens; its close button hides it, and no window manager hands the
// keyboard back to the tool bar, which it does not manage.
TEST_F(WindowManagerKeyboardTest, ClosingTheColourWheelByItsButtonLeavesTheKeyboardWithTheToolBar)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ASSERT_NO_FATAL_FAILURE(openColourWheel());

    const QPoint closeButton = wheel()->geometry.topLeft() + QPoint(13, 14) * m_scale;
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(closeButton.x()),
                         QString::number(closeButton.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return !wheel(); })) << "the close button closes the wheel";
    waitUntilIdle(m_inkora.processId());
    EXPECT_TRUE(overlayShown());
    expectEscapeHidesTheOverlay();
}

// Escape closes the colour wheel as it closes the other panels, and leaves the keyboard with the tool bar: a second
// Escape hides the overlay.
TEST_F(WindowManagerKeyboardTest, EscapeClosesTheColourWheelAndASecondOneHidesTheOverlay)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ASSERT_NO_FATAL_FAILURE(openColourWheel());

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return !wheel(); })) << "Escape closes the wheel";
    waitUntilIdle(m_inkora.processId());
    EXPECT_TRUE(overlayShown()) << "the first Escape is the wheel's alone";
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

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
    ASSERT_TRUE(waitFor([&] { return shows(roll()); })) << "the snapshot panel opens";
    waitUntilIdle(m_inkora.processId());
    const quint64 panel = windowOfSize(roll().size())->id;
    ASSERT_TRUE(movePointer(roll().center()));
    EXPECT_TRUE(waitFor([&] { return m_probe.windowUnderPointer() == panel; }))
        << "under the pointer: " << m_probe.windowUnderPointer() << ", not the panel " << panel;

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+c")}));
    ASSERT_TRUE(waitFor([&] { return wheel().has_value(); })) << "the wheel opens";
    waitUntilIdle(m_inkora.processId());
    const QPoint closeButton = wheel()->geometry.topLeft() + QPoint(13, 14);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(closeButton.x()),
                         QString::number(closeButton.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return !wheel(); })) << "the close button closes the wheel";
    waitUntilIdle(m_inkora.processId());
    ASSERT_TRUE(shows(roll()));
    ASSERT_TRUE(movePointer(roll().center()));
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

// Held Menu lets the clicks through to the program below: the one clicked gets the keyboard, and the keys typed with
// Menu held, but neither Menu's press nor its autorepeat. Let go, the overlay draws again and its tool bar has the
// keyboard again.
TEST_F(WindowManagerKeyboardTest, WithMenuHeldAClickGivesTheProgramBelowTheKeysTypedButNoneOfMenu)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    const auto letGo = qScopeGuard([] { (void)xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")}); });
    QElapsedTimer held;
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("Menu")}));
    held.start();
    ASSERT_TRUE(waitFor([&] { return overlayInputRects(m_inkora.processId()) == 0; }))
        << "Menu lets the clicks through";

    ASSERT_TRUE(clickIntoTheOtherWindow());
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == m_other.winId(); }))
        << "the focus is on " << focusedWindow() << ", not " << m_other.winId();
    QTest::qWait(std::max(0, autorepeatTwiceMs() - int(held.elapsed()))); // Menu repeats until another key goes down
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("hi")}));
    EXPECT_TRUE(waitFor([&] { return m_other.typed == QLatin1String("hi"); })) << qPrintable(m_other.typed);
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")}));

    EXPECT_EQ(m_other.menuPresses, 0) << "Menu's press or autorepeat reached the program";
    // The click was the user's choice: the program keeps the keyboard after Menu comes up.
    expectKeepsTheKeyboard(m_other);
}

// In ghost mode a click gives the program clicked the keyboard: the letters typed reach it and choose no tool.
TEST_F(WindowManagerKeyboardTest, InGhostModeAClickGivesTheProgramBelowTheLettersTyped)
{
    MRKOUtils::userDefaults().setInteger(MRKOToolTypeBrush, QStringLiteral("ToolTypeKey"));
    (void)MRKOUtils::userDefaults().flush();
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("F1")}));
    ASSERT_TRUE(waitFor([&] { return overlayInputRects(m_inkora.processId()) == 0; }))
        << "ghost mode lets the clicks through";

    ASSERT_TRUE(clickIntoTheOtherWindow());
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == m_other.winId(); }))
        << "the focus is on " << focusedWindow() << ", not " << m_other.winId();
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("re")})); // the Rectangle's and the Ellipse's keys
    EXPECT_TRUE(waitFor([&] { return m_other.typed == QLatin1String("re"); })) << qPrintable(m_other.typed);
    EXPECT_EQ(storedInteger("ToolTypeKey"), qint64(MRKOToolTypeBrush));
}

// The window switcher chooses a program while Alt is held as a person holds it, the switcher showing: the chosen
// program keeps the keyboard, though the tool bar seems to get it back while the switcher holds the keyboard. Two
// programs, as a presenter has: xfwm4 gives no focus to the one it counts active already.
TEST_F(WindowManagerKeyboardTest, AProgramChosenWithTheWindowSwitcherKeepsTheKeyboardHoweverLongAltIsHeld)
{
    KeyWindow second;
    ASSERT_NO_FATAL_FAILURE(showAt(second, QRect(700, 150, 300, 200)));
    ASSERT_NO_FATAL_FAILURE(giveKeyboardTo(second));
    ASSERT_NO_FATAL_FAILURE(giveKeyboardTo(m_other));
    if (!switchWithAltTab([&](quint64 window) { return window == second.winId(); }))
        GTEST_SKIP() << "this window manager's switcher brought no other window on three Alt+Tabs";
    ASSERT_NO_FATAL_FAILURE(giveKeyboardTo(m_other));
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    // Away from the middle of the screen, where xfwm4's switcher shows and would choose the program under the pointer.
    ASSERT_TRUE(movePointer(m_screen.bottomRight() - QPoint(40, 40)));
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("alt")}));
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("Tab")}));
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("Tab")}));
    waitUntilIdle(m_inkora.processId()); // Alt held half a second at least
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("alt")}));
    // Which one the switcher offers first is the window manager's business.
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == m_other.winId() || focusedWindow() == second.winId(); }))
        << "the focus is on " << focusedWindow();
    expectKeepsTheKeyboard(focusedWindow() == second.winId() ? second : m_other);
}

// A click through the overlay on a launcher that takes no keyboard, as a panel's: the program it starts maps its window
// seconds later, which keeps the keyboard.
TEST_F(WindowManagerKeyboardTest, AWindowThatMapsLateAfterTheUsersClickKeepsTheKeyboard)
{
    LauncherWindow launcher;
    launcher.setGeometry(700, 500, 120, 60);
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher, 20000));
    ASSERT_NO_FATAL_FAILURE(startAndShow());

    ASSERT_NO_FATAL_FAILURE(clickThroughTheOverlay(launcher.geometry().center()));
    expectKeepsTheKeyboard(launcher.started);
}

// The tool bar's take-back arms nothing that undoes the user's next choice: a click on another program right after
// gives it the keyboard. A window that takes the keyboard back whenever it loses it is fought a few times only, then
// left with it, which the program says once.
TEST_F(WindowManagerKeyboardTest, ATakeBackLeavesTheNextClickAloneAndAWindowThatKeepsTakingTheKeyboardIsGivenUp)
{
    FightingWindow fighter;
    ASSERT_NO_FATAL_FAILURE(showAt(fighter, QRect(700, 150, 300, 200)));
    ASSERT_NO_FATAL_FAILURE(giveKeyboardTo(m_other));
    ASSERT_NO_FATAL_FAILURE(startAndShow());

    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QString::number(fighter.winId())}));
    ASSERT_TRUE(waitFor([&] { return output().contains(kTakeBack) && toolPanelHasKeyboard(); }))
        << "the tool bar takes the keyboard back";
    ASSERT_NO_FATAL_FAILURE(clickThroughTheOverlay(m_other.geometry().center()));
    expectKeepsTheKeyboard(m_other);

    // Hidden and shown again: the tool bar has the keyboard.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return !overlayShown(); })) << "the shortcut hides the overlay";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return overlayShown() && toolPanelHasKeyboard(); })) << "and shows it again";
    const qsizetype takeBacks = output().count(kTakeBack);
    fighter.fighting = true;
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QString::number(fighter.winId())}));
    ASSERT_TRUE(waitFor([&] { return output().contains(kGiveUp); })) << "the tool bar gives up";
    waitUntilIdle(m_inkora.processId());
    fighter.fighting = false;
    EXPECT_EQ(focusedWindow(), fighter.winId());
    EXPECT_EQ(output().count(kGiveUp), 1);
    EXPECT_LE(output().count(kTakeBack) - takeBacks, 3);
}

// Menu repeats for no program while the overlay shows. A run that ends without giving it back (killed, or its display
// connection cut) leaves it so; the next start gives the user back their own setting, whether Menu repeated or not.
TEST_F(WindowManagerKeyboardTest, AStartAfterAnUncleanEndGivesMenuTheUsersOwnAutorepeatBack)
{
    struct Row
    {
        const char *name;
        bool own; // whether the user had Menu repeat
        bool cutConnection;
    };
    const auto restoreDefault = qScopeGuard([] { (void)setMenuKeyRepeats(true); });
    for (const Row &row :
         {Row{"killed while Menu repeated", true, false}, Row{"killed while Menu did not repeat", false, false},
          Row{"display connection cut while Menu repeated", true, true}}) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(setMenuKeyRepeats(row.own));
        ASSERT_NO_FATAL_FAILURE(startAndShow());
        ASSERT_TRUE(waitFor([] { return !menuKeyRepeats(); })) << "Menu repeats for nobody while the overlay shows";
        if (row.cutConnection) {
            ASSERT_TRUE(xdotool({QStringLiteral("windowkill"), QString::number(focusedWindow())}));
            if (!m_inkora.waitForFinished(20000))
                m_inkora.kill(); // lives on without its windows: the test is about the next start
        } else {
            m_inkora.kill();
        }
        ASSERT_TRUE(m_inkora.state() == QProcess::NotRunning || m_inkora.waitForFinished(20000));
        (void)output();
        m_output.clear();

        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(waitFor([&] { return output().contains("finishAppLaunching"); }, 120000));
        EXPECT_TRUE(waitFor([&] { return menuKeyRepeats() == row.own; })) << "the start gives it back";
        ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); }, [this] { return overlayShown(); }));
        ASSERT_TRUE(waitFor([] { return !menuKeyRepeats(); }));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
        ASSERT_TRUE(waitFor([&] { return !overlayShown(); })) << "the shortcut hides the overlay";
        waitUntilIdle(m_inkora.processId());
        EXPECT_EQ(menuKeyRepeats(), row.own) << "hidden, the overlay gives the user's own setting back";

        m_inkora.terminate();
        ASSERT_TRUE(m_inkora.waitForFinished(20000));
        EXPECT_EQ(menuKeyRepeats(), row.own) << "after a clean end";
        (void)output();
        m_output.clear();
    }
}

// While the overlay shows, the keys typed just after Menu goes down, before the program lets the keyboard go again
// (here it is stopped, as a busy program is late), reach the program that has the keyboard, and Menu does not.
TEST_F(WindowManagerKeyboardTest, KeysTypedBeforeTheProgramLetsMenuGoReachTheProgramWithTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(startAndShow());
    ASSERT_NO_FATAL_FAILURE(clickThroughTheOverlay(m_other.geometry().center()));
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == m_other.winId(); }))
        << "the focus is on " << focusedWindow() << ", not " << m_other.winId();
    waitUntilIdle(m_inkora.processId());
    ASSERT_EQ(focusedWindow(), m_other.winId());
    ASSERT_TRUE(overlayShown());
    m_other.typed.clear();
    m_other.menuPresses = 0;

    const auto pid = pid_t(m_inkora.processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
    const auto letGo = qScopeGuard([] { (void)xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")}); });
    ASSERT_TRUE(
        xdotool({QStringLiteral("keydown"), QStringLiteral("Menu"), QStringLiteral("type"), QStringLiteral("hi")}));
    ::kill(pid, SIGCONT);
    resume.dismiss();
    EXPECT_TRUE(waitFor([&] { return m_other.typed == QLatin1String("hi"); }))
        << "typed into the window: '" << qPrintable(m_other.typed) << "'";
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")}));
    waitUntilIdle(m_inkora.processId());
    EXPECT_EQ(m_other.menuPresses, 0) << "Menu's press reached the program";
}
