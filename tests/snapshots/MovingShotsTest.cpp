#include "snapshots/MovingShots.h"

#include "platform/fake/FakeAlerts.h"
#include "platform/fake/FakeStatusItem.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOPersistentTrash.h"
#include "snapshots/Sequence.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotsFixture.h"

namespace {

using MovingShotsTest = SnapshotsFixture;

// Of three shots of Recently Deleted two are on their way to the trash: they are left out, with one beep and one
// notice that counts them; once their moves have been handed back nothing is left out any more.
TEST_F(MovingShotsTest, LeavesOutTheShotsOnTheirWayToTheTrashUntilTheirMovesAreHandedBack)
{
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    for (const char *name : {"a", "b", "c"})
        ASSERT_TRUE(roll.addSnapshotForSequenceType(smallShot(QLatin1String(name)), 0));
    settleWrites();
    while (!roll.items().empty()) {
        ASSERT_TRUE(roll.moveSnapshotToTrash(roll.items().front()));
        roll.finalizeMoveToTrashOrPutBack();
    }
    MRKOPersistentTrash &bin = MRKOPersistentTrash::sharedTrash();
    const auto shown = [&bin] {
        return std::vector<std::shared_ptr<MRKOSnapshotInfoProtocol>>(bin.sequences().begin(), bin.sequences().end());
    };
    ASSERT_EQ(bin.sequences().size(), 3u);

    bin.moveSequencesAtIndexesToBin({0, 2});

    EXPECT_EQ(inkora::MovingShots::leaveOut({0, 1, 2}, shown(), QStringLiteral("put back")), inkora::ItemIndexes{1});
    EXPECT_EQ(fakes().alerts->beeps, 1);
    EXPECT_EQ(
        fakes().statusItem->messages(),
        QStringList{QStringLiteral("Inkora: 2 snapshots are on their way to the Bin and cannot be put back now.")});

    bin.waitForFileDeletions();
    ASSERT_EQ(bin.sequences().size(), 1u);
    EXPECT_EQ(inkora::MovingShots::leaveOut({0}, shown(), QStringLiteral("put back")), inkora::ItemIndexes{0});
    EXPECT_EQ(fakes().alerts->beeps, 1) << "nothing more to tell";
}

} // namespace
