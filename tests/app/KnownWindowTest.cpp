#include "app/KnownWindow.h"

#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/InkoraFixture.h"

// What is known of another program's window follows what it tells while it lives, and stands once it is destroyed.
namespace {

using platform::FrontmostWindow;

constexpr quint64 kWindow = 0x2a00007;
constexpr quint64 kLeader = 0x2a00001;
constexpr quint64 kMain = 0x2a00009;

using KnownWindowTest = InkoraFixture;

TEST_F(KnownWindowTest, FollowsWhatTheWindowTellsOfItsProgramUntilItIsDestroyed)
{
    platform::FakeWindowSystem &windows = *fakes().windowSystem;
    int learned = 0;
    inkora::KnownWindow known({QString(), 0, kWindow}, true, [&] { ++learned; });

    windows.setProgramOf({QStringLiteral("LateNamed"), 4242, kWindow, kLeader});
    EXPECT_EQ(known.program().applicationId, QStringLiteral("LateNamed"));
    EXPECT_EQ(known.program().processId, 4242);
    EXPECT_EQ(known.program().clientLeader, kLeader);
    EXPECT_EQ(learned, 1);

    windows.setProgramOf({QStringLiteral("LateNamed"), 4242, kWindow, kLeader}); // told again
    windows.setProgramOf({QString(), 0, kWindow});                               // its properties taken off
    EXPECT_EQ(learned, 1) << "nothing new";
    EXPECT_EQ(known.program().processId, 4242) << "what it told stays told";

    windows.setProgramOf({QStringLiteral("LateNamed"), 4242, kWindow, kLeader, kMain}); // a dialog after all
    EXPECT_EQ(known.program().transientFor, kMain);
    EXPECT_EQ(learned, 2);

    windows.tellWindowDestroyed(kWindow);
    EXPECT_TRUE(known.destroyed());
    windows.setProgramOf({QStringLiteral("Stranger"), 77, kWindow}); // its id given to another program's new window
    EXPECT_EQ(known.program().processId, 4242);
    EXPECT_EQ(known.program().applicationId, QStringLiteral("LateNamed"));
    EXPECT_EQ(learned, 2);
}

} // namespace
