#include "app/TakeOverRule.h"

#include "platform/Keys.h"
#include "platform/fake/FakeRawInput.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/InkoraFixture.h"

#include <QMenu>

#include <vector>

namespace {

using platform::EventType;
using platform::FrontmostWindow;

constexpr quint64 kMain = 0x2a00007;
constexpr quint64 kDialog = 0x2a00042;
constexpr quint64 kLeader = 0x2a00001;
constexpr quint64 kOther = 0x2c00009;

struct KinRow
{
    const char *name;
    FrontmostWindow a;
    FrontmostWindow b;
    bool together;
};

const std::vector<KinRow> kKinRows = {
    {"OneProcess", {{}, 4242, kMain}, {{}, 4242, kDialog}, true},
    {"TwoProcesses", {{}, 4242, kMain}, {{}, 77, kOther}, false},
    {"NeitherNamesItsProcess", {{}, 0, kMain}, {{}, 0, kOther}, false},
    {"OneClientLeader", {{}, 0, kMain, kLeader}, {{}, 0, kDialog, kLeader}, true},
    {"LeaderIsTheOther", {{}, 0, kMain}, {{}, 0, kDialog, kMain}, true},
    {"OtherLeaders", {{}, 0, kMain, kLeader}, {{}, 0, kOther, kLeader + 1}, false},
    {"DialogOfTheOther", {{}, 0, kMain}, {{}, 0, kDialog, 0, kMain}, true},
    {"TheOtherIsItsDialog", {{}, 0, kDialog, 0, kMain}, {{}, 0, kMain}, true},
    {"DialogOfAThird", {{}, 0, kMain}, {{}, 0, kDialog, 0, kOther}, false},
    {"TwoUnnamedClassesAlike", {QStringLiteral("xterm"), 0, kMain}, {QStringLiteral("xterm"), 0, kOther}, false},
};

class TakeOverRuleKinTest : public testing::TestWithParam<KinRow>
{
};

TEST_P(TakeOverRuleKinTest, TellsWindowsOfOneProgramFromThoseOfAnother)
{
    EXPECT_EQ(inkora::TakeOverRule::ofOneProgram(GetParam().a, GetParam().b), GetParam().together);
    EXPECT_EQ(inkora::TakeOverRule::ofOneProgram(GetParam().b, GetParam().a), GetParam().together) << "either way";
}
INSTANTIATE_TEST_SUITE_P(All, TakeOverRuleKinTest, testing::ValuesIn(kKinRows),
                         [](const auto &info) { return std::string(info.param.name); });

using TakeOverRuleTest = InkoraFixture;

// Until the going of the window is heard, nothing orders the user's presses against it: a window found gone that the
// watch has not told of refuses another program's window, and hearing of it asks for the decision again.
TEST_F(TakeOverRuleTest, AGoingNotYetHeardRefusesAndAsksAgainOnceHeard)
{
    int asked = 0;
    inkora::TakeOverRule rule([&] { ++asked; });
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    windows.setForeignWindowUnderPointer(kOther); // the user's presses go to another program
    const FrontmostWindow shell{{}, 77, kOther};
    rule.record({{}, 4242, kMain});
    fakes().rawInput->postPress(EventType::KeyDown, 900); // before the going, read before it is heard
    EXPECT_TRUE(rule.mayTakeOver(shell)) << "on screen: the user's switch";

    windows.windowGoes(kMain, false, 1000);
    fakes().rawInput->postPress(EventType::LeftMouseDown, 1200); // after it
    EXPECT_TRUE(rule.mayTakeOver(shell)) << "its watch catches up with the going, then with the click after it";
    EXPECT_TRUE(rule.recordedWent());
    drainMainQueue();
    EXPECT_GE(asked, 1);

    rule.record({{}, 77, kOther});
    windows.windowGoes(kOther, false, 2000);
    rule.stop(); // nothing left to catch up with
    EXPECT_FALSE(rule.mayTakeOver({{}, 88, kDialog}));
    EXPECT_TRUE(rule.mayTakeOver({{}, 77, kDialog})) << "its own program's window";
}

// While a window is watched and has not gone, which is most of the time, the presses of normal use ask the window
// system nothing. Once it went, the presses after the going are weighed until one chooses: a key at no cost, a click by
// asking what lies under the pointer.
TEST_F(TakeOverRuleTest, OnlyThePressesThatCanDecideAskTheWindowSystem)
{
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    platform::FakeRawInput &input = *fakes().rawInput;
    windows.setForeignWindowUnderPointer(kOther);
    inkora::TakeOverRule rule([] {});
    rule.record({{}, 4242, kMain});
    for (quint32 time = 100; time < 2000; time += 100) {
        input.postPress(EventType::KeyDown, time, platform::kKeyA);
        input.postPress(EventType::LeftMouseDown, time + 50);
    }
    EXPECT_EQ(windows.pressQuestions(), 0) << "normal use";

    windows.windowGoes(kMain, true, 2000);
    EXPECT_EQ(windows.pressQuestions(), 0) << "the last press came before the going";
    input.postPress(EventType::LeftMouseDown, 1990); // before the going, read late
    EXPECT_EQ(windows.pressQuestions(), 0);
    windows.pressReachesUs(2100);
    input.postPress(EventType::KeyDown, 2100, platform::kKeyA); // into a window of ours
    EXPECT_EQ(windows.pressQuestions(), 0) << "keys ask nothing";
    EXPECT_FALSE(rule.mayTakeOver({{}, 77, kOther}));

    input.postPress(EventType::LeftMouseDown, 2200); // on the other program
    EXPECT_GT(windows.pressQuestions(), 0);
    EXPECT_TRUE(rule.mayTakeOver({{}, 77, kOther}));
    const int asked = windows.pressQuestions();
    input.postPress(EventType::LeftMouseDown, 2300);
    EXPECT_EQ(windows.pressQuestions(), asked) << "decided";
}

// The last press read before the going is heard came after the going: it is weighed as the going is heard, with what
// our windows held as it was read. Escape closed our menu since, which held the keyboard then. The end of a grab that
// moved the focus is weighed alike.
TEST_F(TakeOverRuleTest, APressReadBeforeTheGoingIsHeardIsWeighedWithWhatOursHeldAsItWasRead)
{
    struct Row
    {
        const char *what;
        EventType type;
        quint32 time;
        bool inOurMenu;
        bool chooses;
    };
    const Row rows[] = {
        {"a click on the other program", EventType::LeftMouseDown, 1100, false, true},
        {"a key in the other program", EventType::KeyDown, 1100, false, true},
        {"Escape in our menu, which it closed", EventType::KeyDown, 1100, true, false},
        {"a click in our menu over the other program", EventType::LeftMouseDown, 1100, true, false},
        {"a key made before the going", EventType::KeyDown, 900, false, false},
        {"a grab that moved the focus to the other program", EventType::GrabMovedFocus, 1100, false, true},
        {"a grab that moved the focus before the going", EventType::GrabMovedFocus, 900, false, false},
    };
    constexpr quint64 kOthersFrame = 0x200300;
    log().expectWarning(QStringLiteral("This plugin does not support grabbing the keyboard")); // offscreen
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    windows.setForeignWindowUnderPointer(kOther);
    windows.setClientIn(kOthersFrame, kOther);
    quint64 window = kMain;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        inkora::TakeOverRule rule([] {});
        rule.record({{}, 4242, ++window});
        {
            QMenu menu;
            menu.addAction(QStringLiteral("Show Inkora"));
            if (row.inOurMenu)
                menu.popup(QPoint(10, 10));
            platform::Event press;
            press.type = row.type;
            press.windowServerTime = row.time;
            press.keyCode = platform::kKeyEscape;
            press.windowNumber = qint64(kOthersFrame); // where a grab moved the focus
            press.fromSyntheticDevice = false;
            fakes().rawInput->post(press);
        }
        windows.windowGoes(window, true, 1000);
        EXPECT_EQ(rule.mayTakeOver({{}, 77, kOther}), row.chooses);
    }
}

