#include "app/KeyboardKeeperRule.h"

#include "platform/WindowSystem.h"

#include <gtest/gtest.h>

using inkora::KeyboardKeeperRule;
using Act = KeyboardKeeperRule::Act;
using Decision = KeyboardKeeperRule::Decision;
using State = KeyboardKeeperRule::State;
using platform::KeyboardHolder;

// With no act of the user's since the overlay showed, the keyboard is taken back wherever it went but to us.
TEST(KeyboardKeeperRuleTest, WithoutAnActTheKeyboardIsTakenBackFromAnyoneButUs)
{
    KeyboardKeeperRule rule;
    rule.start();

    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::Ours), Decision::Leave);
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::Nobody), Decision::TakeBack);
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram), Decision::TakeBack);
    EXPECT_EQ(rule.state(), State::Keeping);
}

// A click elsewhere or the window switcher's combination: the program it brings keeps the keyboard, even one whose
// window comes a minute later, and again after the keyboard went to no window meanwhile; an act with us ends it.
TEST(KeyboardKeeperRuleTest, AChoiceElsewhereStandsUntilTheUserActsWithUs)
{
    KeyboardKeeperRule rule;
    rule.start();
    rule.userActed(Act::Elsewhere);

    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram), Decision::Leave);
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::Nobody), Decision::TakeBack) << "no window is no choice";
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram), Decision::Leave);
    EXPECT_EQ(rule.state(), State::Chosen);

    rule.userActed(Act::WithUs); // a click on the tool bar, or a shortcut of ours
    EXPECT_EQ(rule.keyboardWent(KeyboardHolder::AnotherProgram), Decision::TakeBack);
    EXPECT_EQ(rule.state(), State::Keeping);
}
