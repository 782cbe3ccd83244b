#include "app/TakeOverRule.h"

#include "platform/fake/FakeRawInput.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/InkoraFixture.h"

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
    windows.setKeyboardHolder(platform::KeyboardHolder::AnotherProgram); // the user's presses go to another program
    windows.setForeignWindowUnderPointer(kOther);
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

} // namespace