// A dialog of the presentation closed and its main window holds the keys until the user chooses another program; then
// the window manager starts anew and takes the main window out of its frame for a moment. What the user did meanwhile
// counts once it is back: a click on another program chooses it, a click on ours or none leaves the keys held.
TEST_F(TakeOverRuleTest, APressMadeWhileTheWindowWasAwayCountsOnceItIsBack)
{
    struct Row
    {
        const char *what;
        bool press;
        bool onOurs;
        bool chooses;
    };
    const Row rows[] = {
        {"a click on the other program", true, false, true},
        {"a click on ours", true, true, false},
        {"no press", false, false, false},
    };
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    windows.setForeignWindowUnderPointer(kOther);
    const FrontmostWindow shell{{}, 77, kOther};
    quint32 time = 1000;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        inkora::TakeOverRule rule([] {});
        rule.record({{}, 4242, kDialog});
        windows.windowGoes(kDialog, true, time);
        rule.record({{}, 4242, kMain});
        ASSERT_FALSE(rule.mayTakeOver(shell)) << "held";

        windows.windowGoes(kMain, true, time + 1000); // out of its frame
        if (row.onOurs)
            windows.pressReachesUs(time + 1100);
        if (row.press)
            fakes().rawInput->postPress(EventType::LeftMouseDown, time + 1100);
        windows.windowComesBack(kMain); // in a new frame
        ASSERT_TRUE(rule.cameBack());
        EXPECT_FALSE(rule.recordedWent());
        EXPECT_EQ(rule.mayTakeOver(shell), row.chooses);

        windows.windowComesBack(kDialog); // the next row's
        time += 10000;
    }
}

