#include "platform/linux/XInputRawInput.h"

#include "platform/Keys.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

class XInputRawInputTest : public InkoraFixture
{
};

/// A window that has the keyboard and keeps what reaches it.
class TypedInto final : public QWidget
{
public:
    QString typed;
    int menuPresses = 0;

    void showWithTheKeyboard()
    {
        setGeometry(100, 100, 200, 200);
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this, 10000));
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Menu)
            ++menuPresses;
        typed += event->text();
    }
};

/// Another keyboard on the display, as a person's: a master device of its own, whose presses come from its own XTest
/// device, never from the one this process sends through. Its keyboard has no window, so that its keys reach none.
class AnotherKeyboard
{
public:
    AnotherKeyboard() : m_name(QByteArray("inkora-test-") + QByteArray::number(QCoreApplication::applicationPid()))
    {
        m_connection = xcb_connect(nullptr, nullptr);
        struct
        {
            xcb_input_add_master_t head;
            char name[64];
        } add{};
        const auto length = std::uint16_t(m_name.size());
        add.head.type = XCB_INPUT_HIERARCHY_CHANGE_TYPE_ADD_MASTER;
        add.head.len = std::uint16_t((sizeof add.head + (length + 3) / 4 * 4) / 4);
        add.head.name_len = length;
        add.head.send_core = 1;
        add.head.enable = 1;
        std::memcpy(add.name, m_name.constData(), length);
        std::free(xcb_request_check(
            m_connection, xcb_input_xi_change_hierarchy_checked(
                              m_connection, 1, reinterpret_cast<const xcb_input_hierarchy_change_t *>(&add))));
        const std::unique_ptr<xcb_input_xi_query_device_reply_t, decltype(&std::free)> devices(
            xcb_input_xi_query_device_reply(
                m_connection, xcb_input_xi_query_device(m_connection, XCB_INPUT_DEVICE_ALL_MASTER), nullptr),
            &std::free);
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); devices && it.rem;
             xcb_input_xi_device_info_next(&it)) {
            const QByteArray name(xcb_input_xi_device_info_name(it.data),
                                  xcb_input_xi_device_info_name_length(it.data));
            if (name == m_name + " pointer")
                m_pointer = it.data->deviceid;
            else if (name == m_name + " keyboard")
                m_keyboard = it.data->deviceid;
        }
        if (!m_pointer || !m_keyboard)
            return;
        // This connection's synthetic input goes through the new devices.
        xcb_input_xi_set_client_pointer(m_connection, XCB_NONE, m_pointer);
        xcb_input_xi_set_focus(m_connection, XCB_NONE, XCB_CURRENT_TIME, m_keyboard);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    ~AnotherKeyboard()
    {
        if (m_pointer) {
            xcb_input_remove_master_t remove{XCB_INPUT_HIERARCHY_CHANGE_TYPE_REMOVE_MASTER,
                                             std::uint16_t(sizeof(xcb_input_remove_master_t) / 4),
                                             m_pointer,
                                             XCB_INPUT_CHANGE_MODE_FLOAT,
                                             0,
                                             0,
                                             0};
            std::free(xcb_request_check(
                m_connection, xcb_input_xi_change_hierarchy_checked(
                                  m_connection, 1, reinterpret_cast<const xcb_input_hierarchy_change_t *>(&remove))));
        }
        xcb_disconnect(m_connection);
    }
    AnotherKeyboard(const AnotherKeyboard &) = delete;
    AnotherKeyboard &operator=(const AnotherKeyboard &) = delete;

    [[nodiscard]] bool isThere() const { return m_pointer && m_keyboard; }

    void type(quint8 x11Key)
    {
        for (const quint8 type : {quint8(XCB_KEY_PRESS), quint8(XCB_KEY_RELEASE)})
            xcb_test_fake_input(m_connection, type, x11Key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    QByteArray m_name;
    xcb_connection_t *m_connection = nullptr;
    xcb_input_device_id_t m_pointer = 0;
    xcb_input_device_id_t m_keyboard = 0;
};

// A person's press of the key this process has just typed, read before ours comes back, is the person's: presses are
// told apart by the device they come from, not by their key.
TEST_F(XInputRawInputTest, APersonsPressOfTheKeyWeTypedIsNeverTakenForOurs)
{
    auto input = platform::XInputRawInput::create();
    ASSERT_TRUE(input);
    std::vector<std::pair<quint16, bool>> keys; // key code, ours
    auto monitor = input->addMonitor(platform::eventMask(platform::EventType::KeyDown),
                                     [&](const platform::Event &e) { keys.emplace_back(e.keyCode, e.sentByUs); });
    ASSERT_TRUE(monitor);
    AnotherKeyboard person;
    ASSERT_TRUE(person.isThere());
    const quint32 right = platform::x11KeyCodeFromKeyCode(platform::kKeyRightArrow);

    input->expectSentPress(platform::EventType::KeyDown, platform::kKeyRightArrow);
    person.type(quint8(right));
    // Ours, through the device this process sends through, as xdotool sends.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Right")}));
    ASSERT_TRUE(waitFor([&] { return keys.size() >= 2; })) << keys.size();
    const std::vector<std::pair<quint16, bool>> expected{{platform::kKeyRightArrow, false},
                                                         {platform::kKeyRightArrow, true}};
    EXPECT_EQ(keys, expected);
}

TEST_F(XInputRawInputTest, KeysModifiersWheelNotchesAndButtonsArriveFromTheServer)
{
    auto input = platform::XInputRawInput::create();
    ASSERT_TRUE(input);
    std::vector<platform::Event> events;
    auto monitor = input->addMonitor(platform::kRawInputTypes, [&](const platform::Event &e) { events.push_back(e); });
    ASSERT_TRUE(monitor);

    EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("shift+a")}));
    EXPECT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    EXPECT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("7")}));
    // A device's motion, as XTest makes it (a warped pointer makes no raw motion). Moved again while none has
    // arrived: on a busy server the motion selection may take effect after the first moves.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    int step = 0;
    const auto move = [&] {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, 300 + 10 * (step % 2), 200, 0);
        ++step;
        xcb_flush(c);
    };
    move();
    move();
    const bool arrived = waitFor([&] {
        const bool moved = std::any_of(events.begin(), events.end(),
                                       [](const auto &e) { return e.type == platform::EventType::MouseMoved; });
        if (!moved)
            move();
        return std::count_if(events.begin(), events.end(),
                             [](const auto &e) { return e.type == platform::EventType::ScrollWheel; }) == 2 &&
               moved;
    });
    xcb_disconnect(c);
    ASSERT_TRUE(arrived) << [&] {
        std::string types;
        for (const auto &e : events)
            types += std::to_string(int(e.type)) + " ";
        return types;
    }();

    const auto first = [&](platform::EventType type) {
        return *std::find_if(events.begin(), events.end(), [type](const auto &e) { return e.type == type; });
    };
    EXPECT_TRUE(first(platform::EventType::FlagsChanged).modifierFlags & platform::kShiftFlag);
    const platform::Event key = first(platform::EventType::KeyDown);
    EXPECT_EQ(key.keyCode, platform::kKeyA);
    EXPECT_TRUE(key.modifierFlags & platform::kShiftFlag) << "the modifiers held come with every event";
    std::vector<std::pair<double, double>> notches;
    for (const auto &e : events) {
        if (e.type == platform::EventType::ScrollWheel)
            notches.emplace_back(e.deltaX, e.deltaY);
    }
    EXPECT_EQ(notches, (std::vector<std::pair<double, double>>{{0, 1}, {-1, 0}})) << "up, then right";

    monitor->suspend();
    events.clear();
    EXPECT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_TRUE(events.empty()) << "suspended";
}

