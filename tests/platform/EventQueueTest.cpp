/*
 * Tests the shared event queue through its public calls. It covers posting events, taking or just
 * peeking at the first event that matches a type mask, and discarding by mask. It covers waiting
 * up to a date while the main run loop runs in tracking mode, and holding events and queued work
 * while a tracking scope lives. It also covers turning Qt's input compression off, and converting
 * Qt mouse and key events into queue events in window coordinates with y measured from the bottom.
 * Every test works on EventQueue::shared(), so state carries from one call to the next within a
 * test.
 */
#include "platform/EventQueue.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeRawInput.h"
#include "tests/support/InkoraFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

using platform::Event;
using platform::eventMask;
using platform::EventQueue;
using platform::EventType;
using platform::RunLoop;

namespace {

// Builds an event whose x position serves as a label, so the order checks can tell events of one
// type apart; y stays 0.
Event makeEvent(EventType type, double x = 0)
{
    Event e;
    e.type = type;
    e.locationInWindow = QPointF(x, 0);
    return e;
}

} // namespace

class EventQueueTest : public InkoraFixture
{
protected:
    // Shorthand for the one shared queue that every test posts into and takes from.
    EventQueue &queue() { return EventQueue::shared(); }
};

TEST_F(EventQueueTest, TakesMatchingEventsInOrderAndLeavesTheOthersQueued)
{
    // The scope keeps posted events queued for the test to take; once no scope runs, a drain hands
    // them on or drops them, as later tests show.
    EventQueue::TrackingScope tracking;
    queue().postEvent(makeEvent(EventType::KeyDown));
    queue().postEvent(makeEvent(EventType::LeftMouseDragged, 1));
    queue().postEvent(makeEvent(EventType::FlagsChanged));
    queue().postEvent(makeEvent(EventType::LeftMouseDragged, 2));
    // Passing true posts at the head, so the queue reads: button-up, KeyDown, drag 1,
    // FlagsChanged, drag 2.
    queue().postEvent(makeEvent(EventType::LeftMouseUp), true);
    const quint64 drags = eventMask(EventType::LeftMouseDragged);

    // With the last argument false the call only looks. It answers drag 1 but leaves all five
    // events queued and sets no current event.
    const auto peeked =
        queue().nextEventMatchingMask(drags, EventQueue::kDistantFuture, RunLoop::EventTrackingMode, false);
    ASSERT_TRUE(peeked);
    EXPECT_EQ(queue().count(), 5u);
    EXPECT_EQ(queue().currentEvent(), nullptr);

    // The two calls take the drags in posting order, 1 then 2, passing over the events between
    // them. Each taken event becomes the current one, so the current event ends at 2.
    const auto first = queue().nextEventMatchingMask(drags);
    const auto second = queue().nextEventMatchingMask(drags);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->locationInWindow.x(), 1);
    EXPECT_EQ(second->locationInWindow.x(), 2);
    ASSERT_NE(queue().currentEvent(), nullptr);
    EXPECT_EQ(queue().currentEvent()->locationInWindow.x(), 2);

    // What is left keeps its order, the posted-first button-up at the head.
    const auto head = queue().nextEventMatchingMask(EventQueue::kAnyEventMask);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->type, EventType::LeftMouseUp);
    // After the button-up is taken, KeyDown and FlagsChanged remain; dropping FlagsChanged leaves
    // KeyDown alone.
    queue().discardEventsMatchingMask(eventMask(EventType::FlagsChanged));
    EXPECT_EQ(queue().count(), 1u);
    EXPECT_EQ(queue().nextEventMatchingMask(EventQueue::kAnyEventMask)->type, EventType::KeyDown);
}