// The window went from the screen while its watch was broken: a window of another program that took its id since is
// on screen, and only a watch that still hears the window system tells the two apart.
TEST_F(TakeOverRuleTest, AWindowWhoseWatchBrokeIsNeverTakenToBeBack)
{
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "the watch broke" : "the watch hears");
        inkora::TakeOverRule rule([] {});
        rule.record({{}, 4242, kMain});
        if (broken)
            windows.breakProgramMonitors();
        windows.windowGoes(kMain, true, 1000);
        if (broken)
            windows.tellWindowDestroyed(kMain); // heard by no watch
        windows.windowComesBack(kMain);
        EXPECT_EQ(rule.cameBack(), !broken);
        EXPECT_EQ(rule.recordedWent(), broken);
    }
}

// A watch of the going that broke never tells of it: as where the going cannot be watched at all, the user's presses
// count from the moment the window is seen gone, or the keys would wait for good for a going nobody tells.
TEST_F(TakeOverRuleTest, AGoneWatchThatBrokeIsNoWatch)
{
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    windows.setForeignWindowUnderPointer(kOther); // the user's presses go to another program
    const FrontmostWindow shell{{}, 77, kOther};
    enum class Watch { Hears, None, Broke };
    for (const Watch watch : {Watch::Hears, Watch::None, Watch::Broke}) {
        SCOPED_TRACE(watch == Watch::Hears ? "the watch hears" : watch == Watch::None ? "no watch" : "the watch broke");
        windows.setWindowGoneWatchable(watch != Watch::None);
        inkora::TakeOverRule rule([] {});
        rule.record({{}, 4242, kMain});
        if (watch == Watch::Broke)
            windows.breakWindowGoneMonitors();
        windows.windowGoes(kMain, false, 1000);
        EXPECT_FALSE(rule.mayTakeOver(shell)) << "gone, and nobody chose yet";
        fakes().rawInput->postPress(EventType::LeftMouseDown, 1200);
        EXPECT_TRUE(rule.mayTakeOver(shell)) << "the user's click on the other program chose it";
        windows.windowComesBack(kMain);
    }
    windows.setWindowGoneWatchable(true);
}

} // namespace
