/*
 * Tests raw input monitors on the fake input source. A monitor gets only the event types in its
 * mask while it is neither suspended nor destroyed, and the source's wanted mask is the union of
 * its active monitors. Monitors and function-key reservations may outlive the source, a handler
 * may remove another monitor mid-delivery, and the null source hands out neither. The last test
 * matches presses announced with expectSentPress against synthetic presses coming back in any
 * order: each is claimed once, and lapses after advance.
 */
#include "platform/Keys.h"
#include "platform/fake/FakeRawInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::eventMask;
using platform::EventType;

// Sets only the type; every other field keeps its default.
platform::Event eventOf(EventType type)
{
    platform::Event e;
    e.type = type;
    return e;
}

TEST(RawInputTest, MonitorsGetTheTypesTheyAskForUntilSuspendedOrGone)
{
    platform::FakeRawInput input;
    std::vector<EventType> keys, wheels;
    auto keyMonitor = input.addMonitor(eventMask(EventType::KeyDown) | eventMask(EventType::FlagsChanged),
                                       [&](const platform::Event &e) { keys.push_back(e.type); });
    auto wheelMonitor = input.addMonitor(eventMask(EventType::ScrollWheel),
                                         [&](const platform::Event &e) { wheels.push_back(e.type); });
    ASSERT_TRUE(keyMonitor && wheelMonitor);
    EXPECT_EQ(input.wantedMask(),
              eventMask(EventType::KeyDown) | eventMask(EventType::FlagsChanged) | eventMask(EventType::ScrollWheel));

    input.post(eventOf(EventType::KeyDown));
    input.postScroll(0, 1);
    // MouseMoved reaches neither monitor, since no mask includes it.
    input.post(eventOf(EventType::MouseMoved));
    EXPECT_EQ(keys, std::vector<EventType>{EventType::KeyDown});
    EXPECT_EQ(wheels, std::vector<EventType>{EventType::ScrollWheel});

    keyMonitor->suspend();
    EXPECT_EQ(input.wantedMask(), eventMask(EventType::ScrollWheel)) << "a suspended monitor wants nothing";
    // Posted while suspended, this flags change is dropped, so keys ends with the first KeyDown
    // and the change after resume: two.
    input.postFlagsChanged(0);
    keyMonitor->resume();
    input.postFlagsChanged(0);
    EXPECT_EQ(keys.size(), 2u);

    // Destroying a monitor unregisters it, leaving only the key monitor in the count.
    wheelMonitor.reset();
    input.postScroll(0, 1);
    EXPECT_EQ(wheels.size(), 1u);
    EXPECT_EQ(input.monitorCount(), 1);
}

TEST(RawInputTest, AHandlerMayRemoveMonitorsWhileEventsAreDelivered)
{
    platform::FakeRawInput input;
    std::unique_ptr<platform::RawInput::Monitor> second;
    int firstCalls = 0, secondCalls = 0;
    auto first = input.addMonitor(eventMask(EventType::KeyDown), [&](const platform::Event &) {
        ++firstCalls;
        // first was added before second and is called first here, so resetting second inside this
        // handler keeps second from its turn.
        second.reset();
    });
    second = input.addMonitor(eventMask(EventType::KeyDown), [&](const platform::Event &) { ++secondCalls; });
    input.post(eventOf(EventType::KeyDown));
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0) << "removed before its turn";
}

TEST(RawInputTest, NoMonitorWhereRawInputCannotBeHadAndMonitorsOutliveTheirStream)
{
    platform::NullRawInput none;
    EXPECT_FALSE(none.addMonitor(eventMask(EventType::KeyDown), [](const platform::Event &) {}));

    auto input = std::make_unique<platform::FakeRawInput>();
    auto monitor = input->addMonitor(eventMask(EventType::KeyDown), [](const platform::Event &) {});
    // The source dies first; suspending and destroying the monitor afterwards must not touch it.
    input.reset();
    monitor->suspend();
    monitor.reset(); // nothing left to tell
}