TEST_F(EventQueueTest, DiscardingUpToAnEventKeepsThatEventAndWhatFollowsIt)
{
    EventQueue::TrackingScope tracking;
    queue().postEvent(makeEvent(EventType::LeftMouseDragged, 1));
    queue().postEvent(makeEvent(EventType::KeyDown, 2)); // outside the mask
    queue().postEvent(makeEvent(EventType::LeftMouseUp, 3));
    queue().postEvent(makeEvent(EventType::LeftMouseDown, 4));
    queue().postEvent(makeEvent(EventType::LeftMouseDragged, 5));
    const quint64 pointer = eventMask(EventType::LeftMouseDragged) | eventMask(EventType::LeftMouseUp) |
                            eventMask(EventType::LeftMouseDown);

    // Events in the mask that come before the first LeftMouseDown go, here 1 and 3. The KeyDown at
    // 2 lies before it too but stays, being outside the mask; 4 and 5 follow the press and stay.
    queue().discardEventsMatchingMaskBefore(pointer, EventType::LeftMouseDown);

    std::vector<double> left;
    // A date of now makes each call look once without waiting, so the loop stops as soon as
    // nothing is left.
    while (const auto event = queue().nextEventMatchingMask(EventQueue::kAnyEventMask, clock().now()))
        left.push_back(event->locationInWindow.x());
    EXPECT_EQ(left, (std::vector<double>{2, 4, 5}));

    // Without such an event, every event in the mask goes.
    queue().postEvent(makeEvent(EventType::LeftMouseDragged, 6));
    queue().postEvent(makeEvent(EventType::KeyDown, 7));
    queue().discardEventsMatchingMaskBefore(pointer, EventType::LeftMouseDown);
    ASSERT_EQ(queue().count(), 1u);
    EXPECT_EQ(queue().nextEventMatchingMask(EventQueue::kAnyEventMask)->locationInWindow.x(), 7);
}

TEST_F(EventQueueTest, WaitingRunsQtInTheTrackingModeUntilAMatchingEventArrives)
{
    RunLoop::Mode modeWhileWaiting = RunLoop::DefaultMode;
    bool trackingWhileWaiting = false;
    // This block runs only while the call below is waiting. It records the run loop mode and the
    // tracking state at that moment, then posts the button-up that ends the wait.
    platform::DispatchQueue::main().async([&] {
        modeWhileWaiting = RunLoop::main().currentMode();
        trackingWhileWaiting = queue().isTracking();
        queue().postEvent(makeEvent(EventType::LeftMouseUp));
    });

    // With no date, the call waits until a matching event arrives.
    const auto event = queue().nextEventMatchingMask(eventMask(EventType::LeftMouseUp));

    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::LeftMouseUp);
    EXPECT_EQ(modeWhileWaiting, RunLoop::EventTrackingMode);
    EXPECT_TRUE(trackingWhileWaiting);
    EXPECT_EQ(RunLoop::main().currentMode(), RunLoop::DefaultMode);
    EXPECT_FALSE(queue().isTracking());
}

TEST_F(EventQueueTest, ADateInThePastLooksOnceAndAnswersNothing)
{
    queue().postEvent(makeEvent(EventType::KeyDown));

    // A date already reached makes the call look once. The queued KeyDown does not match the
    // button-up mask, so the call answers nothing and the KeyDown stays queued.
    const auto event = queue().nextEventMatchingMask(eventMask(EventType::LeftMouseUp), clock().now());

    EXPECT_FALSE(event);
    EXPECT_EQ(queue().count(), 1u);
}

TEST_F(EventQueueTest, AWaitWithADateEndsAtItsOwnDateWhateverTheWaitBeforeItWaitedFor)
{
    // The clock stands still here: a wait's date is reached by its timer alone, and the order of the timers shows
    // which date ended a wait.
    const double now = clock().now();
    // Posts a button-up from a Qt timer after ms milliseconds. The tests pass 150, which is later
    // than the 20 to 50 ms dates and earlier than the 5 s one.
    const auto postAfter = [this](int ms) {
        QTimer::singleShot(ms, [this] { queue().postEvent(makeEvent(EventType::LeftMouseUp)); });
    };
    const quint64 up = eventMask(EventType::LeftMouseUp);

    platform::DispatchQueue::main().async([this] { queue().postEvent(makeEvent(EventType::LeftMouseUp)); });
    EXPECT_TRUE(queue().nextEventMatchingMask(up, now + 0.05)) << "an event before the date";

    postAfter(150);
    EXPECT_TRUE(queue().nextEventMatchingMask(up, now + 5.0))
        << "a later date than the last wait's: the event comes first, not that wait's date";

    postAfter(150);
    // The 20 ms date's timer fires before the 150 ms post, so this wait ends empty, and the
    // button-up arrives for the undated wait that follows.
    EXPECT_FALSE(queue().nextEventMatchingMask(up, now + 0.02)) << "an earlier date than the last wait's";
    EXPECT_TRUE(queue().nextEventMatchingMask(up)) << "the event still comes";

    platform::DispatchQueue::main().async([this] { queue().postEvent(makeEvent(EventType::LeftMouseUp)); });
    EXPECT_TRUE(queue().nextEventMatchingMask(up, now + 0.03));
    // The repeated date gets a timer of its own, since the clock has not moved; with nothing
    // posted, the wait ends at that date.
    EXPECT_FALSE(queue().nextEventMatchingMask(up, now + 0.03)) << "the same date again, with nothing coming";

    // A wait inside a wait keeps to its own date, and the outer one to its own.
    std::optional<Event> inner;
    // Runs inside the outer wait. It starts the 150 ms post and an inner wait up to now + 5 s;
    // that inner wait must not end at the outer wait's 20 ms date, and it does end on the
    // button-up.
    platform::DispatchQueue::main().async([&] {
        postAfter(150);
        inner = queue().nextEventMatchingMask(up, now + 5.0);
    });
    // The outer wait for a KeyDown ends empty at its own date. It can only return after the inner
    // wait, which it runs, has returned with its event.
    EXPECT_FALSE(queue().nextEventMatchingMask(eventMask(EventType::KeyDown), now + 0.02));
    ASSERT_TRUE(inner);
}

