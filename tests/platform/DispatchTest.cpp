#include "platform/Dispatch.h"

#include "platform/WindowStack.h"
#include "tests/support/InkoraFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <thread>
#include <vector>

using platform::DispatchQueue;
using platform::RunLoop;

class DispatchTest : public InkoraFixture
{
};

TEST_F(DispatchTest, MainQueueRunsBlocksInOrderIncludingThoseQueuedWhileDraining)
{
    std::vector<int> order;
    DispatchQueue::main().async([&] {
        order.push_back(1);
        DispatchQueue::main().async([&] { order.push_back(3); });
    });
    DispatchQueue::main().async([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());

    drainMainQueue();

    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A block that runs a modal alert's loop holds nothing up: blocks queued before it and while it runs, a shortcut's
// press among them, run in that loop, in order.
TEST_F(DispatchTest, MainQueueRunsOnInsideANestedLoopOfOneOfItsBlocks)
{
    drainMainQueue();
    std::vector<int> order;
    QEventLoop *running = nullptr;
    DispatchQueue::main().async([&] {
        order.push_back(1);
        QEventLoop loop;
        running = &loop;
        DispatchQueue::main().async([&] {
            order.push_back(3);
            if (running)
                running->exit(0);
        });
        // Only so that a queue which stalls fails the test instead of hanging it.
        QTimer::singleShot(20000, &loop, [&] { loop.exit(1); });
        EXPECT_EQ(loop.exec(), 0) << "the block queued during the loop ended it";
        running = nullptr;
        order.push_back(4);
    });
    DispatchQueue::main().async([&] { order.push_back(2); });

    // As the event loop runs the queue: from its posted event, not drained by hand.
    QCoreApplication::sendPostedEvents();
    drainMainQueue();

    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(DispatchTest, SerialQueueRunsInOrderAndHandsBackToMain)
{
    auto queue = DispatchQueue::createSerial(QStringLiteral("test"));
    std::vector<int> seen;
    for (int i = 0; i < 50; ++i)
        queue->async([&, i] { seen.push_back(i); });
    bool onQueue = false;
    queue->sync([&] { onQueue = queue->isCurrent(); });

    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue->isCurrent());
}

TEST_F(DispatchTest, DelayedBlocksFireWhenTheClockReachesThemInTimeOrder)
{
    std::vector<int> order;
    DispatchQueue::main().after(2.0, [&] { order.push_back(2); });
    DispatchQueue::main().after(1.0, [&] { order.push_back(1); });

    advance(0.99);
    EXPECT_TRUE(order.empty());
    advance(0.01);
    EXPECT_EQ(order, std::vector<int>{1});
    advance(5);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(DispatchTest, PerformsWaitDuringTrackingAndCanBeCancelledByTarget)
{
    QObject target;
    int fired = 0;
    RunLoop::main().performAfterDelay(&target, QStringLiteral("a"), 1.0, [&] { ++fired; });
    RunLoop::main().performAfterDelay(&target, QStringLiteral("b"), 1.0, [&] { fired += 10; });
    int common = 0;
    RunLoop::main().schedule(1.0, [&] { ++common; });

    RunLoop::main().pushMode(RunLoop::EventTrackingMode);
    advance(2);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(common, 1);

    RunLoop::main().cancelPreviousPerformRequests(&target, QStringLiteral("b"));
    EXPECT_FALSE(RunLoop::main().hasPerformRequest(&target, QStringLiteral("b")));
    RunLoop::main().popMode();
    advance(0);
    EXPECT_EQ(fired, 1);
}

namespace {

// Counts the wake-ups of the event loop by the run loop's timer (a precise single-shot timer of no parent), and not by
// timers of anything else the process holds.
class TimerWakeUps final : public QObject
{
public:
    TimerWakeUps() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerWakeUps() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const auto *timer = qobject_cast<const QTimer *>(receiver);
        if (event->type() == QEvent::Timer && timer && timer->isSingleShot() &&
            timer->timerType() == Qt::PreciseTimer && !timer->parent())
            ++count;
        return false;
    }
};

void processEventsUntil(const std::function<bool()> &condition)
{
    for (int pass = 0; pass < 100 && !condition(); ++pass)
        QCoreApplication::processEvents();
}

} // namespace

TEST_F(DispatchTest, EntriesHeldByAPointerLoopWakeItNeitherPerSampleNorAtAll)
{
    // The Qt timer runs, at the fake clock's times. A phone's tracking timer and a connection's delayed perform are
    // overdue while a stroke's pointer loop runs; the loop leaves its mode to handle each sample and enters it again.
    RunLoop::main().setAutoFire(true);
    QObject target;
    int held = 0;
    RunLoop::main().schedule(
        0.01, [&] { ++held; }, RunLoop::DefaultMode, 0.01);
    RunLoop::main().performAfterDelay(&target, QStringLiteral("handleConnection"), 0.02, [&] { held += 10; });
    RunLoop::main().pushMode(RunLoop::EventTrackingMode);
    advance(0.05);

    TimerWakeUps wakeUps;
    for (int sample = 0; sample < 20; ++sample) {
        RunLoop::main().popMode();
        RunLoop::main().pushMode(RunLoop::EventTrackingMode);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(wakeUps.count, 0);
    EXPECT_EQ(held, 0);

    // A common-mode entry still wakes the loop, and what waited fires once the loop ends.
    int common = 0;
    RunLoop::main().schedule(0, [&] { ++common; });
    processEventsUntil([&] { return common == 1; });
    EXPECT_EQ(common, 1);
    EXPECT_EQ(held, 0);
    RunLoop::main().popMode();
    processEventsUntil([&] { return held == 11; });
    EXPECT_EQ(held, 11);
    RunLoop::main().setAutoFire(false);
}

TEST_F(DispatchTest, PerformWhoseTargetIsGoneIsDropped)
{
    int fired = 0;
    {
        QObject target;
        RunLoop::main().performAfterDelay(&target, QStringLiteral("a"), 1.0, [&] { ++fired; });
    }
    advance(2);
    EXPECT_EQ(fired, 0);
}

TEST_F(DispatchTest, TimerSourceRepeatsUntilSuspended)
{
    int ticks = 0;
    platform::DispatchTimer timer(DispatchQueue::main(), 0.5, [&] { ++ticks; });
    advance(1);
    EXPECT_EQ(ticks, 0); // a new source starts suspended

    timer.resume();
    advance(1.6);
    EXPECT_EQ(ticks, 3);
    timer.suspend();
    advance(5);
    EXPECT_EQ(ticks, 3);
}

TEST_F(DispatchTest, GlobalQueueRunsConcurrentWork)
{
    std::latch done(20);
    for (int i = 0; i < 20; ++i)
        DispatchQueue::global().async([&] { done.count_down(); });
    done.wait(); // hangs (and ctest times out) if any block is lost
}

TEST_F(DispatchTest, SerialQueueReleasedFromItsOwnBlockFinishesSoundly)
{
    auto queue = DispatchQueue::createSerial(QStringLiteral("self-release"));
    std::promise<void> released;
    DispatchQueue *raw = queue.get();
    raw->async([q = std::move(queue), &released]() mutable {
        q.reset(); // the last owner goes away on the queue's own thread
        released.set_value();
    });
    released.get_future().wait();
}

// A wait with a deadline ends by it when the queue is held up, and the block it queued runs later without harm.
TEST_F(DispatchTest, WaitForAQueueEndsAtItsDeadline)
{
    auto queue = DispatchQueue::createSerial(QStringLiteral("held up"));
    std::promise<void> letGo;
    std::shared_future<void> held = letGo.get_future().share();
    queue->async([held] { held.wait(); });

    EXPECT_FALSE(platform::waitForQueueUntil(*queue, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));

    letGo.set_value();
    EXPECT_TRUE(platform::waitForQueueUntil(*queue, std::chrono::steady_clock::now() + std::chrono::minutes(1)));
}

TEST(DispatchExitTest, BackgroundWorkHandingBackToMainWhileTheProcessExitsIsSound)
{
    // A fresh process, where a background block is the first to use the main queue.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::latch started(1);
            DispatchQueue::global().async([&started] {
                DispatchQueue::main();
                started.count_down();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                DispatchQueue::main().async([] {});
            });
            started.wait();
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("runtime error")));
}

TEST(DispatchExitTest, ABlockLeftOnTheMainQueueAtExitMayStillUseTheWindowStack)
{
    // A window dropped on the next pass (the colour loupe's way) whose pass never comes: the block goes with the
    // main queue at exit, and the window's destructor still takes it out of the window stack.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DispatchQueue::main();
            auto *window = new QWidget;
            platform::WindowStack::shared().setLevel(*window, 3);
            struct Leaving
            {
                QWidget *window;
                ~Leaving() { platform::WindowStack::shared().remove(*window); }
            };
            DispatchQueue::main().async([held = std::shared_ptr<Leaving>(new Leaving{window})] {});
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("AddressSanitizer")));
}
