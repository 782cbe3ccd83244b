#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

// The program's keyboard under the window manager of the test's display (openbox, xfwm4 or IceWM), each of which
// hands the keyboard on in its own way when a window goes, and none of which knows the tool bar's window.
namespace {

/// Another program's window that keeps the text of the keys that reach it.
class KeyWindow final : public QWidget
{
public:
    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override { typed += event->text(); }
};

/// The window that has the input focus, as the X server tells.
quint64 focusedWindow()
{
    return runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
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

    /// Starts the program, shows the overlay by its shortcut and waits until the tool bar has the keyboard.
    void startAndShow()
    {
        ASSERT_TRUE(m_bus.isRunning());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        m_inkora.setProcessEnvironment(env);
        m_inkora.setProcessChannelMode(QProcess::MergedChannels);
        m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_inkora.waitForStarted(10000));
        ASSERT_TRUE(m_probe.isConnected());
        ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); }, [this] { return overlayShown(); }));
        ASSERT_TRUE(waitFor([&] { return toolPanelHasKeyboard(); })) << "the tool bar takes the keyboard";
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
                return w.geometry.width() == 60;
        }
        return false;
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