// Modifiers that go up or down while nobody listens are not seen as events; the first events after listening starts
// again carry the modifiers really held, not those held when the last listener went.
TEST_F(XInputRawInputTest, ModifiersChangedWhileNobodyListenedAreHeldAsTheKeyboardHasThem)
{
    auto input = platform::XInputRawInput::create();
    ASSERT_TRUE(input);
    std::vector<platform::Event> events;
    const auto record = [&](const platform::Event &e) { events.push_back(e); };
    const auto keyDownOfA = [&]() -> const platform::Event * {
        const auto it = std::find_if(events.begin(), events.end(), [](const platform::Event &e) {
            return e.type == platform::EventType::KeyDown && e.keyCode == platform::kKeyA;
        });
        return it == events.end() ? nullptr : &*it;
    };
    const auto cleanUp = qScopeGuard([] {
        (void)xdotool(
            {QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("keyup"), QStringLiteral("alt")});
    });

    auto monitor = input->addMonitor(platform::kRawInputTypes, record);
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("super")}));
    ASSERT_TRUE(waitFor([&] {
        return std::any_of(events.begin(), events.end(), [](const platform::Event &e) {
            return e.type == platform::EventType::FlagsChanged && (e.modifierFlags & platform::kControlFlag);
        });
    })) << "Super is seen held";
    monitor.reset();

    // Nobody listens: Super goes up and Alt goes down.
    ASSERT_TRUE(
        xdotool({QStringLiteral("keyup"), QStringLiteral("super"), QStringLiteral("keydown"), QStringLiteral("alt")}));
    events.clear();
    monitor = input->addMonitor(platform::kRawInputTypes, record);
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("a")}));
    ASSERT_TRUE(waitFor([&] { return keyDownOfA() != nullptr; }));

    EXPECT_EQ(keyDownOfA()->modifierFlags & (platform::kControlFlag | platform::kOptionFlag),
              quint64(platform::kOptionFlag));
}

