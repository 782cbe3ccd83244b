#include "app/AppDelegate.h"
#include "platform/Services.h"
#include "platform/linux/LinuxServices.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

// The delegate on the real Linux services of this X server, with or without the redo command's handler: a shortcut
// whose command has no handler is not grabbed while the overlay is shown, so its keystroke reaches the program that
// has the keyboard.

namespace {

// Keycodes of the US evdev keymap the virtual X server starts with.
constexpr xcb_keycode_t kZ = 52;
constexpr std::uint16_t kCtrl = XCB_MOD_MASK_CONTROL;
constexpr std::uint16_t kCtrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;

/// Whether some client grabs the combination on the root window: a grab of it through a connection of our own is
/// refused. A grab we get is given back at once.
bool grabbedByAClient(xcb_keycode_t keycode, std::uint16_t modifiers)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto cookie =
        xcb_grab_key_checked(connection, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t *error = xcb_request_check(connection, cookie);
    const bool refused = error != nullptr;
    std::free(error);
    xcb_disconnect(connection); // gives back a grab we got
    return refused;
}

/// Another program with the keyboard: xev, whose presses of Z are read from what it prints.
class KeyCatcher
{
public:
    KeyCatcher()
    {
        m_xev.start(QStringLiteral("xev"), {QStringLiteral("-event"), QStringLiteral("keyboard"),
                                            QStringLiteral("-name"), QStringLiteral("KeyCatcher")});
    }
    ~KeyCatcher()
    {
        m_xev.kill();
        m_xev.waitForFinished(10000);
    }
    KeyCatcher(const KeyCatcher &) = delete;
    KeyCatcher &operator=(const KeyCatcher &) = delete;

    /// Gives xev's window the keyboard.
    bool takeTheKeyboard()
    {
        if (!m_xev.waitForStarted(10000))
            return false;
        QList<quint64> windows;
        if (!QTest::qWaitFor(
                [&] {
                    return !(windows = searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^KeyCatcher$")}))
                                .isEmpty();
                },
                30000))
            return false;
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(windows.first())});
    }

    /// The modifier state of every press of Z that reached xev, in order.
    QList<std::uint16_t> zPresses()
    {
        m_output += m_xev.readAllStandardOutput();
        static const QRegularExpression press(
            QStringLiteral("KeyPress event[^\\n]*\\n[^\\n]*\\n\\s*state 0x([0-9a-f]+), keycode %1 ").arg(kZ));
        QList<std::uint16_t> states;
        for (auto it = press.globalMatch(QString::fromLatin1(m_output)); it.hasNext();)
            states << std::uint16_t(it.next().captured(1).toUInt(nullptr, 16));
        return states;
    }

private:
    QProcess m_xev;
    QByteArray m_output;
};

class Delegate final : public AppDelegate
{
public:
    void removeHandler(const QString &action) { setActionHandler(action, nullptr); }
};

struct Row
{
    const char *name;
    bool redoHandled;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}

} // namespace

class CommandWithoutHandlerX11Test : public InkoraFixture, public testing::WithParamInterface<Row>
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // What this machine lacks (audio, an Avahi daemon on this bus) is logged by the real services.
        for (const char *line : {"PulseAudioService", "ServiceBrowser:", "netServiceBrowser:didNotSearch"})
            log().expectWarning(QString::fromLatin1(line));
        platform::uninstall();
        ASSERT_TRUE(platform::install(platform::makeLinuxServices()));
        m_delegate = std::make_unique<Delegate>();
        m_delegate->prepareUserDefaults();
    }
    void TearDown() override
    {
        (void)xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("alt"), QStringLiteral("ctrl"),
                       QStringLiteral("shift")});
        m_delegate.reset();
        platform::shutDown(); // while the X connection still works
        InkoraFixture::TearDown();
    }

    std::unique_ptr<Delegate> m_delegate;
};

TEST_P(CommandWithoutHandlerX11Test, ItsShortcutIsNotGrabbedAndTheKeystrokeReachesTheProgramWithTheKeyboard)
{
    const bool redoHandled = GetParam().redoHandled;
    if (!redoHandled)
        m_delegate->removeHandler(QStringLiteral("redoWithEvent:"));
    m_delegate->registerCommonShortCuts();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+alt+d")}));
    ASSERT_TRUE(waitFor([this] { return m_delegate->isActiveAndShown(); })) << "the overlay shows";

    EXPECT_TRUE(grabbedByAClient(kZ, kCtrl)) << "Ctrl+Z (undo) is grabbed while the overlay shows";
    EXPECT_EQ(grabbedByAClient(kZ, kCtrlShift), redoHandled) << "Ctrl+Shift+Z (redo)";

    KeyCatcher catcher;
    ASSERT_TRUE(catcher.takeTheKeyboard());
    // Undo first: had it reached xev, it would come before redo.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z"), QStringLiteral("ctrl+shift+z")}));
    if (redoHandled) {
        // Nothing may arrive; a key nobody grabs shows when everything typed before it has been delivered.
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("z")}));
        ASSERT_TRUE(waitFor([&] { return catcher.zPresses().contains(0); }));
        EXPECT_EQ(catcher.zPresses(), QList<std::uint16_t>{0}) << "both combinations went to the overlay";
    } else {
        ASSERT_TRUE(waitFor([&] { return !catcher.zPresses().isEmpty(); })) << "Ctrl+Shift+Z reaches xev";
        EXPECT_EQ(catcher.zPresses(), QList<std::uint16_t>{kCtrlShift}) << "Ctrl+Z does not";
    }
}

INSTANTIATE_TEST_SUITE_P(Redo, CommandWithoutHandlerX11Test,
                         testing::Values(Row{"WithoutHandler", false}, Row{"WithHandler", true}),
                         [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });
