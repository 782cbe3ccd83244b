/*
 * Checks the shared window stack on real shown widgets. Levels come as plain numbers, as functions
 * of outside state, or as an offset above another window. The tests compare each window's
 * resulting level and the stack's bottom-first stacking order.
 */
#include "platform/WindowStack.h"

#include "tests/support/InkoraFixture.h"

#include <QWidget>

#include <memory>

class WindowStackTest : public InkoraFixture
{
protected:
    static std::unique_ptr<QWidget> shownWindow()
    {
        auto window = std::make_unique<QWidget>();
        window->show();
        return window;
    }
};

TEST_F(WindowStackTest, FollowersKeepTheirPlaceAboveWhatTheyFollowWhenItsLevelChanges)
{
    platform::WindowStack &stack = platform::WindowStack::shared();
    int working = 29;
    const auto overlay = shownWindow();
    const auto panel = shownWindow();
    const auto popover = shownWindow();
    const auto browser = shownWindow();
    const auto other = shownWindow();
    stack.setLevel(*overlay, working);
    stack.setLevelAbove(*panel, *overlay, 1);
    stack.setLevelAbove(*popover, *panel, 1);
    // The browser's level is a function of working, so the stack re-reads it. It is 30 here and
    // 1001 after the change below, each time equal to the panel's level, and the expected order
    // puts it just above the panel.
    stack.setLevel(*browser, [&working] { return working + 1; });
    stack.setLevel(*other, 500);
    EXPECT_EQ(stack.stackingOrder(),
              (QList<QWidget *>{overlay.get(), panel.get(), browser.get(), popover.get(), other.get()}));

    working = 1000;
    // Only the overlay's level is set again. Its followers move by their offsets, panel to 1000+1
    // and popover to 1001+1, so other, still at 500, drops to the bottom.
    stack.setLevel(*overlay, working);
    EXPECT_EQ(stack.level(*panel), 1001);
    EXPECT_EQ(stack.level(*popover), 1002);
    EXPECT_EQ(stack.level(*browser), 1001);
    EXPECT_EQ(stack.stackingOrder(),
              (QList<QWidget *>{other.get(), overlay.get(), panel.get(), browser.get(), popover.get()}));
}

TEST_F(WindowStackTest, AFollowerWhoseOwnerIsGoneStaysWhereItLastStood)
{
    platform::WindowStack &stack = platform::WindowStack::shared();
    auto overlay = shownWindow();
    const auto panel = shownWindow();
    stack.setLevel(*overlay, 31);
    stack.setLevelAbove(*panel, *overlay, 1);
    // The owner is destroyed before the restack. The panel keeps the level it last had, 31+1, and
    // the stack lists only the window still alive.
    overlay.reset();
    stack.restack();
    EXPECT_EQ(stack.level(*panel), 32);
    EXPECT_EQ(stack.stackingOrder(), QList<QWidget *>{panel.get()});
}