// The Menu key stands for Function: while it is reserved its press and autorepeat reach no window, the keys typed while
// it is held still do, and the monitors see it go down and up. Unreserved, it is the window's again, autorepeat too.
TEST_F(XInputRawInputTest, AReservedMenuKeyReachesNoWindowWhileTheKeysTypedWithItDo)
{
    // A program killed on this display while it held Menu left the key without autorepeat: start from the default.
    ASSERT_TRUE(setMenuKeyRepeats(true));
    auto input = platform::XInputRawInput::create();
    ASSERT_TRUE(input);
    std::vector<quint64> flags;
    auto monitor = input->addMonitor(platform::eventMask(platform::EventType::FlagsChanged),
                                     [&](const platform::Event &e) { flags.push_back(e.modifierFlags); });
    ASSERT_TRUE(monitor);
    auto reservation = input->reserveFunctionKey();
    ASSERT_TRUE(reservation);
    const auto cleanUp = qScopeGuard([] { (void)xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")}); });
    TypedInto window;
    ASSERT_NO_FATAL_FAILURE(window.showWithTheKeyboard());
    const auto seen = [&](bool function) {
        return !flags.empty() && ((flags.back() & platform::kFunctionFlag) != 0) == function;
    };

    QElapsedTimer held;
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("Menu")}));
    held.start();
    ASSERT_TRUE(waitFor([&] { return seen(true); })) << "Menu is seen held";
    QTest::qWait(std::max(0, autorepeatTwiceMs() - int(held.elapsed()))); // Menu repeats until another key goes down
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("hi")}));
    EXPECT_TRUE(waitFor([&] { return window.typed == QLatin1String("hi"); })) << qPrintable(window.typed);
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")}));
    ASSERT_TRUE(waitFor([&] { return seen(false); })) << "Menu is seen let go";
    EXPECT_EQ(window.menuPresses, 0) << "neither the press nor its autorepeat reaches the window";

    reservation.reset();
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("Menu")}));
    EXPECT_TRUE(waitFor([&] { return window.menuPresses >= 2; }))
        << "unreserved, Menu is the window's again, and repeats";
}

