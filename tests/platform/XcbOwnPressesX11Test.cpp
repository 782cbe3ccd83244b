#include "platform/Keys.h"
#include "platform/linux/XInputRawInput.h"
#include "platform/linux/XcbHotKeys.h"
#include "platform/linux/XcbOwnPresses.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbDisplay.h"

#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

// The presses that reached a window of ours, told by their server time whichever of Qt and the raw input reads them
// first.
namespace {

using platform::EventType;

/// Another program's window, on a connection of its own, that can take the keyboard.
class OtherProgramWindow
{
public:
    OtherProgramWindow()
    {
        m_connection = connectToDisplay(m_root);
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 500, 100, 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_connection, m_window);
        takeKeyboard();
    }
    ~OtherProgramWindow() { xcb_disconnect(m_connection); }
    OtherProgramWindow(const OtherProgramWindow &) = delete;
    OtherProgramWindow &operator=(const OtherProgramWindow &) = delete;

    void takeKeyboard()
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, m_window, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    [[nodiscard]] QPoint centre() const { return {600, 200}; }

private:
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    xcb_window_t m_window = 0;
};

class XcbOwnPressesX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_TRUE(x11 && x11->connection());
        m_presses = std::make_unique<platform::XcbOwnPresses>(x11->connection());
        m_input = platform::XInputRawInput::create();
        ASSERT_TRUE(m_input);
        m_monitor =
            m_input->addMonitor(platform::eventMask(EventType::KeyDown) | platform::eventMask(EventType::LeftMouseDown),
                                [this](const platform::Event &e) { m_read.push_back(e); });
        ASSERT_TRUE(m_monitor);
    }

    /// Makes a press with xdotool and waits for its raw event; the event, or an empty one with a failure.
    platform::Event press(const QStringList &xdotoolArguments)
    {
        const std::size_t before = m_read.size();
        if (!xdotool(xdotoolArguments) || !waitFor([&] { return m_read.size() > before; })) {
            ADD_FAILURE() << "no raw press";
            return {};
        }
        return m_read.back();
    }
    [[nodiscard]] bool reached(const platform::Event &e) const
    {
        return m_presses->reached(e.type, e.keyCode, e.windowServerTime);
    }

    std::unique_ptr<platform::XcbOwnPresses> m_presses;
    std::unique_ptr<platform::XInputRawInput> m_input;
    std::unique_ptr<platform::RawInput::Monitor> m_monitor;
    std::vector<platform::Event> m_read;
};

TEST_F(XcbOwnPressesX11Test, KnowsThePressesThatReachedOurWindowsByFocusPointerOrGrab)
{
    QWidget ours;
    ours.setGeometry(100, 100, 200, 200);
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours, 10000));
    OtherProgramWindow other;

    const platform::Event typedElsewhere = press({QStringLiteral("key"), QStringLiteral("a")});
    ASSERT_TRUE(movePointer(other.centre()));
    const platform::Event clickedElsewhere = press({QStringLiteral("click"), QStringLiteral("1")});

    // Our menu grabs the keyboard and the pointer; the other program keeps the focus.
    QMenu menu;
    menu.addAction(QStringLiteral("Show Inkora"));
    menu.popup(QPoint(120, 120));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, 10000));
    const platform::Event escape = press({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor([&] { return !menu.isVisible(); })) << "Escape reached the menu";

    ASSERT_TRUE(movePointer(QPoint(200, 200)));
    const platform::Event clickedOnOurs = press({QStringLiteral("click"), QStringLiteral("1")});
    ours.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == ours.windowHandle(); }));
    const platform::Event typedIntoOurs = press({QStringLiteral("key"), QStringLiteral("b")});

    // Qt reads its input in order: once it has the last press, it has had the others.
    ASSERT_TRUE(waitFor([&] { return reached(typedIntoOurs); }));
    EXPECT_TRUE(reached(escape));
    EXPECT_TRUE(reached(clickedOnOurs));
    EXPECT_FALSE(reached(typedElsewhere));
    EXPECT_FALSE(reached(clickedElsewhere));
    platform::Event anotherKey = typedIntoOurs;
    anotherKey.keyCode = escape.keyCode;
    EXPECT_FALSE(reached(anotherKey)) << "another key in the same millisecond";
}

// A shortcut of ours is a passive grab on the root window, whose key reaches Qt and no window of ours: it reached us
// all the same, though another program keeps the focus. The program sets its shortcuts up after the record of
// presses, as here.
TEST_F(XcbOwnPressesX11Test, KnowsTheKeyOfAShortcutOfOurs)
{
    OtherProgramWindow other;
    platform::XcbHotKeys hotKeys;
    int handled = 0;
    ASSERT_TRUE(hotKeys.installHandler([&](const platform::HotKeyPress &) { ++handled; }));
    constexpr std::uint32_t kCommandAndOption = 0x100 | 0x800;
    const auto shortcut = hotKeys.registerHotKey(platform::kKeyD, kCommandAndOption, 0x4D524B4F, 1);
    ASSERT_TRUE(shortcut.ok) << shortcut.errorCode;

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+d")}));
    ASSERT_TRUE(waitFor([&] { return handled == 1; })) << "the shortcut acts";
    const auto d = std::find_if(m_read.begin(), m_read.end(), [](const platform::Event &e) {
        return e.type == EventType::KeyDown && e.keyCode == platform::kKeyD;
    });
    ASSERT_NE(d, m_read.end()) << "the raw input read the shortcut's key";
    EXPECT_TRUE(reached(*d));
}

} // namespace