TEST(RawInputTest, TheFunctionKeyStaysReservedWhileAnyReservationLives)
{
    platform::NullRawInput none;
    EXPECT_FALSE(none.reserveFunctionKey()) << "nothing to reserve it with";

    auto input = std::make_unique<platform::FakeRawInput>();
    EXPECT_FALSE(input->isFunctionKeyReserved());
    auto first = input->reserveFunctionKey();
    auto second = input->reserveFunctionKey();
    ASSERT_TRUE(first && second);
    // Reservations are counted, so releasing one of two keeps the key reserved until the last is
    // gone.
    first.reset();
    EXPECT_TRUE(input->isFunctionKeyReserved());
    second.reset();
    EXPECT_FALSE(input->isFunctionKeyReserved());

    auto outliving = input->reserveFunctionKey();
    input.reset();
    outliving.reset(); // nothing left to tell
}

} // namespace

// The keys and clicks this process sends other programs come back as raw input from the synthetic device: each is
// marked ours once, in what order they come. A person's press of the same key is never ours, also when read first; a
// press that was never watched, or that never came back in time, leaves nothing behind to mark a later one.
TEST(RawInputTest, PressesThisProcessSentComeBackMarkedAsOursOnce)
{
    constexpr bool kSynthetic = true;
    platform::FakeRawInput input;
    std::vector<std::pair<quint16, bool>> keys; // key code, ours
    int ourClicks = 0, clicks = 0;
    input.expectSentPress(EventType::KeyDown, platform::kKeyRightArrow); // nobody watches: it is not kept
    auto monitor = input.addMonitor(eventMask(EventType::KeyDown) | eventMask(EventType::LeftMouseDown),
                                    [&](const platform::Event &e) {
                                        if (e.type == EventType::KeyDown)
                                            keys.emplace_back(e.keyCode, e.sentByUs);
                                        else
                                            ++(e.sentByUs ? ourClicks : clicks);
                                    });
    // Synthetic but not yet expected, so it comes back as not ours.
    input.postPress(EventType::KeyDown, 10, platform::kKeyRightArrow, kSynthetic);
    input.expectSentPress(EventType::KeyDown, platform::kKeyRightArrow);
    input.expectSentPress(EventType::KeyDown, platform::kKeyLeftArrow);
    input.expectSentPress(EventType::LeftMouseDown);
    input.postPress(EventType::KeyDown, 20, platform::kKeyA);                      // the user's, typed meanwhile
    input.postPress(EventType::KeyDown, 21, platform::kKeyRightArrow);             // the user's keyboard, read first
    input.postPress(EventType::KeyDown, 22, platform::kKeyLeftArrow, kSynthetic);  // ours, out of order
    input.postPress(EventType::KeyDown, 23, platform::kKeyRightArrow, kSynthetic); // ours
    input.postPress(EventType::KeyDown, 24, platform::kKeyRightArrow, kSynthetic); // another program's
    input.postPress(EventType::LeftMouseDown, 25);                                 // the user's mouse
    input.postPress(EventType::LeftMouseDown, 26, 0, kSynthetic);                  // ours
    input.postPress(EventType::LeftMouseDown, 27, 0, kSynthetic);

    // Ours that never come back lapse.
    input.expectSentPress(EventType::KeyDown, platform::kKeyRightArrow);
    input.expectSentPress(EventType::LeftMouseDown);
    input.advance(5);
    // After advance(5) both pending expectations have lapsed, so these synthetic presses are not
    // ours.
    input.postPress(EventType::KeyDown, 9000, platform::kKeyRightArrow, kSynthetic);
    input.postPress(EventType::LeftMouseDown, 9001, 0, kSynthetic);

    // Right arrow 23 is ours because it claimed the right-arrow expectation. Right arrow 24 finds
    // that expectation used, and right arrow 21 was not synthetic, so neither is ours.
    const std::vector<std::pair<quint16, bool>> expected{
        {platform::kKeyRightArrow, false}, {platform::kKeyA, false},         {platform::kKeyRightArrow, false},
        {platform::kKeyLeftArrow, true},   {platform::kKeyRightArrow, true}, {platform::kKeyRightArrow, false},
        {platform::kKeyRightArrow, false}};
    EXPECT_EQ(keys, expected);
    // Click 26 claims the single mouse expectation. Clicks 25, 27 and 9001 count as not ours:
    // three.
    EXPECT_EQ(ourClicks, 1);
    EXPECT_EQ(clicks, 3);
}