TEST_F(EventQueueTest, EventsLeftOutsideATrackingLoopAreDropped)
{
    // Posted before any scope opens; the scope opened next still keeps it queued.
    queue().postEvent(makeEvent(EventType::LeftMouseUp));
    {
        EventQueue::TrackingScope tracking;
        drainMainQueue();
        EXPECT_EQ(queue().count(), 1u) << "a running loop keeps its events";
    }
    // With the scope closed, this drain removes the event, which has no receiver to go to.
    drainMainQueue();

    EXPECT_EQ(queue().count(), 0u);
}

TEST_F(EventQueueTest, WhatViewsPostedGoesBackToThemInOrderOnceNoLoopRunsAndALoopItStartsTakesWhatFollows)
{
    std::vector<double> delivered;
    std::optional<Event> takenByTheLoop;
    // Stands in for a view: it records the x of each event it is handed. The press at 2 opens a
    // nested wait for a button-up, as a view's own loop would.
    const auto deliver = [&](const Event &event) {
        delivered.push_back(event.locationInWindow.x());
        // The press a view is handed starts its loop, which takes its button-up from the queue.
        if (event.type == EventType::LeftMouseDown && event.locationInWindow.x() == 2)
            takenByTheLoop = queue().nextEventMatchingMask(eventMask(EventType::LeftMouseUp));
    };
    {
        EventQueue::TrackingScope tracking;
        queue().postEvent(makeEvent(EventType::LeftMouseUp, 1)); // scripted: nobody to hand it to
        // An event posted with a deliver function goes back to that function once no loop runs.
        queue().postEvent(makeEvent(EventType::LeftMouseDown, 2), deliver);
        queue().postEvent(makeEvent(EventType::MouseMoved, 3), deliver);
        queue().postEvent(makeEvent(EventType::LeftMouseUp, 4), deliver);
        queue().postEvent(makeEvent(EventType::LeftMouseDown, 5), deliver);
        drainMainQueue();
        EXPECT_TRUE(delivered.empty()) << "a running loop keeps its events";
    }
    EXPECT_TRUE(queue().holdsInput()) << "what a view receives now goes after what waits";

    // Handing back follows posting order. Event 1 has no receiver and goes; event 2 starts the
    // nested wait, which takes 4 ahead of 3; then 3 and 5 reach the view, leaving nothing held.
    drainMainQueue();

    EXPECT_EQ(delivered, (std::vector<double>{2, 3, 5}));
    ASSERT_TRUE(takenByTheLoop);
    EXPECT_EQ(takenByTheLoop->locationInWindow.x(), 4);
    EXPECT_EQ(queue().count(), 0u);
    EXPECT_FALSE(queue().holdsInput());
}

