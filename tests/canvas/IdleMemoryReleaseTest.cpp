/*
 * Drives IdleMemoryRelease on the fixture's advancing clock. Each stroke end starts a wait of
 * kIdleWait, and the callback runs once when the wait has passed. Another stroke end restarts the
 * wait, and a press cancels it until its own stroke ends. Destroying the object drops any pending
 * run.
 */
#include "canvas/IdleMemoryRelease.h"

#include "tests/support/InkoraFixture.h"

#include <memory>

using inkora::IdleMemoryRelease;

namespace {

class IdleMemoryReleaseTest : public InkoraFixture
{
protected:
    int releases = 0;
    // The callback only counts its runs, so each test reads how many releases happened.
    IdleMemoryRelease release{[this] { ++releases; }};

    static constexpr double kWait = IdleMemoryRelease::kIdleWait;
};

TEST_F(IdleMemoryReleaseTest, ReleasesOnceTheWaitAfterAStrokeHasPassed)
{
    release.strokeEnded();
    advance(kWait * 0.9);
    EXPECT_EQ(releases, 0) << "strokes that follow closely keep the memory";
    EXPECT_TRUE(release.isPending());

    // 0.9 + 0.2 of the wait passes it, so the release comes 1.1 waits after the stroke end.
    advance(kWait * 0.2);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(release.isPending());

    advance(kWait * 10);
    EXPECT_EQ(releases, 1) << "once per idle spell";
}

TEST_F(IdleMemoryReleaseTest, EachStrokeEndStartsTheWaitAgain)
{
    for (int stroke = 0; stroke < 5; ++stroke) {
        release.strokeEnded();
        // Each gap of 0.8 waits is shorter than the wait, so nothing is released; then 0.8 + 0.3 =
        // 1.1 waits after the last stroke end passes it.
        advance(kWait * 0.8);
    }
    EXPECT_EQ(releases, 0);

    advance(kWait * 0.3);
    EXPECT_EQ(releases, 1);
}

TEST_F(IdleMemoryReleaseTest, APressKeepsTheMemoryUntilItsOwnStrokeEnds)
{
    release.strokeEnded();
    advance(kWait * 0.5);
    release.drawingBegins();
    advance(kWait * 10); // a long stroke
    EXPECT_EQ(releases, 0);
    EXPECT_FALSE(release.isPending());

    release.strokeEnded();
    advance(kWait * 1.1);
    EXPECT_EQ(releases, 1);
}

TEST_F(IdleMemoryReleaseTest, NothingRunsAfterTheReleaseIsGone)
{
    int late = 0;
    auto gone = std::make_unique<IdleMemoryRelease>([&late] { ++late; });
    gone->strokeEnded();
    gone.reset();

    advance(kWait * 2);
    EXPECT_EQ(late, 0);
}

} // namespace
