#include "platform/linux/XInputRawInput.h"

#include "platform/Keys.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class XInputRawInputTest : public InkoraFixture
{
};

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

} // namespace