TEST_F(EventQueueTest, WorkAfterHeldInputWaitsForTheLoopAndWhatItLeftThenRunsInOrder)
{
    std::vector<QString> done;
    // Nothing holds input, so the work runs inside this call.
    queue().afterHeldInput([&] { done.push_back(QStringLiteral("at once")); });
    EXPECT_EQ(done, std::vector<QString>{QStringLiteral("at once")}) << "nothing holds input";
    done.clear();

    const auto deliver = [&](const Event &event) {
        done.push_back(QStringLiteral("event %1").arg(event.locationInWindow.x()));
    };
    {
        EventQueue::TrackingScope tracking;
        // Work and events queued inside the scope share one order: "first", the press, "second".
        queue().afterHeldInput([&] { done.push_back(QStringLiteral("first")); });
        queue().postEvent(makeEvent(EventType::LeftMouseDown, 1), deliver);
        queue().afterHeldInput([&] { done.push_back(QStringLiteral("second")); });
        drainMainQueue();
        EXPECT_TRUE(done.empty()) << "a running loop holds the work";
    }
    // Input is still held after the scope, so this work lines up behind the three held items
    // instead of running now.
    queue().afterHeldInput([&] { done.push_back(QStringLiteral("third")); });
    EXPECT_TRUE(done.empty()) << "work after other work waits its turn";

    drainMainQueue();

    EXPECT_EQ(done, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("event 1"), QStringLiteral("second"),
                                          QStringLiteral("third")}));
    EXPECT_FALSE(queue().holdsInput());
}

TEST_F(EventQueueTest, ALoopTakesTheEventsAroundWorkWaitingForHeldInputAndNeverTheWork)
{
    bool ran = false;
    {
        EventQueue::TrackingScope tracking;
        queue().afterHeldInput([&] { ran = true; });
        queue().postEvent(makeEvent(EventType::LeftMouseUp, 1));
        // Date 0 looks once. The call passes over the waiting work and returns the button-up
        // posted after it.
        const std::optional<Event> taken = queue().nextEventMatchingMask(EventQueue::kAnyEventMask, 0);
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->locationInWindow.x(), 1);
        // Even a discard of every event leaves the queued work in place, to run on the drain after
        // the scope.
        queue().discardEventsMatchingMask(EventQueue::kAnyEventMask);
        EXPECT_FALSE(ran);
    }
    drainMainQueue();

    EXPECT_TRUE(ran);
}

TEST_F(EventQueueTest, ResetDropsWorkWaitingForHeldInput)
{
    bool ran = false;
    {
        EventQueue::TrackingScope tracking;
        queue().afterHeldInput([&] { ran = true; });
        // Reset clears the queued work too, so the drain after the scope runs nothing.
        queue().resetEvents();
    }
    drainMainQueue();

    EXPECT_FALSE(ran);
}

TEST_F(EventQueueTest, CompressionOfPointerAndTabletEventsIsOffWhileAnyScopeHoldsIt)
{
    auto compressed = [] {
        return std::pair(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents),
                         QCoreApplication::testAttribute(Qt::AA_CompressTabletEvents));
    };
    // Both attributes start on, so the test can see them switched off and later restored.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, true);
    {
        // Either kind of scope switches both compressions off. Closing the inner tracking scope
        // leaves them off because this outer scope still holds them; they come back on once it
        // closes.
        EventQueue::UncompressedInput shownView;
        {
            EventQueue::TrackingScope tracking;
            EXPECT_EQ(compressed(), std::pair(false, false));
        }
        EXPECT_EQ(compressed(), std::pair(false, false));
    }
    EXPECT_EQ(compressed(), std::pair(true, true));
}