// The keys typed after Menu's press and before the program lets the grab go, as when it is busy, wait for it and reach
// the window that has the keyboard.
TEST_F(XInputRawInputTest, KeysTypedBeforeTheGrabOfMenuIsLetGoReachTheWindow)
{
    auto input = platform::XInputRawInput::create();
    ASSERT_TRUE(input);
    auto monitor = input->addMonitor(platform::eventMask(platform::EventType::FlagsChanged), [](const auto &) {});
    auto reservation = input->reserveFunctionKey();
    ASSERT_TRUE(reservation);
    const auto cleanUp = qScopeGuard([] { (void)xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")}); });
    TypedInto window;
    ASSERT_NO_FATAL_FAILURE(window.showWithTheKeyboard());

    // No event is read in between: the grab that Menu's press started is still on as the keys come.
    ASSERT_TRUE(
        xdotool({QStringLiteral("keydown"), QStringLiteral("Menu"), QStringLiteral("type"), QStringLiteral("hi")}));
    EXPECT_TRUE(waitFor([&] { return window.typed == QLatin1String("hi"); })) << qPrintable(window.typed);
    EXPECT_EQ(window.menuPresses, 0);
}

// Menu repeats for nobody while one program reserves it. Another start on the display meanwhile leaves it so, and the
// first gives the user's own setting back as it lets Menu go, whether Menu repeated or not.
TEST_F(XInputRawInputTest, MenuRepeatsAsTheUserHadItOnceLetGoAndAStartMeanwhileLeavesItOff)
{
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "Menu repeated" : "Menu did not repeat");
        ASSERT_TRUE(setMenuKeyRepeats(own));
        auto first = platform::XInputRawInput::create();
        ASSERT_TRUE(first);
        auto reservation = first->reserveFunctionKey();
        ASSERT_TRUE(reservation);
        EXPECT_FALSE(menuKeyRepeats()) << "reserved";

        auto second = platform::XInputRawInput::create();
        ASSERT_TRUE(second);
        EXPECT_FALSE(menuKeyRepeats()) << "the first still holds Menu";
        second.reset();
        EXPECT_FALSE(menuKeyRepeats());

        reservation.reset();
        EXPECT_EQ(menuKeyRepeats(), own) << "let go";
    }
    ASSERT_TRUE(setMenuKeyRepeats(true));
}

// Menu is the key that types it in the server's keymap, whichever keycode that is, and the reservation follows it to
// another key when the keymap changes: that key's press reaches no window and stands for Function, its autorepeat is
// off, and the key that was Menu before repeats again.
TEST_F(XInputRawInputTest, MenuIsTheKeyThatTypesItAndTheReservationFollowsItToAnotherKey)
{
    const quint8 before = menuKeycode();
    ASSERT_NE(before, 0);
    const quint8 moved = freeKeycode();
    ASSERT_NE(moved, 0);
    // The display serves the next tests with the keymap and the autorepeat it started with.
    const auto restore = qScopeGuard([&] {
        (void)xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")});
        EXPECT_TRUE(run(QStringLiteral("setxkbmap"), {QStringLiteral("us")}));
        EXPECT_TRUE(setKeyRepeats(before, true));
        EXPECT_TRUE(setKeyRepeats(moved, true));
    });
    ASSERT_TRUE(setKeyRepeats(before, true));
    ASSERT_TRUE(setKeyRepeats(moved, true));
    auto input = platform::XInputRawInput::create();
    ASSERT_TRUE(input);
    std::vector<platform::Event> flags;
    auto monitor = input->addMonitor(platform::eventMask(platform::EventType::FlagsChanged),
                                     [&](const platform::Event &e) { flags.push_back(e); });
    ASSERT_TRUE(monitor);
    auto reservation = input->reserveFunctionKey();
    ASSERT_TRUE(reservation);
    ASSERT_FALSE(keyRepeats(before)) << "reserved";

    ASSERT_TRUE(run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode %1 =").arg(before),
                                                QStringLiteral("-e"), QStringLiteral("keycode %1 = Menu").arg(moved)}));
    ASSERT_EQ(menuKeycode(), moved);
    EXPECT_TRUE(waitFor([&] { return keyRepeats(before) && !keyRepeats(moved); }))
        << "the reservation moves with Menu: key " << int(before) << " repeats again, key " << int(moved) << " not";

    TypedInto window;
    ASSERT_NO_FATAL_FAILURE(window.showWithTheKeyboard());
    const auto held = [&](bool function) {
        return !flags.empty() && ((flags.back().modifierFlags & platform::kFunctionFlag) != 0) == function;
    };
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("Menu")})); // on the key that types it now
    ASSERT_TRUE(waitFor([&] { return held(true); })) << "Menu is seen held";
    EXPECT_EQ(flags.back().keyCode, platform::kKeyFunction);
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("hi")}));
    EXPECT_TRUE(waitFor([&] { return window.typed == QLatin1String("hi"); })) << qPrintable(window.typed);
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("Menu")}));
    ASSERT_TRUE(waitFor([&] { return held(false); })) << "Menu is seen let go";
    EXPECT_EQ(window.menuPresses, 0) << "Menu's press reaches no window";

    reservation.reset();
    EXPECT_TRUE(keyRepeats(moved)) << "let go";
}

