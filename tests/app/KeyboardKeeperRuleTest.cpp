#include "app/KeyboardKeeperRule.h"

#include "platform/WindowSystem.h"

#include <gtest/gtest.h>

using inkora::KeyboardKeeperRule;
using Act = KeyboardKeeperRule::Act;
using Decision = KeyboardKeeperRule::Decision;
using State = KeyboardKeeperRule::State;
using platform::KeyboardHolder;

namespace {

constexpr double kStart = 1000.0; // seconds

} // namespace

// With no act of the user's since the overlay showed, the keyboard is taken back wherever it went but to us.
TEST(KeyboardKeeperRuleTest, WithoutAnActTheKeyboardIsTakenBackFromAnyoneButUs)
{
    KeyboardKeeperRule rule;
    rule.start();

    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::Ours, kStart), Decision::Leave);
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::Nobody, kStart + 1), Decision::TakeBack);
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram, kStart + 2), Decision::TakeBack);
    EXPECT_EQ(rule.state(), State::Keeping);
}

// A click elsewhere or the window switcher's combination: the program it brings keeps the keyboard, even one whose
// window comes a minute later, and again after the keyboard went to no window meanwhile; an act with us ends it.
TEST(KeyboardKeeperRuleTest, AChoiceElsewhereStandsUntilTheUserActsWithUs)
{
    KeyboardKeeperRule rule;
    rule.start();
    rule.userActed(Act::Elsewhere);

    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram, kStart + 60), Decision::Leave);
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::Nobody, kStart + 61), Decision::TakeBack) << "no window is no choice";
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram, kStart + 64), Decision::Leave);
    EXPECT_EQ(rule.state(), State::Chosen);

    rule.userActed(Act::WithUs); // a click on the tool bar, or a shortcut of ours
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram, kStart + 65), Decision::TakeBack);
    EXPECT_EQ(rule.state(), State::Keeping);
}

// Someone who hands the keyboard to itself again and again: three take-backs, then it keeps it, said once; acts
// elsewhere change nothing, the next act with us has the keyboard kept again, and so does the next showing.
TEST(KeyboardKeeperRuleTest, AFightIsGivenUpAfterThreeTakeBacksUntilTheUserActsWithUs)
{
    KeyboardKeeperRule rule;
    rule.start();
    double now = kStart;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram, now += 0.5), Decision::TakeBack) << i;

    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram, now += 0.5), Decision::GiveUp);
    EXPECT_EQ(rule.state(), State::GivenUp);
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram, now += 0.5), Decision::Leave);
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::Nobody, now += 0.5), Decision::Leave);
    rule.userActed(Act::Elsewhere);
    EXPECT_EQ(rule.state(), State::GivenUp);
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::Nobody, now += 0.5), Decision::Leave);

    rule.userActed(Act::WithUs);
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram, now += 0.5), Decision::TakeBack);
    for (int i = 0; i < 3; ++i)
        (void)rule.keyboardWent(KeyboardHolder::AnotherProgram, now += 0.5);
    ASSERT_EQ(rule.state(), State::GivenUp);
    rule.start();
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram, now += 0.5), Decision::TakeBack);
}

// Take-backs far apart, or with acts of the user's between them, are no fight.
TEST(KeyboardKeeperRuleTest, TakeBacksFarApartOrBetweenActsAreNeverGivenUp)
{
    KeyboardKeeperRule rule;
    rule.start();
    double now = kStart;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram, now += 11), Decision::TakeBack) << i;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(rule.keyboardWent(KeyboardHolder::Nobody, now += 0.1), Decision::TakeBack) << i;
        rule.userActed(i % 2 ? Act::WithUs : Act::Elsewhere);
    }
    EXPECT_NE(rule.state(), State::GivenUp);
}
