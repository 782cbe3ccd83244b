#include "app/StallRule.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using inkora::StallRule;
using namespace std::chrono_literals;

namespace {

// What the program has done by a second of the watch's: its moves and its threads' time, as a fake progress source.
struct Done
{
    std::uint64_t moves = 0;
    std::chrono::milliseconds cpu{};
};

struct Row
{
    const char *name;
    std::function<Done(int second)> doneBy;
    int stalledAt; // the second of the first look that finds the program stalled; -1: none within a minute
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

// The bound is 5 s; the watch looks once a second, and its first look is at second 0.
const std::vector<Row> kRows = {
    {"NothingEverMoves", [](int) { return Done{}; }, 5},
    {"ADiskThatTakesAPartEveryFourSeconds",
     [](int s) {
         return Done{std::uint64_t(s / 4), 0ms};
     },
     -1},
    {"ADiskThatStopsAfterTwelveSeconds",
     [](int s) {
         return Done{std::uint64_t(std::min(s, 12)), 0ms};
     },
     17},
    {"AMoveOnlyEverySixSeconds",
     [](int s) {
         return Done{std::uint64_t(s / 6), 0ms};
     },
     5},
    // A start that decodes a large roll, an encoding of drawings: threads that work without finishing anything.
    {"ThreadsWorkingAThirdOfTheTime",
     [](int s) {
         return Done{0, s * 333ms};
     },
     -1},
    {"ThreadsWorkingJustTheShare",
     [](int s) {
         return Done{0, s * 20ms};
     },
     -1},
    // A thread that wakes now and then to look whether a stuck write has ended.
    {"ThreadsWakingUnderTheShare",
     [](int s) {
         return Done{0, s * 19ms};
     },
     5},
    {"ThreadsThatStopWorkingAfterTenSeconds",
     [](int s) {
         return Done{0, std::min(s, 10) * 300ms};
     },
     15},
};

class StallRuleTest : public testing::TestWithParam<Row>
{
};

TEST_P(StallRuleTest, StallsOnlyOnceNothingMovedForTheBound)
{
    const Row &row = GetParam();
    const auto zero = std::chrono::steady_clock::time_point() + 1000s;
    const auto lookAt = [&](int second) {
        const Done done = row.doneBy(second);
        return StallRule::Look{zero + std::chrono::seconds(second), done.moves, done.cpu};
    };
    StallRule rule(5s);
    rule.start(lookAt(0));
    int stalledAt = -1;
    for (int second = 1; second <= 60 && stalledAt < 0; ++second) {
        if (rule.isStalled(lookAt(second)))
            stalledAt = second;
    }
    EXPECT_EQ(stalledAt, row.stalledAt);
    if (stalledAt > 0)
        EXPECT_EQ(rule.stillFor(), 5s);
}

INSTANTIATE_TEST_SUITE_P(All, StallRuleTest, testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Looks far apart (a watch that was itself held up): a move seen at a late look counts, however long ago the last one
// was, and a look right after another finds no work in no time.
TEST(StallRuleLooksTest, ALateLookThatSeesAMoveFindsTheProgramMoving)
{
    const auto zero = std::chrono::steady_clock::time_point() + 1000s;
    StallRule rule(5s);
    rule.start({zero, 7, 100ms});
    EXPECT_FALSE(rule.isStalled({zero + 9s, 8, 100ms}));
    EXPECT_FALSE(rule.isStalled({zero + 9s, 8, 100ms}));
    EXPECT_EQ(rule.stillFor(), 0s);
    EXPECT_TRUE(rule.isStalled({zero + 14s, 8, 100ms}));
    EXPECT_TRUE(rule.isStalled({zero + 14s, 8, 100ms})) << "a second look at once";
}

} // namespace