/// Another program's menu: a window of its own that holds the keyboard while the focus stays where it was.
class AnotherProgramsMenu
{
public:
    AnotherProgramsMenu()
    {
        m_connection = connectToDisplay(m_root);
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 600, 10, 40, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                          &overrideRedirect);
        xcb_map_window(m_connection, m_window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~AnotherProgramsMenu() { xcb_disconnect(m_connection); }
    AnotherProgramsMenu(const AnotherProgramsMenu &) = delete;
    AnotherProgramsMenu &operator=(const AnotherProgramsMenu &) = delete;

    /// Whether the grab is held once this returns.
    bool grabKeyboard()
    {
        const std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
            xcb_grab_keyboard_reply(m_connection,
                                    xcb_grab_keyboard(m_connection, 0, m_window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &std::free);
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    void ungrabKeyboard()
    {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    /// The key that opens it, whatever the modifiers: its press sets off a grab of the keyboard, which its release
    /// ends.
    bool grabKeyThatOpensIt(quint8 keycode)
    {
        const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(m_connection, xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_ANY, keycode,
                                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
            &std::free);
        return !error;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_window = 0;
};

// A key that another program's grab took went to no window by the focus, and the raw input says so for that key
// alone: the key before the grab and the one after it reached the window with the focus.
TEST_F(XInputRawInputTest, AKeyThatAnotherProgramsGrabTookIsMarkedSoAndNoOther)
{
    TypedInto focused;
    ASSERT_NO_FATAL_FAILURE(focused.showWithTheKeyboard());
    auto input = platform::XInputRawInput::create();
    ASSERT_TRUE(input);
    std::vector<std::pair<quint16, bool>> keys; // key code, grabbed
    auto monitor = input->addMonitor(platform::eventMask(platform::EventType::KeyDown), [&](const platform::Event &e) {
        keys.emplace_back(e.keyCode, e.keyboardGrabbed);
    });
    ASSERT_TRUE(monitor);
    AnotherProgramsMenu menu;

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("a")}));
    ASSERT_TRUE(menu.grabKeyboard());
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    menu.ungrabKeyboard();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("b")}));
    ASSERT_TRUE(waitFor([&] { return keys.size() >= 3; })) << keys.size();
    const std::vector<std::pair<quint16, bool>> expected{
        {platform::kKeyA, false}, {platform::kKeyEscape, true}, {platform::kKeyB, false}};
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(waitFor([&] { return focused.typed == QLatin1String("ab"); })) << focused.typed.toStdString();
}

// The key that sets off another program's grab (the window manager's Alt+Tab, or the key of its menu) went to that
// program, not to the window with the focus: it is marked as a key the grab took, and the keys around it are not.
TEST_F(XInputRawInputTest, AKeyThatSetsOffAnotherProgramsGrabIsMarkedSo)
{
    TypedInto focused;
    ASSERT_NO_FATAL_FAILURE(focused.showWithTheKeyboard());
    auto input = platform::XInputRawInput::create();
    ASSERT_TRUE(input);
    std::vector<std::pair<quint16, bool>> keys; // key code, grabbed
    auto monitor = input->addMonitor(platform::eventMask(platform::EventType::KeyDown), [&](const platform::Event &e) {
        keys.emplace_back(e.keyCode, e.keyboardGrabbed);
    });
    ASSERT_TRUE(monitor);
    AnotherProgramsMenu menu;
    ASSERT_TRUE(menu.grabKeyThatOpensIt(keycodeOf('g')));

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("g"), QStringLiteral("b")}));
    ASSERT_TRUE(waitFor([&] { return keys.size() >= 3; })) << keys.size();
    const std::vector<std::pair<quint16, bool>> expected{
        {platform::kKeyA, false}, {platform::kKeyG, true}, {platform::kKeyB, false}};
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(waitFor([&] { return focused.typed == QLatin1String("ab"); })) << focused.typed.toStdString();
}