TEST_F(EventQueueTest, ConvertsQtInputIntoTheReceiversWindowAndTracksTheMenuKey)
{
    QWidget window;
    window.resize(400, 300);
    QWidget view(&window);
    view.setGeometry(50, 20, 100, 100);
    const QPointF local(10, 10); // y down in the view
    auto press = [&] {
        QMouseEvent e(QEvent::MouseButtonPress, local, view.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        return queue().eventFromQtEvent(e, view);
    };
    QKeyEvent menuDown(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    QKeyEvent menuUp(QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);

    // The menu key's press and release go through the same conversion, which records whether the
    // key is held. The presses before, between and after show the function flag set only while the
    // key is down.
    const auto plain = press();
    (void)queue().eventFromQtEvent(menuDown, view);
    const auto withMenu = press();
    (void)queue().eventFromQtEvent(menuUp, view);
    const auto afterMenu = press();

    ASSERT_TRUE(plain && withMenu && afterMenu);
    EXPECT_EQ(plain->type, EventType::LeftMouseDown);
    // x: 50 + 10; y: the window is 300 high, the view's bottom edge lies 180 above the window's, 90 below the point.
    EXPECT_EQ(plain->locationInWindow, QPointF(60, 270));
    EXPECT_EQ(plain->modifierFlags & platform::kFunctionFlag, 0u);
    EXPECT_EQ(withMenu->modifierFlags & platform::kFunctionFlag, quint64(platform::kFunctionFlag));
    EXPECT_EQ(afterMenu->modifierFlags & platform::kFunctionFlag, 0u);
}

// While the Menu key is reserved Qt hears nothing of it; the raw stream still knows it is held.
TEST_F(EventQueueTest, TheMenuKeyHeldAsTheRawStreamSeesItMarksOurInputWithFunction)
{
    QWidget window;
    window.resize(400, 300);
    const QPointF local(10, 10);
    auto press = [&] {
        QMouseEvent e(QEvent::MouseButtonPress, local, window.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        return queue().eventFromQtEvent(e, window);
    };

    // The fake raw stream reports Function and Shift as held. Only Function is taken from it;
    // Shift comes from Qt's modifiers, which here are none.
    fakes().rawInput->setHeldModifierFlags(platform::kFunctionFlag | platform::kShiftFlag);
    const auto held = press();
    // A pointer motion read outside Qt takes the function flag from the same raw state as the
    // converted press.
    const Event moved = queue().eventFromPointerMotion(local, Qt::NoButton, Qt::NoModifier, window);
    fakes().rawInput->setHeldModifierFlags(0);
    const auto released = press();

    ASSERT_TRUE(held && released);
    EXPECT_EQ(held->modifierFlags, quint64(platform::kFunctionFlag)) << "Shift comes from Qt's own modifiers";
    EXPECT_EQ(moved.modifierFlags, quint64(platform::kFunctionFlag));
    EXPECT_EQ(released->modifierFlags, 0u);
}

TEST_F(EventQueueTest, AMoveReadPastQtBecomesTheEventQtsOwnMoveBecomes)
{
    QWidget window;
    window.resize(400, 300);
    QWidget view(&window);
    view.setGeometry(50, 20, 100, 100);
    struct Row
    {
        const char *name;
        QPointF inView; // y down, as Qt gives it
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        bool menuKey;
    };
    // The rows cover each button and both together, Qt modifiers mapped to flags, a point outside
    // the view, and the function flag from a held menu key.
    const std::vector<Row> rows = {
        {"LeftDrag", {10, 10}, Qt::LeftButton, Qt::NoModifier, false},
        {"RightDragWithCommandAndShift", {99, 0}, Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"BothButtonsOutsideTheView", {-60, 250}, Qt::LeftButton | Qt::RightButton, Qt::AltModifier, false},
        {"NoButtonWithFunction", {0, 99}, Qt::NoButton, Qt::MetaModifier, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The menu key is pressed before the conversion and released after the checks, so it
        // affects only this row.
        if (row.menuKey) {
            QKeyEvent menuDown(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
            (void)queue().eventFromQtEvent(menuDown, view);
        }
        // The view sits at (50, 20) in the window. The motion reader takes this window point,
        // while the Qt event carries the view point and the window point both.
        const QPointF inWindow = row.inView + QPointF(50, 20);
        const QMouseEvent qt(QEvent::MouseMove, row.inView, inWindow, view.mapToGlobal(row.inView), Qt::NoButton,
                             row.buttons, row.modifiers);

        const auto fromQt = queue().eventFromQtEvent(qt, view);
        // Every field below must come out as it does from Qt's own move, the timestamp included.
        const Event read = queue().eventFromPointerMotion(inWindow, row.buttons, row.modifiers, view);

        ASSERT_TRUE(fromQt);
        EXPECT_EQ(read.type, fromQt->type);
        EXPECT_EQ(read.locationInWindow, fromQt->locationInWindow);
        EXPECT_EQ(read.windowNumber, fromQt->windowNumber);
        EXPECT_EQ(read.modifierFlags, fromQt->modifierFlags);
        EXPECT_EQ(read.timestamp, fromQt->timestamp);
        EXPECT_EQ(read.clickCount, fromQt->clickCount);
        EXPECT_EQ(read.pressure, fromQt->pressure);
        EXPECT_EQ(read.subtype, fromQt->subtype);
        if (row.menuKey) {
            EXPECT_NE(read.modifierFlags & platform::kFunctionFlag, 0u);
            QKeyEvent menuUp(QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
            (void)queue().eventFromQtEvent(menuUp, view);
        }
    }
}