/// Two other programs' windows, a shell and another one, and a window manager of the test's own over them, as the
/// display has none: it holds the keyboard as a switcher does, moves the focus, and answers the requests to configure
/// a window when the test says, after what it did before, as a window manager comes to each in its turn.
class ScriptedWindowManager
{
public:
    ScriptedWindowManager()
    {
        m_connection = connectToDisplay(m_root);
        m_shell = makeWindow(40, false);
        m_other = makeWindow(400, false);
        m_own = makeWindow(900, true);
        focus(m_shell);
    }
    ~ScriptedWindowManager() { xcb_disconnect(m_connection); }
    ScriptedWindowManager(const ScriptedWindowManager &) = delete;
    ScriptedWindowManager &operator=(const ScriptedWindowManager &) = delete;

    [[nodiscard]] std::uint32_t shell() const { return m_shell; }
    [[nodiscard]] std::uint32_t other() const { return m_other; }

    /// From now on it decides on the configuration of every window of the root; false where another does.
    bool manage()
    {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
            xcb_request_check(m_connection,
                              xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask)),
            &std::free);
        return !error;
    }
    bool grab()
    {
        const std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
            xcb_grab_keyboard_reply(
                m_connection,
                xcb_grab_keyboard(m_connection, 0, m_own, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                nullptr),
            &std::free);
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }
    void ungrab()
    {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }
    void focus(std::uint32_t window)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }
    /// Waits for a request to configure a window and grants it; false when none came.
    bool answer()
    {
        return waitFor([&] {
            while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection)) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
                if ((event->response_type & 0x7f) != XCB_CONFIGURE_REQUEST)
                    continue;
                const auto *request = reinterpret_cast<const xcb_configure_request_event_t *>(event.get());
                const std::uint32_t width = request->width;
                xcb_configure_window(m_connection, request->window, XCB_CONFIG_WINDOW_WIDTH, &width);
                xcb_flush(m_connection);
                return true;
            }
            return false;
        });
    }

private:
    std::uint32_t makeWindow(std::int16_t x, bool overrideRedirect)
    {
        const std::uint32_t window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {overrideRedirect ? 1u : 0u};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, x, 40, 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return window;
    }

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_shell = 0;
    std::uint32_t m_other = 0;
    std::uint32_t m_own = 0; // where it grabs the keyboard
};

// A grab tells where it moved the focus once the window manager has done with what came before its answer: the focus
// it gave after letting go of the keyboard (openbox, xfwm4) counts, so does the focus it left while holding it (IceWM),
// and the focus it moved back after letting go (IceWM's cancelled switcher) undoes that; a focus given after the
// answer is no grab's. Without a window manager the server answers at once.
TEST_F(XInputRawInputTest, AGrabTellsWhereItMovedTheFocusOnceTheWindowManagerIsDone)
{
    ScriptedWindowManager manager;
    auto input = platform::XInputRawInput::create();
    ASSERT_TRUE(input);
    std::vector<std::uint32_t> moved;
    auto monitor = input->addMonitor(platform::eventMask(platform::EventType::GrabMovedFocus),
                                     [&](const platform::Event &e) { moved.push_back(std::uint32_t(e.windowNumber)); });
    ASSERT_TRUE(monitor);
    const auto movedTo = [&](std::vector<std::uint32_t> windows) {
        return waitFor([&] { return moved.size() >= windows.size(); }) && moved == windows;
    };

    ASSERT_TRUE(manager.grab());
    manager.focus(manager.other());
    manager.ungrab();
    ASSERT_TRUE(movedTo({manager.other()})) << "without a window manager";

    ASSERT_TRUE(manager.manage());
    ASSERT_TRUE(manager.grab());
    manager.ungrab();
    manager.focus(manager.shell());
    ASSERT_TRUE(manager.answer());
    ASSERT_TRUE(movedTo({manager.other(), manager.shell()})) << "given after letting go";

    ASSERT_TRUE(manager.grab()); // the switcher cancelled
    manager.focus(manager.other());
    manager.ungrab();
    manager.focus(manager.shell());
    ASSERT_TRUE(manager.answer());
    ASSERT_TRUE(manager.grab()); // a menu closed, then the window manager's pick
    manager.ungrab();
    ASSERT_TRUE(manager.answer());
    manager.focus(manager.other());
    ASSERT_TRUE(manager.grab()); // a switch back
    manager.focus(manager.shell());
    manager.ungrab();
    ASSERT_TRUE(manager.answer());
    EXPECT_TRUE(movedTo({manager.other(), manager.shell(), manager.shell()})) << moved.size();
}

} // namespace
